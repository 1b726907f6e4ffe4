// The headless dry run: the whole producer pipeline against the fake model on a small library,
// and the fake model's canned answers.
#include "TempAppData.h"
#include "WaitUntil.h"

#include "corvel/ai/AiDryRun.h"
#include "corvel/library/NameParser.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

using namespace corvel;
using namespace corvel::ui;

namespace
{
const juce::String kDot = juce::String::fromUTF8(" · ");

/** A library of a kick, a bass and a pad in a disco pack, saved where the dry run loads it. */
void writeLibrary(const corvel::test::TempAppData& appData)
{
    appData.appData().createDirectory();
    TagLibrary library(appData.appData());
    library.upsert({ library::parseSampleName("/music/Disco Pack/Dark Kick 124bpm.wav"),
                     library::parseSampleName("/music/Disco Pack/Funky Bass Loop Am 124bpm.wav"),
                     library::parseSampleName("/music/Disco Pack/Warm Pad Am.wav") });
    library.addFolder(juce::File("/music"));
    ASSERT_TRUE(library.saveTags());
    library.saveFolders();
}

juce::String runDry(const juce::String& brief, const juce::File& report)
{
    AiDryRun dry;
    bool done = false;
    EXPECT_TRUE(dry.start(brief, report.getFullPathName(), [&] { done = true; })) << dry.reportProblem();
    EXPECT_TRUE(corvel::test::pumpUntil([&] { return done; }));
    return report.loadFileAsString();
}
} // namespace

TEST(DryRun, ALoopRunReportsEveryStageInOrderAndEndsWithDone)
{
    corvel::test::TempAppData appData;
    writeLibrary(appData);
    const juce::File report = appData.home().getChildFile("reports/dry.txt");
    report.getParentDirectory().createDirectory();
    ASSERT_TRUE(report.replaceWithText("left by an earlier run\n"));

    const juce::String text = runDry("dark disco with a bass that leads", report);
    EXPECT_FALSE(text.contains("left by an earlier run"));
    EXPECT_TRUE(
        text.startsWith(juce::String::fromUTF8("CORVEL_AI_DRY — the AI producer v2 against a fake "
                                               "model. Brief: \"dark disco with a bass that leads\". Library: 3 "
                                               "rows. No network call is made.\r\n")))
        << text.substring(0, 300);
    EXPECT_TRUE(text.contains("avoid repeating samples: off" + kDot + "the ring holds 0 paths" + kDot
                              + "crate seed 20260916\r\n"));
    EXPECT_TRUE(text.contains("YOUR FOLDERS: ")) << text.substring(0, 600);
    EXPECT_FALSE(text.replace("\r\n", "").containsChar('\n')) << "every line end is CR LF";

    // The stages, in order: the producer's call and its sheet, the hero's writer, the others, done.
    const int producerCall = text.indexOf("===== producer" + kDot + "system prompt =====");
    const int sheet = text.indexOf("===== the sheet, as parsed =====");
    const int bass = text.indexOf("===== bass wave 1, as parsed =====");
    const int drums = text.indexOf("===== drums wave 2, as parsed =====");
    const int done = text.indexOf("===== done =====");
    EXPECT_GE(producerCall, 0);
    EXPECT_GT(sheet, producerCall);
    EXPECT_GT(bass, sheet);
    EXPECT_GT(drums, bass);
    EXPECT_GT(done, drums);
    EXPECT_TRUE(text.endsWith("\r\n===== done =====\r\n")) << text.getLastCharacters(300);
    for (const char* block : { "===== chords wave 2, as parsed =====", "===== melody wave 2, as parsed =====",
                               "===== other wave 2, as parsed =====" })
        EXPECT_TRUE(text.contains(block)) << block;
    EXPECT_FALSE(text.contains("FALLBACK"));

    // The sheet as the canned answer planned it, in F minor at the disco sheet's tempo.
    EXPECT_TRUE(text.contains("song: none (LOOP)\r\n"));
    EXPECT_TRUE(text.contains("slot 3: bass" + kDot + "writer bass" + kDot + "style")) << text.substring(sheet, 1500);
    EXPECT_TRUE(text.contains("wave 1 writers: bass\r\n"));
    EXPECT_TRUE(text.contains("\r\nslot 3: bass" + kDot + "16 notes" + kDot + "2 bars"));
    EXPECT_TRUE(text.contains("  crate, slot 0 (kick, sequenced): ")) << text.substring(drums, 1500);
    EXPECT_TRUE(text.contains("Dark Kick 124bpm.wav\r\n"));
}

