#include "corvel/ui/strip/StripComponent.h"

#include "corvel/audio/PlayerState.h"
#include "corvel/project/PlayerDrag.h"
#include "corvel/ui/mapping/MapRegistry.h"
#include "corvel/ui/strip/EqPopup.h"
#include "corvel/ui/strip/InstrumentMenu.h"
#include "corvel/ui/strip/StripHelpers.h"
#include "corvel/ui/widgets/DismissingClick.h"
#include "corvel/ui/widgets/Icons.h"
#include "corvel/ui/widgets/LengthLabels.h"
#include "corvel/ui/widgets/Painters.h"
#include "corvel/ui/widgets/Theme.h"

#include <cmath>

namespace corvel::ui
{
namespace
{
const char* const kInstrumentTip = "What this strip plays: the producer picks samples of it";

/** The instrument button's tip once the strip has an instrument: its whole name first. */
juce::String instrumentTip(const juce::String& label)
{
    return label + juce::String::fromUTF8(" — what this strip plays: the producer picks samples of it");
}

const juce::StringArray& modeNames()
{
    static const juce::StringArray names{ "LOOP", "ONE-SHOT", "SLICE" };
    return names;
}

juce::String gainText(float position)
{
    const float dB = eqGainDb(position);
    if (std::abs(dB) < 0.05f)
        return "0 dB";
    return (dB > 0.0f ? "+" : "") + juce::String(dB, std::abs(dB) < 10.0f ? 1 : 0) + " dB";
}
} // namespace

StripComponent::StripComponent(int s, juce::Colour c)
    : strip(s), colour(c), roll(c), controls(*this, s, c), mode(c), volume(c), filter("FILTER", 0.0f, 1.0f, 0.5f, c),
      eqLow("LO", 0.0f, 1.0f, 0.5f, c), eqMid("MID", 0.0f, 1.0f, 0.5f, c), eqHigh("HI", 0.0f, 1.0f, 0.5f, c),
      nameLabel(c), gear({}, 12.0f, c), editRow(c), editToggle("EDIT", c),
      zoomOutChip(juce::String::fromUTF8("−"), theme::colours().blue), zoomInChip("+", theme::colours().blue),
      snapChip("G", theme::colours().blue), gridField(theme::colours().blue)
{
    // A press anywhere on the strip, its controls included, selects it.
    childPresses.onPress = [this] {
        if (onSelect)
            onSelect(strip);
    };
    addMouseListener(&childPresses, true);
    addAndMakeVisible(wave);
    wave.onClick = [this] {
        if (name.isEmpty() && onPickSample)
            onPickSample(strip);
    };
    addAndMakeVisible(instrumentButton);
    instrumentButton.colour = c;
    instrumentButton.name = "INSTRUMENT";
    instrumentButton.shortName = "INST";
    instrumentButton.setTooltip(kInstrumentTip);
    instrumentButton.onClick = [this] {
        if (onInstrumentMenu)
            onInstrumentMenu(strip, instrumentButton.getScreenBounds());
    };
    addAndMakeVisible(roll);
    addAndMakeVisible(mode);
    addAndMakeVisible(volume);
    addAndMakeVisible(filter);
    addAndMakeVisible(nameLabel);
    addAndMakeVisible(gear);
    gear.setIcon(drawGearIcon, 3.0f);
    gear.setTooltip("Strip settings");
    gear.onClick = [this] {
        gearMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&gear),
                                 [safe = juce::Component::SafePointer<StripComponent>(this)](int id) {
                                     if (safe != nullptr)
                                         safe->gearMenuPicked(id);
                                 });
    };
    // Param stores only: the audio thread reads the gains without a lock.
    auto gain = [this](Knob& knob, corvel::PlayerState::FloatParam corvel::PlayerState::*param) {
        addAndMakeVisible(knob);
        knob.valueText = gainText;
        knob.onChange = [this, param](float v) {
            if (player != nullptr)
                (player->*param).set(eqGainDb(v));
        };
    };
    gain(eqLow, &corvel::PlayerState::eqLowGainDb);
    gain(eqMid, &corvel::PlayerState::eqMidGainDb);
    gain(eqHigh, &corvel::PlayerState::eqHighGainDb);
    mode.setItems(modeNames());
    mode.onChange = [this](int index) {
        if (player == nullptr || index < 0 || index > 2)
            return;
        player->mode.store(index);
        viewMode = index;
        rollOn = wantsRoll();
        applyView();
        applyWaveformGrid();
        if (onSlicesChanged)
            onSlicesChanged(strip);
        repaint();
    };
    volume.onChange = [this](float v) {
        if (player != nullptr)
            player->volume.set(v);
    };
    filter.onChange = [this](float v) {
        if (player != nullptr)
            applyFilter(*player, filterShape(2.0f * v - 1.0f, 0.0f));
    };
    filter.valueText = [](float v) {
        const int percent = (int) std::lround((v - 0.5f) * 200.0f);
        return percent == 0 ? juce::String("OPEN") : (percent < 0 ? "LP " : "HP ") + juce::String(std::abs(percent));
    };

    controls.onRepaint = [this] { repaint(); };
    controls.onWaveformRepaint = [this] { wave.repaint(); };
    controls.onSliceGridChanged = [this] {
        applyWaveformGrid();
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
    controls.onReleaseLoopLength = [this] {
        if (waveform != nullptr)
            waveform->releaseLoopLength();
    };
    controls.onTempoSaved = [this](int bpm) {
        // A sample outside the library has nowhere to keep a tempo: no save, and no false alarm.
        if (! onTempoSaved || (hasLibraryRow && ! hasLibraryRow(strip)))
            return false;
        const bool saved = onTempoSaved(strip, bpm);
        nameLabel.flash(saved ? "saved " + juce::String(bpm) + " BPM" : juce::String("could not write tags.csv"),
                        kFlashMs);
        if (saved)
            controls.tempo.doubleClickValue = (float) bpm;
        return saved;
    };

    gridField.setTooltip("The waveform's grid");
    addChildComponent(editRow);
    editRow.onRollLengthChanged = [this] {
        if (player != nullptr)
            roll.setNotes(roll.notes(),
                          player->seqLengthBarsX100.load() > 0 ? player->seqLengthBarsX100.load() / 100.0 * 4.0 : 0.0);
    };
    addAndMakeVisible(editToggle);
    editToggle.onClick = [this] { setEditRowOpen(! editOpen); };
    addAndMakeVisible(viewSwitch);
    viewSwitch.colour = c;
    viewSwitch.onSwitch = [this](bool toRoll) { showRoll(toRoll); };
    controls.tempo.hasReset = true; // without a saved tempo, a double-click gives the default back
    controls.tempo.resetValue = 124.0f;

    zoomInChip.onClick = [this] { zoomIn(); };
    zoomOutChip.onClick = [this] { zoomOut(); };
    snapChip.on = snap;
    snapChip.onClick = [this] {
        snap = ! snap;
        snapChip.on = snap;
        snapChip.repaint();
        applyWaveformGrid();
    };
    gridField.chipStyle = true;
    gridField.setItems(gridChoices());
    gridField.setSelected(grid);
    gridField.onChange = [this](int index) {
        grid = juce::jlimit(0, 5, index);
        applyWaveformGrid();
    };
    for (juce::Component* chip : { (juce::Component*) &zoomOutChip, (juce::Component*) &zoomInChip,
                                   (juce::Component*) &snapChip, (juce::Component*) &gridField })
        addChildComponent(chip);
}

