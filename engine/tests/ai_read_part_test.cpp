#include "corvel/ai/AiProducer.h"

#include <gtest/gtest.h>

using namespace corvel;
using corvel::ui::AiProducer;

namespace
{
constexpr int kKick = 0, kDrumLoops = 9, kBass = 11, kKeys = 12, kChords = 13, kLeads = 14;

juce::var json(const char* text) { return juce::JSON::parse(juce::String::fromUTF8(text)); }

struct Read
{
    bool notes = false;
    Pattern pattern;
};

Read read(const char* part, int instrument, int root = -1, const char* gridKey = "grid")
{
    Read r;
    r.pattern.notes = { Note{ 0, 1, 5, 1 } }; // whatever was there before is replaced
    r.notes = AiProducer::readPart(json(part), instrument, root, gridKey, r.pattern);
    return r;
}

std::vector<double> startsOf(const NoteList& notes)
{
    std::vector<double> starts;
    for (const Note& n : notes)
        starts.push_back(n.start);
    return starts;
}
} // namespace

TEST(ReadPart, DrumLanesAndTheirLengths)
{
    struct Case
    {
        const char* name;
        const char* part;
        std::vector<double> starts;
        double lengthBeats;
    };
    const Case cases[] = {
        { "one bar", R"({"grid": "x...x...x...x..."})", { 0, 1, 2, 3 }, 4 },
        { "eight steps: not whole bars, length from bars", R"({"bars": 2, "grid": "X.g.x..."})", { 0, 0.5, 1 }, 8 },
        { "two bars override bars",
          R"({"bars": 1, "grid": "x...x...|x...x...x...x...|x...x..."})",
          { 0, 1, 2, 3, 4, 5, 6, 7 },
          8 },
        { "three bars are no allowed count",
          R"({"bars": 4, "grid": "x...x...x...x...x...x...x...x...x...x...x...x..."})",
          { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 },
          16 },
        { "three bars cut by a one-bar length",
          R"({"grid": "x...x...x...x...x...x...x...x...x...x...x...x..."})",
          { 0, 1, 2, 3 },
          4 },
        { "pitch tokens on a kick strip",
          R"({"grid": "0 . 0 . 0 . 0 . 0 . 0 . 0 . 0 ."})",
          { 0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5 },
          4 },
    };
    for (const Case& c : cases)
    {
        const Read r = read(c.part, kKick);
        EXPECT_EQ(startsOf(r.pattern.notes), c.starts) << c.name;
        EXPECT_EQ(r.pattern.lengthBeats, c.lengthBeats) << c.name;
        for (const Note& n : r.pattern.notes)
            EXPECT_EQ(n.semi, 0) << c.name;
    }
    const Read accents = read(R"({"bars": 2, "grid": "X.g.x..."})", kKick);
    ASSERT_EQ(accents.pattern.notes.size(), 3u);
    EXPECT_FLOAT_EQ(accents.pattern.notes[0].vel, 1.0f);
    EXPECT_FLOAT_EQ(accents.pattern.notes[1].vel, 0.4f);
    EXPECT_FLOAT_EQ(accents.pattern.notes[2].vel, 0.8f);
}

TEST(ReadPart, BassLineInAWithHoldsAccentsAndGhosts)
{
    const Read r = read(R"({"bars": 1, "mode": "sequenced", "grid": "0 - - - 7 . . . 12! . . . 0~ . . ."})", kBass, 9);
    ASSERT_TRUE(r.notes);
    ASSERT_EQ(r.pattern.notes.size(), 4u);
    const double starts[] = { 0, 1, 2, 3 }, lengths[] = { 1, 0.25, 0.25, 0.25 };
    const int pitches[] = { -3, 4, -3, -3 };
    const float velocities[] = { 0.8f, 0.8f, 1.0f, 0.5f };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(r.pattern.notes[i].start, starts[i]) << i;
        EXPECT_EQ(r.pattern.notes[i].len, lengths[i]) << i;
        EXPECT_EQ(r.pattern.notes[i].semi, pitches[i]) << i;
        EXPECT_FLOAT_EQ(r.pattern.notes[i].vel, velocities[i]) << i;
    }
}