TEST(DryRun, AReportPathThatCannotBeWrittenStartsNothingAndSaysWhy)
{
    corvel::test::TempAppData appData;
    writeLibrary(appData);
    const juce::File home = appData.home();
    const juce::File plain = home.getChildFile("plain.txt");
    ASSERT_TRUE(plain.replaceWithText("a plain file"));
    const juce::File emptyFolder = home.getChildFile("empty folder");
    ASSERT_TRUE(emptyFolder.createDirectory());
    const juce::File locked = home.getChildFile("locked");
    ASSERT_TRUE(locked.createDirectory());
    ASSERT_TRUE(locked.setReadOnly(true));
    const bool root = ::geteuid() == 0; // root writes anywhere: the permission case says nothing then

    struct Case
    {
        juce::File report;
        const char* why;
    };
    const Case cases[] = {
        { plain.getChildFile("dry.txt"), "cannot be made" },
        { emptyFolder, "it is a folder" },
        { home, "it is a folder" },
        { locked.getChildFile("dry.txt"), "no permission to write in" },
    };
    for (const auto& c : cases)
    {
        if (root && juce::String(c.why).startsWith("no permission"))
            continue;
        AiDryRun dry;
        bool called = false;
        EXPECT_FALSE(dry.start("brief", c.report.getFullPathName(), [&] { called = true; }))
            << c.report.getFullPathName();
        EXPECT_TRUE(
            dry.reportProblem().startsWith("CORVEL_AI_DRY: cannot write the report " + c.report.getFullPathName()))
            << dry.reportProblem();
        EXPECT_TRUE(dry.reportProblem().contains(c.why)) << dry.reportProblem();
        EXPECT_FALSE(dry.reportProblem().containsChar('\n'));
        ASSERT_TRUE(corvel::test::drainMessages()); // a refused run starts nothing that could post
        EXPECT_FALSE(called);
    }
    EXPECT_TRUE(emptyFolder.isDirectory()) << "a folder at the path is never removed";
    EXPECT_EQ(plain.loadFileAsString(), "a plain file");
    locked.setReadOnly(false);
}

