#include "corvel/ui/strip/PlayerControls.h"

#include "corvel/audio/PlayerState.h"
#include "corvel/ui/mapping/MapRegistry.h"
#include "corvel/ui/widgets/LengthLabels.h"
#include "corvel/ui/widgets/Painters.h"
#include "corvel/ui/widgets/Theme.h"

#include <cmath>

namespace corvel::ui
{
PlayerControls::PlayerControls(juce::Component& parent, int s, juce::Colour c)
    : strip(s), colour(c), crate(c), tempo(40.0f, 300.0f, 0.3f, c), length(c), step(c)
{
    build(parent);
}

void PlayerControls::build(juce::Component& parent)
{
    crate.previousCell().setTooltip("Previous sample in this player's crate");
    crate.nextCell().setTooltip("Next sample in this player's crate");
    crate.setSize(kCrateWidth, kCrateHeight);
    crate.onStep = [this](int direction) {
        if (onCrateStep)
            onCrateStep(direction);
    };

    tempo.valueText = [](float bpm) { return juce::String(bpm, 1) + " BPM"; };
    tempo.onChange = [this](float bpm) {
        if (player == nullptr)
            return;
        player->sampleBpm.set(bpm);
        player->bpmManual.store(true);
        if (onWaveformRepaint)
            onWaveformRepaint();
    };
    // Only a typed tempo goes to the library: a drag would rewrite the tags table at every step.
    tempo.onTyped = [this](float bpm) {
        const int whole = (int) std::lround(bpm);
        if (player != nullptr && whole >= 40 && whole <= 300 && onTempoSaved)
            onTempoSaved(whole);
    };

    length.setItems(lengthChoices());
    length.onChange = [this](int index) {
        if (player == nullptr || index < 0 || index >= lengthValues().size())
            return;
        const int barsX100 = lengthValues()[index];
        if (barsX100 == 0 && onReleaseLoopLength)
            onReleaseLoopLength(); // the end marker moves to where the loop ends now
        player->loopLengthBarsX100.store(barsX100);
        showLength(barsX100);
        if (onWaveformRepaint)
            onWaveformRepaint();
    };

    step.setItems(stepChoices());
    step.dragSelect = true;
    step.dragMax = 5;
    step.onChange = [this](int index) {
        if (player == nullptr || index < 0 || index >= stepValues().size())
            return;
        player->sliceGridDiv32.store(stepValues()[index]);
        if (onSliceGridChanged)
            onSliceGridChanged();
    };

    record.onClick = [this] {
        if (onRecord)
            onRecord();
    };

    for (juce::Component* c : { (juce::Component*) &crate, (juce::Component*) &tempo, (juce::Component*) &length,
                                (juce::Component*) &step, (juce::Component*) &record })
        parent.addAndMakeVisible(c);
}

void PlayerControls::layout(juce::Rectangle<int> area, int rowHeight)
{
    auto first = area.removeFromTop(rowHeight);
    crate.setBounds(
        first.removeFromRight(kCrateWidth).withSizeKeepingCentre(kCrateWidth, std::min(kCrateHeight, rowHeight)));
    nameBox = first.reduced(2, 0);
    area.removeFromTop(2);
    auto second = area.removeFromTop(rowHeight);
    record.setBounds(second.removeFromRight(rowHeight).reduced(1));
    tempo.setBounds(second.reduced(1));
    area.removeFromTop(2);
    auto third = area.removeFromTop(rowHeight);
    const int half = third.getWidth() / 2;
    auto left = third.removeFromLeft(half);
    lengthCaption = left.removeFromLeft(26);
    length.setBounds(left.reduced(1));
    stepCaption = third.removeFromLeft(26);
    step.setBounds(third.reduced(1));
    if (onLayoutChanged)
        onLayoutChanged();
}

void PlayerControls::paint(juce::Graphics& g)
{
    if (! length.isVisible())
        return;
    g.setColour(theme::colours().textDim);
    g.setFont(theme::monoFont(9.0f, 0));
    g.drawText("LEN", lengthCaption, juce::Justification::centredLeft);
    g.drawText("STEP", stepCaption, juce::Justification::centredLeft);
}

void PlayerControls::setVisible(bool visible)
{
    for (juce::Component* c : { (juce::Component*) &crate, (juce::Component*) &tempo, (juce::Component*) &length,
                                (juce::Component*) &step, (juce::Component*) &record })
        c->setVisible(visible);
}

void PlayerControls::refresh()
{
    if (player == nullptr)
        return;
    tempo.setValue((float) player->effectiveBpm(master), false); // repaints only on a change
    readBarLength();
    step.setSelected(stepValues().indexOf(player->sliceGridDiv32.load())); // repaints on a change
}

void PlayerControls::setMasterBpm(double bpm) { master = bpm; }

void PlayerControls::readBarLength()
{
    if (player != nullptr)
        showLength(player->loopLengthBarsX100.load());
}

void PlayerControls::showLength(int barsX100)
{
    length.setSelected(lengthValues().indexOf(barsX100));
    // Lengths outside the menu (a build's 3 bars) show too; every negative one is All.
    length.setText(lengthShort(barsX100));
}

void PlayerControls::setInstrument(int newFamily, int newInstrument, const std::string& newName)
{
    familyShown = juce::jlimit(0, 7, newFamily);
    instrumentShown = newInstrument;
    ownName = newName;
}

void PlayerControls::registerMapTargets(MapRegistry& registry, const std::string& prefix, const std::string& group)
{
    registry.addNum(prefix + "tempo", "TEMPO", group, tempo);
    registry.addChoice(prefix + "len", "LENGTH", group, length);
    registry.addChoice(prefix + "step", "STEP", group, step);
    registry.add(
        prefix + "rec", "RECORD", group, MapTargetKind::Press,
        [this](float v) {
            if (v >= 0.5f && record.onClick)
                record.onClick();
        },
        [this] { return record.recording || record.armed ? 1.0f : 0.0f; }, &record);
    registry.addAction(prefix + "crate.prev", "PREVIOUS SAMPLE", group, [this] {
        if (onCrateStep)
            onCrateStep(-1);
    });
    registry.addAction(prefix + "crate.next", "NEXT SAMPLE", group, [this] {
        if (onCrateStep)
            onCrateStep(1);
    });
}

void PlayerControls::setRecording(bool armed, bool recording, int countIn)
{
    if (record.armed == armed && record.recording == recording && record.count == countIn)
        return;
    record.armed = armed;
    record.recording = recording;
    record.count = countIn;
    record.repaint();
}
} // namespace corvel::ui
