#include "corvel/library/Crates.h"

#include <gtest/gtest.h>

using namespace corvel::library;

namespace
{
constexpr int kKick = 0, kBass = 11, kKeys = 12, kLeads = 14, kVocals = 15;

SampleTags row(const std::string& path, int instrument, std::optional<int> kind = {}, const char* style = nullptr)
{
    SampleTags r;
    r.path = path;
    r.instrument = tagField<int32_t>(instrument, 0.8f, TagSource::filename);
    if (kind)
        r.kind = tagField<int32_t>(*kind, 0.8f, TagSource::filename);
    if (style != nullptr)
        r.style = tagField<std::string>(style, 0.8f, TagSource::filename);
    return r;
}

/** Every instrument gets `perInstrument` rows, alternating loops and one-shots, some with style words. */
SampleIndex generatedLibrary(int perInstrument)
{
    std::vector<SampleTags> rows;
    for (int instrument = 0; instrument < 18; ++instrument)
        for (int i = 0; i < perInstrument; ++i)
            rows.push_back(row("/lib/" + std::to_string(instrument) + "/s" + std::to_string(i) + ".wav", instrument,
                               i % 2, i % 3 == 0 ? "dark" : nullptr));
    SampleIndex index;
    index.upsert(rows);
    return index;
}

SheetHead sheetOf(std::initializer_list<int> instruments)
{
    SheetHead sheet;
    size_t s = 0;
    for (const int instrument : instruments)
        sheet.slots[s++].instrument = instrument;
    for (; s < sheet.slots.size(); ++s)
        sheet.slots[s].instrument = -1;
    return sheet;
}

int instrumentOf(const SampleIndex& index, const CrateEntry& entry)
{
    const SampleTags* r = crateRow(index, entry);
    return r != nullptr ? *r->instrument.value : -100;
}
} // namespace

TEST(Crates, DeterministicAlternatingAndSlotSeeded)
{
    const SampleIndex index = generatedLibrary(20);
    SheetHead sheet = sheetOf({ kKick, kBass, kKeys, kVocals, 3, 5, 9, 17 });
    sheet.slots[0].oneShot = true;
    const auto crates = cratesForSheet(index, sheet, 42, nullptr);
    EXPECT_EQ(cratesForSheet(index, sheet, 42, nullptr), crates);
    EXPECT_NE(cratesForSheet(index, sheet, 43, nullptr), crates);

    for (size_t s = 0; s < crates.size(); ++s)
    {
        const Crate& crate = crates[s];
        ASSERT_EQ(crate.size(), 10u) << s;
        for (size_t j = 0; j < crate.size(); ++j)
        {
            EXPECT_EQ(crate[j].wild, j % 2 == 1) << "ranked, wild, ranked, ... in slot " << s;
            EXPECT_EQ(instrumentOf(index, crate[j]), sheet.slots[s].instrument) << "20 candidates fill the crate";
            for (size_t k = 0; k < j; ++k)
                EXPECT_NE(crate[k].path, crate[j].path) << "no row twice";
        }
    }

    // The same request in another slot draws another wild order; the ranked picks stay.
    const Crate first = crateForSlot(index, sheet, sheet.slots[1], 42, nullptr, 1);
    const Crate other = crateForSlot(index, sheet, sheet.slots[1], 42, nullptr, 2);
    std::vector<std::string> firstWild, otherWild;
    for (size_t j = 0; j < first.size(); ++j)
    {
        if (first[j].wild)
        {
            firstWild.push_back(first[j].path);
            otherWild.push_back(other[j].path);
        }
        else
            EXPECT_EQ(first[j], other[j]);
    }
    EXPECT_NE(firstWild, otherWild);
}

