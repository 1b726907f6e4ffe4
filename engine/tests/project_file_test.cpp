#include "corvel/io/TextFiles.h"
#include "corvel/platform/Platform.h"
#include "corvel/project/ProjectFile.h"
#include "corvel/project/ScenesJson.h"
#include "corvel/session/PlanText.h"

#include <gtest/gtest.h>
#include <random>
#include <unistd.h>

using corvel::Note;
using corvel::NoteList;
using corvel::PlayerSettings;
using corvel::SceneGrid;
using corvel::SessionData;
namespace project = corvel::project;

namespace
{
struct TempFolder
{
    juce::File dir = juce::File::getSpecialLocation(juce::File::tempDirectory)
                         .getChildFile("corvel-project-test-" + juce::Uuid().toString());
    TempFolder() { dir.createDirectory(); }
    ~TempFolder() { dir.deleteRecursively(); }
};

// Random but in the ranges the reader keeps, so a read gives back exactly what was written.
struct Randomiser
{
    std::mt19937 rng;
    explicit Randomiser(unsigned seed) : rng(seed) {}

    int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    bool flag() { return integer(0, 1) == 1; }
    double real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
    float number() { return (float) real(-30000.0, 30000.0) / (float) integer(1, 1000); }
    std::string text()
    {
        static const char* const kPieces[] = { "a", "Kick ", "\"", "\\", "/", "\xc3\xb6", "\xe2\x80\x94", "\t", "{}", "7" };
        std::string s;
        for (int i = integer(0, 6); i > 0; --i)
            s += kPieces[integer(0, 9)];
        return s;
    }
    NoteList notes(int most)
    {
        NoteList list;
        for (int i = integer(0, most); i > 0; --i)
            list.push_back({ real(-1.0, 200.0), real(0.0, 8.0), integer(-200, 200), (float) real(0.0, 1.0) });
        return list;
    }

    PlayerSettings player()
    {
        PlayerSettings p;
        p.samplePath = text();
        p.mode = integer(0, 2);
        for (float* f : { &p.markerL, &p.markerS, &p.markerE, &p.transientAmount, &p.sampleBpm, &p.pitchSemitones,
                          &p.detuneCents, &p.fadeInMs, &p.fadeOutMs, &p.gateReleaseMs, &p.volume, &p.delaySend,
                          &p.reverbSend, &p.sidechainAmount, &p.eqHpFreq, &p.eqHpRes, &p.eqLpFreq, &p.eqLpRes,
                          &p.eqMidFreq, &p.eqMidGainDb, &p.eqLowGainDb, &p.eqHighGainDb, &p.drive, &p.sigTonality,
                          &p.sigFormant, &p.sigFormantBase, &p.rbFormantScale })
            *f = number();
        for (bool* b : { &p.linkSL, &p.loopFollowsRoll, &p.bpmManual, &p.gateOn, &p.isSidechainSource, &p.pitchMode,
                         &p.poly, &p.sigFormantComp, &p.rbSmoothing, &p.rbStereoTog, &p.rbFormantOn })
            *b = flag();
        for (int* i : { &p.loopLengthBarsX100, &p.seqLengthBarsX100, &p.loopStartBarsX100, &p.sliceGridDiv32,
                        &p.bungeeHop, &p.rbEngine, &p.rbWindow, &p.rbTransients, &p.rbDetector, &p.rbPhase,
                        &p.rbPitchQuality })
            *i = integer(-100000, 100000);
        p.sliceType = integer(0, 2);
        p.engine = integer(0, 3);
        p.sigBlock = integer(-10, 16384);
        p.sigInterval = integer(-10, 4096);
        p.family = integer(0, 7);
        p.instrument = integer(-1, 17);
        for (int i = integer(0, 5); i > 0; --i)
            p.sliceManual.push_back((float) real(0.0, 1.0));
        p.notes = notes(6);
        p.fill = notes(2);
        return p;
    }

