#include "ForeignNames.h"

#include "corvel/audio/InputRecorder.h"
#include "corvel/io/TextFiles.h"
#include "corvel/platform/Platform.h"
#include "corvel/project/JsonReading.h"
#include "corvel/project/ProjectFile.h"
#include "corvel/project/ScenesJson.h"
#include "corvel/project/SessionJson.h"
#include "corvel/session/PlanText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <limits>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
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
        static const char* const kPieces[] = { "a", "Kick ", "\"", "\\", "/", "ö", "—", "\t", "{}", "7" };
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
        for (float* f : { &p.markerL,        &p.markerS,       &p.markerE,    &p.transientAmount, &p.sampleBpm,
                          &p.pitchSemitones, &p.detuneCents,   &p.fadeInMs,   &p.fadeOutMs,       &p.gateReleaseMs,
                          &p.volume,         &p.delaySend,     &p.reverbSend, &p.sidechainAmount, &p.eqHpFreq,
                          &p.eqHpRes,        &p.eqLpFreq,      &p.eqLpRes,    &p.eqMidFreq,       &p.eqMidGainDb,
                          &p.eqLowGainDb,    &p.eqHighGainDb,  &p.drive,      &p.sigTonality,     &p.sigFormant,
                          &p.sigFormantBase, &p.rbFormantScale })
            *f = number();
        for (bool* b : { &p.linkSL, &p.loopFollowsRoll, &p.bpmManual, &p.gateOn, &p.isSidechainSource, &p.pitchMode,
                         &p.poly, &p.sigFormantComp, &p.rbSmoothing, &p.rbStereoTog, &p.rbFormantOn })
            *b = flag();
        for (int* i :
             { &p.loopLengthBarsX100, &p.seqLengthBarsX100, &p.loopStartBarsX100, &p.sliceGridDiv32, &p.bungeeHop,
               &p.rbEngine, &p.rbWindow, &p.rbTransients, &p.rbDetector, &p.rbPhase, &p.rbPitchQuality })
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
        for (float* f : { &s.masterVolume,  &s.filterPos,    &s.filterRes,       &s.delayTimeNorm,  &s.delayFeedback,
                          &s.delayReturn,   &s.reverbSize,   &s.reverbDecay,     &s.reverbDamp,     &s.reverbReturn,
                          &s.scThresholdDb, &s.scRatio,      &s.scAttackMs,      &s.scReleaseMs,    &s.clipDriveDb,
                          &s.clipCeilingDb, &s.clipSoft,     &s.compThresholdDb, &s.compRatio,      &s.compAttackMs,
                          &s.compReleaseMs, &s.compMakeupDb, &s.compMix,         &s.limitCeilingDb, &s.limitReleaseMs })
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

/** A session at the note cap: 24 players with the most notes a take records, their numbers as
    long as numbers print, a long sample path each. */
SessionData sessionAtTheNoteCap()
{
    SessionData s;
    s.players.resize(corvel::kPlayerCount);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int p = 0; p < corvel::kPlayerCount; ++p)
    {
        auto& player = s.players[(size_t) p];
        player.samplePath = "/home/musician/Music/Samples/" + std::string(200, 'x') + std::to_string(p) + ".wav";
        player.notes.resize((size_t) corvel::InputRecorder::kMaxNotes);
        for (auto& n : player.notes)
            n = { 64.0 * unit(random), 0.01 + unit(random), -36, float(unit(random)) };
    }
    return s;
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
        if (! session.players.empty())
        {
            EXPECT_EQ(readSession.players[0].volume, session.players[0].volume); // float narrows back exactly
        }
    }
}

