// What a writer is told (its system prompt, the session sheet, its user prompt per wave) and how
// its answer is read.
#include "corvel/ai/AiProducer.h"
#include "corvel/library/PartTexts.h"

#include <gtest/gtest.h>

using namespace corvel;
using namespace corvel::ui;

namespace
{
const juce::String D = juce::String::fromUTF8(" — ");

/** Kick (punchy) and a kept-sample hi-hat for the drums writer; the musician's "sub" bass is the
    hero, keys the second hero; an ambient strip is left as it is. */
void planBand(AiProducer& p)
{
    AiProducer::Sheet& s = p.sheet;
    s.target.bpm = 124;
    s.target.root = "A";
    s.target.genre = "disco";
    s.target.genre2 = "funk";
    s.genreSheet = "disco";
    s.progression = { { 0, "m7", 4 }, { 8, "M7", 4 } };
    s.swing = 54;
    s.energy = 4;
    const int instruments[8] = { 0, 11, 12, -1, -1, 5, -1, -1 };
    for (int i = 0; i < 8; ++i)
    {
        s.slots[size_t(i)].instrument = instruments[i];
        s.roles[size_t(i)] = AiProducer::roleOf(instruments[i]);
    }
    s.slots[0].styleWords = { "punchy" };
    s.slots[1].userInstrument = "sub";
    s.slots[1].styleWords = { "dark", "warm" };
    s.intents[1] = "a rolling octave line";
    s.intents[2] = "stabs";
    s.hero = 1;
    s.hero2 = 2;
    s.kept[3] = true;
    s.kept[4] = true; // kept but empty: nothing plays there
    s.notesOnly[5] = true;
    p.request.stripInstruments[3] = 16;
    for (int i = 0; i < AiProducer::kInstruments; ++i)
        p.crateSheets[size_t(i)] = "crate " + juce::String(i);
    p.heroParts[1] = { { { 0, 1, -3, 1.0f }, { 4, 2, 0, 0.8f } }, 16.0 };
    p.heroParts[2] = { {}, 4.0 };
}

juce::String expectedSheet()
{
    return "THE SESSION SHEET\n"
           "tempo: 124 BPM\n"
           "key: A minor\n"
           "genre sheet: disco\n"
           "genre: disco / funk\n"
           "chord progression (semitones from the root, beats): 0:m7(4) 8:M7(4)  = Am7 FM7\n"
           "swing: 54 (the producer's feel for the whole band; write a straight grid)\n"
           "energy: 4\n";
}
} // namespace

TEST(WriterPrompt, SessionSheetWritesOnlyWhatThePlanHas)
{
    AiProducer full;
    planBand(full);
    EXPECT_EQ(full.sessionSheet(), expectedSheet());

    AiProducer bare;
    EXPECT_EQ(bare.sessionSheet(), "THE SESSION SHEET\n"
                                   "swing: 50 (the producer's feel for the whole band; write a straight grid)\n"
                                   "energy: 3\n");

    AiProducer noKey;
    noKey.sheet.progression = { { 0, "m7", 4 } };
    noKey.sheet.target.scale = "dorian"; // a scale alone says nothing without a root
    EXPECT_EQ(noKey.sessionSheet(), "THE SESSION SHEET\n"
                                    "chord progression (semitones from the root, beats): 0:m7(4)\n"
                                    "swing: 50 (the producer's feel for the whole band; write a straight grid)\n"
                                    "energy: 3\n");
}

TEST(WriterPrompt, WaveTwoShowsTheHeroPartsAndWaveOneDoesNot)
{
    AiProducer p;
    planBand(p);
    const juce::String strips = "\nTHE HERO (carries the vibe): slot 1: bass" + D
                                + "a rolling octave line\n"
                                  "THE SECOND HERO (supports it, 60/40 at most): slot 2: keys_piano"
                                + D
                                + "stabs\n"
                                  "\nYOUR STRIPS\n"
                                  "slot 0: kick"
                                + juce::String::fromUTF8(" —")
                                + " punchy\n"
                                  "slot 5: hihat"
                                + D
                                + "the sample on this strip STAYS; write a new sequenced part for it\n"
                                  "\nALSO PLAYING, NOT YOURS TO CHANGE\n"
                                  "slot 3: ambient\n";
    juce::String crates = "\nWHAT THE LIBRARY HOLDS FOR YOUR INSTRUMENTS\n";
    for (int i = 0; i <= 9; ++i)
        crates += "crate " + juce::String(i) + "\n";
    const juce::String written
        = juce::String::fromUTF8("\nALREADY WRITTEN — THE HERO PARTS. Write to fit these: fill the gaps they "
                                 "leave, answer their rhythm, stay out of their register, never double their notes.\n")
          + "slot 1: bass (the hero, 4 bars): " + juce::String(library::formatNoteList(p.heroParts[1].notes, 4, 9))
          + "\n" + "slot 2: keys_piano (the second hero, 1 bar): no grid" + D
          + "a groove (the sample plays itself), or its writer did not answer\n"
          + "(semitones from the root as you write them; `-` holds, `+` joins notes that sound together)\n";

    EXPECT_EQ(p.sectionPrompt(0, 1), expectedSheet() + strips + crates);
    EXPECT_EQ(p.sectionPrompt(0, 2), expectedSheet() + strips + written + crates);

    // The hero's own line, and the digests of its role.
    const juce::String bass = p.sectionPrompt(1, 1);
    EXPECT_TRUE(bass.contains("\nslot 1: bass (the musician's sub)" + juce::String::fromUTF8(" —") + " dark warm" + D
                              + "a rolling octave line" + D
                              + "THE HERO: this part carries the vibe; the band will be written to fit it\n"))
        << bass;
    EXPECT_TRUE(bass.endsWith("FOR YOUR INSTRUMENTS\ncrate 10\ncrate 11\n"));
    EXPECT_TRUE(p.sectionPrompt(2, 1).contains("slot 2: keys_piano" + D + "stabs" + D
                                               + "THE SECOND HERO: support the hero's part"));

    AiProducer noHero;
    planBand(noHero);
    noHero.sheet.hero = noHero.sheet.hero2 = -1;
    const juce::String alone = noHero.sectionPrompt(0, 2);
    EXPECT_FALSE(alone.contains("THE HERO")) << alone;
    EXPECT_FALSE(alone.contains("ALREADY WRITTEN"));
}