TEST(DryRun, TheFakeModelsGridsFoldersAndQuotes)
{
    struct GridCase
    {
        const char* word;
        int energy;
        const char* grid;
    };
    const GridCase grids[] = {
        { "kick", 3, "x...x...x...x..." },
        { "kick", 2, "x.......x......." },
        { "kick", 4, "X...x...x...x..." },
        { "hihat", 1, "x...x...x...x..." },
        { "bass", 1, "0 . - . 0 . - . 0 . - . 0 . - . | 5 . - . 5 . - . 7 . - . 10 . - ." },
        { "vocals", 5, "" },
    };
    for (const GridCase& c : grids)
        EXPECT_EQ(AiDryRun::gridForEnergy(c.word, c.energy), c.grid) << c.word << " " << c.energy;
    EXPECT_EQ(AiDryRun::variantGrid(AiDryRun::gridForEnergy("hihat", 1)), "x...x...x.......");
    EXPECT_EQ(AiDryRun::variantGrid("0 - - - | 5 - 7 ."), "0 - - - | . . . .");
    EXPECT_EQ(AiDryRun::variantGrid("0 - 7 |"), ". . . |");
    EXPECT_EQ(AiDryRun::variantGrid(""), "");

    const juce::StringArray folders("Techno Tools", "Disco-Classics", "Funk Disco Breaks", "Leads");
    const juce::StringArray words("disco");
    EXPECT_EQ(AiDryRun::pickFolder("funky breaks", words, folders, 0), "Funk Disco Breaks");
    EXPECT_EQ(AiDryRun::pickFolder("funky breaks", words, folders, 1), "Disco-Classics");
    EXPECT_EQ(AiDryRun::pickFolder("funky breaks", words, folders, 2), "");
    EXPECT_EQ(AiDryRun::pickFolder("a bass with that", {}, folders, 0), "") << "short and skipped tokens score nothing";

    EXPECT_EQ(AiDryRun::promptFolders("x\nYOUR FOLDERS:\n  Disco Pack: 12\n  a:b: 3\n  :4\nnext"),
              juce::StringArray("Disco Pack", "a:b"));
    EXPECT_EQ(AiDryRun::jsonQuote("a \"b\" \\c"), "\"a \\\"b\\\" \\\\c\"");
}

TEST(DryRun, CannedWriterFillsAndTransitionsAnswersReadTheirPrompts)
{
    const juce::String writer = AiDryRun::cannedAnswer(
        {}, "writer:other wave 2",
        juce::String::fromUTF8(
            "THE SESSION SHEET\n\nYOUR STRIPS\nslot 4: keys_piano — held\nslot 6: vocals\nnot a strip\n\nslot 7: fx\n"));
    const juce::var parsed = juce::JSON::parse(writer);
    ASSERT_EQ(parsed["slots"].size(), 2) << writer;
    EXPECT_EQ(int(parsed["slots"][0]["slot"]), 4);
    EXPECT_TRUE(bool(parsed["slots"][0]["strum"]));
    EXPECT_EQ(parsed["slots"][1]["mode"].toString(), "groove");
    EXPECT_EQ(int(parsed["slots"][1]["bars"]), 1);
    EXPECT_EQ(parsed["slots"][1]["grid"].toString(), "");

    for (const auto& [asked, count] : { std::pair{ "0", 3 }, std::pair{ "9", 6 }, std::pair{ "2", 2 } })
    {
        const juce::var fills = juce::JSON::parse(AiDryRun::cannedAnswer(
            {}, "writer:drums wave 3 fills",
            juce::String("THE FOURTH CALL. Write ") + asked + " fills\nslot 0: kick\nslot 2: top_loops (groove)\n"));
        ASSERT_EQ(fills["fills"].size(), count) << asked;
        EXPECT_EQ(fills["fills"][0]["name"].toString(), "SNARE ROLL");
        EXPECT_EQ(fills["fills"][0]["slots"].size(), 1) << "a groove strip plays no fill";
    }

    juce::String sections = "THE SECTIONS\n";
    for (int i = 0; i < 7; ++i)
        sections += "  S" + juce::String(i) + " (verse)\n";
    const juce::var transitions
        = juce::JSON::parse(AiDryRun::cannedAnswer({}, "writer:drums wave 3 transitions", sections + "slot 0: kick\n"));
    ASSERT_EQ(transitions["transitions"].size(), 7);
    EXPECT_EQ(transitions["transitions"][0]["section"].toString(), "S0");
    EXPECT_EQ(transitions["transitions"][6]["name"].toString(), "LIFT");
}