    SessionData session(int mostPlayers)
    {
        SessionData s;
        s.version = integer(0, 1);
        s.bpm = real(40.0, 300.0);
        s.root = integer(0, 11);
        s.writtenRoot = integer(-1, 11);
        s.minor = flag();
        s.mode = integer(0, 4);
        s.delayFeel = integer(0, 2);
        for (float* f : { &s.masterVolume, &s.filterPos, &s.filterRes, &s.delayTimeNorm, &s.delayFeedback, &s.delayReturn,
                          &s.reverbSize, &s.reverbDecay, &s.reverbDamp, &s.reverbReturn, &s.scThresholdDb, &s.scRatio,
                          &s.scAttackMs, &s.scReleaseMs, &s.clipDriveDb, &s.clipCeilingDb, &s.clipSoft,
                          &s.compThresholdDb, &s.compRatio, &s.compAttackMs, &s.compReleaseMs, &s.compMakeupDb,
                          &s.compMix, &s.limitCeilingDb, &s.limitReleaseMs })
            *f = number();
        for (bool* b : { &s.delaySync, &s.delayPingPong, &s.sidechainOn, &s.clipOn, &s.compOn, &s.limitOn })
            *b = flag();
        for (int i = integer(0, mostPlayers); i > 0; --i)
            s.players.push_back(player());
        return s;
    }

    SceneGrid grid()
    {
        SceneGrid g;
        for (int i = integer(0, 3); i > 0; --i)
            g.appendRow();
        for (int i = integer(0, 3); i > 0; --i)
            g.addColumn();
        for (auto& name : g.rowNames)
            name = flag() ? text() : "";
        for (auto& name : g.columnNames)
            name = flag() ? text() : "";
        for (auto& cell : g.cells)
        {
            if (integer(0, 3) != 0)
                continue;
            cell.used = true;
            cell.name = text();
            cell.knobs = flag();
            cell.fill = flag();
            for (int p = 0; p < corvel::kPlayerCount; ++p)
            {
                cell.running[(size_t) p] = integer(0, 3) == 0;
                cell.silent[(size_t) p] = integer(0, 7) == 0;
                if (integer(0, 7) == 0)
                    cell.fills[(size_t) p] = notes(3);
                if (integer(0, 7) == 0)
                    cell.variant[(size_t) p] = notes(3);
            }
            cell.session = session(2);
        }
        for (auto& plan : g.plans)
            for (int i = integer(0, 3) * integer(0, 1); i > 0; --i)
                plan.push_back({ integer(0, 9), integer(1, 128), integer(-1, 5), flag() });
        return g;
    }
};

juce::String contentOf(const juce::File& f)
{
    juce::MemoryBlock bytes;
    f.loadFileAsData(bytes);
    return bytes.toString();
}
} // namespace

TEST(ProjectText, RandomProjectsRoundTripToTheSameText)
{
    Randomiser random(1234);
    for (int round = 0; round < 60; ++round)
    {
        const auto session = random.session(24);
        const auto grid = random.grid();
        const auto text = project::toJson(session, &grid);

        SessionData readSession;
        SceneGrid readGrid;
        juce::String error;
        ASSERT_TRUE(project::fromJson(text, readSession, error, &readGrid)) << error;
        ASSERT_EQ(project::toJson(readSession, &readGrid), text) << "round " << round;
        ASSERT_EQ(readSession.players.size(), session.players.size());
        if (!session.players.empty())
        {
            EXPECT_EQ(readSession.players[0].volume, session.players[0].volume); // float narrows back exactly
        }
    }
}

TEST(ProjectText, AwkwardDoublesGiveStableText)
{
    // JUCE's writer prints about 16 digits; these once read back as a neighbouring double.
    for (double len : { 0.000067303923759995, 0.0009201461093880431, 6.7303923759995e-5, 1e-7, -3.3e-12, 123456789.123,
                        2.68176180939032, 0.1 + 0.2, -0.0 })
    {
        SessionData session;
        session.players.resize(1);
        session.players[0].notes = { { len, len, 0, 0.8f } };
        session.bpm = len;
        const auto text = project::toJson(session, nullptr);
        SessionData back;
        juce::String error;
        ASSERT_TRUE(project::fromJson(text, back, error, nullptr));
        EXPECT_EQ(project::toJson(back, nullptr), text) << len;
        EXPECT_NEAR(back.players[0].notes[0].len, len, std::abs(len) * 1e-15) << len;
    }
}

