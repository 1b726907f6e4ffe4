#include "SceneOperations.h"

#include "corvel/audio/SampleData.h"
#include "corvel/io/Utf8Text.h"
#include "corvel/rig/Rig.h"
#include "corvel/session/PlanText.h"
#include "corvel/ui/scenes/ScenesPanel.h"
#include "corvel/ui/widgets/Theme.h"

#include <algorithm>
#include <utility>

using corvel::PlayerState;

namespace
{
/** How the status line names a cell: "SCREENSHOT 2·3". */
juce::String cellLabel(int row, int col)
{
    return "SCREENSHOT " + juce::String(row + 1) + juce::String::fromUTF8("·") + juce::String(col + 1);
}
} // namespace

SceneOperations::SceneOperations(corvel::Rig& r, StripPlayers& p, corvel::SceneGrid& g)
    : rig(r), players(p), sceneGrid(g), loader(p.sampleLoader())
{
}

void SceneOperations::attach(corvel::ui::ScenesPanel* p)
{
    panel = p;
    if (panel == nullptr)
        return;
    panel->setModel(&sceneGrid);
    panel->setHold(holding);
    panel->setSongRow(song.row);
    panel->setRunning(current.first, current.second);
    panel->setQueued(queued.first, queued.second);
}

std::int64_t SceneOperations::currentBar() const { return rig.transport.barAt(rig.transport.position.load()); }

corvel::SamplePtr SceneOperations::sampleFor(const std::string& path)
{
    if (path.empty())
        return nullptr;
    const juce::String wanted = corvel::io::decodeUtf8(path);
    for (int i = 0; i < StripPlayers::kPlayers; ++i)
        if (players[i].sample != nullptr && players[i].samplePath == wanted)
            return players[i].sample;
    if (auto found = sampleCache.find(path); found != sampleCache.end())
        return found->second;
    corvel::SamplePtr loaded;
    if (loader.state(path, &loaded) == corvel::SampleLoader::State::kLoaded)
        sampleCache[path] = loaded;
    return loaded;
}

bool SceneOperations::atHand(const std::string& path) const
{
    if (path.empty() || sampleCache.count(path) > 0)
        return true;
    const juce::String wanted = corvel::io::decodeUtf8(path);
    for (int i = 0; i < StripPlayers::kPlayers; ++i)
        if (players[i].sample != nullptr && players[i].samplePath == wanted)
            return true;
    return false;
}

bool SceneOperations::isCellReady(const corvel::SceneCell& cell) const
{
    const int count = juce::jmin((int) cell.session.players.size(), StripPlayers::kPlayers);
    for (int i = 0; i < count; ++i)
    {
        const auto& path = cell.session.players[(size_t) i].samplePath;
        if (cell.running[(size_t) i] && ! atHand(path) && loader.state(path) != corvel::SampleLoader::State::kLoaded)
            return false;
    }
    return true;
}

bool SceneOperations::samplesSettled(const corvel::SceneCell& cell) const
{
    using State = corvel::SampleLoader::State;
    const int count = juce::jmin((int) cell.session.players.size(), StripPlayers::kPlayers);
    for (int i = 0; i < count; ++i)
    {
        const auto& path = cell.session.players[(size_t) i].samplePath;
        if (! cell.running[(size_t) i] || atHand(path) || ! juce::File::isAbsolutePath(corvel::io::decodeUtf8(path)))
            continue;
        // A file that did not load leaves the player on its sample, as a missing one always has.
        const auto state = loader.state(path);
        if (state != State::kLoaded && state != State::kFailed)
            return false;
    }
    return true;
}

void SceneOperations::requestSamples(const corvel::SceneCell& cell, bool first)
{
    const int count = juce::jmin((int) cell.session.players.size(), StripPlayers::kPlayers);
    for (int i = 0; i < count; ++i)
        if (cell.running[(size_t) i] && ! atHand(cell.session.players[(size_t) i].samplePath))
            loader.request(cell.session.players[(size_t) i].samplePath, first);
}