TEST(DryRun, TheArrangerWritesTheAnchorOnlyWhenItIsVisitedAgain)
{
    const juce::String prompt = "The anchor section is chorus (chorus), written already.\n"
                                "slot 0: kick (the anchor, 1 bar): x...x...x...x...\n"
                                "section verse (verse) energy 1\n"
                                "  slot 2: hihat plays\n"
                                "  slot 3: bass OUT in this section\n"
                                "The order visits verse chorus more than once\n";
    const juce::var song = juce::JSON::parse(AiDryRun::cannedArrangement(prompt));
    const juce::var& sections = song["sections"];
    ASSERT_EQ(sections.size(), 2) << AiDryRun::cannedArrangement(prompt);
    EXPECT_EQ(sections[0]["type"].toString(), "chorus");
    EXPECT_FALSE(sections[0]["slots"][0].hasProperty("grid")) << "the anchor's parts are written already";
    EXPECT_EQ(sections[0]["slots"][0]["variant"].toString(), "x...x...x.......");
    EXPECT_EQ(sections[1]["type"].toString(), "verse");
    ASSERT_EQ(sections[1]["slots"].size(), 1);
    EXPECT_EQ(sections[1]["slots"][0]["grid"].toString(), "x...x...x...x...");
    EXPECT_EQ(sections[1]["slots"][0]["variant"].toString(), "x...x...x.......");

    const juce::var once
        = juce::JSON::parse(AiDryRun::cannedArrangement(prompt.replace("verse chorus more", "verse more")));
    EXPECT_EQ(once["sections"].size(), 1);
}

TEST(DryRun, TheSongAskComesFromTheEnvironment)
{
    corvel::test::TempAppData appData;
    appData.appData().createDirectory();
    struct Case
    {
        const char* song;
        const char* energy;
        std::array<bool, 6> sections;
        std::array<int, 6> energies;
    };
    const Case cases[] = {
        { nullptr, "4", {}, {} },
        { "1", nullptr, { false, true, true, true, false, false }, {} },
        { "intro, Chorus,outro", nullptr, { true, false, false, true, false, false }, {} },
        { "verse,chorus", "9, -2,3", { false, true, false, true, false, false }, { 0, 5, 0, 0, 0, 0 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.song == nullptr ? "unset" : c.song);
        c.song ? setenv("CORVEL_CREATE_SONG", c.song, 1) : unsetenv("CORVEL_CREATE_SONG");
        c.energy ? setenv("CORVEL_SONG_ENERGY", c.energy, 1) : unsetenv("CORVEL_SONG_ENERGY");
        AiDryRun dry;
        ASSERT_TRUE(dry.start("brief", appData.home().getChildFile("r.txt").getFullPathName(), {}));
        EXPECT_EQ(dry.songAsk.sections, c.sections);
        EXPECT_EQ(dry.songAsk.energies, c.energies);
        EXPECT_EQ(*dry.fakeRequest->target.root, "F");
        EXPECT_EQ(*dry.fakeRequest->target.bpm, 120);
    }
    unsetenv("CORVEL_CREATE_SONG");
    unsetenv("CORVEL_SONG_ENERGY");
}

TEST(DryRun, ASongRunReportsTheSongCallsAndTheRow)
{
    corvel::test::TempAppData appData;
    writeLibrary(appData);
    setenv("CORVEL_CREATE_SONG", "1", 1);
    const juce::String text = runDry("dark disco with a bass that leads", appData.home().getChildFile("song.txt"));
    unsetenv("CORVEL_CREATE_SONG");
    EXPECT_TRUE(text.contains("\r\nsong: 3 sections, anchor "))
        << text.substring(text.indexOf("the sheet, as parsed"), 3000);
    for (const char* block : { "===== drums wave 3 (the arranger), as parsed =====",
                               "===== the fill crate, as parsed =====\r\nfrom the producer",
                               "===== the transitions, as parsed =====", "===== the row, as it would land =====" })
        EXPECT_TRUE(text.contains(block)) << block;
    EXPECT_TRUE(text.contains("\r\nplan: ") && text.contains("  (col:bars[:type[:variant]])\r\n"));
    EXPECT_TRUE(text.endsWith("\r\n===== done =====\r\n"));
    EXPECT_FALSE(text.contains("FALLBACK"));
}
