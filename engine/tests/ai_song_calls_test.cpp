// The song calls: what the arranger, the fills writer and the transitions writer are told, and
// how their answers are read.
#include "corvel/ai/AiProducer.h"
#include "corvel/library/PartTexts.h"

#include <gtest/gtest.h>

using namespace corvel;
using namespace corvel::ui;

namespace
{
const juce::String D = juce::String::fromUTF8(" — ");
const juce::String Arrow = juce::String::fromUTF8("→");

library::SongSection section(int kind, const char* name, int bars, int energy, std::vector<int> plays)
{
    library::SongSection s;
    s.type = kind;
    s.name = name;
    s.bars = bars;
    s.energy = energy;
    for (const int n : plays)
        s.plays[size_t(n)] = true;
    return s;
}

/** Kick (drums) with a written part, bass, a groove hi-hat (drums); verse, chorus (the anchor)
    and bridge, played verse chorus verse chorus bridge chorus; the fill band is kick and bass. */
void planSong(AiProducer& p)
{
    AiProducer::Sheet& s = p.sheet;
    s.target.root = "A";
    const int instruments[8] = { 0, 11, -1, 5, -1, -1, -1, -1 };
    for (int i = 0; i < 8; ++i)
    {
        s.slots[size_t(i)].instrument = instruments[i];
        s.roles[size_t(i)] = AiProducer::roleOf(instruments[i]);
    }
    s.song.sections = { section(1, "verse", 8, 2, { 0, 1, 3 }), section(3, "chorus", 16, 5, { 0, 1, 3 }),
                        section(5, "bridge", 8, 1, { 1, 3 }) };
    s.song.sections[0].intents[0] = "kick on one only";
    s.song.sections[2].progression = { { 8, "M7", 8 } };
    s.song.anchor = 1;
    s.song.order = { 0, 1, 0, 1, 2, 1 };
    s.form.transitions = { { 3, 1, library::kSeamCut } }; // chorus into verse
    p.fillBand[0] = p.fillBand[1] = true;
    p.fillCount = 3;
    p.writtenParts[0] = { { { 0, 0.25, 0, 1.0f }, { 1, 0.25, 0, 0.8f } }, 16.0 };
    p.writtenParts[1] = { { { 0, 1, -3, 0.8f } }, 8.0 };
}
} // namespace

TEST(SongCalls, TheArrangerIsShownEverySectionTheOrderAndItsAnchorParts)
{
    AiProducer p;
    planSong(p);
    juce::String drums;
    p.songPrompt(drums, 0);
    const juce::String expectedTail
        = juce::String::fromUTF8(
              "\nTHE SONG — THE THIRD CALL. The anchor section is CHORUS (chorus), 16 bars, "
              "energy 5: your parts for it are written and playing (YOUR ANCHOR PARTS, below). Write "
              "every section below as a named variation of them.\n")
          + "\nsection VERSE (verse), 8 bars, energy 2. The band: 0 1 3\n" + "  slot 0: kick" + D + "kick on one only\n"
          + "  slot 3: hihat\n" + "\nsection BRIDGE (bridge), 8 bars, energy 1. The band: 1 3\n" + "  slot 0: kick" + D
          + "OUT in this section: write nothing for it\n" + "  slot 3: hihat\n"
          + "  harmony: THIS section's own progression (semitones from the root, beats): 8:M7(8)  = FM7\n"
          + "\nTHE ORDER: VERSE CHORUS VERSE CHORUS BRIDGE CHORUS\n"
          + "The order visits VERSE CHORUS more than once: for each, also write a \"variant\" grid per strip of yours that "
            "plays there, a small variation of that section's own part (a different last bar, a changed hat, one note "
            "moved). For the anchor write only the variant.\n"
          + "\nYOUR ANCHOR PARTS (CHORUS, as written and playing):\n" + "slot 0: kick (4 bars): "
          + juce::String(library::formatDrumGrid(p.writtenParts[0].notes, 4)) + "\n" + "slot 3: hihat (4 bar"
          + "s): groove" + D + "the sample plays itself; stays groove in every section (no grid)\n"
          + "(semitones from the root as you write them; `-` holds, `+` joins notes that sound together)\n";
    EXPECT_EQ(drums, p.sessionSheet() + expectedTail);

    juce::String bass;
    p.songPrompt(bass, 1);
    EXPECT_TRUE(bass.contains(
        "slot 1: bass (2 bars): " + juce::String(library::formatNoteList(p.writtenParts[1].notes, 2, 9)) + "\n"))
        << bass;
}