TEST(ReadPart, ChordTokensByStrip)
{
    struct Case
    {
        const char* name;
        const char* grid;
        int instrument;
        std::vector<int> pitches;
        double lengthBeats; // 8 when the grid is not well-formed and "bars" says 2
    };
    const Case cases[] = {
        { "a quality stacks on keys", "0:m7 . . . . . . . . . . . . . . .", kKeys, { 0, 3, 7, 10 }, 4 },
        { "a chord sample takes the root", "0:m7 . . . . . . . . . . . . . . .", kChords, { 0 }, 4 },
        { "a spelled stack on a chord sample keeps the lowest",
          "7+0 . . . . . . . . . . . . . . .",
          kChords,
          { 0 },
          4 },
        { "unknown quality: the root, not well-formed", "0:xyz . . . . . . . . . . . . . . .", kKeys, { 0 }, 8 },
        { "a drum lane on keys plays the root", "x...x...x...x...", kKeys, { 0, 0, 0, 0 }, 4 },
    };
    for (const Case& c : cases)
    {
        const std::string part = std::string(R"({"bars": 2, "grid": ")") + c.grid + "\"}";
        const Read r = read(part.c_str(), c.instrument);
        std::vector<int> pitches;
        for (const Note& n : r.pattern.notes)
            pitches.push_back(n.semi);
        EXPECT_EQ(pitches, c.pitches) << c.name;
        EXPECT_EQ(r.pattern.lengthBeats, c.lengthBeats) << c.name;
    }
}

TEST(ReadPart, AMalformedTokenCostsItsStepAndNothingElse)
{
    for (const char* bad : { "!7", "12345", "a", "..", "+7", "7+", "--" })
    {
        const std::string part = std::string(R"({"bars": 2, "grid": "0 )") + bad + R"( 7 . . . . . . . . . . . . ."})";
        const Read r = read(part.c_str(), kLeads);
        EXPECT_EQ(startsOf(r.pattern.notes), (std::vector<double>{ 0, 0.5 })) << bad;
        EXPECT_EQ(r.pattern.lengthBeats, 8) << bad; // not well-formed, so "bars" holds
    }
}

TEST(ReadPart, GroovesBarsAndTheNotesList)
{
    struct Case
    {
        const char* name;
        const char* part;
        int instrument;
        bool notes;
        double lengthBeats;
        size_t count;
    };
    const Case cases[] = {
        { "groove in any case", R"({"bars": 2, "mode": "  Groove ", "grid": "x...x...x...x..."})", kKick, false, 8, 0 },
        { "drum loops are always groove", R"({"grid": "x...x...x...x..."})", kDrumLoops, false, 4, 0 },
        { "16 bars fold to 8", R"({"bars": 16})", kKick, false, 32, 0 },
        { "3 bars fold to 2", R"({"bars": 3})", kKick, false, 8, 0 },
        { "0 bars", R"({"bars": 0})", kKick, false, 4, 0 },
        { "minus 4 bars", R"({"bars": -4})", kKick, false, 4, 0 },
        { "bars as a text", R"({"bars": "2"})", kKick, false, 4, 0 },
        { "not an object", R"([1, 2])", kKick, false, 4, 0 },
        { "notes without a grid", R"({"notes": [{"beat": 1, "semi": 3}, {"len": 1}, 7, {"beat": 2, "len": 0}]})", kBass,
          true, 4, 2 },
        { "notes that are no list", R"({"notes": {"beat": 1}})", kBass, false, 4, 0 },
        { "an empty grid falls back to notes", R"({"grid": " ", "notes": [{"beat": 0}]})", kBass, true, 4, 1 },
        { "a variant never reads notes", R"({"notes": [{"beat": 0}]})", kBass, false, 4, 0 },
    };
    for (const Case& c : cases)
    {
        const bool variant = std::string(c.name).find("variant") != std::string::npos;
        const Read r = read(c.part, c.instrument, -1, variant ? "variant" : "grid");
        EXPECT_EQ(r.notes, c.notes) << c.name;
        EXPECT_EQ(r.pattern.lengthBeats, c.lengthBeats) << c.name;
        EXPECT_EQ(r.pattern.notes.size(), c.count) << c.name;
    }
    const Read listed = read(R"({"notes": [{"beat": 1, "semi": 15, "vel": 2}, {"beat": 2, "len": 0}]})", kBass);
    ASSERT_EQ(listed.pattern.notes.size(), 2u);
    EXPECT_EQ(listed.pattern.notes[0].semi, 3);
    EXPECT_EQ(listed.pattern.notes[0].vel, 1.0f);
    EXPECT_EQ(listed.pattern.notes[1].len, 1.0 / 32);
}

TEST(ReadPart, StrumOnKeysAndLeadsOnly)
{
    const char* part = R"({"strum": "TRUE ", "grid": ". . . . 0+4+7 . . . . . . . . . . ."})";
    const Read keys = read(part, kKeys, 0);
    ASSERT_EQ(keys.pattern.notes.size(), 3u);
    EXPECT_NEAR(keys.pattern.notes[1].start, 1.035, 1e-9);
    EXPECT_NEAR(keys.pattern.notes[2].start, 1.07, 1e-9);
    EXPECT_NEAR(keys.pattern.notes[2].len, 0.18, 1e-9);
    EXPECT_NEAR(read(part, kLeads, 0).pattern.notes[2].start, 1.07, 1e-9);
    const Read bass = read(part, kBass, 0);
    EXPECT_EQ(startsOf(bass.pattern.notes), (std::vector<double>{ 1, 1, 1 }));
}