TEST(Crates, WidenStepByStep)
{
    // Two bass rows, no other instrument of the family but an 808; keys with a leads row beside.
    SampleIndex index;
    index.upsert({ row("/b/bass1.wav", kBass), row("/b/bass2.wav", kBass), row("/b/808a.wav", 10),
                   row("/b/808b.wav", 10), row("/k/keys.wav", kKeys), row("/k/chords.wav", 13),
                   row("/v/vox.wav", kVocals), row("/v/lead.wav", kLeads), row("/b/far.wav", kBass) });
    index.rows.back().bpm = tagField<int32_t>(300, 1.0f, TagSource::user);
    SheetHead sheet = sheetOf({ kBass, kKeys, kVocals, 40 });
    sheet.target.bpm = 120;

    const auto crates = cratesForSheet(index, sheet, 1, nullptr);
    ASSERT_EQ(crates[0].size(), 4u) << "both bass rows ranked, the family's 808s wild, the far row excluded";
    EXPECT_FALSE(crates[0][0].wild);
    EXPECT_TRUE(crates[0][1].wild);
    EXPECT_FALSE(crates[0][2].wild);
    EXPECT_TRUE(crates[0][3].wild);
    EXPECT_EQ(instrumentOf(index, crates[0][1]), 10);

    EXPECT_EQ(crates[1].size(), 1u) << "keys/piano never widens to its family";
    ASSERT_EQ(crates[2].size(), 2u) << "vocals widen to the family of leads and vocals";
    EXPECT_EQ(crates[2][1].path, "/v/lead.wav");
    EXPECT_TRUE(crates[3].empty()) << "an instrument outside 0..17";
    EXPECT_TRUE(crates[4].empty());

    sheet.slots[0].exact = true;
    EXPECT_EQ(crateForSlot(index, sheet, sheet.slots[0], 1, nullptr, 1).size(), 2u)
        << "an exact slot stays on its candidates";
}

TEST(Crates, WhenNothingFitsTheBriefTheBestOfTheInstrumentStillFillsTheCrate)
{
    // Every row is far off the brief's tempo, so every candidate scores below zero.
    const auto tempo = [](SampleTags r, int bpm) {
        r.bpm = tagField<int32_t>(bpm, 1.0f, TagSource::user);
        return r;
    };
    SampleIndex index;
    index.upsert({ tempo(row("/b/bass70.wav", kBass, 0), 70), tempo(row("/b/bass300.wav", kBass, 0), 300),
                   tempo(row("/b/808.wav", 10, 0), 70), tempo(row("/m/lead.wav", kLeads, 0), 300),
                   tempo(row("/k/chords.wav", 13, 0), 300) });
    SheetHead sheet = sheetOf({ kBass, kVocals, kKeys });
    sheet.target.bpm = 128;
    ASSERT_LT(index.rows[0].score(sheet.target, sheet.slots[0]), 0.0f);

    const auto crates = cratesForSheet(index, sheet, 1, nullptr);
    ASSERT_EQ(crates[0].size(), 1u);
    EXPECT_EQ(instrumentOf(index, crates[0][0]), kBass) << "a bass, not the family's 808";
    EXPECT_FALSE(crates[0][0].wild);
    ASSERT_EQ(crates[1].size(), 1u) << "no vocals at all: the best of the family";
    EXPECT_EQ(crates[1][0].path, "/m/lead.wav");
    EXPECT_TRUE(crates[2].empty()) << "keys never take the family's chords";

    sheet.slots[1].exact = true;
    EXPECT_TRUE(crateForSlot(index, sheet, sheet.slots[1], 1, nullptr, 2).empty())
        << "an exact slot stays on its instrument";
}

TEST(Crates, EntriesResolveAgainstTheRowsAsTheyStandNow)
{
    SampleIndex index = generatedLibrary(3);
    const auto crates = cratesForSheet(index, sheetOf({ kKick }), 5, nullptr);
    ASSERT_FALSE(crates[0].empty());
    const CrateEntry entry = crates[0][0];
    // Rows added after the crate was built move the vector's storage; the entry still resolves.
    for (int i = 0; i < 1000; ++i)
        index.upsert({ row("/more/" + std::to_string(i) + ".wav", kBass) });
    ASSERT_NE(crateRow(index, entry), nullptr);
    EXPECT_EQ(crateRow(index, entry)->path, entry.path);
    index.removeUnder("/lib/");
    EXPECT_EQ(crateRow(index, entry), nullptr);
}