TEST(WriterPrompt, SystemPromptFillsEveryPlaceholder)
{
    library::UserVocab vocab;
    library::UserWord word;
    word.name = "sunday";
    word.genre = "house";
    word.style = { "warm" };
    vocab.words.push_back(word);

    const juce::String drums = AiProducer::writerSystemPrompt(0, "disco", vocab);
    for (const char* placeholder :
         { "{role}", "{role_rules}", "{genre_sheet}", "{octave_policy}", "{max_style}", "{styles}", "{own_words}" })
        EXPECT_FALSE(drums.contains(placeholder)) << placeholder;
    EXPECT_TRUE(drums.contains("TODAY 12 IS FOLDED TO 0"));
    EXPECT_TRUE(drums.contains("THE MUSICIAN'S OWN WORDS") && drums.contains(" sunday = house + warm;"));

    const juce::String other = AiProducer::writerSystemPrompt(7, "", {});
    EXPECT_EQ(other, AiProducer::writerSystemPrompt(4, "no such sheet", {})) << "7 is read as other";
    EXPECT_TRUE(
        other.contains(juce::String::fromUTF8("(no genre sheet for this build — write from the session sheet")));
    EXPECT_FALSE(other.contains("THE MUSICIAN'S OWN WORDS"));
}

TEST(WriterAnswer, EachElementGoesToAStripOfTheRoleOrIsSkipped)
{
    AiProducer::Sheet sheet;
    sheet.target.root = "C";
    const int instruments[8] = { 0, 11, -1, 5, -1, -1, -1, -1 };
    for (int i = 0; i < 8; ++i)
    {
        sheet.slots[size_t(i)].instrument = instruments[i];
        sheet.roles[size_t(i)] = AiProducer::roleOf(instruments[i]);
    }
    sheet.roles[2] = 0; // a drums strip without an instrument
    std::array<std::vector<std::string>, library::kInstrumentCount> held;
    held[5] = { "tight", "dark", "sharp", "warm" };

    const SectionResult r = AiProducer::parseSectionReply(0, R"({"slots": [
        {"slot": 3.9, "style": "dark, punchy; tight sharp warm", "grid": "x.x.x.x.x.x.x.x."},
        {"slot": "0", "grid": "x...x...x...x..."},
        {"slot": 1, "grid": "x...x...x...x..."},
        {"slot": 2, "grid": "x...x...x...x..."},
        {"slot": 9, "grid": "x...x...x...x..."},
        {"slot": 3, "grid": "x...x...x...x..."}]})",
                                                          sheet, held);
    EXPECT_TRUE(r.error.isEmpty());
    EXPECT_EQ(r.strips, (library::StripFlags{ true, false, true, true, false, false, false, false }));
    EXPECT_EQ(r.parts[3].notes.size(), 4u) << "a later element for the strip replaces the part";
    EXPECT_EQ(r.styles[3], (std::vector<std::string>{ "dark", "tight", "sharp" }));
    for (const int untouched : { 0, 1, 2 })
    {
        EXPECT_TRUE(r.parts[size_t(untouched)].notes.empty()) << untouched;
        EXPECT_EQ(r.parts[size_t(untouched)].lengthBeats, 16.0);
    }

    // The last nests deeper than the JSON reader allows (JUCE's parser would recurse until the stack ends).
    for (const std::string& unreadable : { std::string("[]"), std::string("{\"slots\": {}}"), std::string("not json"),
                                           "{\"slots\":" + std::string(100000, '[') })
    {
        const SectionResult bad = AiProducer::parseSectionReply(0, unreadable, sheet, held);
        EXPECT_EQ(bad.error, "a reply came back in a shape this build could not read") << unreadable.substr(0, 40);
        EXPECT_TRUE(bad.strips[0] && bad.strips[3]);
        EXPECT_TRUE(bad.parts[0].notes.empty());
    }
}

TEST(WriterAnswer, APickRequestKeepsOnlyTheWritersStrips)
{
    AiProducer::Sheet sheet;
    sheet.slots[0].instrument = 0;
    sheet.slots[1].instrument = 11;
    sheet.slots[3].instrument = 5;
    sheet.slots[3].styleWords = { "dark" };
    sheet.notesOnly[0] = true;
    SectionResult r;
    r.strips[0] = r.strips[3] = true;
    r.styles[3] = { "crisp" };
    r.parts[3].notes = { { 0, 0.25, 0, 0.8f } };
    const library::SheetHead ask = AiProducer::slotsForSection(sheet, r);
    EXPECT_EQ(ask.slots[0].instrument, -1) << "a kept sample is not picked again";
    EXPECT_EQ(ask.slots[1].instrument, -1) << "another writer's strip";
    EXPECT_EQ(ask.slots[3].instrument, 5);
    EXPECT_EQ(ask.slots[3].styleWords, std::vector<std::string>{ "crisp" });
    EXPECT_TRUE(ask.slots[3].hasPart);
}