StripComponent::~StripComponent() { removeMouseListener(&childPresses); }

void StripComponent::ChildPresses::mouseDown(const juce::MouseEvent& e)
{
    // The strip's own presses reach its mouseDown; this hears those of its controls.
    if (e.eventComponent != owner && onPress)
        onPress();
    // The name fills the header, so the header's press that picks the player up arrives here.
    auto* strip = owner;
    if (e.eventComponent == &strip->nameLabel)
    {
        strip->dragArmed = true;
        strip->dragStarted = false;
    }
}

void StripComponent::ChildPresses::mouseDoubleClick(const juce::MouseEvent& e)
{
    // The fader has no default of its own; on a strip it is the player's 0.85.
    if (e.eventComponent == &owner->volume)
        owner->volume.setValue(0.85f, true);
}

void StripComponent::ChildPresses::mouseDrag(const juce::MouseEvent& e)
{
    auto* strip = owner;
    if (e.eventComponent == &strip->nameLabel)
        strip->mouseDrag(e.getEventRelativeTo(owner));
}

void StripComponent::bind(int index, corvel::PlayerState* state)
{
    playerIndex = index;
    player = state;
    controls.strip = strip;
    controls.player = state;
    editRow.player = state;
    // The view reads its player's markers directly, so each player gets a view of its own.
    if (waveform != nullptr)
        removeChildComponent(waveform.get());
    waveform = std::make_unique<WaveformView>(state, colour);
    waveform->onChange = [this] {
        if (onSlicesChanged)
            onSlicesChanged(strip);
    };
    waveform->onSliceMove = [this](int slice, float position) {
        if (onSliceMove)
            onSliceMove(strip, slice, position);
    };
    waveform->onSliceDoubleClick = [this](float position, int slice) {
        if (onSliceDoubleClick)
            onSliceDoubleClick(strip, position, slice);
    };
    addChildComponent(*waveform);
    waveform->setBounds(view);
    for (juce::Component* chip : { (juce::Component*) &zoomOutChip, (juce::Component*) &zoomInChip,
                                   (juce::Component*) &snapChip, (juce::Component*) &gridField })
        chip->toFront(false); // over the waveform, which is made anew for each player
    shownSample.reset();
    viewMode = -1; // the new player's mode chooses the view
    refresh();
}