TEST(ProjectText, TheTextIsWhatJucePrintsForTheDocumentsTree)
{
    // Written directly, without the tree: byte for byte what JUCE printed for it, or saved
    // projects would change on their first save in this version.
    const auto juceText = [](const SessionData& session, const SceneGrid* grid) {
        auto root = project::sessionToJson(session);
        if (grid != nullptr && ! project::isFreshGrid(*grid))
            root.getDynamicObject()->setProperty("scenes", project::scenesToJson(*grid));
        return juce::JSON::toString(root);
    };
    Randomiser random(71);
    for (int round = 0; round < 40; ++round)
    {
        auto session = random.session(24);
        auto grid = random.grid();
        if (round == 0 && ! session.players.empty())
        {
            // Numbers JSON has no word for, and bytes that are no UTF-8.
            session.bpm = std::numeric_limits<double>::infinity();
            session.masterVolume = std::numeric_limits<float>::quiet_NaN();
            session.players[0].samplePath = "/a\xff\xfe\x01\x7f🎹\xed\xa0\x80.wav";
            session.players[0].notes.push_back({ 1.0e300, -1.0e-300, 7, 1.0f });
        }
        ASSERT_EQ(project::toJson(session, &grid), juceText(session, &grid)) << "round " << round;
        ASSERT_EQ(project::toJson(session, nullptr), juceText(session, nullptr)) << "round " << round;
    }
    const SessionData empty;
    EXPECT_EQ(project::toJson(empty, nullptr), juceText(empty, nullptr));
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
    struct Case
    {
        juce::String text;
        juce::String error;
    };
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
    corvel::platform::testing::failNextReplaces(2); // the backup's, then the project's
    EXPECT_FALSE(project::save(file, session, error, nullptr));
    EXPECT_EQ(error, "could not write " + file.getFullPathName());
    EXPECT_EQ(contentOf(file), before);
    // The project, and not one hidden sibling.
    EXPECT_EQ(temp.dir.getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 1);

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

namespace
{
/** A session whose text takes a while to write: a kill can land in the middle of a save. */
SessionData sessionOfSize(int notesPerPlayer, double bpm)
{
    SessionData s;
    s.bpm = bpm;
    s.players.resize(corvel::kPlayerCount);
    for (auto& p : s.players)
        for (int i = 0; i < notesPerPlayer; ++i)
            p.notes.push_back({ i * 0.25, 0.2, i % 12, 0.8f });
    return s;
}

bool readsAsProject(const juce::File& file, double& bpm)
{
    SessionData read;
    juce::String error;
    if (! project::load(file, read, error, nullptr))
        return false;
    bpm = read.bpm;
    return true;
}
} // namespace

TEST(ProjectFile, AKillAtAnyMomentOfASaveLeavesAWholeProjectAndAWholeBackup)
{
    // A backup copied over the old one was cut short by a kill in 7 of 20 tries.
    TempFolder temp;
    const auto file = temp.dir.getChildFile("Song.corvel");
    const auto backup = project::backupFileFor(file);
    std::mt19937 random(20);
    for (int attempt = 0; attempt < 12; ++attempt)
    {
        SCOPED_TRACE(attempt);
        juce::String error;
        ASSERT_TRUE(project::save(file, sessionOfSize(600, 100.0), error, nullptr)) << error;
        ASSERT_TRUE(project::save(file, sessionOfSize(600, 101.0), error, nullptr)) << error;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            // Saves as fast as it can; the parent ends it at some moment of one of them.
            for (int round = 0;; ++round)
            {
                juce::String ignored;
                project::save(file, sessionOfSize(600, 102.0 + round % 5), ignored, nullptr);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 60000)(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        double bpm = 0.0, backupBpm = 0.0;
        EXPECT_TRUE(readsAsProject(file, bpm));
        EXPECT_TRUE(readsAsProject(backup, backupBpm));
        EXPECT_GE(bpm, 101.0);
        EXPECT_GE(backupBpm, 100.0);
        // The next save clears away whatever the killed one left.
        ASSERT_TRUE(project::save(file, sessionOfSize(1, 99.0), error, nullptr)) << error;
        EXPECT_EQ(temp.dir.getNumberOfChildFiles(juce::File::findFiles, "*"), 2) << "the project and its backup";
    }
}

TEST(ProjectFile, TheOldBackupGoesOnlyOnceTheNewFileIsWhole)
{
    TempFolder temp;
    const auto file = temp.dir.getChildFile("Song.corvel");
    const auto backup = project::backupFileFor(file);
    juce::String error;
    ASSERT_TRUE(project::save(file, sessionOfSize(1, 100.0), error, nullptr));
    ASSERT_TRUE(project::save(file, sessionOfSize(1, 101.0), error, nullptr));
    const auto current = contentOf(file), older = contentOf(backup);

    // The disk is full for the bigger text: the save fails and both versions stay.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{}, previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    limit.rlim_cur = (rlim_t) file.getSize() + 16;
    limit.rlim_max = previous.rlim_max;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    const bool saved = project::save(file, sessionOfSize(400, 102.0), error, nullptr);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(error, "could not write " + file.getFullPathName());
    EXPECT_EQ(contentOf(file), current);
    EXPECT_EQ(contentOf(backup), older) << "the older backup is kept";
    EXPECT_EQ(temp.dir.getNumberOfChildFiles(juce::File::findFiles, "*"), 2);
}

TEST(ProjectFile, WhatAKilledSaveLeftIsRemovedAtTheNextSaveOrOpen)
{
    TempFolder temp;
    const auto file = temp.dir.getChildFile("Song.corvel");
    juce::String error;
    ASSERT_TRUE(project::save(file, sessionOfSize(1, 100.0), error, nullptr));
    const char* leftovers[] = { ".Song.corvel.saving-3fa9", ".Song.corvel.bak.saving-c0ffee",
                                ".Song_temp1a2b3c4d.corvel", ".Song_temp9f.corvel" };
    const char* others[]
        = { ".Song.corvel2.saving-1", ".Songs_temp12.corvel", ".Song_tempo.corvel", ".hidden", "Song.corvel.saving-1" };
    for (int round = 0; round < 2; ++round)
    {
        for (const char* name : leftovers)
            ASSERT_TRUE(temp.dir.getChildFile(name).replaceWithText("cut sho"));
        for (const char* name : others)
            ASSERT_TRUE(temp.dir.getChildFile(name).replaceWithText("someone else's"));
        SessionData read;
        if (round == 0)
            ASSERT_TRUE(project::save(file, sessionOfSize(1, 101.0), error, nullptr)) << error;
        else
            ASSERT_TRUE(project::load(file, read, error, nullptr)) << error;
        for (const char* name : leftovers)
            EXPECT_FALSE(temp.dir.getChildFile(name).exists()) << name;
        for (const char* name : others)
            EXPECT_TRUE(temp.dir.getChildFile(name).existsAsFile()) << name;
    }

    // A hidden name another program wrote in Latin-1 beside the project: JUCE's folder iterator
    // wrote past the end of the heap on it. The sweep passes it over and still finds its own.
    {
        const std::string name = temp.dir.getFullPathName().toStdString()
                                 + "/.\xe0 danser toute la nuit, les sons de la soir\xe9"
                                   "e.corvel";
        corvel::test::ForeignNames foreign;
        ASSERT_TRUE(foreign.file(name));
        ASSERT_TRUE(temp.dir.getChildFile(leftovers[0]).replaceWithText("cut sho"));
        ASSERT_TRUE(project::save(file, sessionOfSize(1, 101.5), error, nullptr)) << error;
        EXPECT_FALSE(temp.dir.getChildFile(leftovers[0]).exists());
        EXPECT_EQ(::access(name.c_str(), F_OK), 0) << "someone else's, left as it is";
    }

    // Killed once the backup had become a second name of the project file: the next save's
    // backup step renames between two names of one file, which does nothing, and its staging
    // was left behind.
    for (const char* name : others)
        temp.dir.getChildFile(name).deleteFile();
    const auto backup = project::backupFileFor(file);
    backup.deleteFile();
    ASSERT_EQ(::link(file.getFullPathName().toRawUTF8(), backup.getFullPathName().toRawUTF8()), 0);
    const auto previous = contentOf(file);
    ASSERT_TRUE(project::save(file, sessionOfSize(1, 102.0), error, nullptr)) << error;
    EXPECT_EQ(contentOf(backup), previous);
    EXPECT_EQ(temp.dir.getNumberOfChildFiles(juce::File::findFiles, "*"), 2) << "the project and its backup";
}

TEST(ProjectFile, AProjectTooLargeToOpenAgainIsRefusedBeforeWriting)
{
    TempFolder temp;
    const auto file = temp.dir.getChildFile("Song.corvel");
    juce::String error;
    ASSERT_TRUE(project::save(file, sessionOfSize(1, 100.0), error, nullptr));
    const auto before = contentOf(file);

    // Seventy cells of 24 players at the note cap: more than any text Corvel opens.
    const auto full = sessionAtTheNoteCap();
    SceneGrid grid;
    while (grid.cells.size() < 70)
        grid.appendRow();
    for (auto& cell : grid.cells)
    {
        cell.used = true;
        cell.session = full;
    }
    ASSERT_TRUE(project::exceedsSaveLimit(full, &grid));
    EXPECT_FALSE(project::save(file, full, error, &grid));
    EXPECT_EQ(error, "the project is too large to save: more than the 640 MB Corvel can open again; Song.corvel on "
                     "disk is kept as it was");
    EXPECT_EQ(contentOf(file), before);
    EXPECT_FALSE(project::backupFileFor(file).exists());
    EXPECT_EQ(temp.dir.getNumberOfChildFiles(juce::File::findFiles, "*"), 1);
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

TEST(ProjectFile, TheLargestProjectTheWindowMakesIsOneCorvelOpens)
{
    // 24 players at the note cap in the session and in every cell of the grid: its text's
    // length, counted cell by cell (every cell adds the same), is inside the reader's limit.
    const auto session = sessionAtTheNoteCap();
    SceneGrid grid;
    ASSERT_EQ(grid.cells.size(), 25u);
    grid.cells[0].used = true;
    grid.cells[0].session = session;
    const auto oneCell = (int64_t) project::documentText(session, &grid).size();
    grid.cells[1].used = true;
    grid.cells[1].session = session;
    const auto twoCells = (int64_t) project::documentText(session, &grid).size();
    const int64_t everyCell = oneCell + int64_t(grid.cells.size() - 1) * (twoCells - oneCell);
    EXPECT_LE(everyCell, project::kMaxProjectBytes);
    for (auto& cell : grid.cells)
    {
        cell.used = true;
        cell.session = session;
    }
    EXPECT_FALSE(project::exceedsSaveLimit(session, &grid));
}

TEST(ProjectFile, LoadNeedsAnExistingFile)
{
    TempFolder temp;
    const auto empty = temp.dir.getChildFile("empty.corvel");
    empty.create();
    const auto brackets = temp.dir.getChildFile("brackets.corvel");
    brackets.replaceWithText("[ ]");
    const auto missing = temp.dir.getChildFile("missing.corvel");

    struct Case
    {
        juce::File file;
        juce::String error;
    };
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