TEST(PickRanked, KindQuotas)
{
    struct Case
    {
        const char* name;
        std::string kinds; // per ranked row: 'o' one-shot, 'l' loop, '?' unknown
        std::string picked;
    };
    const Case cases[] = {
        { "ten one-shots then two loops", "oooooooooll",
          "ooo"
          "ll" },
        { "all loops: the top five", "lllllll", "lllll" },
        { "fewer than five: all", "ol?", "ol?" },
        { "unknown kinds pass over in the quota walk", "??????ol", "???ol" },
        { "one loop among one-shots", "oooooool",
          "oooo"
          "l" },
        { "empty", "", "" },
    };
    for (const Case& c : cases)
    {
        std::vector<SampleTags> rows;
        for (size_t i = 0; i < c.kinds.size(); ++i)
            rows.push_back(row("/r" + std::to_string(i), kKick,
                               c.kinds[i] == '?' ? std::nullopt : std::optional<int>(c.kinds[i] == 'o' ? 1 : 0)));
        std::vector<const SampleTags*> ranking;
        for (const auto& r : rows)
            ranking.push_back(&r);
        std::string picked;
        for (const SampleTags* r : pickRanked(ranking))
            picked += ! r->kind.value ? '?' : *r->kind.value != 0 ? 'o' : 'l';
        EXPECT_EQ(picked, c.picked) << c.name;
    }
}

TEST(PickWild, ShuffledThenUnservedAndWordlessFirst)
{
    std::vector<SampleTags> rows;
    for (int i = 0; i < 12; ++i)
        rows.push_back(row("/w/" + std::to_string(i), kKick, {}, i % 2 == 0 ? "dark" : nullptr));
    std::vector<const SampleTags*> eligible;
    for (const auto& r : rows)
        eligible.push_back(&r);
    ServedHistory served = { "/w/1", "/w/2", "/w/3" };

    std::mt19937 rng(7);
    std::vector<const SampleTags*> wild;
    pickWild(eligible, rng, &served, 12, wild);
    ASSERT_EQ(wild.size(), 12u);
    // Order of the parts: wordless unserved, wordless served, worded unserved, worded served.
    int lastPart = 0;
    for (const SampleTags* r : wild)
    {
        const int part = (r->style.value ? 2 : 0) + (wasServed(served, r->path) ? 1 : 0);
        EXPECT_GE(part, lastPart) << r->path;
        lastPart = part;
    }

    std::mt19937 again(7);
    std::vector<const SampleTags*> same;
    pickWild(eligible, again, &served, 12, same);
    EXPECT_EQ(same, wild);

    std::mt19937 third(7);
    std::vector<const SampleTags*> few = { wild.front() };
    pickWild({}, third, nullptr, 3, few);
    pickWild(eligible, third, nullptr, 3, few);
    EXPECT_EQ(few.size(), 4u) << "appends at most the count";
}

TEST(ServedHistory, RecordParseAndText)
{
    struct Case
    {
        const char* name;
        std::string text;
        ServedHistory history;
    };
    const Case cases[] = {
        { "CR LF, empty line, repeat moves to the back", "a\r\nb\n\na\n", { "b", "a" } },
        { "last line without LF, trailing blank kept",
          "C:/x.wav\n/home/m/y.wav \n/z",
          { "C:/x.wav", "/home/m/y.wav ", "/z" } },
        { "only one CR dropped", "a\r\r\n", { "a\r" } },
        { "empty", "", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseServed(c.text), c.history) << c.name;

    std::string many;
    for (int i = 0; i < 150; ++i)
        many += "/s/" + std::to_string(i) + ".wav\n";
    const ServedHistory last = parseServed(many);
    ASSERT_EQ(last.size(), 100u);
    EXPECT_EQ(last.front(), "/s/50.wav");
    EXPECT_EQ(servedText(last), many.substr(many.find("/s/50.wav")));
    EXPECT_EQ(servedText({}), "");

    ServedHistory h = { "a", "b" };
    noteServed(h, "");
    noteServed(h, "a");
    EXPECT_EQ(h, (ServedHistory{ "b", "a" }));
    for (int i = 0; i < 98; ++i)
        noteServed(h, "n" + std::to_string(i));
    EXPECT_EQ(h.size(), 100u);
    EXPECT_EQ(h.front(), "b");
    noteServed(h, "n98");
    EXPECT_EQ(h.size(), 100u);
    EXPECT_EQ(h.front(), "a") << "the 101st distinct path drops only the oldest";

    const SampleTags r = row("a", kKick);
    EXPECT_FLOAT_EQ(repeatPenalty(r, &h), 1.0f);
    EXPECT_FLOAT_EQ(repeatPenalty(r, nullptr), 0.0f);
    EXPECT_FALSE(wasServed(h, "A"));
}
