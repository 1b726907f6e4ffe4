// A build's results landing on the window: the plan, the writers' parts with samples from their
// crates, the progress line, a failed producer, and a song with its FILLS and TRANSITIONS rows.
// Hand-built results on the stand-in rig, then whole builds through the fake model.

#include "StandInWindow.h"

#include "../../ui/tests/support/RecordingSystem.h"
#include "../../ui/tests/support/WidgetTesting.h"

#include "corvel/ai/AiDryRun.h"
#include "corvel/ai/AiSettings.h"
#include "corvel/audio/PlayerState.h"
#include "corvel/io/Diagnostics.h"
#include "corvel/library/Families.h"
#include "corvel/library/ServedHistory.h"
#include "corvel/session/PlanText.h"

#include <gtest/gtest.h>

namespace
{
using Sheet = MainComponent::Sheet;
const juce::String kDot = juce::String::fromUTF8(" · ");

juce::String u(const char* text) { return juce::String::fromUTF8(text); }

struct Landing : public corvel::test::StandInWindow
{
    juce::String sample(const juce::String& name, int instrument, int kind, const char* root = "D")
    {
        return taggedWav(name, instrument, kind, root);
    }

    juce::String log() const { return corvel::diagnostics::logFile().loadFileAsString(); }
    int countInLog(const juce::String& text) const
    {
        int n = 0;
        for (int at = log().indexOf(text); at >= 0; at = log().indexOf(at + 1, text))
            ++n;
        return n;
    }

    /** A plan giving slot k the instrument and writer role. */
    static Sheet plan(std::initializer_list<std::tuple<int, int, int>> slots)
    {
        Sheet sheet;
        for (const auto& [k, instrument, role] : slots)
        {
            sheet.slots[(size_t) k].instrument = instrument;
            sheet.roles[(size_t) k] = role;
        }
        sheet.ok = true;
        return sheet;
    }

    static corvel::ui::SectionResult written(int role, int slot, corvel::NoteList notes, double beats = 16.0,
                                             const char* error = "")
    {
        corvel::ui::SectionResult result;
        result.role = role;
        result.strips[(size_t) slot] = true;
        result.parts[(size_t) slot].notes = std::move(notes);
        result.parts[(size_t) slot].lengthBeats = beats;
        result.error = error;
        return result;
    }

    /** A song of verse, chorus, verse, bridge over slots 0 (drums) and 1 (bass), anchored on the verse. */
    static Sheet songPlan()
    {
        auto sheet = plan({ { 0, 0, 0 }, { 1, 11, 1 } });
        for (const char* name : { "verse", "chorus", "bridge" })
        {
            corvel::library::SongSection section;
            section.name = name;
            section.bars = 4;
            section.plays = { true, true };
            sheet.song.sections.push_back(section);
        }
        sheet.song.sections[2].plays[1] = false; // the bridge drops the bass
        sheet.song.anchor = 0;
        sheet.song.order = { 0, 1, 0, 2 };
        return sheet;
    }

    /** The strip names the sample it holds: its row's instrument and that instrument's family. */
    void expectNamesItsSample(int strip)
    {
        SCOPED_TRACE("strip " + std::to_string(strip + 1));
        const auto* row = window.libraryRowOf(strip);
        ASSERT_NE(row, nullptr) << window.players()[strip].samplePath;
        const int instrument = row->instrument.value.value_or(-1);
        EXPECT_EQ(window.players()[strip].instrument, instrument);
        EXPECT_EQ(window.players()[strip].family, corvel::library::familyOf(instrument));
        EXPECT_EQ(window.strip(strip).instrument(), instrument);
        EXPECT_EQ(window.strip(strip).family(), corvel::library::familyOf(instrument));
    }

    bool running(int player) { return rig.engine.player(player).runState.load() == corvel::PlayerState::kRunning; }

    /** Past the next bar at 120 BPM (a bar is 96000 frames). */
    void renderPastTheNextBar() { render(96000 / corvel::test::StandInRig::kBlock + 8); }

