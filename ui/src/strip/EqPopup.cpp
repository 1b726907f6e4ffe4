#include "corvel/ui/strip/EqPopup.h"

#include "corvel/audio/PlayerState.h"
#include "corvel/ui/strip/StripHelpers.h"
#include "corvel/ui/widgets/Theme.h"

#include <cmath>

namespace corvel::ui
{
namespace
{
juce::String percent(float v) { return juce::String(juce::roundToInt(v * 100.0f)) + "%"; }
} // namespace

float EqPopup::midFrequency(float position) { return 80.0f * std::pow(100.0f, juce::jlimit(0.0f, 1.0f, position)); }

EqPopup::EqPopup(corvel::PlayerState& p, juce::Colour colour) : player(p)
{
    auto add = [this, colour](const char* label, float defaultValue) -> Knob& {
        auto& knob = *dials.emplace_back(std::make_unique<Knob>(label, 0.0f, 1.0f, defaultValue, colour));
        knob.labelBelow = true;
        addAndMakeVisible(knob);
        return knob;
    };

    // Param stores only: the audio thread reads these settings without a lock.
    auto& hp = add("HP Q", 0.0f);
    hp.valueText = percent;
    hp.onChange = [this](float v) { player.eqHpRes.set(v); };
    auto& mid = add("MID", 0.5f);
    mid.valueText = [](float v) { return frequencyText(midFrequency(v)); };
    mid.onChange = [this](float v) { player.eqMidFreq.set(midFrequency(v)); };
    auto& lp = add("LP Q", 0.0f);
    lp.valueText = percent;
    lp.onChange = [this](float v) { player.eqLpRes.set(v); };

    hp.setValue(player.eqHpRes.target(), false);
    mid.setValue(logPosition(80.0f, 8000.0f, player.eqMidFreq.target()), false);
    lp.setValue(player.eqLpRes.target(), false);
    setSize(154, 62);
}

void EqPopup::paint(juce::Graphics& g) { g.fillAll(theme::colours().panel); }

void EqPopup::resized()
{
    const int w = getWidth(), h = getHeight();
    const int inner = w < 17 ? 0 : w - 16;
    const int each = inner / 3;
    const int height = h < 13 ? 0 : h - 12;
    for (size_t i = 0; i < dials.size(); ++i)
        dials[i]->setBounds(8 + static_cast<int>(i) * each, 6, each, height);
}
} // namespace corvel::ui