void StripComponent::setSampleName(const juce::String& text, bool warning)
{
    if (text == name && warning == nameWarning)
        return;
    name = text;
    nameWarning = warning;
    nameLabel.setName(text, warning);
    repaint(header);
}

void StripComponent::setSample(corvel::SamplePtr sample)
{
    shownSample = std::move(sample);
    if (waveform == nullptr)
        return;
    waveform->setSample(shownSample);
    applyView();
    applyWaveformGrid();
}

void StripComponent::setNotes(const NoteList& notes, double loopBeats)
{
    const bool had = ! roll.notes().empty();
    roll.setNotes(notes, loopBeats);
    if (had == roll.notes().empty())
        rollOn = wantsRoll(); // a part arrived or went: the view follows it
    applyView();
}

bool StripComponent::wantsRoll() const
{
    return player != nullptr && player->mode.load() == corvel::kOneShot && ! roll.notes().empty();
}

bool StripComponent::rollAvailable() const
{
    return player != nullptr && (player->mode.load() != corvel::kLoop || ! roll.notes().empty());
}

void StripComponent::showRoll(bool toRoll)
{
    rollOn = toRoll;
    applyView();
}

void StripComponent::applyView()
{
    const bool available = rollAvailable();
    rollOn = rollOn && available;
    if (viewSwitch.showsRoll != rollOn || viewSwitch.rollAvailable != available)
    {
        viewSwitch.showsRoll = rollOn;
        viewSwitch.rollAvailable = available;
        viewSwitch.repaint();
    }
    roll.setVisible(rollOn);
    // Without a sample the place underneath takes the click that picks one.
    wave.setVisible(! rollOn);
    const bool waveShown = ! rollOn && waveform != nullptr && shownSample != nullptr;
    if (waveform != nullptr)
        waveform->setVisible(waveShown);
    for (juce::Component* chip : { (juce::Component*) &zoomOutChip, (juce::Component*) &zoomInChip,
                                   (juce::Component*) &snapChip, (juce::Component*) &gridField })
        chip->setVisible(waveShown);
    repaint(view);
}

void StripComponent::setSlices(std::vector<float> points, bool sliced)
{
    slices = std::move(points);
    slicedView = sliced;
    if (waveform != nullptr)
        waveform->setSlices(slices, sliced);
}