TEST(ProjectText, ScenesOnlyWhenTheGridHoldsSomething)
{
    SessionData session;
    SceneGrid grid;
    EXPECT_FALSE(juce::JSON::parse(project::toJson(session, &grid)).hasProperty("scenes"));
    EXPECT_EQ(project::toJson(session, &grid), project::toJson(session, nullptr));

    grid.rowNames[1] = "verse";
    const auto parsed = juce::JSON::parse(project::toJson(session, &grid));
    const auto& props = parsed.getDynamicObject()->getProperties();
    EXPECT_EQ(props.getName(props.size() - 1).toString(), "scenes");
    EXPECT_EQ(props.getName(props.size() - 2).toString(), "players");

    // No "scenes", or one that is not an object, gives the fresh grid; a null grid ignores it.
    for (const char* doc : { R"({"version": 1})", R"({"scenes": 4})", R"({"scenes": [1]})" })
    {
        SceneGrid g = grid;
        SessionData s;
        juce::String error;
        ASSERT_TRUE(project::fromJson(doc, s, error, &g)) << doc;
        EXPECT_TRUE(project::isFreshGrid(g)) << doc;
    }
    SessionData s;
    juce::String error;
    EXPECT_TRUE(project::fromJson(project::toJson(session, &grid), s, error, nullptr));
}

TEST(ProjectText, RefusalsLeaveTheOpenProjectAlone)
{
    struct Case { juce::String text; juce::String error; };
    const Case cases[] = {
        { "", "not a project file: it is empty" },
        { "[ ]", "not a project file: it holds a list, not a JSON object" },
        { "  \r\n ", "not a project file: it is empty" },
        { "42", "" },
        { "\"just text\"", "" }, // a syntax error: the parser's message follows
        { "{\"bpm\": }", "" },
        { "{\"version\": 2, \"bpm\": 99, \"scenes\": {}}", "this project was saved by a newer version of Corvel" },
    };
    for (const auto& c : cases)
    {
        SessionData session;
        session.bpm = 88.0;
        SceneGrid grid;
        grid.rowNames[0] = "keep";
        juce::String error;
        EXPECT_FALSE(project::fromJson(c.text, session, error, &grid)) << c.text;
        if (c.error.isNotEmpty())
            EXPECT_EQ(error, c.error);
        else
            EXPECT_TRUE(error.startsWith("not a project file: ") && error.length() > 20) << error;
        EXPECT_EQ(session.bpm, 88.0);
        EXPECT_EQ(grid.rowNames[0], "keep");
    }
}