void SceneOperations::loadCellSamples()
{
    for (int row = 0; row < sceneGrid.rows(); ++row)
        for (int col = 0; col < sceneGrid.columns(); ++col)
            if (const auto* cell = sceneGrid.cellAt(row, col); cell != nullptr && cell->used)
                requestSamples(*cell, false);
}

void SceneOperations::storeCell(int row, int col)
{
    auto* cell = sceneGrid.cellAt(row, col);
    if (cell == nullptr || snapshot == nullptr)
        return;
    corvel::SceneCell stored;
    stored.name = cell->name;
    stored.used = true;
    stored.session = snapshot();
    stored.knobs = true;
    for (int i = 0; i < StripPlayers::kPlayers; ++i)
    {
        stored.running[(size_t) i] = rig.engine.player(i).runState.load() != PlayerState::kStopped;
        // The cell must fire later even when the strip has moved on to another sample.
        if (stored.running[(size_t) i] && players[i].sample != nullptr && players[i].samplePath.isNotEmpty())
            sampleCache[players[i].samplePath.toStdString()] = players[i].sample;
    }
    *cell = std::move(stored);
    sceneGrid.syncPlan(row);
    projectChanged = true;
    if (panel != nullptr)
        panel->repaint();
    // Without a word the musician cannot tell a store from a click that missed.
    if (showStatus)
        showStatus(cellLabel(row, col) + " saved", theme::colours().green);
}

SceneOperations::Launch SceneOperations::launch(const corvel::SceneCell& cell, bool playersOnly, std::int64_t bar,
                                                bool variant)
{
    if (snapshot == nullptr)
        return Launch::kRefused;
    const auto now = snapshot();
    corvel::SceneCell fired = playersOnly ? corvel::SceneCell::withCurrentSounds(cell, now) : cell;
    // The timer never decodes: a sample not in memory yet comes from the loader, and the
    // launch goes once it is there.
    if (! samplesSettled(fired))
    {
        requestSamples(fired, true);
        return Launch::kLoading;
    }
    const int count = juce::jmin((int) fired.session.players.size(), StripPlayers::kPlayers);
    if (variant)
        for (int i = 0; i < count; ++i)
            if (! fired.variant[(size_t) i].empty())
                fired.session.players[(size_t) i].notes = fired.variant[(size_t) i];

    std::array<corvel::SampleDataPtr, corvel::kPlayerCount> samples{};
    for (int i = 0; i < count; ++i)
        if (fired.running[(size_t) i])
            samples[(size_t) i] = sampleFor(fired.session.players[(size_t) i].samplePath);

    auto next = corvel::SceneCell::buildLaunch(fired, now, samples, playersOnly);
    next->launchBar = bar;
    if (! rig.engine.pushLaunch(next))
        return Launch::kRefused;

    // The strips follow what the engine now plays, so the next snapshot is the fired moment.
    for (int i = 0; i < count; ++i)
    {
        if (! fired.running[(size_t) i])
            continue;
        const auto& settings = fired.session.players[(size_t) i];
        auto& strip = players[i];
        if (samples[(size_t) i] != nullptr)
        {
            strip.sample = samples[(size_t) i];
            strip.samplePath = corvel::io::decodeUtf8(settings.samplePath);
            strip.onsets = nullptr;
            strip.sampleAwaited = strip.onsetsAwaited = false; // the launch's sample wins over one on its way
            strip.pendingSample = nullptr; // the launch brings its own; an older waiting one must not follow it
        }
        strip.notes = settings.notes;
        strip.partByBuild = false; // what a cell brings back is the musician's moment
        strip.fill = settings.fill;
        strip.pendingPattern = nullptr;
        strip.pendingFill = nullptr;
        if (! playersOnly)
        {
            strip.family = settings.family;
            strip.instrument = settings.instrument;
            strip.manualSlices = settings.sliceManual;
        }
    }
    if (onStripsChanged)
        onStripsChanged();
    // Only a whole cell carries its key; a later launch replaces an earlier one's.
    keyQueued = ! playersOnly;
    if (keyQueued)
    {
        queuedKey = fired.session;
        queuedKey.players.clear();
    }
    return Launch::kPushed;
}

