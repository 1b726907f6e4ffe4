#include "corvel/ui/strip/StripHelpers.h"

#include "corvel/audio/PlayerState.h"
#include "corvel/ui/widgets/Painters.h"
#include "corvel/ui/widgets/Theme.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace corvel::ui
{
float eqGainDb(float position)
{
    const float p = juce::jlimit(0.0f, 1.0f, position);
    if (p == 0.5f)
        return 0.0f;
    if (p < 0.5f)
        return (1.0f - 2.0f * p) * -40.0f;
    return (2.0f * p - 1.0f) * 6.0f;
}

float eqGainPosition(float dB)
{
    if (dB == 0.0f)
        return 0.5f;
    if (dB < 0.0f)
        return juce::jlimit(0.0f, 0.5f, 0.5f - (dB / -40.0f) * 0.5f);
    return juce::jlimit(0.5f, 1.0f, 0.5f + (dB / 6.0f) * 0.5f);
}

EqSettings filterShape(float position, float resonance)
{
    const float p = juce::jlimit(-1.0f, 1.0f, position);
    const float r = juce::jlimit(0.0f, 1.0f, resonance);
    EqSettings shape;
    if (p < 0.0f)
    {
        shape.lpFreq = 20000.0f * std::pow(0.004f, -p);
        shape.lpRes = r;
    }
    else if (p > 0.0f)
    {
        shape.hpFreq = 20.0f * std::pow(400.0f, p);
        shape.hpRes = r;
    }
    return shape;
}

float filterPositionOf(float hpFreq, float lpFreq)
{
    if (lpFreq < 20000.0f && lpFreq > 0.0f)
        return juce::jlimit(-1.0f, 0.0f, -std::log(lpFreq / 20000.0f) / std::log(0.004f));
    if (hpFreq > 20.0f)
        return juce::jlimit(0.0f, 1.0f, std::log(hpFreq / 20.0f) / std::log(400.0f));
    return 0.0f;
}

void applyFilter(corvel::PlayerState& player, const EqSettings& shape)
{
    // Param stores: the audio thread reads these without a lock.
    player.eqHpFreq.set(shape.hpFreq);
    player.eqHpRes.set(shape.hpRes);
    player.eqLpFreq.set(shape.lpFreq);
    player.eqLpRes.set(shape.lpRes);
}

float logPosition(float min, float max, float value)
{
    if (min <= 0.0f || max <= 0.0f || min == max || ! (value > 0.0f))
        return 0.0f;
    return juce::jlimit(0.0f, 1.0f, std::log(value / min) / std::log(max / min));
}

juce::String frequencyText(float hz)
{
    if (hz >= 1000.0f)
        return juce::String(hz / 1000.0f, 1) + "k";
    return juce::String(static_cast<int>(hz));
}

const juce::String& audioFileWildcard()
{
    static const juce::String wildcard = [] {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        return formats.getWildcardForAllFormats();
    }();
    return wildcard;
}

bool isAudioFileName(const juce::String& path)
{
    const auto extension = juce::File(path).getFileExtension();
    if (extension.isEmpty())
        return false;
    juce::StringArray listed;
    listed.addTokens(audioFileWildcard().removeCharacters("*"), ";", "");
    return listed.contains(extension, true);
}

juce::Colour drawNumberBadge(juce::Graphics& g, juce::Rectangle<int> box, juce::Colour c, int number, bool filled,
                             float fontSize)
{
    if (filled)
        theme::fillBox(g, box, c, 0.0f);
    else
        theme::outlineInside(g, box, c);
    const auto ink = filled ? theme::colours().onAccent : c;
    g.setColour(ink);
    g.setFont(theme::monoFont(fontSize, juce::Font::bold));
    g.drawText(juce::String(number), box.withWidth(box.getHeight()), juce::Justification::centred, true);
    return ink;
}
} // namespace corvel::ui
