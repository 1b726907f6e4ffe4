// Scenes on the main window: storing and firing cells, a song row stepping on a driven
// transport, HOLD, jumps within the song, and player drops onto the grid.

#include "StandInWindow.h"
#include "WaitUntil.h"

#include "corvel/audio/PlayerVoices.h"
#include "corvel/project/PlayerDrag.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace
{
using corvel::PlayerState;
using corvel::test::StandInRig;
using Scenes = corvel::test::StandInWindow;

bool same(const corvel::NoteList& a, const corvel::NoteList& b) { return corvel::notes::sameNotes(a, b); }

corvel::NoteList notesOf(int semi) { return { { 0.0, 0.5, semi, 0.8f }, { 2.0, 0.5, semi + 2, 0.8f } }; }

struct SceneFixture : public Scenes
{
    SceneOperations& ops() { return window.scenes(); }
    corvel::SceneGrid& grid() { return ops().grid(); }

    /** Renders until the player runs, ticking the window as its timer would. */
    void startPlayer(int player)
    {
        rig.engine.player(player).command.store(PlayerState::kCommandLaunch);
        for (int i = 0; i < 2000 && rig.engine.player(player).runState.load() != PlayerState::kRunning; ++i)
            step();
        ASSERT_EQ(rig.engine.player(player).runState.load(), PlayerState::kRunning);
    }
    void step()
    {
        render(1);
        tick();
    }
    std::int64_t bar() const { return rig.transport.barAt(rig.transport.position.load()); }
    void stepToBar(std::int64_t target)
    {
        for (int i = 0; i < 20000 && bar() < target; ++i)
            step();
        for (int i = 0; i < 4; ++i)
            step();
    }
    const corvel::NoteList& playingNotes(int player)
    {
        static const corvel::NoteList none;
        const auto& pattern = rig.engine.voicesOf(player).cursor.pattern;
        return pattern != nullptr ? pattern->notes : none;
    }
};

TEST_F(SceneFixture, AStoredCellBringsItsMomentBackAtTheNextBar)
{
    const auto first = wav("first");
    window.loadSample(0, first);
    window.setPlayerNotes(0, notesOf(0));
    rig.engine.player(0).volume.set(0.5f);
    rig.transport.setPlaying(true);
    startPlayer(0);
    window.storeCell(1, 2);
    auto* cell = grid().cellAt(1, 2);
    ASSERT_TRUE(cell->used);
    EXPECT_EQ(window.statusText(), juce::String::fromUTF8("SCREENSHOT 2·"
                                                          "3 saved"));
    cell->session.root = 7; // the moment was in G major
    cell->session.mode = 1;
    EXPECT_TRUE(cell->knobs);
    EXPECT_TRUE(cell->running[0]);
    EXPECT_FALSE(cell->running[1]);

    // The strip moves on: another sample, other notes, another level.
    window.loadSample(0, wav("second"));
    window.setPlayerNotes(0, notesOf(5));
    rig.engine.player(0).volume.set(0.2f);
    step();
    ASSERT_TRUE(window.scenesPanel() != nullptr);

    const auto launchedAt = bar();
    window.playCell(1, 2, 0, -1);
    step();
    EXPECT_FLOAT_EQ(rig.engine.player(0).volume.target(), 0.2f) << "nothing changes before the bar";
    stepToBar(launchedAt + 1);
    EXPECT_FLOAT_EQ(rig.engine.player(0).volume.target(), 0.5f);
    EXPECT_NEAR(window.strip(0).volume.getValue(), 0.5f, 1.0e-4f) << "the fader follows the cell";
    EXPECT_TRUE(same(playingNotes(0), notesOf(0)));
    const auto now = window.snapshotSession();
    EXPECT_EQ(now.players[0].samplePath, first.getFullPathName().toStdString());
    EXPECT_TRUE(same(now.players[0].notes, notesOf(0)));
    corvel::SessionData engineNow;
    corvel::Engine::snapshot(engineNow, rig.engine, rig.transport);
    EXPECT_FLOAT_EQ(engineNow.players[0].volume, cell->session.players[0].volume);
    EXPECT_EQ(ops().currentRow(), 1);
    EXPECT_EQ(ops().currentColumn(), 2);
    EXPECT_EQ(window.masterBar().keyRoot(), 7) << "the bar shows the cell's key";
    EXPECT_EQ(window.masterBar().scaleName(), "major");
    EXPECT_EQ(window.keyRoot, 7);
}

TEST_F(SceneFixture, APartsOnlyLaunchKeepsTheSoundsAndTheTempo)
{
    window.loadSample(0, wav("kept"));
    window.setPlayerNotes(0, notesOf(0));
    rig.transport.setPlaying(true);
    startPlayer(0);
    window.storeCell(0, 0);
    grid().cellAt(0, 0)->session.bpm = 90.0; // a full launch would bring this tempo and key
    grid().cellAt(0, 0)->session.root = 9;
    const int key = window.masterBar().keyRoot();

    const auto now = wav("now");
    window.loadSample(0, now);
    window.setPlayerNotes(0, notesOf(7));
    rig.engine.player(0).volume.set(0.3f);
    step();
    const double tempo = rig.transport.tempo();

    const auto launchedAt = bar();
    window.playCell(0, 0, 1, -1);
    stepToBar(launchedAt + 1);
    EXPECT_TRUE(same(playingNotes(0), notesOf(0)));
    EXPECT_EQ(window.snapshotSession().players[0].samplePath, now.getFullPathName().toStdString());
    EXPECT_FLOAT_EQ(rig.engine.player(0).volume.target(), 0.3f);
    EXPECT_DOUBLE_EQ(rig.transport.tempo(), tempo);
    EXPECT_EQ(window.masterBar().keyRoot(), key);
}

TEST_F(SceneFixture, ARefusedLaunchLeavesTheGridAndTheStripsAlone)
{
    window.setPlayerNotes(0, notesOf(0));
    window.storeCell(0, 0);
    grid().cellAt(0, 0)->running[0] = true;
    grid().cellAt(0, 0)->session.players[0].notes = notesOf(9);
    window.setPlayerNotes(0, notesOf(3));
    const auto cellBefore = grid().cellAt(0, 0)->session.players[0].notes;

    // No block renders, so the engine's launch ring stays full.
    for (int i = 0; i < 8; ++i)
    {
        auto launch = std::make_unique<corvel::SceneLaunch>();
        rig.engine.pushLaunch(launch);
    }
    EXPECT_FALSE(ops().playCell(0, 0, 0, -1));
    EXPECT_TRUE(same(grid().cellAt(0, 0)->session.players[0].notes, cellBefore));
    EXPECT_TRUE(same(window.players()[0].notes, notesOf(3)));
    EXPECT_EQ(ops().currentRow(), -1);
    EXPECT_EQ(window.statusText(), juce::String::fromUTF8("scene queue full — try again"));
}

TEST_F(SceneFixture, ASongRowPlaysItsStepsOnTheirBarLines)
{
    // Three cells told apart by player 1's level; the middle one has variant notes.
    const float levels[3] = { 0.3f, 0.5f, 0.7f };
    rig.transport.setTempo(120.0);
    rig.transport.setPlaying(true);
    window.setPlayerNotes(0, notesOf(0));
    startPlayer(0);
    for (int c = 0; c < 3; ++c)
    {
        rig.engine.player(0).volume.set(levels[c]);
        window.setPlayerNotes(0, notesOf(c * 2));
        step();
        window.storeCell(0, c);
    }
    grid().cellAt(0, 1)->variant[0] = notesOf(11);
    grid().setStepBars(0, 0, 2);
    grid().setStepBars(0, 1, 1);
    grid().setStepBars(0, 2, 4);
    grid().plans[0][1].variant = true;
    rig.transport.setPlaying(false);
    step();
    ASSERT_DOUBLE_EQ(rig.transport.tempo(), 120.0);

    struct Case
    {
        const char* what;
        int holdAtBar;                 // -1: never
        int fireAtBar, fireColumn;     // -1: the musician fires nothing
        std::vector<int> columnPerBar; // bars 0..
    };
    const Case cases[] = {
        { "plain", -1, -1, -1, { 0, 0, 1, 2, 2, 2, 2, 0, 0, 1 } },
        { "HOLD from bar 0", 0, -1, -1, { 0, 0, 0, 0, 0, 0 } },
        { "a fire of column 1 in bar 4 goes on after it", -1, 4, 1, { 0, 0, 1, 2, 2, 1, 2, 2, 2, 2, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ops().stopSong();
        ops().setHold(false);
        rig.transport.setPlaying(false);
        step();
        ops().playSong(0);
        ASSERT_EQ(ops().songRow(), 0);
        for (int b = 0; b < (int) c.columnPerBar.size(); ++b)
        {
            // Half way into each bar.
            const auto middle = rig.transport.sampleAtBar(b) + (std::int64_t)(rig.transport.samplesPerBar() / 2);
            for (int i = 0; i < 100000 && rig.transport.position.load() < middle; ++i)
                step();
            const float level = rig.engine.player(0).volume.target();
            int column = -1;
            for (int k = 0; k < 3; ++k)
                if (std::abs(level - levels[k]) < 1.0e-4f)
                    column = k;
            EXPECT_EQ(column, c.columnPerBar[(size_t) b]) << "bar " << b;
            if (column == 1 && c.holdAtBar < 0)
            {
                EXPECT_TRUE(same(playingNotes(0), notesOf(11))) << "the variant step plays the variant notes";
            }
            if (b == c.holdAtBar)
                ops().setHold(true);
            if (b == c.fireAtBar)
                window.playCell(0, c.fireColumn, 0, -1);
        }
    }
}

/** The sample loader's decodes, held per file name until let go; notes whether the window's
    thread ever decoded. Shared with the loader's thread, which may outlive the test body. */
struct DecodeGate
{
    std::thread::id window = std::this_thread::get_id();
    std::mutex lock;
    std::condition_variable changed;
    std::set<juce::String> open;
    bool all = false;
    std::atomic<int> started{ 0 };
    std::atomic<bool> decodedOnWindow{ false };

    static corvel::SampleLoader::Decode decode(const std::shared_ptr<DecodeGate>& gate)
    {
        return [gate](const juce::File& file) {
            if (std::this_thread::get_id() == gate->window)
                gate->decodedOnWindow = true;
            ++gate->started;
            std::unique_lock<std::mutex> hold(gate->lock);
            gate->changed.wait(hold, [&] { return gate->all || gate->open.count(file.getFileName()) > 0; });
            corvel::SampleLoader::Decoded decoded;
            decoded.sample = corvel::SampleData::load(file, decoded.failure);
            return decoded;
        };
    }
    void letGo(const juce::String& name)
    {
        const std::lock_guard<std::mutex> hold(lock);
        if (name.isEmpty())
            all = true;
        open.insert(name);
        changed.notify_all();
    }
};

struct LoadingFixture : public SceneFixture
{
    const float levels[2] = { 0.3f, 0.6f };
    std::shared_ptr<DecodeGate> gate = std::make_shared<DecodeGate>();

    ~LoadingFixture() override { gate->letGo({}); } // the loader is joined with the window

    /** Two one-bar cells on player 0, told apart by the level and the sample's length (verse
        24000 frames, chorus 12000); then the strip takes a third sample (6000), so neither
        cell's sample is in memory once the grid is replaced as when a project opens. The
        loader's decodes wait at the gate. */
    std::shared_ptr<DecodeGate> storeTwoCellsThenOpenAsAProject()
    {
        const juce::File files[2] = { wav("verse", 24000), wav("chorus", 12000) };
        rig.transport.setTempo(120.0);
        rig.transport.setPlaying(true);
        window.setPlayerNotes(0, notesOf(0));
        window.loadSample(0, files[0]);
        startPlayer(0);
        for (int c = 0; c < 2; ++c)
        {
            window.loadSample(0, files[c]);
            rig.engine.player(0).volume.set(levels[c]);
            step();
            window.storeCell(0, c);
        }
        grid().setStepBars(0, 0, 1);
        grid().setStepBars(0, 1, 1);
        window.loadSample(0, wav("other", 6000));
        rig.transport.setPlaying(false);
        step();

        ops().sampleLoader().setDecode(DecodeGate::decode(gate));
        ops().gridReplaced();
        EXPECT_TRUE(corvel::test::waitUntil([&] { return gate->started.load() > 0; }))
            << "the cells' samples decode ahead, before anything fires";
        EXPECT_FALSE(ops().isCellReady(*grid().cellAt(0, 0)));
        return gate;
    }
    int playing()
    {
        const auto& sample = rig.engine.voicesOf(0).mainVoice.currentSample();
        return sample != nullptr ? sample->numFrames : 0;
    }
    float levelNow() { return rig.engine.player(0).volume.target(); }
};

TEST_F(LoadingFixture, AfterAProjectOpensItsCellsDecodeAheadAndASongStepWaitsForItsSampleNotTheTimer)
{
    const auto loadGate = storeTwoCellsThenOpenAsAProject();

    // The song's first step waits for its sample; nothing reaches the engine meanwhile.
    ops().playSong(0);
    for (int i = 0; i < 200; ++i)
        step();
    EXPECT_EQ(rig.engine.launchesApplied.load(), 0);
    EXPECT_EQ(playing(), 6000);

    loadGate->letGo("verse.wav");
    std::int64_t verseBar = -1;
    for (int i = 0; i < 20000 && levelNow() != levels[0]; ++i)
        step();
    ASSERT_FLOAT_EQ(levelNow(), levels[0]) << "the song starts once its sample is in";
    verseBar = bar();
    EXPECT_TRUE(ops().isCellReady(*grid().cellAt(0, 0)));
    EXPECT_FALSE(ops().isCellReady(*grid().cellAt(0, 1)));

    // The one-bar verse plays on past its end while the chorus's sample is still loading...
    stepToBar(verseBar + 2);
    EXPECT_FLOAT_EQ(levelNow(), levels[0]);
    EXPECT_EQ(playing(), 24000);
    // ...and the chorus starts on the bar after its sample came in.
    const std::int64_t letGoBar = bar();
    loadGate->letGo("chorus.wav");
    ASSERT_TRUE(corvel::test::waitUntil([&] {
        if (ops().isCellReady(*grid().cellAt(0, 1)))
            return true;
        tick();
        return ops().isCellReady(*grid().cellAt(0, 1));
    }));
    stepToBar(letGoBar + 1);
    EXPECT_FLOAT_EQ(levelNow(), levels[1]);
    EXPECT_EQ(playing(), 12000);
    EXPECT_EQ(ops().songStep(), 1);
    EXPECT_FALSE(loadGate->decodedOnWindow.load()) << "the window's thread decoded a sample";
}

TEST_F(LoadingFixture, ACellFiredWhileItsSampleLoadsFiresOnTheBarAfterItIsIn)
{
    storeTwoCellsThenOpenAsAProject();
    rig.transport.setPlaying(true);
    startPlayer(0);
    stepToBar(1);
    window.playCell(0, 1, 0, -1); // the chorus, still loading
    gate->letGo("verse.wav");     // the decode under way ends; the chorus comes next
    stepToBar(3);
    EXPECT_EQ(playing(), 6000) << "the strip's own sample plays on";
    EXPECT_EQ(rig.engine.launchesApplied.load(), 0);
    gate->letGo("chorus.wav");
    EXPECT_TRUE(corvel::test::waitUntil([&] {
        if (ops().isCellReady(*grid().cellAt(0, 1)))
            return true;
        tick();
        return ops().isCellReady(*grid().cellAt(0, 1));
    }));
    const std::int64_t inBar = bar();
    step();
    EXPECT_EQ(playing(), 6000) << "not before the bar";
    stepToBar(inBar + 1);
    EXPECT_EQ(playing(), 12000);
    EXPECT_FLOAT_EQ(levelNow(), levels[1]);
    EXPECT_EQ(ops().currentColumn(), 1);
    EXPECT_FALSE(gate->decodedOnWindow.load());
}

// The song's step counter says FILL or TRANS while a fill bar of the step plays, and leaves the
// grid with the song.
TEST_F(SceneFixture, TheSongStepCounterNamesAFillOrATransitionAndGoesWithTheSong)
{
    rig.transport.setTempo(120.0);
    rig.transport.setPlaying(true);
    rig.engine.player(0).mode.store(corvel::kOneShot); // a player that plays its notes, and so its fills
    window.setPlayerNotes(0, notesOf(0));
    startPlayer(0);
    window.storeCell(0, 0);
    window.storeCell(0, 1);
    grid().setStepBars(0, 0, 4);
    grid().setStepBars(0, 1, 4);
    rig.transport.setPlaying(false);
    step();
    ops().playSong(0); // from the next bar line, bar 1
    auto* panel = window.scenesPanel();
    ASSERT_NE(panel, nullptr);
    const auto label = [&](int col) { return panel->songPositionLabel(0, col); };
    const auto dot = juce::String::fromUTF8("· ");

    stepToBar(1);
    EXPECT_EQ(label(0), dot + "1/4");
    window.setPlayerFill(0, notesOf(5)); // after the step's cell put its own (none) on the players
    ops().fillPressed(true);             // the fill plays from the next bar
    stepToBar(2);
    EXPECT_EQ(label(0), dot + "2/4 FILL");
    ops().fillPressed(false);
    stepToBar(3);
    EXPECT_EQ(label(0), dot + "3/4");

    stepToBar(5);
    EXPECT_EQ(label(1), dot + "1/4");
    window.setPlayerFill(0, notesOf(7));
    ops().setFillsAreTransition(true); // the transition of the section playing is on the players
    ops().fillPressed(true);
    stepToBar(6);
    EXPECT_EQ(label(1), dot + "2/4 TRANS");
    ops().fillPressed(false);

    ops().stopSong();
    EXPECT_TRUE(label(0).isEmpty());
    EXPECT_TRUE(label(1).isEmpty());
    ops().playSong(0);
    stepToBar(6);
    EXPECT_FALSE(label(0).isEmpty() && label(1).isEmpty());
    ops().gridReplaced(); // a project opened: its grid starts without a song
    EXPECT_TRUE(label(0).isEmpty());
    EXPECT_TRUE(label(1).isEmpty());
}

TEST_F(SceneFixture, DropsOfAPlayerAnswerWithWhatTheyChanged)
{
    auto* panel = window.scenesPanel();
    ASSERT_NE(panel, nullptr);
    window.setPlayerNotes(4, notesOf(4));
    window.storeCell(0, 0); // used, player 5 not running
    grid().cellAt(0, 1)->used = true;
    grid().cellAt(0, 1)->running.fill(true);
    grid().cellAt(0, 3)->used = true;
    grid().cellAt(0, 3)->fill = true;

    struct Case
    {
        int player, row, col;
        corvel::SceneScope scope;
        const char* word;
    };
    const Case cases[] = {
        { 4, 0, 0, corvel::SceneScope::Full, "ADDED" }, { 4, 0, 1, corvel::SceneScope::Full, "FULL" },
        { 4, 0, 1, corvel::SceneScope::Midi, "MIDI" },  { 4, 2, 2, corvel::SceneScope::Midi, "ADDED" },
        { 4, 0, 3, corvel::SceneScope::Full, "" },      { 24, 0, 0, corvel::SceneScope::Full, "" },
        { 4, 9, 0, corvel::SceneScope::Full, "" },
    };
    for (const auto& c : cases)
    {
        ops().projectChanged = false;
        EXPECT_EQ(panel->onDropOnCell(c.player, c.row, c.col, c.scope), c.word) << c.row << "," << c.col;
        EXPECT_EQ(ops().projectChanged, juce::String(c.word).isNotEmpty());
    }
    const auto* added = grid().cellAt(2, 2);
    EXPECT_TRUE(added->used);
    for (int p = 0; p < corvel::kPlayerCount; ++p)
        EXPECT_EQ(added->running[(size_t) p], p == 4);
    EXPECT_TRUE(same(grid().cellAt(0, 1)->session.players[4].notes, notesOf(4)));
    EXPECT_EQ(window.statusText(), juce::String::fromUTF8("SCREENSHOT 3·"
                                                          "3"));

    EXPECT_EQ(panel->onDropOnHeader(4, corvel::ui::ScenesPanel::DropOn::Row, 0, { { 0, 0 }, { 0, 1 } }),
              "player 5 ADDED to 2 screenshots");
    EXPECT_EQ(panel->onDropOnHeader(4, corvel::ui::ScenesPanel::DropOn::Row, 0, { { 0, 3 } }), "");
}

TEST_F(SceneFixture, FillIsOfferedOnceSomethingCanBePlayedByIt)
{
    auto* panel = window.scenesPanel();
    step();
    EXPECT_FALSE(panel->isFillAvailable());
    window.setPlayerFill(3, notesOf(0));
    step();
    EXPECT_TRUE(panel->isFillAvailable());
    window.setPlayerFill(3, {});
    step();
    EXPECT_FALSE(panel->isFillAvailable());
    grid().cellAt(0, 0)->used = grid().cellAt(0, 0)->fill = true;
    window.playCell(0, 0, 1, -1); // a fill cell becomes the one FILL plays
    step();
    EXPECT_TRUE(panel->isFillAvailable());
}

TEST_F(SceneFixture, APlayerDragShowsTheGridUntilItEndsWithoutADrop)
{
    auto* panel = window.scenesPanel();
    const juce::DragAndDropTarget::SourceDetails player(corvel::project::playerDragDescription(4, 0xff00ff00u),
                                                        &window.strip(4), {});
    const juce::DragAndDropTarget::SourceDetails other(juce::var("files"), &window.strip(4), {});

    window.dragOperationStarted(other);
    EXPECT_FALSE(panel->isVisible()) << "only a player drag opens the grid";

    window.dragOperationStarted(player);
    EXPECT_TRUE(panel->isVisible());
    window.dragOperationEnded(player);
    EXPECT_FALSE(panel->isVisible()) << "nothing landed: the grid goes again";

    window.dragOperationStarted(player);
    EXPECT_EQ(panel->onDropOnCell(4, 0, 0, corvel::SceneScope::Full), "ADDED");
    window.dragOperationEnded(player);
    EXPECT_TRUE(panel->isVisible()) << "the grid stays to show what the drop did";

    window.dragOperationStarted(player); // already open: the drag's end leaves it open
    window.dragOperationEnded(player);
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(SceneFixture, TheScreenshotsButtonShowsThePanelBelowTheBarAtTheRight)
{
    auto* panel = window.scenesPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible());
    window.masterBar().onScreenshots();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->getY(), 53);
    EXPECT_EQ(panel->getRight(), window.getWidth());
    EXPECT_EQ(panel->getWidth(), juce::jmin(window.getWidth(), panel->preferredWidth()));
    panel->onEscape();
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(SceneFixture, TheWindowWithTheGridOpenShowsTheRunningCell)
{
    window.loadSample(0, wav("loop", 96000));
    window.setPlayerNotes(0, notesOf(0));
    rig.transport.setPlaying(true);
    startPlayer(0);
    window.storeCell(0, 0);
    window.storeCell(1, 1);
    window.playCell(1, 1, 0, -1);
    stepToBar(bar() + 1);
    ASSERT_EQ(ops().currentRow(), 1);
    window.toggleScenesPanel();
    auto* panel = window.scenesPanel();
    ASSERT_TRUE(panel->isVisible());

    const auto image = window.createComponentSnapshot(window.getLocalBounds());
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile("snapshots");
    folder.createDirectory();
    const auto file = folder.getChildFile("main-window-scenes.png");
    file.deleteFile();
    {
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(image, out);
    }
    // The panel covers the strips under it: its own face, not a strip's, at its centre.
    const auto centre = panel->getBounds().getCentre();
    const auto alone = panel->createComponentSnapshot(panel->getLocalBounds());
    EXPECT_EQ(image.getPixelAt(centre.x, centre.y),
              alone.getPixelAt(centre.x - panel->getX(), centre.y - panel->getY()));
}
} // namespace

namespace
{
TEST_F(SceneFixture, AFiredCellOutranksASampleStillWaitingForRoom)
{
    const auto first = wav("first");
    window.loadSample(0, first);
    window.storeCell(0, 0);
    grid().cellAt(0, 0)->running[0] = true;
    // No device drains the ring: a later sample waits for room on the player.
    window.loadSample(0, wav("second"));
    window.loadSample(0, wav("third"));
    juce::String failure;
    const auto late = wav("late");
    window.players().setSampleOrWait(0, corvel::SampleData::load(late, failure), late.getFullPathName());
    ASSERT_NE(window.players()[0].pendingSample, nullptr);
    // The cell's sample, no longer on the strip, comes from the loader, as for an opened project's.
    window.scenes().loadCellSamples();
    ASSERT_TRUE(corvel::test::waitUntil([&] { return window.scenes().isCellReady(*grid().cellAt(0, 0)); }));

    ASSERT_TRUE(window.scenes().playCell(0, 0, 0, -1));
    EXPECT_EQ(window.players()[0].samplePath, first.getFullPathName());
    corvel::SamplePtr drained;
    while (rig.engine.player(0).sampleIn.pop(drained))
        drained = nullptr;
    tick();
    EXPECT_FALSE(rig.engine.player(0).sampleIn.pop(drained)) << "the waiting sample never follows the cell's";
}
} // namespace