bool SceneOperations::playCell(int row, int col, int scope, int songStepIndex)
{
    const auto* cell = sceneGrid.cellAt(row, col);
    if (cell == nullptr || ! cell->used)
        return false;
    if (cell->fill)
    {
        if (armFillCell)
            armFillCell(row, col, scope);
        else
            fireFill(row, col);
        return true;
    }
    // The newest fire wins, as in the engine's own queue.
    waiting = Waiting{};
    const bool playing = rig.transport.isPlaying();
    const std::int64_t bar = playing ? currentBar() + 1 : 0;
    bool variant = false;
    auto waitForSamples = [&] {
        waiting = Waiting{ row, col, scope, songStepIndex };
        if (panel != nullptr)
            panel->setQueued(row, col);
        return true;
    };
    if (songStepIndex < 0 && song.row >= 0)
    {
        if (row == song.row)
        {
            // The musician jumps within the playing song: it goes on after the step they fired.
            const auto plan = sceneGrid.planFor(row);
            const int found = corvel::library::findStep(plan, col, song.step);
            if (found >= 0)
                variant = plan[(size_t) found].variant;
            const auto launched = launch(*cell, scope == 1, playing ? bar : -1, variant);
            if (launched == Launch::kLoading)
                return waitForSamples();
            if (launched != Launch::kPushed)
                return false;
            if (found >= 0)
                song.step = found;
            song.stepStart = bar;
            song.queuedStep = -1;
            queued = { row, col };
            queuedBar = bar;
            if (panel != nullptr)
                panel->setQueued(row, col);
            return true;
        }
        stopSong();
    }
    if (songStepIndex >= 0)
    {
        const auto plan = sceneGrid.planFor(row);
        if (songStepIndex < (int) plan.size())
            variant = plan[(size_t) songStepIndex].variant;
    }
    const auto launched = launch(*cell, scope == 1, playing ? bar : -1, variant);
    if (launched == Launch::kLoading)
        return waitForSamples();
    if (launched != Launch::kPushed)
    {
        if (showStatus)
            showStatus(juce::String::fromUTF8("scene queue full — try again"), theme::colours().amber);
        return false;
    }
    queued = { row, col };
    queuedBar = bar;
    if (panel != nullptr)
        panel->setQueued(row, col);
    return true;
}

void SceneOperations::fireFill(int row, int col)
{
    const auto* cell = sceneGrid.cellAt(row, col);
    if (cell == nullptr || ! cell->used || ! cell->fill)
        return;
    armFill(*cell);
    setActiveFill(row, col);
}

void SceneOperations::setActiveFill(int row, int col)
{
    activeFill = { row, col };
    if (panel != nullptr)
        panel->setActiveFill(row, col);
}

void SceneOperations::cacheSample(const juce::String& path, corvel::SamplePtr sample)
{
    if (path.isNotEmpty() && sample != nullptr)
        sampleCache[path.toStdString()] = std::move(sample);
}

void SceneOperations::rowInserted(int index)
{
    for (int* row : { &current.first, &queued.first, &activeFill.first, &song.row })
        if (*row >= index)
            ++*row;
    if (song.row >= 0)
        songRows = sceneGrid.rows();
    attach(panel);
    if (panel != nullptr)
        panel->setActiveFill(activeFill.first, activeFill.second);
}

void SceneOperations::songColumnStarted()
{
    const auto plan = sceneGrid.planFor(song.row);
    if (onSongColumn && song.step >= 0 && song.step < (int) plan.size())
        onSongColumn(plan[(size_t) song.step].column);
}