void StripComponent::setInstrument(int newFamily, int newInstrument, const std::string& ownName)
{
    familyShown = juce::jlimit(0, 7, newFamily);
    instrumentShown = newInstrument;
    ownInstrument = ownName;
    controls.setInstrument(newFamily, newInstrument, ownName);
    const auto label = instrumentLabel(newInstrument, ownName);
    instrumentButton.name = label.isEmpty() ? juce::String("INSTRUMENT") : label;
    // A name too wide shortens itself by whole words; the tip keeps it whole.
    instrumentButton.shortName = label.isEmpty() ? juce::String("INST") : juce::String();
    instrumentButton.setTooltip(label.isEmpty() ? juce::String(kInstrumentTip) : instrumentTip(label));
    instrumentButton.repaint();
}

void StripComponent::setRouting(const juce::String& input, bool heard, const juce::String& midi, bool midiMissing)
{
    if (input == inputText && heard == inputHeard && midi == midiText && midiMissing == midiMissingShown)
        return;
    inputText = input;
    inputHeard = heard;
    midiText = midi;
    midiMissingShown = midiMissing;
    repaint(routingRow);
}

void StripComponent::setSnap(bool on, int gridIndex)
{
    snap = on;
    grid = juce::jlimit(0, 5, gridIndex);
    snapChip.on = snap;
    snapChip.repaint();
    gridField.setSelected(grid);
    applyWaveformGrid();
}

float StripComponent::gridStepBars(int gridIndex)
{
    static constexpr float steps[] = { 0.25f, 0.125f, 0.0625f, 1.0f / 3.0f, 1.0f / 6.0f, 1.0f };
    return steps[juce::jlimit(0, 5, gridIndex)];
}

void StripComponent::applyWaveformGrid()
{
    if (waveform == nullptr)
        return;
    const bool sliced = player != nullptr && player->mode.load() == corvel::kSlice;
    const float step = sliced ? (float) juce::jmax(1, (int) player->sliceGridDiv32.load()) / 32.0f : gridStepBars(grid);
    waveform->setGrid(snap, step);
}

void StripComponent::zoomIn()
{
    if (waveform != nullptr)
        waveform->zoomIn();
}

void StripComponent::zoomOut()
{
    if (waveform == nullptr)
        return;
    const float old = waveform->getZoom();
    const float z = old / 1.6f;
    waveform->setView(z, waveform->getViewStart() + 0.5f / old - 0.5f / z);
}

void StripComponent::registerMapTargets(MapRegistry& registry, const std::string& prefix, const std::string& group)
{
    registry.addFader(prefix + "vol", "VOLUME", group, volume);
    registry.addKnob(prefix + "filter", "FILTER", group, filter);
    registry.addKnob(prefix + "eqlo", "EQ LOW", group, eqLow);
    registry.addKnob(prefix + "eqmid", "EQ MID", group, eqMid);
    registry.addKnob(prefix + "eqhi", "EQ HIGH", group, eqHigh);
    registry.addChoice(prefix + "mode", "MODE", group, mode);
    registry.addAction(prefix + "play", "PLAY", group, [this] {
        if (onLaunch)
            onLaunch(strip);
    });
    controls.registerMapTargets(registry, prefix, group);
    editRow.registerMapTargets(registry, prefix, group);
    registry.addToggle(prefix + "edit", "EDIT ROW", group, editToggle);
}

void StripComponent::setEditRowOpen(bool open)
{
    editToggle.setLit(open);
    if (open == editOpen)
        return;
    editOpen = open;
    editRow.setVisible(open);
    resized();
    repaint();
}