TEST(SongCalls, TheArrangersAnswerLandsOnSectionsAndStripsOfItsRole)
{
    AiProducer p;
    planSong(p);
    const SongResult r = AiProducer::parseSongReply(0, R"({"sections": [
        {"type": "drop", "slots": [{"slot": 0, "grid": "x.x.x.x.x.x.x.x.", "variant": "x...x...x...x..."}]},
        {"type": "verse", "slots": [{"slot": 3.7, "grid": "x...x...x...x..."}, {"slot": 8, "grid": "x..."},
                                     {"slot": 1, "grid": "x..."}]},
        {"name": "BRIDGE", "slots": [{"slot": 0, "grid": "x..."}, {"slot": -0.5, "grid": "X..............."}]},
        {"type": "verse 2", "slots": [{"slot": 0, "grid": "x..."}]}]})",
                                                    p.sheet);
    EXPECT_TRUE(r.error.isEmpty());
    ASSERT_EQ(r.parts.size(), 3u);
    EXPECT_FALSE(r.parts[1].written[0]) << "the anchor's own part is written already";
    EXPECT_TRUE(r.variants[1].written[0]);
    EXPECT_EQ(r.variants[1].parts[0].notes.size(), 4u);
    EXPECT_TRUE(r.parts[0].written[3]);
    ASSERT_EQ(r.parts[0].parts[3].notes.size(), 4u);
    EXPECT_NEAR(r.parts[0].parts[3].notes[0].vel, 0.8f * 0.7f, 1e-6) << "energy 2 plays at 0.7";
    EXPECT_FALSE(r.parts[0].written[1]) << "another role's strip";
    EXPECT_FALSE(r.parts[2].written[0]) << "out in the bridge, and -0.5 reads as strip 0";

    struct Case
    {
        const char* reply;
        const char* error;
    };
    const Case errors[] = { { "not json", "a reply came back in a shape this build could not read" },
                            { R"({"sections": {}})", "a reply came back in a shape this build could not read" },
                            { R"({"sections": []})", "" } };
    for (const Case& c : errors)
        EXPECT_EQ(AiProducer::parseSongReply(0, c.reply, p.sheet).error, c.error) << c.reply;
    AiProducer::Sheet noSong = p.sheet;
    noSong.song.anchor = -1;
    EXPECT_EQ(AiProducer::parseSongReply(0, R"({"sections": []})", noSong).error, "no song on the sheet");
}

