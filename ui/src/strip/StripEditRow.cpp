#include "corvel/ui/strip/StripEditRow.h"

#include "corvel/audio/PlayerState.h"
#include "corvel/ui/mapping/MapRegistry.h"
#include "corvel/ui/widgets/LengthLabels.h"

#include <cmath>

namespace corvel::ui
{
namespace
{
juce::String percent(float v) { return juce::String((int) std::lround(v * 100.0f)) + "%"; }

juce::String signedNumber(float v, int decimals)
{
    const auto text = juce::String(std::abs(v), decimals);
    return (v > 0.0f ? "+" : (v < 0.0f ? "-" : "")) + text;
}

// Pitch and the fades are Params; the default is the player's own so a double-click restores it.
void numberField(NumField& field, float reset, std::function<juce::String(float)> text)
{
    field.hasReset = true;
    field.resetValue = reset;
    field.textHeight = 9.0f;
    field.valueText = std::move(text);
}
} // namespace

const std::array<int, 6>& StripEditRow::rollLengths()
{
    static const std::array<int, 6> lengths{ 0, 50, 100, 200, 400, 800 };
    return lengths;
}

StripEditRow::StripEditRow(juce::Colour c)
    : delay("DELAY", 0.0f, 1.0f, 0.0f, c), reverb("REVERB", 0.0f, 1.0f, 0.0f, c), drive("DRIVE", 0.0f, 1.0f, 0.0f, c),
      duck("DUCK", 0.0f, 1.0f, 0.0f, c), pitch(-24.0f, 24.0f, 0.05f, c), fine(-100.0f, 100.0f, 0.5f, c),
      fadeIn(0.0f, 2000.0f, 2.0f, c), fadeOut(0.0f, 2000.0f, 2.0f, c), release(0.0f, 2000.0f, 2.0f, c), gate("GATE", c),
      poly("POLY", c), pitched("PITCHED", c), sidechainSource("SC SRC", c), follow("FOLLOW", c),
      fixedTempo("FIX BPM", c), rollLength(c)
{
    auto knob = [this](Knob& k, corvel::PlayerState::FloatParam corvel::PlayerState::*param) {
        addAndMakeVisible(k);
        k.valueText = percent;
        k.onChange = [this, param](float v) {
            if (player != nullptr)
                (player->*param).set(v);
        };
    };
    knob(delay, &corvel::PlayerState::delaySend);
    knob(reverb, &corvel::PlayerState::reverbSend);
    knob(drive, &corvel::PlayerState::drive);
    knob(duck, &corvel::PlayerState::sidechainAmount);

    auto field = [this](NumField& f, corvel::PlayerState::FloatParam corvel::PlayerState::*param) {
        addAndMakeVisible(f);
        f.onChange = [this, param](float v) {
            if (player != nullptr)
                (player->*param).set(v);
        };
    };
    numberField(pitch, 0.0f,
                [](float v) { return "PITCH " + signedNumber(v, std::abs(v - std::round(v)) < 0.05f ? 0 : 1); });
    numberField(fine, 0.0f, [](float v) { return "FINE " + signedNumber(v, 0) + " ct"; });
    numberField(fadeIn, 0.0f, [](float v) { return "IN " + juce::String((int) std::lround(v)) + " ms"; });
    numberField(fadeOut, 0.0f, [](float v) { return "OUT " + juce::String((int) std::lround(v)) + " ms"; });
    numberField(release, 60.0f, [](float v) { return "REL " + juce::String((int) std::lround(v)) + " ms"; });
    field(pitch, &corvel::PlayerState::pitchSemitones);
    field(fine, &corvel::PlayerState::detuneCents);
    field(fadeIn, &corvel::PlayerState::fadeInMs);
    field(fadeOut, &corvel::PlayerState::fadeOutMs);
    field(release, &corvel::PlayerState::gateReleaseMs);

    toggle(gate, &corvel::PlayerState::gateOn, false);
    toggle(poly, &corvel::PlayerState::poly, false);
    toggle(pitched, &corvel::PlayerState::pitchMode, false);
    toggle(sidechainSource, &corvel::PlayerState::isSidechainSource, false);
    toggle(follow, &corvel::PlayerState::loopFollowsRoll, false);
    toggle(fixedTempo, &corvel::PlayerState::bpmManual, false);

    juce::StringArray lengths;
    for (const int barsX100 : rollLengths())
        lengths.add("ROLL " + (barsX100 == 0 ? juce::String("PART") : lengthShort(barsX100)));
    rollLength.setItems(lengths);
    rollLength.fontSize = 9.0f;
    rollLength.setTooltip("How long the roll's loop is: the part's own length, or a set one");
    rollLength.onChange = [this](int index) {
        if (player == nullptr || index < 0 || index >= (int) rollLengths().size())
            return;
        player->seqLengthBarsX100.store(rollLengths()[(size_t) index]);
        if (onRollLengthChanged)
            onRollLengthChanged();
    };
    addAndMakeVisible(rollLength);
}

void StripEditRow::toggle(Pill& pill, std::atomic<bool> corvel::PlayerState::*field, bool defaultValue)
{
    addAndMakeVisible(pill);
    auto set = [this, &pill, field](bool on) {
        if (player == nullptr)
            return;
        (player->*field).store(on);
        pill.setLit(on);
    };
    pill.onClick = [this, set, field] {
        if (player != nullptr)
            set(! (player->*field).load());
    };
    // The first click of a double-click has already flipped it; the second lands on the default,
    // so a double-click always ends there whatever it started from.
    pill.onDoubleClick = [set, defaultValue] { set(defaultValue); };
}

void StripEditRow::refresh()
{
    if (player == nullptr)
        return;
    delay.setValue(player->delaySend.target(), false);
    reverb.setValue(player->reverbSend.target(), false);
    drive.setValue(player->drive.target(), false);
    duck.setValue(player->sidechainAmount.target(), false);
    pitch.setValue(player->pitchSemitones.target(), false);
    fine.setValue(player->detuneCents.target(), false);
    fadeIn.setValue(player->fadeInMs.target(), false);
    fadeOut.setValue(player->fadeOutMs.target(), false);
    release.setValue(player->gateReleaseMs.target(), false);
    gate.setLit(player->gateOn.load());
    poly.setLit(player->poly.load());
    pitched.setLit(player->pitchMode.load());
    sidechainSource.setLit(player->isSidechainSource.load());
    follow.setLit(player->loopFollowsRoll.load());
    fixedTempo.setLit(player->bpmManual.load());
    const int rollBars = player->seqLengthBarsX100.load();
    const auto& lengths = rollLengths();
    int index = -1; // a length set elsewhere that the field does not offer shows "—"
    for (size_t i = 0; i < lengths.size(); ++i)
        if (lengths[i] == juce::jmax(0, rollBars))
            index = (int) i;
    if (index != rollLength.getSelected())
    {
        rollLength.setSelected(index);
        rollLength.repaint();
    }
}

void StripEditRow::registerMapTargets(MapRegistry& registry, const std::string& prefix, const std::string& group)
{
    registry.addKnob(prefix + "delay", "DELAY SEND", group, delay);
    registry.addKnob(prefix + "reverb", "REVERB SEND", group, reverb);
    registry.addKnob(prefix + "drive", "DRIVE", group, drive);
    registry.addKnob(prefix + "duck", "SIDECHAIN AMOUNT", group, duck);
    registry.addNum(prefix + "pitch", "PITCH", group, pitch);
    registry.addNum(prefix + "fine", "DETUNE", group, fine);
    registry.addNum(prefix + "fadein", "FADE IN", group, fadeIn);
    registry.addNum(prefix + "fadeout", "FADE OUT", group, fadeOut);
    registry.addNum(prefix + "gaterel", "GATE RELEASE", group, release);
    registry.addToggle(prefix + "gate", "GATE", group, gate);
    registry.addToggle(prefix + "poly", "POLY", group, poly);
    registry.addToggle(prefix + "pitched", "PITCHED", group, pitched);
    registry.addToggle(prefix + "scsrc", "SIDECHAIN SOURCE", group, sidechainSource);
    registry.addToggle(prefix + "follow", "LOOP FOLLOWS ROLL", group, follow);
    registry.addToggle(prefix + "bpmfix", "FIXED TEMPO", group, fixedTempo);
    registry.addChoice(prefix + "roll", "ROLL LENGTH", group, rollLength);
}

void StripEditRow::resized()
{
    auto area = getLocalBounds();
    const int gap = 3;
    auto knobs = area.removeFromTop(46);
    const int each = knobs.getWidth() / 4;
    for (Knob* k : { &delay, &reverb, &drive, &duck })
        k->setBounds(knobs.removeFromLeft(each).reduced(1, 0));
    auto row = [&area, gap] {
        area.removeFromTop(gap);
        return area.removeFromTop(18);
    };
    auto halves = [](juce::Rectangle<int> r, juce::Component& left, juce::Component& right) {
        left.setBounds(r.removeFromLeft(r.getWidth() / 2).withTrimmedRight(2));
        right.setBounds(r.withTrimmedLeft(2));
    };
    auto thirds = [](juce::Rectangle<int> r, juce::Component& a, juce::Component& b, juce::Component& c) {
        const int w = r.getWidth() / 3;
        a.setBounds(r.removeFromLeft(w).withTrimmedRight(2));
        b.setBounds(r.removeFromLeft(w).reduced(1, 0));
        c.setBounds(r.withTrimmedLeft(2));
    };
    halves(row(), pitch, fine);
    halves(row(), fadeIn, fadeOut);
    halves(row(), gate, release);
    thirds(row(), poly, pitched, sidechainSource);
    thirds(row(), follow, fixedTempo, rollLength);
}
} // namespace corvel::ui