    static corvel::library::Fill fill(const char* name, int slot, int notes)
    {
        corvel::library::Fill made;
        made.name = name;
        for (int i = 0; i < notes; ++i)
            made.notes[(size_t) slot].push_back({ i * 0.25, 0.25, 0, 0.9f });
        return made;
    }
};

corvel::NoteList at(std::initializer_list<double> starts)
{
    corvel::NoteList notes;
    for (const double start : starts)
        notes.push_back({ start, 0.25, 0, 0.8f });
    return notes;
}

TEST_F(Landing, APlanSetsTempoKeyAndInstrumentsAndLogsItsPieces)
{
    // Crates from an earlier build on strips 1 to 3.
    sample("bass", 11, 0);
    sample("kick", 0, 1);
    sample("keys", 15, 0);
    window.onPlanLanded(plan({ { 0, 11, -1 }, { 1, 0, -1 }, { 2, 15, -1 } }));
    auto earlier = written(-1, 0, {});
    earlier.strips = { true, true, true };
    window.onSectionLanded(earlier);
    for (int p : { 0, 1, 2 })
        ASSERT_EQ(window.crateOf(p).size(), 1u);
    window.songState.songRow = 3;

    auto sheet = plan({ { 0, 11, 1 }, { 1, 0, 0 }, { 2, 15, 3 } });
    sheet.kept[1] = true;
    sheet.notesOnly[2] = true;
    sheet.target.bpm = 100;
    sheet.target.root = "A";
    sheet.target.scale = "minor";
    sheet.hero = 0;
    sheet.hero2 = 3;
    window.onPlanLanded(sheet);
    render(1);

    EXPECT_DOUBLE_EQ(rig.transport.tempo(), 100.0);
    EXPECT_EQ(window.masterBar().keyRoot(), 9);
    EXPECT_EQ(window.masterBar().scaleName(), "minor");
    EXPECT_EQ(window.currentRoot, 9);
    EXPECT_EQ(window.players()[0].instrument, 11);
    EXPECT_EQ(window.players()[0].family, corvel::library::familyOf(11));
    EXPECT_TRUE(window.crateOf(0).empty()) << "a slot the plan gave an instrument starts a new crate";
    EXPECT_EQ(window.crateOf(1).size(), 1u) << "kept";
    EXPECT_EQ(window.crateOf(2).size(), 1u) << "notes only";
    EXPECT_EQ(window.writingMask, 0b1011);
    EXPECT_EQ(window.arrangingMask, 0);
    EXPECT_EQ(window.songState.songRow, -1);
    EXPECT_TRUE(log().contains("build: plan landed" + kDot + "100 bpm" + kDot + "A minor" + kDot + "swing 50 (stored)"
                               + kDot + "energy 3" + kDot + "hero strip 1 + 4" + kDot + "slots: bass kick"))
        << log();
    EXPECT_TRUE(log().contains(" - - - - -"));
    EXPECT_EQ(window.statusText(), "0 of 8 at 100" + u(" · writing: drums bass melody"));

    // Without tempo or root both stay as they are.
    window.onPlanLanded(plan({ { 0, 11, 1 } }));
    render(1);
    EXPECT_DOUBLE_EQ(rig.transport.tempo(), 100.0);
    EXPECT_EQ(window.masterBar().keyRoot(), 9);
}

TEST_F(Landing, AWritersPartsLandWithSamplesFromTheirCrates)
{
    const auto loop = sample("bassloop", 11, 0);
    window.onPlanLanded(plan({ { 0, 11, 1 }, { 1, 0, 0 } }));

    window.onSectionLanded(written(1, 0, at({ 0.0, 1.0 }), 6.5));
    EXPECT_EQ(window.players()[0].samplePath, loop);
    ASSERT_EQ(window.crateOf(0).size(), 1u);
    EXPECT_EQ(window.crateOf(0)[0].path, loop);
    EXPECT_FLOAT_EQ(rig.engine.player(0).pitchSemitones.value.load(), (float) window.crateOf(0)[0].semitones);
    EXPECT_FALSE(rig.engine.player(0).pitchMode.load()) << "a bass loop keeps its own time";
    EXPECT_EQ(rig.engine.player(0).loopLengthBarsX100.load(), 200);
    EXPECT_EQ(window.players()[0].notes.size(), 2u);
    EXPECT_EQ(window.tagLibrary().served.back(), loop.toStdString());
    EXPECT_TRUE(window.tagLibrary().servedFile().existsAsFile());
    EXPECT_TRUE(rig.transport.isPlaying());
    EXPECT_EQ(window.parkedCount, 1);
    EXPECT_TRUE(log().contains("build: bass (wave 1) landed" + kDot + "strip 1: 2 notes (loop strip, parked)"));

    // One-shots: chords turn poly on; the part's length sets both lengths.
    sample("kick", 0, 1);
    struct Case
    {
        corvel::NoteList notes;
        double beats;
        bool poly;
        int lengths;
    };
    const Case cases[] = { { at({ 0.0, 0.01 }), 16.0, true, 400 }, { at({ 0.0, 0.25 }), 40.0, false, 800 } };
    for (const auto& c : cases)
    {
        window.onSectionLanded(written(0, 1, c.notes, c.beats));
        EXPECT_EQ(rig.engine.player(1).mode.load(), corvel::kOneShot);
        EXPECT_EQ(rig.engine.player(1).poly.load(), c.poly);
        EXPECT_EQ(rig.engine.player(1).seqLengthBarsX100.load(), c.lengths);
        EXPECT_TRUE(rig.engine.player(1).pitchMode.load());
    }
    EXPECT_EQ(window.sequencedCount, 2);
    EXPECT_TRUE(log().contains("strip 2: 2 notes (1-shot, playing)"));
}

TEST_F(Landing, ALandedBuildStartsItsStripsTogetherOnTheNextBar)
{
    rig.transport.setTempo(120.0);
    sample("bassloop", 11, 0);
    sample("kick", 0, 1);
    sample("keys", 12, 1);
    // Strip 4 is MIDI-only and holds a loop of its own; strip 5 the musician kept.
    window.loadSample(3, wav("ownloop", 96000));
    rig.engine.player(3).mode.store(corvel::kLoop);
    window.loadSample(4, wav("kept", 4800));
    window.setPlayerNotes(4, at({ 0.0 }), 1);
    auto sheet = plan({ { 0, 11, 1 }, { 1, 0, 0 }, { 2, 12, 2 }, { 3, 14, 3 } });
    sheet.notesOnly[3] = true;
    sheet.kept[4] = true;
    window.onPlanLanded(sheet);
    ASSERT_FALSE(rig.transport.isPlaying());

    window.onSectionLanded(written(1, 0, at({ 0.0, 2.0 }))); // a loop with a parked part
    window.onSectionLanded(written(0, 1, at({ 0.0, 1.0 }))); // a one-shot with its part
    window.onSectionLanded(written(2, 2, {}));               // a one-shot left as a groove
    window.onSectionLanded(written(3, 3, at({ 0.0 })));      // the MIDI-only loop gets a part
    EXPECT_TRUE(log().contains("strip 2: 2 notes (1-shot, playing)"));
    EXPECT_TRUE(log().contains("strip 3: 0 notes (1-shot, silent)"));
    renderPastTheNextBar();

    EXPECT_TRUE(running(0)) << "the loop the build loaded";
    EXPECT_TRUE(running(1)) << "the one-shot with a written part";
    EXPECT_DOUBLE_EQ(rig.engine.player(0).anchorBeat.load(), rig.engine.player(1).anchorBeat.load()) << "together";
    EXPECT_FALSE(running(2)) << "a one-shot without notes has nothing to play";
    EXPECT_FALSE(running(3)) << "a loop the build did not load stays as the musician left it";
    EXPECT_FALSE(running(4)) << "the kept strip";
    float loudest = 0.0f;
    for (size_t i = left.size() - 48000; i < left.size(); ++i)
        loudest = std::max(loudest, std::abs(left[i]));
    EXPECT_GT(loudest, 0.01f) << "the build is heard";

    // A strip already playing goes on from where it is when its next part lands.
    const double anchor = rig.engine.player(0).anchorBeat.load();
    window.onSectionLanded(written(1, 0, at({ 1.0 })));
    render(8);
    EXPECT_TRUE(running(0));
    EXPECT_DOUBLE_EQ(rig.engine.player(0).anchorBeat.load(), anchor);
}

TEST_F(Landing, AWrittenPartLandsWithASampleOfItsInstrumentOrSaysItDidNot)
{
    // Nothing in the library fits 128 BPM: the bass loops are at 70.
    for (const char* name : { "bass70a", "bass70b" })
    {
        sample(name, 11, 0);
        auto row = window.tagLibrary().index().rows.back();
        row.bpm = corvel::library::tagField<int32_t>(70, 1.0f, corvel::library::TagSource::user);
        window.tagLibrary().upsert({ row });
    }
    sample("clap", 3, 1);
    const auto pad = sample("pad", 16, 1);
    window.loadSample(1, juce::File(pad)); // strip 2 holds a pad and says so
    window.players()[1].instrument = 16;
    window.players()[1].family = corvel::library::familyOf(16);
    window.strip(1).setInstrument(window.players()[1].family, 16, {});
    window.setPlayerNotes(0, at({ 0.5, 1.5, 2.5 }), 1);
    window.players()[0].partByBuild = true; // an earlier build's part on strip 1, untouched since

    auto sheet = plan({ { 0, 11, 1 }, { 1, 14, 3 }, { 2, 4, 0 } });
    sheet.target.bpm = 128;
    window.onPlanLanded(sheet);
    EXPECT_EQ(window.strip(1).instrument(), 14) << "the plan names the instrument ahead of its sample";

    window.onSectionLanded(written(1, 0, {}));
    EXPECT_TRUE(window.players()[0].samplePath.contains("bass70")) << "the best bass, though the brief rules it out";
    expectNamesItsSample(0);
    EXPECT_TRUE(window.players()[0].notes.empty()) << "no earlier part under the new loop";

    window.onSectionLanded(written(3, 1, at({ 0.0, 1.0, 2.0 })));
    EXPECT_TRUE(
        log().contains("build: melody (wave 1) landed" + kDot + "strip 2: 3 notes written, not placed: no sample"))
        << log();
    EXPECT_EQ(window.players()[1].samplePath, pad);
    expectNamesItsSample(1);
    EXPECT_EQ(window.loadedCount, 1);

    // Percussion has no rows; the crate widens to the family's claps and the strip says Claps.
    window.onSectionLanded(written(0, 2, at({ 1.0, 3.0 })));
    EXPECT_TRUE(window.players()[2].samplePath.contains("clap"));
    expectNamesItsSample(2);
}

TEST_F(Landing, AnEmptyPartIsGrooveAndAFailedWriterLandsSearchOnly)
{
    const auto loop = sample("bassloop", 11, 0);
    auto sheet = plan({ { 0, 11, 1 }, { 2, 15, 3 } });
    sheet.notesOnly[2] = true;
    window.onPlanLanded(sheet);
    window.setPlayerNotes(2, at({ 1.0 }));

    window.onSectionLanded(written(3, 2, {}));
    EXPECT_EQ(window.grooveCount, 1);
    EXPECT_EQ(window.players()[2].notes.size(), 1u) << "the strip keeps its pattern";

    window.onSectionLanded(written(1, 0, {}, 16.0, "timeout"));
    EXPECT_EQ(window.players()[0].samplePath, loop) << "its strip still gets a sample";
    EXPECT_TRUE(window.players()[0].notes.empty());
    EXPECT_EQ(window.grooveCount, 1);
    EXPECT_TRUE(log().contains(u("build: bass (wave 1) FAILED — timeout")));
    EXPECT_TRUE(window.statusText().endsWith("bass agent failed; its strips are search-only")) << window.statusText();
}

TEST_F(Landing, TheProgressLineFollowsTheWritersThenTheArrangers)
{
    sample("kick", 0, 1);
    sample("bassloop", 11, 0);
    window.onPlanLanded(songPlan());
    EXPECT_TRUE(window.statusText().endsWith(u("· writing: drums bass")));
    window.onSectionLanded(written(0, 0, at({ 0.0 })));
    EXPECT_TRUE(window.statusText().endsWith(u("· writing: bass")));
    EXPECT_EQ(countInLog(u("build: done —")), 0);
    window.onSectionLanded(written(1, 1, at({ 0.0 })));
    EXPECT_TRUE(window.statusText().endsWith(u("· arranging the song: drums bass"))) << window.statusText();
    EXPECT_EQ(countInLog(u("build: done —")), 1);
    EXPECT_TRUE(window.songState.anchorCaptured) << "the last writer captured the anchor";

    corvel::ui::SongResult song;
    song.role = 0;
    song.parts.resize(3);
    window.onSongLanded(song);
    song.role = 1;
    window.onSongLanded(song);
    EXPECT_TRUE(window.statusText().endsWith(u("· song on row 1"))) << window.statusText();
    EXPECT_EQ(countInLog(u("build: done —")), 3);
}

TEST_F(Landing, AProducerThatCouldNotRunWarnsThenBuildsByName)
{
    corvel::test::RecordingSystem desktop;
    corvel::ui::ScopedSystem seam(desktop);
    window.landedSheet.ok = true;
    window.onProducerFailed("no answer\x1b[2J", {});
    EXPECT_FALSE(window.landedSheet.ok) << "the done call must not report the old build";
    EXPECT_TRUE(log().contains(u("build: the master producer failed — no answer [2J")));
    ASSERT_EQ(desktop.boxes.size(), 1u);
    EXPECT_EQ(desktop.boxes[0].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ(desktop.boxes[0].title, "The producer could not run");
    EXPECT_TRUE(desktop.boxes[0].message.contains("Samples were picked by name instead"));
    EXPECT_TRUE(window.statusText().contains("no model, name parser only")) << "then the build by name";
}

TEST_F(Landing, TheBuildByNameAfterAFailureLeavesEveryStripNamingItsSample)
{
    corvel::test::RecordingSystem desktop;
    corvel::ui::ScopedSystem seam(desktop);
    // One row per family, each of another instrument than the strip the earlier build named.
    const int instruments[8] = { 0, 3, 5, 9, 11, 13, 14, 16 };
    for (int f = 0; f < 8; ++f)
        sample("family" + juce::String(f), instruments[f], f == 3 || f == 4 ? 0 : 1, "C");
    // The earlier build: strip k named instrument 17 - k with a part of its own.
    Sheet earlier;
    for (int k = 0; k < 8; ++k)
    {
        earlier.slots[(size_t) k].instrument = 17 - k;
        earlier.roles[(size_t) k] = 4;
    }
    earlier.ok = true;
    window.onPlanLanded(earlier);
    for (int k = 0; k < 8; ++k)
    {
        window.setPlayerNotes(k, at({ 0.0, 1.0 }), 1);
        window.players()[k].partByBuild = true; // as its landing left it
    }
    auto& slots = window.createSettings().slots;
    for (auto& slot : slots)
        slot.on = true;
    slots[6].on = false; // the musician keeps strip 7
    const auto keptLabel = window.strip(6).instrument();

    corvel::library::Target target;
    target.bpm = 120;
    window.onProducerFailed("OpenAI: the answer was cut off at the model's output limit after 12 characters, before it "
                            "was complete.",
                            target);
    ASSERT_TRUE(settleLoads());
    ASSERT_EQ(desktop.boxes.size(), 1u);
    EXPECT_TRUE(desktop.boxes[0].message.startsWith("OpenAI: the answer was cut off"));
    for (int k = 0; k < 8; ++k)
    {
        if (k == 6)
            continue;
        EXPECT_TRUE(window.players()[k].samplePath.contains("family" + juce::String(k))) << k;
        expectNamesItsSample(k);
        EXPECT_TRUE(window.players()[k].notes.empty()) << "the earlier part went with its sample, strip " << k + 1;
    }
    EXPECT_TRUE(window.players()[6].samplePath.isEmpty()) << "kept";
    EXPECT_EQ(window.strip(6).instrument(), keptLabel);
    EXPECT_EQ(window.players()[6].notes.size(), 2u);
    renderPastTheNextBar();
    EXPECT_TRUE(running(3) && running(4)) << "the loops it placed play";
    EXPECT_FALSE(running(6));
}

TEST_F(Landing, ASongRowIsNamedFromTheBriefAndHoldsACellPerSection)
{
    struct Case
    {
        const char* brief;
        const char* name;
    };
    // 30 characters: the last blank inside the first 22 at index 15, then at index 6.
    const Case cases[] = { { "deep house with rolling basses", "deep house with" },
                           { "deep h ouserollingbassesandsuch", "deep h ouserollingbass" } };
    for (const auto& c : cases)
    {
        window.lastBrief = c.brief;
        window.onPlanLanded(songPlan());
        const int row = window.songState.songRow;
        EXPECT_EQ(juce::String(window.scenes().grid().rowNames[(size_t) row]), c.name);
    }
    auto& grid = window.scenes().grid();
    const int row = window.songState.songRow;
    EXPECT_EQ(row, 1) << "the first row with nothing in it";
    EXPECT_EQ(grid.cellAt(row, 0)->name, "VERSE");
    EXPECT_EQ(grid.cellAt(row, 1)->name, "CHORUS");
    EXPECT_EQ(grid.cellAt(row, 2)->name, "BRIDGE");
    EXPECT_EQ(corvel::library::formatPlan(grid.plans[(size_t) row]),
              corvel::library::formatPlan(songPlan().song.planSteps({ 0, 1, 2 })));
    EXPECT_TRUE(window.scenesPanel()->isVisible());
}

TEST_F(Landing, TheAnchorAndTheArrangersPartsFillTheSongCells)
{
    sample("kick", 0, 1);
    sample("bassloop", 11, 0);
    // Strip 3 is the musician's, kept and quiet, though the song's sections name it.
    window.loadSample(2, wav("kept", 96000));
    auto sheet = songPlan();
    sheet.kept[2] = true;
    for (auto& section : sheet.song.sections)
        section.plays[2] = true;
    window.onPlanLanded(sheet);
    window.onSectionLanded(written(0, 0, at({ 0.0 })));
    window.onSectionLanded(written(1, 1, at({ 0.0, 2.0 })));
    auto& grid = window.scenes().grid();
    const int row = window.songState.songRow;
    const auto* anchor = grid.cellAt(row, 0);
    ASSERT_TRUE(anchor->used);
    EXPECT_FALSE(anchor->knobs);
    EXPECT_TRUE(anchor->running[0] && anchor->running[1]);
    EXPECT_FALSE(anchor->running[2]) << "the song leaves the kept strip as it was";
    EXPECT_TRUE(window.cellSamplesReady(*anchor));
    EXPECT_TRUE(log().contains(u("song: the anchor is on the strips — cell VERSE captured")));

    corvel::ui::SongResult song;
    song.role = 1;
    song.parts.resize(3);
    song.variants.resize(3);
    song.parts[1].parts[1] = { at({ 0.0, 1.0, 2.0 }), 8.0 };
    song.parts[1].written[1] = true;
    song.variants[0].parts[1] = { at({ 3.0 }), 16.0 };
    song.variants[0].written[1] = true;
    window.onSongLanded(song);
    const auto* chorus = grid.cellAt(row, 1);
    ASSERT_TRUE(chorus->used);
    EXPECT_EQ(chorus->session.players[1].notes.size(), 3u);
    EXPECT_EQ(chorus->session.players[1].loopLengthBarsX100, 200);
    EXPECT_EQ(grid.cellAt(row, 0)->variant[1].size(), 1u);
    EXPECT_EQ(grid.cellAt(row, 0)->session.players[1].notes.size(), 2u) << "the anchor keeps the strips' part";
    EXPECT_FALSE(grid.cellAt(row, 2)->running[1]) << "the bridge drops the bass";
    EXPECT_TRUE(log().contains("song: bass arranged" + kDot + "VERSE 0 notes" + kDot + "CHORUS 3 notes"));
}

TEST_F(Landing, FillsAndTransitionsRowsGoUnderTheSongInEitherOrder)
{
    sample("kick", 0, 1);
    sample("bassloop", 11, 0);
    corvel::ui::FillsResult fills;
    fills.fills = { fill("ROLL", 0, 4), fill("STOP", 1, 2) };
    fills.fromProducer = true;
    corvel::ui::TransResult transitions;
    transitions.transitions = { { 1, fill("CRASH", 0, 1) }, { 5, fill("LOST", 0, 1) } };

    std::vector<std::vector<std::string>> names;
    for (const bool fillsFirst : { true, false })
    {
        window.scenes().grid() = corvel::SceneGrid{};
        window.scenes().gridReplaced();
        window.scenes().grid().rowNames[0] = "kept"; // a named row is not free
        window.onPlanLanded(songPlan());
        window.onSectionLanded(written(0, 0, at({ 0.0 })));
        window.onSectionLanded(written(1, 1, at({ 0.0 })));
        if (fillsFirst)
        {
            window.onFillsLanded(fills);
            window.onTransitionsLanded(transitions);
        }
        else
        {
            window.onTransitionsLanded(transitions);
            window.onFillsLanded(fills);
        }
        names.push_back(window.scenes().grid().rowNames);
        const int song = window.songState.songRow;
        EXPECT_EQ(song, 1);
        EXPECT_EQ(window.fillCell, std::make_pair(song + 1, 0));
        EXPECT_EQ(window.transitionsRow, song + 2);
    }
    EXPECT_EQ(names[0], names[1]);
    EXPECT_EQ(names[0][2], "FILLS");
    EXPECT_EQ(names[0][3], "TRANSITIONS");

    auto& grid = window.scenes().grid();
    const auto* roll = grid.cellAt(2, 0);
    EXPECT_TRUE(roll->fill && roll->used);
    EXPECT_TRUE(roll->running[0]);
    EXPECT_FALSE(roll->running[1]) << "no notes for the bass in this fill";
    EXPECT_EQ(roll->session.players[0].loopLengthBarsX100, 100);
    EXPECT_TRUE(grid.cellAt(3, 1)->used) << "the chorus's transition sits in its column";
    EXPECT_EQ(window.players()[0].fill.size(), 4u) << "the first fill is on the players";
    EXPECT_TRUE(log().contains("fills: row 3" + kDot + "2 from the producer: ROLL(4) STOP(2)"));
    EXPECT_TRUE(log().contains("transitions: row 3" + kDot + "2: CRASH(1)")); // arrived first: under the song
}

TEST_F(Landing, AFillRowInsertedUnderRowZeroMovesEveryKeptRow)
{
    sample("kick", 0, 1);
    window.onPlanLanded(songPlan());
    window.onSectionLanded(written(0, 0, at({ 0.0 })));
    window.onSectionLanded(written(1, 1, at({ 0.0 })));
    ASSERT_EQ(window.songState.songRow, 0);
    window.transitionsRow = 3;
    window.fillCell = { 1, 2 };
    rig.transport.setPlaying(true);
    window.scenes().playSong(0);
    corvel::ui::FillsResult fills;
    fills.fills = { fill("ROLL", 0, 2) };
    window.onFillsLanded(fills);
    EXPECT_EQ(window.songState.songRow, 0);
    EXPECT_EQ(window.transitionsRow, 4);
    EXPECT_EQ(window.fillCell.first, 1) << "the new fill cell";
    EXPECT_EQ(window.scenes().songRow(), 0);
    EXPECT_EQ(window.scenes().grid().rowNames[1], "FILLS");
}

TEST_F(Landing, FillsGoOnThePlayersAndArmOnlyWhenTheirSamplesAreReady)
{
    sample("kick", 0, 1);
    window.onPlanLanded(songPlan());
    window.onSectionLanded(written(0, 0, at({ 0.0 })));
    window.onSectionLanded(written(1, 1, at({ 0.0 })));
    corvel::ui::TransResult transitions;
    transitions.transitions = { { 0, fill("CUT", 0, 3) }, { 1, fill("CRASH", 0, 1) } };
    window.onTransitionsLanded(transitions);
    const int t = window.transitionsRow;

    window.selectCell(1);
    EXPECT_EQ(window.players()[0].fill.size(), 1u);
    window.setPlayerFill(0, {});
    window.selectCell(1);
    EXPECT_TRUE(window.players()[0].fill.empty()) << "the selected column again: nothing";
    window.selectCell(0);
    EXPECT_EQ(window.players()[0].fill.size(), 3u);

    // A cell whose player's sample is neither loaded nor cached.
    auto& grid = window.scenes().grid();
    *grid.cellAt(t, 2) = *grid.cellAt(t, 0);
    grid.cellAt(t, 2)->session.players[0].samplePath = "/gone/kick.wav";
    grid.cellAt(t, 2)->name = "GONE";
    window.armFill(t, 2, 1);
    EXPECT_FALSE(log().contains("fill: \"GONE\""));
    EXPECT_FALSE(window.fillArm.armed);

    window.armFill(t, 1, 1);
    EXPECT_TRUE(log().contains("fill: \"CRASH\" armed at bar 1")) << log();
    EXPECT_TRUE(window.fillArm.armed);
    EXPECT_EQ(rig.engine.player(0).fillBar.load(), 1) << "its notes play as the player's fill from the next bar";
    EXPECT_EQ(window.backCell.name, "back");
    EXPECT_EQ(window.fillCell, std::make_pair(t, 1));
    EXPECT_EQ(window.players()[0].fill.size(), 1u);
    EXPECT_TRUE(window.scenesPanel()->isFillAvailable());
}

/** Whole builds through the producer with the dry run's canned answers. */
struct Builds : public Landing
{
    /** A key, every strip on, the song switch; the request the fake model answers. */
    corvel::ui::AiDryRun::FakeRequest prepare(const juce::String& brief, bool song)
    {
        corvel::ui::AiSettings keys;
        EXPECT_TRUE(keys.setKey(corvel::ui::AiProvider::openAI, "sk-proj-AbCdEfGhIjKlMnOpQrStUvWxYz0123456789"));
        for (int k = 0; k < 8; ++k)
            window.createSettings().slots[(size_t) k].on = true;
        window.createSettings().song = song;
        corvel::ui::AiDryRun::FakeRequest request;
        request.brief = brief;
        request.song.sections = window.createSettings().sections;
        return request;
    }

    void build(const juce::String& brief, bool song)
    {
        const auto request = prepare(brief, song);
        window.aiProducer().retryWait = [](int) { return false; };
        window.aiProducer().fakeModel = [request](const juce::String& label, const juce::String&,
                                                  const juce::String& user, juce::String& reply, juce::String&) {
            reply = corvel::ui::AiDryRun::cannedAnswer(request, label, user);
            return true;
        };
        window.buildTrack(brief);
        ASSERT_TRUE(window.masterBar().createButton().isBusy());
        ASSERT_TRUE(corvel::test::pumpUntil([&] { return ! window.masterBar().createButton().isBusy(); }, 20000));
    }
};

TEST_F(Builds, ALoopBuildLandsSamplesAndParts)
{
    sample("kick", 0, 1);
    sample("bass", 11, 1, "C"); // in the plan's key
    sample("keys", 12, 1, "C");
    build("disco 120 bpm", false);
    EXPECT_TRUE(window.landedSheet.ok);
    EXPECT_EQ(window.writingMask, 0);
    EXPECT_EQ(window.loadedCount, 3) << log();
    EXPECT_TRUE(log().contains(u("build: done — ")));
    EXPECT_EQ(window.songState.songRow, -1);
    EXPECT_TRUE(rig.transport.isPlaying());
    EXPECT_EQ(window.scenes().songRow(), -1);
    renderPastTheNextBar();
    for (int p = 0; p < 8; ++p)
    {
        if (window.players()[p].sample != nullptr)
        {
            EXPECT_TRUE(running(p)) << "player " << p << " plays";
        }
    }
}

TEST_F(Builds, ASongBuildLaysOutItsRows)
{
    sample("kick", 0, 1);
    sample("bass", 11, 1, "C"); // in the plan's key
    sample("keys", 12, 1, "C");
    build("disco song", true);
    const int row = window.songState.songRow;
    ASSERT_GE(row, 0);
    EXPECT_TRUE(window.songState.anchorCaptured);
    EXPECT_EQ(window.arrangingMask, 0);
    const auto& grid = window.scenes().grid();
    EXPECT_TRUE(grid.rowHasCells(row));
    EXPECT_EQ(grid.rowNames[(size_t) row + 1], "FILLS");
    EXPECT_TRUE(window.statusText().contains("song on row " + juce::String(row + 1))) << window.statusText();
    EXPECT_EQ(window.scenes().songRow(), row) << "the build's song plays";
    EXPECT_TRUE(log().contains("song: row " + juce::String(row + 1) + " plays from ")) << log();
    {
        // The next build takes the strips: the song stops stepping, or it would put its parts back.
        corvel::test::RecordingSystem desktop;
        corvel::ui::ScopedSystem seam(desktop);
        window.onProducerFailed("OpenAI: HTTP 500", {});
        EXPECT_EQ(window.scenes().songRow(), -1);
        EXPECT_TRUE(log().contains(u("song: row ") + juce::String(row + 1) + u(" stops — the build takes the strips")));
    }

    auto* panel = window.scenesPanel();
    ASSERT_TRUE(panel->isVisible());
    const auto image = panel->createComponentSnapshot(panel->getLocalBounds());
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile("snapshots");
    folder.createDirectory();
    juce::FileOutputStream out(folder.getChildFile("scenes-after-song-build.png"));
    out.setPosition(0);
    out.truncate();
    juce::PNGImageFormat().writeImageToStream(image, out);
}
} // namespace

TEST_F(Landing, TheBuildsRowsFollowTheMusiciansGridEditsAndNeverTakeTheirScenes)
{
    sample("kick", 0, 1);
    sample("bassloop", 11, 0);
    auto& grid = window.scenes().grid();
    auto* panel = window.scenesPanel();
    ASSERT_NE(panel, nullptr);
    const auto centre = [](juce::Rectangle<int> box) { return box.getCentre().toFloat(); };
    const auto deleteRow = [&](int row) {
        corvel::test::clickAt(*panel, centre(corvel::ui::ScenesPanel::rowNameBox(row)));
        ASSERT_TRUE(panel->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    };
    // Row 0 is named, row 2 holds a scene of the musician's: the song takes row 1.
    grid.rowNames[0] = "intro";
    window.storeCell(2, 0);
    grid.cellAt(2, 0)->name = "MINE";
    const auto mine = [&](int row) {
        const auto* cell = grid.cellAt(row, 0);
        return cell->used && cell->name == "MINE" && cell->knobs; // a landing's cells have no knobs
    };
    window.onPlanLanded(songPlan());
    ASSERT_EQ(window.songState.songRow, 1);

    // The row above goes while the writers work: the anchor lands on the song, not on the scene below.
    deleteRow(0);
    EXPECT_EQ(window.songState.songRow, 0);
    window.onSectionLanded(written(0, 0, at({ 0.0 })));
    window.onSectionLanded(written(1, 1, at({ 0.0 })));
    EXPECT_TRUE(grid.cellAt(0, 0)->used);
    EXPECT_EQ(grid.cellAt(0, 0)->name, "VERSE");
    EXPECT_TRUE(mine(1));

    // The musician's row dragged above the song: the fills go under the song where it is now.
    corvel::test::pressDragRelease(*panel, centre(corvel::ui::ScenesPanel::rowNameBox(1)),
                                   centre(corvel::ui::ScenesPanel::rowNameBox(0)));
    ASSERT_TRUE(mine(0));
    EXPECT_EQ(window.songState.songRow, 1);
    corvel::ui::FillsResult fills;
    fills.fills = { fill("ROLL", 0, 2) };
    window.onFillsLanded(fills);
    EXPECT_EQ(grid.rowNames[2], "FILLS");
    EXPECT_EQ(window.fillCell.first, 2);
    EXPECT_TRUE(mine(0));

    // A scene the musician stores into a song cell stays theirs when the arranger lands there.
    window.storeCell(1, 1);
    const auto storedNotes = grid.cellAt(1, 1)->session.players[1].notes.size();
    corvel::ui::SongResult song;
    song.role = 1;
    song.parts.resize(3);
    song.parts[1].parts[1] = { at({ 0.0, 1.0, 2.0 }), 8.0 };
    song.parts[1].written[1] = true;
    window.onSongLanded(song);
    EXPECT_EQ(grid.cellAt(1, 1)->session.players[1].notes.size(), storedNotes);

    // The song's row deleted: what lands later changes nothing.
    deleteRow(1);
    EXPECT_EQ(window.songState.songRow, -1);
    EXPECT_EQ(window.fillCell.first, 1) << "the FILLS row moved up";
    const auto rowsBefore = grid.rows();
    corvel::ui::TransResult transitions;
    transitions.transitions = { { 1, fill("CRASH", 0, 1) } };
    window.onTransitionsLanded(transitions);
    window.onSongLanded(song);
    EXPECT_EQ(grid.rows(), rowsBefore);
    EXPECT_TRUE(mine(0));
}

TEST_F(Builds, OpeningOrStartingAProjectEndsTheBuildAndNothingOfItLandsAfterwards)
{
    sample("kick", 0, 1);
    sample("bass", 11, 1, "C");
    const auto snare = wav("snare");
    window.loadSample(0, snare);
    corvel::test::RecordingSystem system;
    corvel::ui::ScopedSystem seam{ system };
    const auto project = appData.home().getChildFile("kept.corvel");
    window.saveProject(project, {});
    ASSERT_TRUE(project.existsAsFile());

    for (const bool open : { true, false })
    {
        window.loadSample(1, wav("hat"));
        const auto request = prepare("disco song", true);
        // The plan comes back at once; the writers wait until the project is open, so the plan's
        // result is already posted when it opens.
        auto writersMayAnswer = std::make_shared<juce::WaitableEvent>(true);
        auto writerAsked = std::make_shared<std::atomic<bool>>(false);
        window.aiProducer().retryWait = [](int) { return false; };
        window.aiProducer().fakeModel = [=](const juce::String& label, const juce::String&, const juce::String& user,
                                            juce::String& reply, juce::String&) {
            if (label != "producer")
            {
                writerAsked->store(true);
                writersMayAnswer->wait(corvel::test::kPatienceMs);
            }
            reply = corvel::ui::AiDryRun::cannedAnswer(request, label, user);
            return true;
        };
        window.buildTrack("disco song");
        ASSERT_TRUE(corvel::test::waitUntil([&] { return writerAsked->load(); }));
        const auto asked = system.boxes.size();
        if (open)
            window.openProject(project, true);
        else
            window.newProject();
        if (system.boxes.size() > asked)
            system.answer(1); // "Save the current project first?": Don't Save
        writersMayAnswer->signal();
        ASSERT_TRUE(corvel::test::pumpUntil([&] { return ! window.aiProducer().isBusy(); }, 20000));
        juce::MessageManager::getInstance()->runDispatchLoopUntil(200);

        EXPECT_FALSE(window.masterBar().createButton().isBusy());
        EXPECT_FALSE(window.landedSheet.ok) << open;
        EXPECT_EQ(window.songState.songRow, -1) << open;
        for (int p = 0; p < corvel::kPlayerCount; ++p)
        {
            const auto expected = open && p == 0 ? snare.getFullPathName() : juce::String();
            EXPECT_EQ(window.players()[p].samplePath, expected) << (open ? "open" : "new") << " player " << p;
        }
        for (int r = 0; r < window.scenes().grid().rows(); ++r)
            EXPECT_FALSE(window.scenes().grid().rowHasCells(r)) << r;
    }
}