TEST(SongCalls, FillsAndTransitionsAreShownTheBandAndTheSeams)
{
    AiProducer p;
    planSong(p);
    juce::String fills;
    p.fillsPrompt(fills);
    const juce::String seams = "VERSE" + Arrow + "CHORUS CHORUS" + Arrow + "VERSE VERSE" + Arrow + "CHORUS CHORUS"
                               + Arrow + "BRIDGE BRIDGE" + Arrow + "CHORUS\n";
    EXPECT_TRUE(fills.startsWith(p.sessionSheet()
                                 + juce::String::fromUTF8("\nTHE FILLS — THE FOURTH CALL. Write 3 different ONE-BAR")));
    EXPECT_TRUE(fills.contains("\nTHE SEAMS this song has: " + seams));
    EXPECT_TRUE(fills.contains("is the whole of what anyone hears:\nslot 0: kick: "
                               + juce::String(library::formatDrumGrid(p.writtenParts[0].notes, 4)) + "\nslot 1: bass: "
                               + juce::String(library::formatNoteList(p.writtenParts[1].notes, 2, 9))
                               + "\n\nEvery grid"))
        << fills;
    EXPECT_TRUE(fills.endsWith("one entry per strip of yours this fill speaks for]}, 3 entries]}\n"));

    juce::String trans;
    p.transPrompt(trans);
    EXPECT_TRUE(trans.contains("WHERE EACH ONE GOES, in play order: " + seams));
    EXPECT_TRUE(trans.contains("\nTHE SECTIONS, each with the word to answer with and how long it runs:\n"
                               "  VERSE (verse), 8 bars, energy 2\n  CHORUS (chorus), 16 bars, energy 5\n"
                               "  BRIDGE (bridge), 8 bars, energy 1\n\nTHE SAME BAND"));
    EXPECT_TRUE(trans.endsWith("one entry per section listed]}\n"));
}

TEST(SongCalls, FillsAndTransitionsAnswersKeepTheBandsStrips)
{
    AiProducer p;
    planSong(p);
    const bool* band = p.fillBand.data();
    const FillsResult fills = AiProducer::parseFillsReply(band, R"({"fills": [
        {"name": "nothing here", "slots": [{"slot": 3, "grid": "x.x.x.x.x.x.x.x."}]},
        {"name": "Snare Roll", "slots": [{"slot": 0, "grid": "x.x.x.x.xxxxXXXX"}, {"slot": 3, "grid": "x..."}]},
        {"name": "second", "slots": [{"slot": 1, "grid": "0 . . . 7 . . . 0 . . . 7 . . ."}]}]})",
                                                          p.sheet, 1);
    ASSERT_EQ(fills.fills.size(), 1u) << "an entry without band notes does not count";
    EXPECT_EQ(fills.fills[0].name, "SNARE ROLL");
    EXPECT_TRUE(fills.fills[0].notes[3].empty()) << "the hi-hat is not in the band";
    EXPECT_TRUE(fills.fromProducer);
    EXPECT_EQ(
        AiProducer::parseFillsReply(band, R"({"fills": [{"slots": [{"slot": 5, "grid": "x..."}]}]})", p.sheet, 3).error,
        "the fills reply named no strip this band has");
    EXPECT_EQ(AiProducer::parseFillsReply(band, "[]", p.sheet, 3).error,
              "a reply came back in a shape this build could not read");

    const TransResult t = AiProducer::parseTransReply(band, R"({"transitions": [
        {"section": "Verse", "name": "Lift", "slots": [{"slot": 0, "grid": "x...x...x...x.xx"}]},
        {"section": "verse", "name": "again", "slots": [{"slot": 0, "grid": "x..."}]},
        {"section": "drop", "slots": [{"slot": 0, "grid": "x..."}]},
        {"section": "bridge", "slots": [{"slot": 1, "grid": "0 . . ."}]},
        {"section": "outro", "name": "X", "slots": [{"slot": 0, "grid": "x..."}]}]})",
                                                      p.sheet);
    ASSERT_EQ(t.transitions.size(), 3u);
    EXPECT_EQ(t.transitions[0].section, 0);
    EXPECT_EQ(t.transitions[0].fill.name, "LIFT");
    EXPECT_EQ(t.transitions[1].section, 1) << "drop is the chorus";
    EXPECT_EQ(t.transitions[1].fill.name, "CUT") << "the chorus first leaves into the verse, which the form cuts to";
    EXPECT_EQ(t.transitions[2].fill.name, "MOVE") << "the bridge's seam into the chorus is no cut or crash";
    EXPECT_EQ(AiProducer::parseTransReply(band, R"({"transitions": []})", p.sheet).error,
              "the transitions reply named no section of this song");
}