void SceneOperations::armFill(const corvel::SceneCell& cell)
{
    const std::int64_t bar = currentBar() + 1;
    const int count = juce::jmin((int) cell.session.players.size(), StripPlayers::kPlayers);
    for (int i = 0; i < count; ++i)
    {
        if (! cell.running[(size_t) i])
            continue;
        const auto& notes
            = cell.fills[(size_t) i].empty() ? cell.session.players[(size_t) i].notes : cell.fills[(size_t) i];
        if (notes.empty())
            continue;
        players.setPlayerFill(i, notes);
        rig.engine.player(i).fillBar.exchange(bar);
    }
}

void SceneOperations::cancelFillsAfter(std::int64_t bar)
{
    for (int i = 0; i < StripPlayers::kPlayers; ++i)
    {
        auto& fillBar = rig.engine.player(i).fillBar;
        std::int64_t armed = fillBar.load();
        while (armed > bar && ! fillBar.compare_exchange_weak(armed, -1))
        {
        }
    }
}

void SceneOperations::playSong(int row)
{
    if (! sceneGrid.validRow(row))
        return;
    if (row == song.row || row == waitingSongRow)
    {
        stopSong();
        return;
    }
    stopSong();
    const auto plan = sceneGrid.planFor(row);
    if (plan.empty())
        return;
    if (! rig.transport.isPlaying())
    {
        rig.transport.setPlaying(true);
        rig.transport.setPosition(0);
    }
    const auto* cell = sceneGrid.cellAt(row, plan.front().column);
    if (cell == nullptr || ! cell->used)
        return;
    song.row = row;
    song.step = 0;
    song.queuedStep = -1;
    song.stepStart = rig.transport.position.load() == 0 ? 0 : currentBar() + 1;
    const auto launched = launch(*cell, ! cell->knobs, song.stepStart, plan.front().variant);
    if (launched != Launch::kPushed)
    {
        song = Song{};
        if (launched == Launch::kLoading)
        {
            // The song starts on the bar after its first cell's samples are in.
            waitingSongRow = row;
            if (panel != nullptr)
                panel->setSongRow(row);
        }
        return;
    }
    queued = { row, plan.front().column };
    queuedBar = song.stepStart;
    if (panel != nullptr)
    {
        panel->setQueued(queued.first, queued.second);
        panel->setSongRow(row);
    }
    songRows = sceneGrid.rows();
    songColumnStarted();
}

void SceneOperations::stopSong()
{
    song = Song{};
    waitingSongRow = -1;
    if (panel == nullptr)
        return;
    panel->setSongRow(-1);
    panel->setSongPosition(-1, -1, 0, 0, 0); // the step counter goes with the song
}

void SceneOperations::stepSong()
{
    const auto plan = sceneGrid.planFor(song.row);
    if (plan.empty() || song.step < 0 || song.step >= (int) plan.size())
    {
        stopSong();
        return;
    }
    const std::int64_t bar = currentBar();
    const std::int64_t endBar = song.stepStart + plan[(size_t) song.step].bars;
    // The next step goes to the engine in the step's last bar, once the step's own launch has
    // gone in (a waiting launch would be replaced).
    const bool begun = rig.transport.position.load() > rig.transport.sampleAtBar(song.stepStart);
    if (song.queuedStep < 0 && begun && bar >= endBar - 1)
    {
        const int next = holding ? song.step : corvel::library::nextStep(plan, song.step);
        song.nextStart = endBar;
        if (next != song.step)
        {
            const auto& step = plan[(size_t) next];
            if (const auto* cell = sceneGrid.cellAt(song.row, step.column); cell != nullptr && cell->used)
            {
                // A step whose samples came late starts on the bar after they are in.
                const std::int64_t at = std::max(endBar, bar + 1);
                const auto launched = launch(*cell, ! cell->knobs, at, step.variant);
                if (launched == Launch::kLoading)
                    return; // the current step plays on meanwhile
                if (launched == Launch::kPushed)
                {
                    queued = { song.row, step.column };
                    queuedBar = at;
                    song.nextStart = at;
                    if (panel != nullptr)
                        panel->setQueued(queued.first, queued.second);
                }
            }
        }
        song.queuedStep = next;
    }
    const std::int64_t nextStart = song.queuedStep >= 0 ? song.nextStart : endBar;
    if (bar >= nextStart)
    {
        song.step = song.queuedStep >= 0 ? song.queuedStep
                                         : (holding ? song.step : corvel::library::nextStep(plan, song.step));
        song.stepStart = nextStart;
        song.queuedStep = -1;
        songColumnStarted();
    }
}

