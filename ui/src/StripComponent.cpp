#include "corvel/ui/StripComponent.h"

#include "corvel/audio/PlayerState.h"
#include "corvel/project/PlayerDrag.h"
#include "corvel/ui/Painters.h"
#include "corvel/ui/Theme.h"

#include <cmath>

namespace corvel::ui
{
namespace
{
const juce::StringArray& modeNames()
{
    static const juce::StringArray names{ "LOOP", "ONE-SHOT", "SLICE" };
    return names;
}
} // namespace

StripComponent::StripComponent(int s, juce::Colour c)
    : strip(s), colour(c), roll(c), controls(*this, s, c), mode(c), volume(c), filter("FILTER", 0.0f, 1.0f, 0.5f, c)
{
    addAndMakeVisible(wave);
    wave.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(roll);
    addAndMakeVisible(mode);
    addAndMakeVisible(volume);
    addAndMakeVisible(filter);
    mode.setItems(modeNames());
    mode.onChange = [this](int index) {
        if (player == nullptr || index < 0 || index > 2)
            return;
        player->mode.store(index);
        if (onSlicesChanged)
            onSlicesChanged(strip);
        repaint();
    };
    volume.onChange = [this](float v) {
        if (player != nullptr)
            player->volume.set(v);
    };
    filter.valueText = [](float v) {
        const int percent = (int) std::lround((v - 0.5f) * 200.0f);
        return percent == 0 ? juce::String("OPEN") : (percent < 0 ? "LP " : "HP ") + juce::String(std::abs(percent));
    };

    controls.onRepaint = [this] { repaint(); };
    controls.onWaveformRepaint = [this] { wave.repaint(); };
    controls.onSliceGridChanged = [this] {
        if (onSlicesChanged)
            onSlicesChanged(strip);
    };
    controls.onCrateStep = [this](int step) {
        if (onCrateStep)
            onCrateStep(strip, step);
    };
    controls.onRecord = [this] {
        if (onRecord)
            onRecord(strip);
    };
    controls.onTempoSaved = [this](int bpm) { return onTempoSaved ? onTempoSaved(strip, bpm) : false; };
}

StripComponent::~StripComponent() = default;

void StripComponent::bind(int index, corvel::PlayerState* state)
{
    playerIndex = index;
    player = state;
    controls.strip = strip;
    controls.player = state;
    refresh();
}

void StripComponent::setSampleName(const juce::String& text, bool warning)
{
    if (text == name && warning == nameWarning)
        return;
    name = text;
    nameWarning = warning;
    repaint(header);
}

void StripComponent::setSlices(std::vector<float> points, bool sliced)
{
    slices = std::move(points);
    slicedView = sliced;
    wave.repaint();
}

void StripComponent::setInstrument(int newFamily, int newInstrument, const std::string& ownName)
{
    family = juce::jlimit(0, 7, newFamily);
    instrument = newInstrument;
    ownInstrument = ownName;
    repaint();
}

void StripComponent::setSnap(bool on, int gridIndex)
{
    snap = on;
    grid = juce::jlimit(0, 5, gridIndex);
}

void StripComponent::refresh()
{
    if (player != nullptr)
    {
        mode.setSelected(juce::jlimit(0, 2, (int) player->mode.load()));
        volume.setValue(player->volume.target(), false);
        controls.refresh();
    }
    repaint();
}

void StripComponent::tick(double rollBeat, bool recording)
{
    if (player != nullptr)
    {
        volume.setMeter(player->meter.load(std::memory_order_relaxed));
        const bool running = player->runState.load() != corvel::PlayerState::kStopped;
        if (running != shownRunning)
        {
            shownRunning = running;
            repaint(badge);
        }
    }
    roll.setPlayhead(rollBeat);
    controls.setRecording(recording);
}

void StripComponent::resized()
{
    auto area = getLocalBounds().reduced(6, 4);
    header = area.removeFromTop(kHeaderHeight);
    badge = header.withWidth(kHeaderHeight);
    area.removeFromTop(4);
    wave.setBounds(area.removeFromTop(96));
    area.removeFromTop(4);
    mode.setBounds(area.removeFromTop(22));
    area.removeFromTop(4);
    controls.layout(area.removeFromTop(3 * 24 + 4), 24);
    area.removeFromTop(6);
    auto bottom = area.removeFromBottom(juce::jmin(200, area.getHeight() / 2));
    roll.setBounds(area);
    bottom.removeFromTop(6);
    volume.setBounds(bottom.removeFromLeft(bottom.getWidth() / 2).reduced(8, 0));
    filter.setBounds(bottom.removeFromTop(juce::jmin(80, bottom.getHeight())).reduced(2));
}

void StripComponent::paint(juce::Graphics& g)
{
    const auto& palette = theme::colours();
    const auto tone = theme::adapt(colour);
    const auto box = getLocalBounds().toFloat().reduced(1.5f);
    g.setColour(palette.panel);
    g.fillRoundedRectangle(box, 6.0f);

    auto head = header;
    head.removeFromLeft(kHeaderHeight);
    const bool running = player != nullptr && player->runState.load() != corvel::PlayerState::kStopped;
    g.setColour(tone);
    if (running)
        g.fillRoundedRectangle(badge.toFloat().reduced(2.0f), 4.0f);
    else
        g.drawRoundedRectangle(badge.toFloat().reduced(2.5f), 4.0f, 1.0f);
    g.setColour(running ? palette.onAccent : tone);
    g.setFont(theme::monoFont(11.0f, 1));
    g.drawText(juce::String(playerIndex + 1), badge, juce::Justification::centred);
    head.removeFromLeft(6);
    g.setFont(theme::uiFont(12.0f, 1));
    g.setColour(name.isEmpty() ? palette.textFaint : (nameWarning ? palette.amber : palette.text));
    g.drawFittedText(name.isEmpty() ? juce::String("drop a sample") : name, head, juce::Justification::centredLeft, 1);

    // Until the waveform view fills the slot, the slot shows where the sample goes.
    const auto slot = wave.getBounds().toFloat();
    g.setColour(palette.field);
    g.fillRoundedRectangle(slot, 3.0f);
    if (dropHover)
    {
        g.setColour(tone);
        g.drawRoundedRectangle(slot.reduced(1.0f), 3.0f, 2.0f);
    }
    controls.paint(g);
}

void StripComponent::paintOverChildren(juce::Graphics& g)
{
    if (! selected)
        return;
    g.setColour(theme::adapt(colour));
    g.drawRoundedRectangle(getLocalBounds().toFloat().reduced(1.5f), 6.0f, 2.0f);
}

void StripComponent::mouseDown(const juce::MouseEvent& e)
{
    // Only a press on the header picks the player up; the rest of the strip belongs to its controls.
    dragArmed = header.contains(e.getPosition());
    dragStarted = false;
    if (badge.contains(e.getPosition()) && onLaunch)
        onLaunch(strip);
    if (onSelect)
        onSelect(strip);
}

void StripComponent::mouseDrag(const juce::MouseEvent& e)
{
    if (! dragArmed || dragStarted || std::lround(e.getDistanceFromDragStart()) <= kDragThreshold)
        return;
    dragStarted = true;
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    if (container == nullptr)
        return;
    juce::Image image(juce::Image::ARGB, 48, 48, true);
    {
        juce::Graphics g(image);
        g.setColour(theme::adapt(colour));
        g.fillRoundedRectangle(0.0f, 0.0f, 48.0f, 48.0f, 6.0f);
    }
    container->startDragging(corvel::project::playerDragDescription(playerIndex, theme::adapt(colour).getARGB()),
                             this, juce::ScaledImage(image));
}

bool StripComponent::isInterestedInFileDrag(const juce::StringArray& files)
{
    // Anything is taken so that a folder or a file that is not audio gets a clear message
    // instead of a silent refusal.
    return files.size() > 0;
}

void StripComponent::fileDragEnter(const juce::StringArray&, int, int)
{
    dropHover = true;
    repaint();
}

void StripComponent::fileDragExit(const juce::StringArray&)
{
    dropHover = false;
    repaint();
}

void StripComponent::filesDropped(const juce::StringArray& files, int, int)
{
    dropHover = false;
    repaint();
    if (onFileDropped && files.size() > 0)
        onFileDropped(strip, juce::File(files[0]));
}
} // namespace corvel::ui