void StripComponent::refresh()
{
    if (player != nullptr)
    {
        const int shownMode = juce::jlimit(0, 2, (int) player->mode.load());
        if (shownMode != viewMode)
        {
            viewMode = shownMode;
            rollOn = wantsRoll();
        }
        applyView();
        mode.setSelected(shownMode);
        volume.setValue(player->volume.target(), false);
        eqLow.setValue(eqGainPosition(player->eqLowGainDb.target()), false);
        eqMid.setValue(eqGainPosition(player->eqMidGainDb.target()), false);
        eqHigh.setValue(eqGainPosition(player->eqHighGainDb.target()), false);
        // The knob's place comes back from the frequencies it set (a new project, a scene, a
        // project opened); rounding of the way there and back moves nothing.
        const float place = 0.5f * (filterPositionOf(player->eqHpFreq.target(), player->eqLpFreq.target()) + 1.0f);
        if (std::abs(place - filter.getValue()) > 1.0e-3f)
            filter.setValue(place, false);
        controls.refresh();
        editRow.refresh();
        applyWaveformGrid(); // the mode or the slice step may have changed elsewhere
    }
    repaint();
}

void StripComponent::tick(double rollBeat, bool armed, bool recording, int countIn)
{
    if (player != nullptr)
    {
        if (waveform != nullptr && waveform->isVisible())
        {
            waveform->setMasterBpm(controls.masterBpm());
            waveform->setPlayhead((int) player->playhead.load(std::memory_order_relaxed));
        }
        volume.setMeter(player->meter.load(std::memory_order_relaxed));
        const uint8_t state = player->runState.load();
        if (state != shownRunState)
        {
            shownRunState = state;
            repaint(badge.expanded(2));
        }
    }
    roll.setPlayhead(rollBeat);
    controls.setRecording(armed, recording, countIn);
}