void SceneOperations::showSongPosition()
{
    if (panel == nullptr || song.row < 0)
        return;
    const auto plan = sceneGrid.planFor(song.row);
    if (song.step < 0 || song.step >= (int) plan.size())
        return;
    const auto& step = plan[(size_t) song.step];
    const int inStep = corvel::library::stepBar(plan, song.step, currentBar() - song.stepStart);
    // A fill bar playing in the step: the players' fill is a transition or a fill.
    bool fillPlays = false;
    for (int i = 0; i < StripPlayers::kPlayers && ! fillPlays; ++i)
        fillPlays = rig.engine.player(i).fillPosition.load(std::memory_order_relaxed) >= 0.0;
    const int type = fillPlays ? (fillsAreTransition ? 2 : 1) : 0;
    panel->setSongPosition(song.row, step.column, inStep, step.bars, type);
}

void SceneOperations::setHold(bool on)
{
    holding = on;
    if (panel != nullptr)
        panel->setHold(on);
}

void SceneOperations::fillPressed(bool pressed)
{
    fillHeld = pressed;
    if (panel != nullptr)
        panel->setFillHeld(pressed);
    if (const auto* cell = sceneGrid.cellAt(activeFill.first, activeFill.second); cell != nullptr && cell->used)
    {
        if (pressed)
            playCell(activeFill.first, activeFill.second, 1, -1);
        return;
    }
    const bool playing = rig.transport.isPlaying();
    if (pressed)
    {
        fillPressBar = currentBar();
        if (playing)
            for (int i = 0; i < StripPlayers::kPlayers; ++i)
                rig.engine.player(i).fillBar.exchange(fillPressBar + 1);
        return;
    }
    if (playing && fillPressBar >= 0 && currentBar() > fillPressBar)
        cancelFillsAfter(currentBar());
    fillPressBar = -1;
}

void SceneOperations::gridChanged()
{
    waiting = Waiting{};
    current = queued = activeFill = { -1, -1 };
    queuedBar = -1;
    keyQueued = false;
    if (song.row >= 0 && sceneGrid.rows() != songRows)
        stopSong();
    projectChanged = true;
    if (panel != nullptr)
    {
        panel->setRunning(-1, -1);
        panel->setQueued(-1, -1);
        panel->setActiveFill(-1, -1);
    }
}

void SceneOperations::gridReplaced()
{
    stopSong();
    gridChanged();
    sampleCache.clear();
    loadCellSamples();
    projectChanged = false;
    if (panel != nullptr)
        panel->setModel(&sceneGrid);
}

