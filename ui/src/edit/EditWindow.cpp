// The edit window's frame: its children and layout, binding, the two views, PART and FILL, the
// loop length and how every edit reaches the player.

#include "corvel/ui/edit/EditWindow.h"

#include "corvel/app/GeneralSettings.h"
#include "corvel/audio/PlayerState.h"
#include "corvel/ui/widgets/LengthLabels.h"

#include <cmath>

namespace corvel::ui
{
namespace
{
bool near(double a, double b) { return juce::approximatelyEqual(a, b); }

int take(int n, int available) { return juce::jmin(n, juce::jmax(0, available)); }

/** The grid selector's items as bars. */
constexpr double kSelectorBars[] = { 0.25, 0.125, 0.0625, 1.0 / 3.0, 1.0 / 6.0, 1.0 };
} // namespace

EditWindow::EditWindow() : colour(theme::colours().accent)
{
    setWantsKeyboardFocus(true);
    controls = std::make_unique<PlayerControls>(*this, 0, colour);

    for (Pill* pill : { &samplePill, &rollPill, &closePill, &snapPill, &gridPill, &clearPill, &partPill, &fillPill,
                        &doublePill, &halvePill })
    {
        pill->setFontSize(11.0f);
        addAndMakeVisible(pill);
    }
    for (HFader* fader : { &quantFader, &viewFader, &rowsFader })
    {
        fader->setTextHeight(10.0f);
        addAndMakeVisible(fader);
    }
    for (juce::Component* c : { (juce::Component*) &zoomInChip, (juce::Component*) &zoomOutChip,
                                (juce::Component*) &gridChip, (juce::Component*) &gridSelector })
        addAndMakeVisible(c);

    rollPill.setLit(true);
    gridChip.on = true;
    gridSelector.setItems(gridChoices());
    gridSelector.chipStyle = true;
    gridSelector.setSelected(juce::jlimit(0, 5, corvel::GeneralSettings::get().gridIndex));
    snapPill.setLit(true);
    gridPill.setLit(true);
    partPill.setLit(true);

    wireControls();
    controls->setVisible(false);
    syncSliders();
}

EditWindow::~EditWindow() = default;

void EditWindow::wireControls()
{
    samplePill.onClick = [this] { setView(sampleView); };
    rollPill.onClick = [this] { setView(rollView); };
    zoomInChip.onClick = [this] {
        if (waveform != nullptr)
            waveform->zoomIn();
    };
    zoomOutChip.onClick = [this] {
        if (waveform == nullptr)
            return;
        const float old = waveform->getZoom();
        const float z = old / 1.6f;
        waveform->setView(z, waveform->getViewStart() + 0.5f / old - 0.5f / z);
    };
    gridChip.onClick = [this] {
        gridChip.on = ! gridChip.on;
        gridChip.repaint();
        applyWaveformGrid();
    };
    gridSelector.onChange = [this](int) { applyWaveformGrid(); };
    closePill.onClick = [this] {
        if (onClose)
            onClose();
    };
    quantFader.onPress = [this] { beginQuantize(); };
    quantFader.onChange = [this](float value) { applyQuantize(value); };
    snapPill.onClick = [this] {
        snap = ! snap;
        snapPill.setLit(snap);
    };
    gridPill.onClick = [this] { cycleGrid(); };
    clearPill.onClick = [this] {
        pushUndo();
        notes.clear();
        selection.clear();
        anchor = -1;
        commitNotes(notes, editingFill);
        repaint();
    };
    partPill.onClick = [this] { setMode(0); };
    fillPill.onClick = [this] { setMode(1); };
    doublePill.onClick = [this] { scaleLength(2.0); };
    halvePill.onClick = [this] { scaleLength(0.5); };

    viewFader.valueText = [this](float) { return barsText(visibleBeats() * 0.25); };
    viewFader.onChange = [this](float value) {
        const juce::ScopedValueSetter<bool> hold(syncing, true);
        setZoom(zoomForSlider(value));
    };
    viewFader.onDoubleClick = [this] { setZoom(1.0); };
    rowsFader.valueText = [this](float) { return juce::String(rows); };
    rowsFader.onChange = [this](float value) {
        const juce::ScopedValueSetter<bool> hold(syncing, true);
        setRowsBy((int) std::lround(49.0f - 43.0f * value) - rows);
    };
    rowsFader.onDoubleClick = [this] { resetRows(); };

    controls->onLayoutChanged = [this] { resized(); };
    controls->onRepaint = [this] { repaint(); };
    controls->onWaveformRepaint = [this] {
        if (waveform != nullptr)
            waveform->repaint();
    };
    controls->onSliceGridChanged = [this] { applyWaveformGrid(); };
    controls->onReleaseLoopLength = [this] {
        if (waveform != nullptr)
            waveform->releaseLoopLength();
    };
}

juce::String EditWindow::barsText(double bars)
{
    auto text = juce::String(bars, 2);
    if (text.containsChar('.'))
        text = text.trimCharactersAtEnd("0").trimCharactersAtEnd(".");
    return text + (near(bars, 1.0) ? " BAR" : " BARS");
}

// ---- binding ---------------------------------------------------------------------------------

void EditWindow::bind(corvel::PlayerState* newPlayer, int newStrip, juce::Colour newColour, const juce::String& newName,
                      std::vector<corvel::Note> part, std::vector<corvel::Note> fill)
{
    // What the previous player still waits for stays pending under its own key and is offered
    // by every later settlePatterns; only this window's view of it changes.
    settlePatterns();

    player = newPlayer;
    strip = newStrip;
    colour = newColour;
    name = newName;
    controls->strip = strip;
    controls->player = player;
    controls->colour = colour;
    controls->setMasterBpm(masterBpm);
    controls->refresh();

    if (player != nullptr)
    {
        seenLoopLength = player->loopLengthBarsX100.load();
        waveform = std::make_unique<WaveformView>(player, theme::adapt(colour));
        waveform->setMasterBpm(masterBpm);
        waveform->setSample(sample);
        waveform->onChange = [this] {
            repaintPlayer();
            if (player != nullptr && player->mode.load() == corvel::kSlice && onSlicesChanged)
                onSlicesChanged(strip);
            if (onPlayerChanged)
                onPlayerChanged(strip);
        };
        waveform->onSliceDoubleClick = [this](float position, int slice) {
            if (onSliceDoubleClick)
                onSliceDoubleClick(strip, position, slice);
        };
        waveform->onSliceMove = [this](int slice, float position) {
            if (onSliceMove)
                onSliceMove(strip, slice, position);
        };
        addAndMakeVisible(*waveform, 0);
        applyWaveformGrid();
    }
    else
    {
        seenLoopLength = -2;
        waveform.reset();
    }

    notes = std::move(part);
    stash = std::move(fill);
    editingFill = false;
    partPill.setLit(true);
    fillPill.setLit(false);

    undoStack.clear();
    fillPosition = -1.0;
    forgetSelection();
    seenSeqLength = seenLoopStart = -2;
    zoom = 1.0;
    scrollBeats = 0.0;
    resized();
    syncLength(true);
    syncSliders();
    repaint();
}

void EditWindow::setSample(std::shared_ptr<const corvel::SampleData> newSample, juce::String newName)
{
    sample = std::move(newSample);
    juce::ignoreUnused(newName); // the strip's label stays the window's name; the waveform shows the sample
    if (waveform != nullptr)
    {
        waveform->setSample(sample);
        waveform->setView(1.0f, 0.0f);
    }
    repaint();
}

void EditWindow::setSlices(std::vector<float> positions, bool editable)
{
    if (waveform != nullptr)
        waveform->setSlices(std::move(positions), editable);
}

void EditWindow::setMasterBpm(double bpm)
{
    masterBpm = bpm;
    if (waveform != nullptr)
        waveform->setMasterBpm(bpm);
    controls->setMasterBpm(bpm);
}

void EditWindow::repaintPlayer()
{
    repaint();
    if (waveform != nullptr)
        waveform->repaint();
    controls->readBarLength();
}

void EditWindow::forgetSelection()
{
    selection.clear();
    anchor = -1;
    resetQuantize();
}

// ---- notes from the owner --------------------------------------------------------------------

void EditWindow::setNotes(std::vector<corvel::Note> part)
{
    setMode(0);
    notes = std::move(part);
    forgetSelection();
    seenSeqLength = seenLoopStart = -2;
    syncLength(false); // the commit below publishes once, with the length just followed
    commitNotes(notes, false);
    repaint();
}

void EditWindow::setPart(std::vector<corvel::Note> part)
{
    if (editingFill)
        stash = std::move(part);
    else
    {
        notes = std::move(part);
        forgetSelection();
        seenSeqLength = seenLoopStart = -2;
        syncLength(false);
    }
    repaint();
}

void EditWindow::setFill(std::vector<corvel::Note> fill)
{
    if (editingFill)
    {
        notes = std::move(fill);
        forgetSelection();
        commitNotes(notes, true);
    }
    else
    {
        stash = std::move(fill);
        commitNotes(stash, true);
    }
    repaint();
}

void EditWindow::setRecordingNotes(const std::vector<corvel::Note>& incoming)
{
    static const std::vector<corvel::Note> none;
    const auto& wanted = editingFill ? none : incoming;
    const bool same = wanted.size() == recording.size()
                      && std::equal(wanted.begin(), wanted.end(), recording.begin(), [](const auto& a, const auto& b) {
                             return a.semi == b.semi && near(a.start, b.start) && near(a.len, b.len);
                         });
    if (same)
        return;
    recording = wanted;
    repaint();
}

// ---- views and modes -------------------------------------------------------------------------

void EditWindow::setView(Mode newView)
{
    if (newView == view)
        return;
    view = newView;
    samplePill.setLit(view == sampleView);
    rollPill.setLit(view == rollView);
    resized();
    repaint();
    if (onModeChanged)
        onModeChanged(view);
}

void EditWindow::setMode(int mode)
{
    const bool fill = mode == 1;
    if (fill == editingFill)
        return;
    std::swap(notes, stash);
    editingFill = fill;
    partPill.setLit(! fill);
    fillPill.setLit(fill);
    forgetSelection();
    undoStack.clear();
    if (fill)
    {
        lengthBeats = kFillBeats;
        loopStartBeats = 0.0;
    }
    else
    {
        seenSeqLength = seenLoopStart = -2;
        syncLength(true);
    }
    zoom = 1.0;
    scrollBeats = 0.0;
    clampView();
    repaint();
}

// ---- loop length -----------------------------------------------------------------------------

bool EditWindow::hasFixedLength() const { return player != nullptr && player->seqLengthBarsX100.load() > 0; }

bool EditWindow::isLoopPending() const
{
    const auto found = pending.find(player);
    return found != pending.end() && found->second.loopLength != -2;
}

void EditWindow::setLoop(double startBeats, double newLength)
{
    if (player == nullptr || editingFill)
        return;
    const auto L
        = (int) juce::jlimit<long long>(25, 3200, std::llrint(juce::jmax(1.0, std::round(newLength)) * 0.25 * 100.0));
    const double n = L / 100.0 * 4.0;
    const double span = timelineSpan();
    double start = std::round(startBeats);
    start = start < 0.0 ? 0.0 : juce::jmin(start, juce::jmax(0.0, juce::jmax(span - n, 3.0 * n)));
    const auto S = (int) std::llrint(start * 0.25 * 100.0);
    if (L == seenSeqLength && S == seenLoopStart)
        return;
    lengthBeats = n;
    loopStartBeats = start;
    seenSeqLength = L;
    seenLoopStart = S;
    auto& waiting = pending[player];
    waiting.loopLength = L;
    waiting.loopStart = S;
    clampView();
    commitNotes(notes, editingFill);
    if (onLoopChanged)
        onLoopChanged();
    repaint();
}

void EditWindow::setLoopBars(int barsX100)
{
    if (player == nullptr || editingFill)
        return;
    if (barsX100 > 0)
    {
        setLoop(0.0, barsX100 / 100.0 * 4.0);
        return;
    }
    // A free length is written at once; a fixed length still waiting with an older part would
    // otherwise land after it and undo the musician's choice.
    if (auto found = pending.find(player); found != pending.end())
        found->second.loopLength = found->second.loopStart = -2;
    player->seqLengthBarsX100.store(barsX100);
    player->loopStartBarsX100.store(0);
    seenSeqLength = seenLoopStart = -2;
    syncLength(true);
    if (onLoopChanged)
        onLoopChanged();
}

void EditWindow::scaleLength(double factor)
{
    if (player == nullptr || editingFill)
        return;
    const double old = lengthBeats;
    const double n = juce::jlimit(1.0, 128.0, lengthBeats * factor);
    if (near(n, old))
        return;
    pushUndo();
    if (n > old)
        corvel::notes::repeatRegion(notes, loopStartBeats, old, n);
    else
    {
        const double end = loopStartBeats + n;
        for (auto& note : notes)
            if (note.start < end && end < note.start + note.len)
                note.len = juce::jmax(end - note.start, gridBeats * 0.5);
    }
    setLoop(loopStartBeats, n);
}

void EditWindow::setZoomFromSlider(float value)
{
    setZoom(zoomForSlider(value));
    syncSliders();
}

// ---- publishing ------------------------------------------------------------------------------

void EditWindow::commitNotes(const std::vector<corvel::Note>& list, bool fill)
{
    if (player == nullptr)
        return;
    auto pattern = corvel::makePattern(list, fill ? kFillBeats : lengthBeats);
    auto& waiting = pending[player];
    (fill ? waiting.fill : waiting.part) = std::move(pattern);
    settlePatterns();
    if (fill)
    {
        if (onFillChanged)
            onFillChanged(list);
    }
    else if (onPartChanged)
        onPartChanged(list);
}

void EditWindow::settlePatterns()
{
    for (auto it = pending.begin(); it != pending.end();)
    {
        corvel::PlayerState* target = it->first;
        auto& waiting = it->second;
        if (waiting.part != nullptr && target->patternIn.push(waiting.part))
        {
            waiting.part = nullptr;
            if (waiting.loopLength != -2)
            {
                target->seqLengthBarsX100.store(waiting.loopLength);
                target->loopStartBarsX100.store(waiting.loopStart);
                waiting.loopLength = waiting.loopStart = -2;
            }
        }
        if (waiting.fill != nullptr && target->fillIn.push(waiting.fill))
            waiting.fill = nullptr;
        const bool settled = waiting.part == nullptr && waiting.fill == nullptr && waiting.loopLength == -2;
        it = settled ? pending.erase(it) : std::next(it);
    }
}

bool EditWindow::hasPending(const corvel::PlayerState* of) const
{
    const auto found = pending.find(of);
    return found != pending.end() && (found->second.part != nullptr || found->second.fill != nullptr);
}

corvel::PatternPtr EditWindow::pendingPattern(const corvel::PlayerState* of, bool fill) const
{
    const auto found = pending.find(of);
    if (found == pending.end())
        return nullptr;
    return fill ? found->second.fill : found->second.part;
}

void EditWindow::dropPending(const corvel::PlayerState* of, bool part, bool fill)
{
    auto found = pending.find(of);
    if (found == pending.end())
        return;
    if (part)
    {
        found->second.part = nullptr;
        found->second.loopLength = found->second.loopStart = -2;
    }
    if (fill)
        found->second.fill = nullptr;
    if (found->second.part == nullptr && found->second.fill == nullptr && found->second.loopLength == -2)
        pending.erase(found);
}

void EditWindow::syncLength(bool publish)
{
    // While a loop of the window's own waits for its part, the player's fields are older than
    // what the musician set: following them would snap the loop back.
    if (player == nullptr || editingFill || isLoopPending())
        return;
    const int s = player->seqLengthBarsX100.load();
    const int start = player->loopStartBarsX100.load();
    if (s == seenSeqLength && start == seenLoopStart)
        return;
    seenSeqLength = s;
    seenLoopStart = start;
    const double newStart = player->loopStartBeats();
    const double newLength = s > 0 ? s / 100.0 * 4.0 : corvel::notes::lengthFor(notes);
    if (near(newLength, lengthBeats) && near(newStart, loopStartBeats))
        return;
    lengthBeats = newLength;
    loopStartBeats = newStart;
    clampView();
    if (publish && s <= 0)
        commitNotes(notes, false);
    repaint();
}

// ---- refresh ---------------------------------------------------------------------------------

void EditWindow::refresh()
{
    if (player == nullptr)
        return;
    settlePatterns();
    syncLength(true);
    const int loopLength = player->loopLengthBarsX100.load();
    if (loopLength != seenLoopLength)
    {
        seenLoopLength = loopLength;
        controls->readBarLength();
    }
    // The tempo a strip or the master changed meanwhile (each control repaints only on a change).
    if (! controls->tempo.isTyping())
        controls->refresh();
    if (view == rollView)
    {
        const double part = player->rollPosition.load(std::memory_order_relaxed);
        const double fill = player->fillPosition.load(std::memory_order_relaxed);
        if (near(part, partPosition) && near(fill, fillPosition))
            return;
        // Only the playhead moved: the columns it leaves and reaches are painted again, the
        // rest of the roll stays as it was.
        const int before = playheadColumn();
        partPosition = part;
        fillPosition = fill;
        const int now = playheadColumn();
        if (now == before)
            return;
        for (const int x : { before, now })
            if (x != kNoColumn)
                if (const auto column = noteArea().getIntersection({ x, 0, 1, getHeight() }); ! column.isEmpty())
                    repaint(column);
    }
    else if (waveform != nullptr)
        waveform->setPlayhead((int) player->playhead.load(std::memory_order_relaxed));
}

// ---- layout ----------------------------------------------------------------------------------

int EditWindow::sidePanelWidth() const
{
    const int third = 2 * getWidth() / 3;
    return view == rollView ? juce::jlimit(203, 406, third) : juce::jlimit(137, 274, third);
}

void EditWindow::applyWaveformGrid()
{
    if (waveform == nullptr)
        return;
    double step = 0.0;
    if (player != nullptr && player->mode.load() == corvel::kSlice)
        step = juce::jmax(1, player->sliceGridDiv32.load()) / 32.0;
    else
        step = kSelectorBars[juce::jlimit(0, 5, gridSelector.getSelected())];
    waveform->setGrid(gridChip.on, (float) step);
}

void EditWindow::resized()
{
    if (layingOut)
        return;
    const juce::ScopedValueSetter<bool> hold(layingOut, true);
    const int w = getWidth(), h = getHeight();
    const int P = sidePanelWidth();
    const int I = juce::jmax(0, P - 18);
    const int H = juce::jmax(0, h - 16);

    const int T = take(20, H);
    const int sampleWidth = take(60, I);
    samplePill.setBounds(9, 8, sampleWidth, T);
    int left = juce::jmax(0, I - sampleWidth - 4);
    const int rollWidthPx = take(60, left);
    rollPill.setBounds(9 + sampleWidth + 4, 8, rollWidthPx, T);
    left -= rollWidthPx;
    const int closeWidth = take(58, left);
    closePill.setBounds(9 + I - closeWidth, 8, closeWidth, T);

    const int gap = take(8, H - T);
    const int bodyTop = 8 + T + gap;
    const int B = H - T - gap;
    const int R = juce::jlimit(18, 26, (B - 38) / 7);
    const int controlsWidth = take(256, I);
    controls->layout({ 9, bodyTop, controlsWidth, B }, R);

    const bool roll = view == rollView;
    for (juce::Component* c :
         { (juce::Component*) &viewFader, (juce::Component*) &rowsFader, (juce::Component*) &partPill,
           (juce::Component*) &fillPill, (juce::Component*) &quantFader, (juce::Component*) &snapPill,
           (juce::Component*) &gridPill, (juce::Component*) &doublePill, (juce::Component*) &halvePill,
           (juce::Component*) &clearPill })
        c->setVisible(roll);
    for (juce::Component* c : { (juce::Component*) &zoomInChip, (juce::Component*) &zoomOutChip,
                                (juce::Component*) &gridChip, (juce::Component*) &gridSelector })
        c->setVisible(! roll);

    if (roll)
    {
        if (waveform != nullptr)
            waveform->setVisible(false);
        placeRollControls(P, bodyTop, B, R, controlsWidth);
    }
    else
    {
        caption = {};
        placeSampleControls(P);
    }
    juce::ignoreUnused(w);
}

void EditWindow::placeRollControls(int P, int bodyTop, int B, int R, int controlsWidth)
{
    const int I = juce::jmax(0, P - 18);
    const int g = take(8, I - controlsWidth);
    const int x = 9 + controlsWidth + g;
    const int C = I - controlsWidth - g;
    const int half = (C - 4) / 2;
    int y = bodyTop, left = B;
    auto next = [&](int n) {
        const int got = take(n, left);
        left -= got;
        const int at = y;
        y += got;
        return std::pair<int, int>(at, got);
    };
    auto full = [&](juce::Component& c) {
        const auto [at, got] = next(R);
        c.setBounds(x, at, C, got);
        next(4);
    };
    auto pair = [&](juce::Component& a, juce::Component& b) {
        const auto [at, got] = next(R);
        a.setBounds(x, at, half, got);
        b.setBounds(x + half + 4, at, half, got);
        next(4);
    };
    const auto [captionY, captionHeight] = next(10);
    caption = { x, captionY, C, captionHeight };
    next(4);
    full(viewFader);
    full(rowsFader);
    pair(partPill, fillPill);
    full(quantFader);
    pair(snapPill, gridPill);
    pair(doublePill, halvePill);
    const int clearHeight = take(R, left);
    clearPill.setBounds(x, bodyTop + B - clearHeight, half, clearHeight);
}

void EditWindow::placeSampleControls(int P)
{
    const int ww = juce::jmax(0, getWidth() - P - 12), wh = juce::jmax(0, getHeight() - 16);
    if (waveform != nullptr)
    {
        waveform->setBounds(P + 6, 8, ww, wh);
        waveform->setVisible(true);
    }
    const int inner = juce::jmax(0, ww - 6);
    const int c = take(22, inner);
    const int x = P + 6 + inner - c;
    int y = 12, left = juce::jmax(0, wh - 4);
    auto next = [&](juce::Component& chip, int n) {
        const int got = take(n, left);
        chip.setBounds(x, y, c, got);
        left -= got;
        y += got;
    };
    auto gap = [&] {
        const int got = take(2, left);
        left -= got;
        y += got;
    };
    next(zoomInChip, 16);
    gap();
    next(zoomOutChip, 16);
    gap();
    next(gridChip, 16);
    gap();
    next(gridSelector, 15);
    if (player != nullptr && player->mode.load() == corvel::kSlice)
        gridSelector.setVisible(false);
}
} // namespace corvel::ui