TEST(ProjectFile, SaveWritesCrlfWithoutBomAndKeepsTheLastVersionAsBackup)
{
    TempFolder temp;
    const auto file = temp.dir.getChildFile("Song.corvel");
    const auto backup = temp.dir.getChildFile("Song.corvel.bak");
    EXPECT_EQ(project::backupFileFor(file), backup);

    SessionData first;
    first.bpm = 101.0;
    first.players.resize(24);
    juce::String error;
    ASSERT_TRUE(project::save(file, first, error, nullptr)) << error;
    EXPECT_FALSE(backup.exists());
    const auto firstText = contentOf(file);
    EXPECT_TRUE(firstText.startsWith("{"));
    EXPECT_TRUE(firstText.contains("\r\n"));
    EXPECT_FALSE(firstText.replace("\r\n", "").containsAnyOf("\r\n"));
    EXPECT_EQ(firstText, corvel::io::toCrlf(project::toJson(first, nullptr)));
    // Another JSON reader agrees with ours on what the file holds.
    const auto jq = "jq -e '.version == 1 and .bpm == 101 and (.players | length) == 24 and .players[0].markerE == 1' "
                    + file.getFullPathName().quoted('\'') + " > /dev/null";
    EXPECT_EQ(std::system(jq.toRawUTF8()), 0) << jq;

    SessionData second = first;
    second.bpm = 140.0;
    SceneGrid grid;
    grid.cellAt(1, 2)->used = true;
    ASSERT_TRUE(project::save(file, second, error, &grid));
    EXPECT_EQ(contentOf(backup), firstText);

    SessionData loaded;
    SceneGrid loadedGrid;
    ASSERT_TRUE(project::load(file, loaded, error, &loadedGrid)) << error;
    EXPECT_EQ(loaded.bpm, 140.0);
    EXPECT_EQ(loaded.players.size(), 24u);
    EXPECT_TRUE(loadedGrid.cellAt(1, 2)->used);
    EXPECT_TRUE(error.isEmpty());
}

TEST(ProjectFile, FailedReplaceKeepsTheOldProject)
{
    TempFolder temp;
    const auto file = temp.dir.getChildFile("Song.corvel");
    SessionData session;
    juce::String error;
    ASSERT_TRUE(project::save(file, session, error, nullptr));
    const auto before = contentOf(file);

    session.bpm = 170.0;
    corvel::platform::testing::failNextReplaces(1);
    EXPECT_FALSE(project::save(file, session, error, nullptr));
    EXPECT_EQ(error, "could not write " + file.getFullPathName());
    EXPECT_EQ(contentOf(file), before);
    EXPECT_EQ(temp.dir.getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 2); // project and backup

    // A folder in the way is no file to write either.
    const auto folder = temp.dir.getChildFile("Folder.corvel");
    folder.createDirectory();
    EXPECT_FALSE(project::save(folder, session, error, nullptr));
    EXPECT_EQ(error, "could not write " + folder.getFullPathName());

    // A folder that cannot exist because a file has its name.
    const auto underFile = file.getChildFile("Inner.corvel");
    EXPECT_FALSE(project::save(underFile, session, error, nullptr));
    EXPECT_EQ(error, "could not write " + underFile.getFullPathName());
    EXPECT_EQ(contentOf(file), before);
}

TEST(ProjectFile, UnwritableFolderFailsTheSave)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    TempFolder temp;
    const auto locked = temp.dir.getChildFile("locked");
    locked.createDirectory();
    const auto file = locked.getChildFile("Song.corvel");
    SessionData session;
    juce::String error;
    ASSERT_TRUE(project::save(file, session, error, nullptr));
    const auto before = contentOf(file);
    locked.setReadOnly(true);
    session.bpm = 60.0;
    EXPECT_FALSE(project::save(file, session, error, nullptr));
    locked.setReadOnly(false);
    EXPECT_EQ(error, "could not write " + file.getFullPathName());
    EXPECT_EQ(contentOf(file), before);
}

TEST(ProjectFile, LoadNeedsAnExistingFile)
{
    TempFolder temp;
    const auto empty = temp.dir.getChildFile("empty.corvel");
    empty.create();
    const auto brackets = temp.dir.getChildFile("brackets.corvel");
    brackets.replaceWithText("[ ]");
    const auto missing = temp.dir.getChildFile("missing.corvel");

    struct Case { juce::File file; juce::String error; };
    const Case cases[] = {
        { juce::File(), "no such project: " },
        { missing, "no such project: " + missing.getFullPathName() },
        { temp.dir, "no such project: " + temp.dir.getFullPathName() },
        { empty, "not a project file: it is empty" },
        { brackets, "not a project file: it holds a list, not a JSON object" },
    };
    for (const auto& c : cases)
    {
        SessionData session;
        session.bpm = 66.0;
        juce::String error;
        EXPECT_FALSE(project::load(c.file, session, error, nullptr));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(session.bpm, 66.0);
    }
}