juce::String SceneOperations::applyDrop(int player, int row, int col, corvel::SceneScope scope)
{
    auto* cell = sceneGrid.cellAt(row, col);
    if (player < 0 || player >= StripPlayers::kPlayers || cell == nullptr || cell->fill || snapshot == nullptr)
        return {};
    const auto now = snapshot();
    if ((int) now.players.size() <= player)
        return {};
    juce::String word;
    const size_t p = (size_t) player;
    if (! cell->used)
    {
        corvel::SceneCell made;
        made.name = cell->name;
        made.used = true;
        made.session = now;
        made.knobs = true;
        made.running[p] = true;
        *cell = std::move(made);
        word = "ADDED";
    }
    else
    {
        if ((int) cell->session.players.size() <= player)
            cell->session.players.resize(p + 1);
        if (scope == corvel::SceneScope::Midi && cell->running[p])
        {
            cell->session.players[p].notes = now.players[p].notes;
            word = "MIDI";
        }
        else
        {
            word = cell->running[p] ? "FULL" : "ADDED";
            cell->session.players[p] = now.players[p];
            cell->running[p] = true;
        }
    }
    cell->silent[p] = false;
    if (players[player].sample != nullptr && players[player].samplePath.isNotEmpty())
        sampleCache[players[player].samplePath.toStdString()] = players[player].sample;
    sceneGrid.syncPlan(row);
    projectChanged = true;
    return word;
}

juce::String SceneOperations::dropOnCell(int player, int row, int col, corvel::SceneScope scope)
{
    const auto word = applyDrop(player, row, col, scope);
    if (word.isNotEmpty() && showStatus)
        showStatus(cellLabel(row, col), theme::colours().green);
    return word;
}

juce::String SceneOperations::dropOnHeader(int player, const Cells& cells)
{
    int changed = 0;
    for (const auto& [row, col] : cells)
        if (applyDrop(player, row, col, corvel::SceneScope::Full).isNotEmpty())
            ++changed;
    if (changed == 0)
        return {};
    const auto summary = "player " + juce::String(player + 1) + " ADDED to " + juce::String(changed)
                         + (changed == 1 ? " screenshot" : " screenshots");
    if (showStatus)
        showStatus(summary, theme::colours().green);
    return summary;
}

void SceneOperations::fireWaiting()
{
    // Fired again as at first: one whose samples are still not all in waits on.
    if (waitingSongRow >= 0)
        playSong(std::exchange(waitingSongRow, -1));
    if (waiting.row >= 0)
    {
        const auto fire = std::exchange(waiting, Waiting{});
        playCell(fire.row, fire.col, fire.scope, fire.songStep);
    }
}

void SceneOperations::tick()
{
    // Cells whose samples just came in can be fired now, and show that they can.
    if (const auto loads = loader.finishedCount(); loads != seenLoads)
    {
        seenLoads = loads;
        if (panel != nullptr)
            panel->repaint();
        fireWaiting();
    }
    const bool playing = rig.transport.isPlaying();
    if (playing && song.row >= 0)
        stepSong();
    if (queued.first >= 0 && (! playing || currentBar() >= queuedBar))
    {
        current = queued;
        queued = { -1, -1 };
        // The engine has applied the cell at its bar: the views show its levels now.
        if (onStripsChanged)
            onStripsChanged();
        if (keyQueued && onKeyApplied)
            onKeyApplied(queuedKey);
        keyQueued = false;
        if (panel != nullptr)
        {
            panel->setQueued(-1, -1);
            panel->setRunning(current.first, current.second);
        }
    }
    // A held FILL keeps asking for the next bar, so the fill runs until it is let go.
    if (fillHeld && playing && fillPressBar >= 0 && sceneGrid.cellAt(activeFill.first, activeFill.second) == nullptr)
        for (int i = 0; i < StripPlayers::kPlayers; ++i)
            rig.engine.player(i).fillBar.exchange(currentBar() + 1);
    showSongPosition();
    if (panel != nullptr)
        panel->setFillAvailable(fillAvailable());
}

bool SceneOperations::fillAvailable() const
{
    if (const auto* cell = sceneGrid.cellAt(activeFill.first, activeFill.second); cell != nullptr && cell->used)
        return true;
    for (int i = 0; i < StripPlayers::kPlayers; ++i)
        if (! players[i].fill.empty())
            return true;
    return false;
}
