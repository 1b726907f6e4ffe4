// The project commands on a stand-in rig: save and open across fresh windows, the questions
// New asks, the failures that must leave everything as it was, autosave and recovery. Every box
// and chooser is answered by the test.

#include "../../ui/tests/support/RecordingSystem.h"
#include "SettleLoads.h"
#include "SpecialFiles.h"
#include "TempAppData.h"
#include "TestWav.h"
#include "UnreadableFile.h"
#include "mainwindow/MainComponent.h"

#include "corvel/io/Diagnostics.h"
#include "corvel/io/TextFiles.h"
#include "corvel/project/ProjectFile.h"
#include "corvel/project/RecentProjects.h"
#include "corvel/rig/Rig.h"
#include "corvel/ui/widgets/FileDialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace
{
struct StandInRig : public corvel::Rig
{
    StandInRig() { prepareForDevice(48000.0, 256, 0, 0); }
    juce::String statusText() const override { return "no audio device"; }
};

/** A rig and its window, made and dropped as a process would. */
struct Session
{
    StandInRig rig;
    MainComponent window{ rig };
    juce::String text() { return window.projects().currentText(); }
};

struct Projects : public ::testing::Test
{
    corvel::test::TempAppData appData;
    corvel::test::RecordingSystem desktop;
    corvel::ui::ScopedSystem seam{ desktop };
    std::unique_ptr<Session> session = std::make_unique<Session>();
    juce::File chosenForSave;

    Projects()
    {
        corvel::ui::dialogs::setSaveHandler([this](const juce::String&, const juce::File&, const juce::String&,
                                                   corvel::ui::dialogs::FileCallback done) { done(chosenForSave); });
    }
    ~Projects() override { corvel::ui::dialogs::setSaveHandler({}); }

    MainComponent& window() { return session->window; }

    juce::File folder(const juce::String& name) const
    {
        auto dir = appData.home().getChildFile(name);
        dir.createDirectory();
        return dir;
    }

    juce::File wav(const juce::String& name)
    {
        auto file = folder("samples").getChildFile(name + ".wav");
        EXPECT_TRUE(corvel::test::writeSineWav(file, 48000.0, 2, 12000));
        return file;
    }

    /** A changed session: a sample on strip 1, a part on player 4, the key moved. */
    void makeMusic()
    {
        window().loadSample(0, wav("kick"));
        window().setPlayerNotes(3, { { 0.5, 0.25, 2, 0.8f }, { 2.0, 0.5, 5, 1.0f } });
        window().masterBar().onKeyChange(0, 3);
        window().keyRoot = 3;
    }

    juce::String logText() const { return corvel::diagnostics::logFile().loadFileAsString(); }
};

TEST_F(Projects, SaveThenOpenInAFreshProcessGivesTheSameProjectSamplesIncluded)
{
    makeMusic();
    const auto file = folder("songs").getChildFile("first.corvel");
    bool saved = false;
    window().saveProject(file, [&](bool ok) { saved = ok; });
    ASSERT_TRUE(saved);
    EXPECT_EQ(window().statusText(), "saved first.corvel");
    EXPECT_EQ(window().projects().currentFile(), file);
    const auto before = session->text();

    session = std::make_unique<Session>();
    window().openProject(file, true);
    EXPECT_EQ(session->text(), before);
    ASSERT_TRUE(corvel::test::settleLoads(window()));
    EXPECT_EQ(session->text(), before);
    EXPECT_EQ(window().strip(0).sampleName(), "kick");
    EXPECT_NE(window().players()[0].sample, nullptr);
    EXPECT_EQ(window().players()[3].notes.size(), 2u);
    EXPECT_EQ(window().keyRoot, 3);
    EXPECT_EQ(window().statusText(), "opened first.corvel");
    EXPECT_TRUE(desktop.boxes.empty());
    EXPECT_TRUE(logText().contains("project: saved first.corvel"));
    EXPECT_TRUE(logText().contains("project: opened first.corvel"));

    // The sample has gone: that strip opens empty and says so, the rest of the project opens.
    ASSERT_TRUE(folder("samples").getChildFile("kick.wav").deleteFile());
    session = std::make_unique<Session>();
    window().openProject(file, true);
    EXPECT_EQ(window().players()[0].sample, nullptr);
    EXPECT_EQ(window().players()[3].notes.size(), 2u);
    EXPECT_TRUE(window().statusText().contains("kick.wav")) << window().statusText();
}

TEST_F(Projects, OpeningOverAChangedSessionClearsWhatTheProjectLeavesEmpty)
{
    const auto empty = folder("songs").getChildFile("empty.corvel");
    window().saveProject(empty, {});
    makeMusic();
    window().openProject(empty, true);
    EXPECT_EQ(window().players()[0].sample, nullptr);
    EXPECT_TRUE(window().players()[3].notes.empty());
    EXPECT_EQ(window().keyRoot, 0);
}

TEST_F(Projects, NewAsksOnlyWhenTheStateDiffersFromCleanAndSaved)
{
    window().newProject();
    EXPECT_TRUE(desktop.boxes.empty()); // nothing made yet

    makeMusic();
    window().newProject();
    ASSERT_EQ(desktop.boxes.size(), 1u);
    EXPECT_EQ(desktop.boxes.back().message, "Save the current project first?");
    const auto changed = session->text();
    desktop.answer(2); // Cancel
    EXPECT_EQ(session->text(), changed);

    window().newProject();
    desktop.answer(1); // Don't Save
    EXPECT_EQ(window().players()[0].sample, nullptr);
    EXPECT_TRUE(window().players()[3].notes.empty());

    // Saved work is not asked about; Save from the question saves first, then starts anew.
    makeMusic();
    window().saveProject(folder("songs").getChildFile("kept.corvel"), {});
    const auto boxes = desktop.boxes.size();
    window().newProject();
    EXPECT_EQ(desktop.boxes.size(), boxes);
    EXPECT_EQ(window().projects().currentFile(), juce::File());

    makeMusic();
    chosenForSave = folder("songs").getChildFile("asked");
    window().newProject();
    desktop.answer(0); // Save: no file yet, so Save As
    EXPECT_TRUE(folder("songs").getChildFile("asked.corvel").existsAsFile());
    EXPECT_TRUE(window().players()[3].notes.empty());
}

// Exit (and the close button), Open and Open Recent ask as New does before unsaved work goes.
TEST_F(Projects, ExitOpenAndOpenRecentAskBeforeUnsavedWorkIsDropped)
{
    const auto other = folder("songs").getChildFile("other.corvel");
    window().setPlayerNotes(6, { { 0.0, 1.0, 3, 1.0f } });
    window().saveProject(other, {});
    const auto mine = folder("songs").getChildFile("mine.corvel");
    makeMusic();
    window().saveProject(mine, {});
    juce::File chosenForOpen = other;
    corvel::ui::dialogs::setOpenHandler([&](const juce::String&, const juce::File&, const juce::String&,
                                            corvel::ui::dialogs::FileCallback done) { done(chosenForOpen); });
    int quits = 0;
    const auto exitAsked = [&] { window().projects().askToSaveThen("Exit", [&] { ++quits; }); };
    const auto askedAbout = [&](const char* title) {
        return desktop.boxes.size() == 1 && desktop.boxes.back().title == title
               && desktop.boxes.back().message == "Save the current project first?"
               && desktop.boxes.back().buttons == juce::StringArray{ "Save", "Don't Save", "Cancel" };
    };

    // Saved work goes without a question.
    exitAsked();
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(desktop.boxes.empty());

    window().setPlayerNotes(3, { { 1.0, 0.5, 7, 0.8f } }); // unsaved from here on
    const auto changed = session->text();
    struct Case
    {
        const char* title;
        std::function<void()> ask;
    };
    const Case cases[] = {
        { "Exit", exitAsked },
        { "Open Project", [&] { window().loadProject(); } },
        { "Open Recent", [&] { window().openRecentProject(other); } },
    };
    for (const auto& c : cases)
    {
        desktop.boxes.clear();
        c.ask();
        ASSERT_TRUE(askedAbout(c.title)) << c.title;
        c.ask(); // a second request while the question shows asks nothing more
        EXPECT_EQ(desktop.boxes.size(), 1u) << c.title;
        desktop.answer(2); // Cancel
        EXPECT_EQ(session->text(), changed) << c.title;
        EXPECT_EQ(quits, 1) << c.title;
        EXPECT_EQ(window().projects().currentFile(), mine) << c.title;
    }

    // Don't Save goes on; Save writes the work to its file first.
    desktop.boxes.clear();
    exitAsked();
    desktop.answer(1);
    EXPECT_EQ(quits, 2);
    EXPECT_EQ(session->text(), changed);

    desktop.boxes.clear();
    window().loadProject();
    desktop.answer(0);
    EXPECT_EQ(window().projects().currentFile(), other);
    EXPECT_EQ(window().players()[6].notes.size(), 1u);
    corvel::SessionData kept;
    juce::String error;
    ASSERT_TRUE(corvel::project::fromJson(mine.loadFileAsString(), kept, error, nullptr)) << error;
    EXPECT_EQ(kept.players[3].notes.size(), 1u);

    // A cancelled chooser asks nothing and opens nothing.
    window().setPlayerNotes(2, { { 1.0, 0.5, 7, 0.8f } });
    desktop.boxes.clear();
    chosenForOpen = juce::File();
    window().loadProject();
    EXPECT_TRUE(desktop.boxes.empty());
    corvel::ui::dialogs::setOpenHandler({});
}

TEST_F(Projects, AFailedOpenOrSaveSaysSoAndLosesNothing)
{
    makeMusic();
    const auto before = session->text();
    const auto songs = folder("songs");
    ASSERT_TRUE(songs.getChildFile("broken.corvel").replaceWithText("{ \"version\": 1, \"players\": [ "));
    ASSERT_TRUE(songs.getChildFile("newer.corvel").replaceWithText("{ \"version\": 7 }"));
    struct Case
    {
        juce::File file;
        juce::String says;
    } cases[] = {
        { songs.getChildFile("missing.corvel"),
          "no such project: " + songs.getChildFile("missing.corvel").getFullPathName() },
        { songs.getChildFile("broken.corvel"), "" },
        { songs.getChildFile("newer.corvel"), "" },
        { juce::File(), "no such project: " },
    };
    for (const auto& c : cases)
    {
        desktop.boxes.clear();
        window().openProject(c.file, true);
        ASSERT_EQ(desktop.boxes.size(), 1u) << c.file.getFullPathName();
        EXPECT_EQ(desktop.boxes.back().title, "Could not open");
        EXPECT_FALSE(desktop.boxes.back().message.isEmpty());
        if (c.says.isNotEmpty())
        {
            EXPECT_EQ(desktop.boxes.back().message, c.says);
        }
        EXPECT_EQ(session->text(), before);
    }

    // A save that cannot be written (here the name is taken by a folder, which no writer, root
    // included, may replace) says so and leaves what was there.
    const auto taken = songs.getChildFile("taken.corvel");
    ASSERT_TRUE(taken.getChildFile("inside.txt").create());
    desktop.boxes.clear();
    bool result = true;
    window().saveProject(taken, [&](bool ok) { result = ok; });
    EXPECT_FALSE(result);
    ASSERT_EQ(desktop.boxes.size(), 1u);
    EXPECT_EQ(desktop.boxes.back().title, "Could not save");
    EXPECT_TRUE(taken.getChildFile("inside.txt").existsAsFile());
    EXPECT_TRUE(corvel::project::readRecentProjects().isEmpty());
    EXPECT_EQ(window().projects().currentFile(), juce::File());
}

TEST_F(Projects, AProjectRefusedAtStartSaysWhyInTheWindowAndItsBoxWaitsForTheWindow)
{
    const auto songs = folder("songs");
    const auto empty = songs.getChildFile("empty.corvel");
    ASSERT_TRUE(empty.create().wasOk());
    const auto pipe = songs.getChildFile("pipe.corvel");
    ASSERT_EQ(::mkfifo(pipe.getFullPathName().toRawUTF8(), 0600), 0);
    // JUCE takes a socket for a folder, so this once said "no such project".
    const auto socket = songs.getChildFile("socket.corvel");
    ASSERT_TRUE(corvel::test::makeSpecial(socket, corvel::test::Special::socket));
    const std::pair<juce::File, juce::String> cases[] = {
        { empty, "could not open empty.corvel: not a project file: it is empty" },
        { pipe, "could not open pipe.corvel: could not read " + pipe.getFullPathName() + ": a named pipe, not a file" },
        { socket,
          "could not open socket.corvel: could not read " + socket.getFullPathName() + ": a socket, not a file" },
    };
    for (const auto& [file, says] : cases)
    {
        session.reset();
        desktop.boxes.clear();
        ::setenv("CORVEL_OPEN", file.getFullPathName().toRawUTF8(), 1);
        session = std::make_unique<Session>();
        ::unsetenv("CORVEL_OPEN");
        EXPECT_EQ(window().statusText(), says);
        EXPECT_TRUE(desktop.boxes.empty()) << "a box now would open behind the window";
        window().timerTick();
        ASSERT_EQ(desktop.boxes.size(), 1u);
        EXPECT_EQ(desktop.boxes.back().title, "Could not open");
        EXPECT_EQ(window().projects().currentFile(), juce::File());
    }
}

TEST_F(Projects, SaveAsAddsTheExtensionRemembersTheFileAndACancelContinuesNothing)
{
    makeMusic();
    int continued = 0;
    chosenForSave = juce::File();
    window().saveProjectAs([&] { ++continued; });
    EXPECT_EQ(continued, 0);

    chosenForSave = folder("songs").getChildFile("tune");
    window().saveProjectAs([&] { ++continued; });
    EXPECT_EQ(continued, 1);
    const auto file = folder("songs").getChildFile("tune.corvel");
    EXPECT_EQ(window().projects().currentFile(), file);

    // Save goes to the current file from now on, with the old one kept as the backup.
    window().setPlayerNotes(5, { { 1.0, 0.5, 0, 1.0f } });
    window().saveProjectThen([&] { ++continued; });
    EXPECT_EQ(continued, 2);
    EXPECT_TRUE(corvel::project::backupFileFor(file).existsAsFile());
    const auto recent = corvel::project::readRecentProjects();
    ASSERT_FALSE(recent.isEmpty());
    EXPECT_EQ(recent[0], file.getFullPathName());
    EXPECT_EQ(recent.size(), 1); // saved twice, listed once
}

TEST_F(Projects, RecentProjectsKeepTheNewestEightOnceEachInCrLf)
{
    for (int i = 0; i < 10; ++i)
        MainComponent::addRecentProject("/songs/" + juce::String(i) + ".corvel");
    MainComponent::addRecentProject("/songs/4.corvel");
    const auto text = corvel::project::recentProjectsFile().loadFileAsString();
    EXPECT_TRUE(text.startsWith("/songs/4.corvel\r\n/songs/9.corvel\r\n")) << text;
    juce::StringArray lines;
    lines.addLines(text);
    lines.removeEmptyStrings();
    EXPECT_EQ(lines.size(), 8);
}

TEST_F(Projects, AutosaveWritesOnlyAChangeAndAtMostEachInterval)
{
    using Outcome = AutosaveWriter::Outcome;
    auto& flow = window().projects();
    const auto autosaveNow = [&flow] {
        EXPECT_TRUE(flow.autosave());
        return flow.finishAutosave();
    };
    EXPECT_EQ(autosaveNow(), Outcome::unchanged); // the clean state is not worth keeping
    EXPECT_FALSE(ProjectFlow::autosaveFile().exists());

    makeMusic();
    EXPECT_EQ(autosaveNow(), Outcome::written);
    EXPECT_EQ(ProjectFlow::autosaveFile().loadFileAsString(), corvel::io::toCrlf(session->text()));
    EXPECT_EQ(autosaveNow(), Outcome::unchanged); // nothing new since

    window().setPlayerNotes(7, { { 0.0, 1.0, 0, 1.0f } });
    const juce::int64 start = 1000000;
    flow.tick(start);
    flow.tick(start + ProjectFlow::kAutosaveSeconds * 1000 - 1);
    flow.finishAutosave();
    const auto beforeDue = ProjectFlow::autosaveFile().loadFileAsString();
    EXPECT_NE(beforeDue, corvel::io::toCrlf(session->text())); // not due yet
    flow.tick(start + ProjectFlow::kAutosaveSeconds * 1000);
    EXPECT_EQ(flow.finishAutosave(), Outcome::written);
    EXPECT_EQ(ProjectFlow::autosaveFile().loadFileAsString(), corvel::io::toCrlf(session->text()));

    // An autosave that cannot be written logs once and never interrupts: the same folder trick.
    ASSERT_TRUE(ProjectFlow::autosaveFile().deleteFile());
    ASSERT_TRUE(ProjectFlow::autosaveFile().getChildFile("inside.txt").create());
    window().setPlayerNotes(8, { { 0.0, 1.0, 0, 1.0f } });
    EXPECT_EQ(autosaveNow(), Outcome::failed);
    window().setPlayerNotes(9, { { 0.0, 1.0, 0, 1.0f } });
    EXPECT_EQ(autosaveNow(), Outcome::failed);
    EXPECT_TRUE(desktop.boxes.empty());
    EXPECT_TRUE(logText().contains("autosave: could not write"));
    EXPECT_EQ(logText().indexOf("autosave: could not write"), logText().lastIndexOf("autosave: could not write"));
}

TEST_F(Projects, AfterACrashRecoveryIsOfferedAndACleanQuitOffersNothing)
{
    EXPECT_TRUE(ProjectFlow::sentinelFile().existsAsFile());
    makeMusic();
    const auto file = folder("songs").getChildFile("mine.corvel");
    window().saveProject(file, {});
    window().setPlayerNotes(6, { { 0.0, 1.0, 0, 1.0f } });
    ASSERT_TRUE(window().projects().autosave());
    ASSERT_EQ(window().projects().finishAutosave(), AutosaveWriter::Outcome::written);
    const auto autosaved = session->text();
    const auto mine = file.loadFileAsString();

    // A crash: the sentinel stays. The next start offers the autosave; restoring keeps the
    // musician's own file out of it.
    ASSERT_TRUE(ProjectFlow::sentinelFile().copyFileTo(appData.home().getChildFile("flag")));
    session.reset();
    EXPECT_FALSE(ProjectFlow::sentinelFile().exists()); // a clean quit clears it
    ASSERT_TRUE(appData.home().getChildFile("flag").moveFileTo(ProjectFlow::sentinelFile()));
    desktop.boxes.clear();
    session = std::make_unique<Session>();
    EXPECT_TRUE(desktop.boxes.empty()); // the box waits for the window's first tick
    window().timerTick();
    ASSERT_EQ(desktop.boxes.size(), 1u);
    EXPECT_EQ(desktop.boxes.back().title, "Recover");
    desktop.answer(0);
    EXPECT_EQ(session->text(), autosaved);
    EXPECT_EQ(window().projects().currentFile(), juce::File());
    EXPECT_TRUE(logText().contains("recovery: restored"));
    EXPECT_EQ(window().statusText(), juce::String::fromUTF8("restored the autosaved project — save it to keep it"));
    window().newProject(); // restored work is unsaved work
    EXPECT_EQ(desktop.boxes.back().message, "Save the current project first?");
    desktop.answer(2);
    EXPECT_EQ(file.loadFileAsString(), mine);

    // Declined: the autosave moves aside and is not offered again.
    session.reset();
    ASSERT_TRUE(ProjectFlow::sentinelFile().replaceWithText("x"));
    desktop.boxes.clear();
    session = std::make_unique<Session>();
    EXPECT_TRUE(desktop.boxes.empty()); // the box waits for the window's first tick
    window().timerTick();
    ASSERT_EQ(desktop.boxes.size(), 1u);
    desktop.answer(1);
    EXPECT_FALSE(ProjectFlow::autosaveFile().exists());
    EXPECT_TRUE(ProjectFlow::declinedFile().existsAsFile());

    session.reset();
    desktop.boxes.clear();
    session = std::make_unique<Session>();
    window().timerTick();
    EXPECT_TRUE(desktop.boxes.empty());
}
TEST_F(Projects, AnAutosaveThatWouldNotOpenIsNotOfferedAndTheLogSaysWhy)
{
    // Each was offered after a crash, and Restore could only fail.
    const auto autosave = ProjectFlow::autosaveFile();
    const auto project = session->text(); // a whole project, for the file that cannot be read
    struct Case
    {
        const char* what;
        std::function<void()> make;
        juce::String why;
    };
    const Case cases[] = {
        { "a folder", [&] { ASSERT_TRUE(autosave.createDirectory().wasOk()); }, "a folder, not a file" },
        { "a named pipe", [&] { ASSERT_TRUE(corvel::test::makeSpecial(autosave, corvel::test::Special::pipe)); },
          "a named pipe, not a file" },
        { "an empty file", [&] { ASSERT_TRUE(autosave.replaceWithText("")); }, "not a project file: it is empty" },
        { "garbage", [&] { ASSERT_TRUE(autosave.replaceWithText("\x01\x02 not a project")); }, "not a project file: " },
        { "unreadable", [&] { ASSERT_TRUE(autosave.replaceWithText(project)); }, "unreadable for this user" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        session.reset();
        autosave.deleteRecursively();
        c.make();
        ASSERT_TRUE(ProjectFlow::sentinelFile().replaceWithText("x")); // the last run did not close
        std::optional<corvel::test::UnreadableFile> unreadable;
        if (juce::String(c.what) == "unreadable")
        {
            unreadable.emplace(autosave);
            if (! unreadable->isUnreadable())
                continue; // root without the right to drop its capabilities: nothing to show here
        }
        const auto before = logText();
        desktop.boxes.clear();
        session = std::make_unique<Session>();
        window().timerTick();
        EXPECT_TRUE(desktop.boxes.empty());
        const auto said = logText().substring(before.length());
        EXPECT_TRUE(said.contains("recovery: the last run did not close, but its autosave is not offered: ")) << said;
        EXPECT_TRUE(said.fromFirstOccurrenceOf("is not offered: ", false, false).contains(c.why)) << said;
        unreadable.reset();
        session.reset(); // before the folder or the pipe goes, under the window's feet
    }
    autosave.deleteRecursively();
}
} // namespace

namespace
{
/** Takes whatever waits in a player's sample and pattern rings, as a running device would. */
struct Drained
{
    corvel::SamplePtr lastSample;
    corvel::PatternPtr lastPattern;
};
Drained drain(corvel::PlayerState& player)
{
    Drained got;
    corvel::SamplePtr sample;
    while (player.sampleIn.pop(sample))
        got.lastSample = sample;
    corvel::PatternPtr pattern;
    while (player.patternIn.pop(pattern))
        got.lastPattern = pattern;
    return got;
}

TEST_F(Projects, WithoutADeviceAFullRingNeverDropsWhatAProjectBrings)
{
    makeMusic();
    const auto kick = folder("samples").getChildFile("kick.wav").getFullPathName();
    const auto project = folder("songs").getChildFile("kept.corvel");
    window().saveProject(project, {});
    ASSERT_TRUE(project.existsAsFile());

    // No device drains the rings: three loads into strip 1, four edits on player 4.
    for (const char* name : { "snare", "hat", "clap" })
        window().loadSample(0, wav(name));
    for (int edit = 0; edit < 4; ++edit)
        window().setPlayerNotes(3, { { 0.25 * edit, 0.25, 1, 0.8f } });

    window().openProject(project, true);
    if (! desktop.boxes.empty())
        desktop.answer(1); // a "Save the current project first?" before Open: Don't Save
    ASSERT_TRUE(corvel::test::settleLoads(window()));
    EXPECT_EQ(window().statusText(), "opened kept.corvel");
    EXPECT_EQ(window().players()[0].samplePath, kick) << "the window shows the project's sample";
    ASSERT_NE(window().players()[0].sample, nullptr);
    EXPECT_EQ(window().strip(0).sampleName(), "kick");
    EXPECT_EQ(window().players()[3].notes.size(), 2u);

    // A save meanwhile holds every sample reference and part.
    const auto again = folder("songs").getChildFile("again.corvel");
    window().saveProject(again, {});
    EXPECT_TRUE(again.loadFileAsString().contains(juce::JSON::toString(kick)));
    corvel::SessionData reread;
    juce::String error;
    ASSERT_TRUE(corvel::project::load(again, reread, error, nullptr)) << error;
    EXPECT_EQ(reread.players[3].notes.size(), 2u);

    // Once a device takes from the rings, the project's sample and part are what arrive last.
    auto& strip1 = session->rig.engine.player(0);
    auto& player4 = session->rig.engine.player(3);
    drain(strip1);
    drain(player4);
    window().timerTick();
    const auto arrived1 = drain(strip1);
    const auto arrived4 = drain(player4);
    window().timerTick();
    const auto late1 = drain(strip1);
    const auto late4 = drain(player4);
    const auto sampleNow = late1.lastSample != nullptr ? late1.lastSample : arrived1.lastSample;
    const auto patternNow = late4.lastPattern != nullptr ? late4.lastPattern : arrived4.lastPattern;
    ASSERT_NE(sampleNow, nullptr);
    EXPECT_EQ(sampleNow, window().players()[0].sample);
    ASSERT_NE(patternNow, nullptr);
    EXPECT_EQ(patternNow->notes.size(), 2u);

    // File > New clears the same way: the empty sample and part wait for room too.
    for (const char* name : { "snare", "hat", "clap" })
        window().loadSample(0, wav(name));
    for (int edit = 0; edit < 4; ++edit)
        window().setPlayerNotes(3, { { 0.25 * edit, 0.25, 1, 0.8f } });
    const auto boxes = desktop.boxes.size();
    window().newProject();
    if (desktop.boxes.size() > boxes)
        desktop.answer(1);
    EXPECT_TRUE(window().players()[0].samplePath.isEmpty());
    drain(strip1);
    drain(player4);
    window().timerTick();
    const auto cleared1 = drain(strip1);
    const auto cleared4 = drain(player4);
    ASSERT_NE(cleared1.lastSample, nullptr);
    EXPECT_EQ(cleared1.lastSample->numFrames, 0) << "the strip's old sample is taken away";
    ASSERT_NE(cleared4.lastPattern, nullptr);
    EXPECT_TRUE(cleared4.lastPattern->notes.empty());
}
} // namespace