void StripComponent::resized()
{
    auto area = getLocalBounds().reduced(6, 4);
    header = area.removeFromTop(kHeaderHeight);
    badge = header.withWidth(kHeaderHeight);
    {
        auto row = header;
        row.removeFromLeft(kHeaderHeight + 6);
        gear.setBounds(row.removeFromRight(kHeaderHeight).reduced(2));
        row.removeFromRight(4);
        nameLabel.setBounds(row);
    }
    area.removeFromTop(4);

    // Under the view: its gap, the mode row, the routing row, the controls, their gap, the
    // edit row when open; then the fader and the rail. The view gives way first, the rail
    // only down to the height that keeps its knobs usable.
    constexpr int kRows = 4 + 22 + 4 + 16 + 4 + (3 * 24 + 4) + 6;
    const int below = area.getHeight() - kRows - (editOpen ? StripEditRow::kHeight + 6 : 0);
    const int rail
        = juce::jlimit(0, juce::jmax(0, below), juce::jmin(kRailHeight, juce::jmax(kRailLeast, below - kViewWanted)));
    view = area.removeFromTop(juce::jmax(0, below - rail));
    wave.setBounds(view);
    roll.setBounds(view);
    if (waveform != nullptr)
        waveform->setBounds(view);
    {
        // The chips sit in the waveform's lower right corner, clear of the slice numbers on top.
        auto chips = view.reduced(3).removeFromBottom(14);
        gridField.setBounds(chips.removeFromRight(34));
        chips.removeFromRight(2);
        snapChip.setBounds(chips.removeFromRight(16));
        chips.removeFromRight(2);
        zoomInChip.setBounds(chips.removeFromRight(16));
        chips.removeFromRight(2);
        zoomOutChip.setBounds(chips.removeFromRight(16));
    }
    area.removeFromTop(4);
    auto modeRow = area.removeFromTop(22);
    mode.setBounds(modeRow.removeFromLeft(modeRow.getWidth() / 2 - 2));
    modeRow.removeFromLeft(4);
    instrumentButton.setBounds(modeRow);
    area.removeFromTop(4);
    routingRow = area.removeFromTop(16);
    editToggle.setBounds(routingRow.removeFromRight(40));
    routingRow.removeFromRight(4);
    viewSwitch.setBounds(routingRow.removeFromRight(36));
    routingRow.removeFromRight(4);
    area.removeFromTop(4);
    controls.layout(area.removeFromTop(3 * 24 + 4), 24);
    area.removeFromTop(6);
    if (editOpen)
    {
        editRow.setBounds(area.removeFromTop(StripEditRow::kHeight));
        area.removeFromTop(6);
    }
    auto bottom = area;
    volume.setBounds(bottom.removeFromLeft(bottom.getWidth() / 2).reduced(8, 0));
    // The rail: FILTER over the three EQ gains, high to low as on a mixing desk.
    const int each = bottom.getHeight() / 4;
    filter.setBounds(bottom.removeFromTop(each).reduced(2));
    eqHigh.setBounds(bottom.removeFromTop(each).reduced(2));
    eqMid.setBounds(bottom.removeFromTop(each).reduced(2));
    eqLow.setBounds(bottom.reduced(2));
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
    const uint8_t state = player != nullptr ? player->runState.load() : corvel::PlayerState::kStopped;
    drawNumberBadge(g, badge.reduced(2), tone, playerIndex + 1, state == corvel::PlayerState::kRunning, 11.0f);
    if (state == corvel::PlayerState::kArmed)
    {
        // Armed: waiting for the next bar (or the transport), outlined in amber until it starts.
        g.setColour(palette.amber);
        g.drawRoundedRectangle(badge.toFloat().reduced(0.5f), 3.0f, 1.5f);
    }

    // Until the waveform view fills the slot, the slot shows where the sample goes.
    const auto slot = view.toFloat();
    g.setColour(palette.field);
    g.fillRoundedRectangle(slot, 3.0f);
    if (name.isEmpty() && ! rollOn)
    {
        g.setColour(palette.textFaint);
        g.setFont(theme::uiFont(11.0f, 0));
        g.drawFittedText("drop a sample here\nor click to pick one", view, juce::Justification::centred, 2);
    }
    if (dropHover)
    {
        g.setColour(tone);
        g.drawRoundedRectangle(slot.reduced(1.0f), 3.0f, 2.0f);
    }
    controls.paint(g);

    // Routing badges: nothing shows for a player without a route.
    auto row = routingRow;
    g.setFont(theme::monoFont(9.0f, 1));
    auto pill = [&g, &row, &palette](const juce::String& text, juce::Colour c, bool filled) {
        if (text.isEmpty())
            return;
        const int w = juce::jmin(row.getWidth(), 12 + text.length() * 6);
        const auto pillArea = row.removeFromLeft(w).toFloat().reduced(0.5f);
        row.removeFromLeft(4);
        g.setColour(filled ? c : palette.line);
        if (filled)
            g.fillRoundedRectangle(pillArea, 3.0f);
        else
            g.drawRoundedRectangle(pillArea, 3.0f, 1.0f);
        g.setColour(filled ? palette.onAccent : c);
        g.drawText(text, pillArea, juce::Justification::centred);
    };
    pill(inputText, inputHeard ? palette.green : palette.textDim, inputHeard);
    pill(midiText, midiMissingShown ? palette.amber : palette.blue, false);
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
    container->startDragging(corvel::project::playerDragDescription(playerIndex, theme::adapt(colour).getARGB()), this,
                             juce::ScaledImage(image));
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
        onFileDropped(strip, juce::File(fileToLoad(files)));
}

juce::String StripComponent::fileToLoad(const juce::StringArray& files)
{
    for (const auto& path : files)
        if (isAudioFileName(path) && ! juce::File(path).isDirectory())
            return path;
    return files.isEmpty() ? juce::String() : files[0];
}

juce::PopupMenu StripComponent::gearMenu() const
{
    juce::PopupMenu menu;
    menu.addItem(kEqShapeItem, juce::String::fromUTF8("EQ shape…"), player != nullptr);
    menu.addItem(kEditMetaItem, juce::String::fromUTF8("Edit sample metadata…"),
                 onEditSampleMeta && hasLibraryRow && hasLibraryRow(strip));
    return menu;
}

void StripComponent::gearMenuPicked(int itemId)
{
    if (itemId == kEditMetaItem && onEditSampleMeta)
        onEditSampleMeta(strip);
    if (itemId != kEqShapeItem || player == nullptr)
        return;
    // The call-out owns the pop-up and closes with it; the pop-up writes the player directly.
    launchCallOut(std::make_unique<EqPopup>(*player, colour), gear.getScreenBounds());
}
} // namespace corvel::ui
