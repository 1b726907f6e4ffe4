#include "corvel/library/Picks.h"

#include <gtest/gtest.h>

#include <functional>

using namespace corvel::library;

namespace
{
constexpr int kKick = 0, kSnare = 2, kBass = 11, kChords = 13, kVocals = 15;

/** A row with an instrument at confidence 0, so a score shows only the terms under test. */
SampleTags row(const std::string& path, int instrument, std::function<void(SampleTags&)> more = {})
{
    SampleTags r;
    r.path = path;
    r.instrument = tagField<int32_t>(instrument, 0.0f, TagSource::filename);
    if (more)
        more(r);
    return r;
}

std::function<void(SampleTags&)> withBpm(int bpm)
{
    return [bpm](SampleTags& r) { r.bpm = tagField<int32_t>(bpm, 0.8f, TagSource::filename); };
}

std::function<void(SampleTags&)> withKey(const char* root, const char* scale)
{
    return [root, scale](SampleTags& r) {
        r.root = tagField<std::string>(root, 0.8f, TagSource::filename);
        r.scale = tagField<std::string>(scale, 0.8f, TagSource::filename);
    };
}

std::function<void(SampleTags&)> withText(TagField<std::string> SampleTags::*field, const char* text)
{
    return [field, text](SampleTags& r) { r.*field = tagField<std::string>(text, 0.8f, TagSource::filename); };
}

std::function<void(SampleTags&)> withKind(int kind)
{
    return [kind](SampleTags& r) { r.kind = tagField<int32_t>(kind, 0.8f, TagSource::filename); };
}

Target targetWith(std::function<void(Target&)> set)
{
    Target t;
    set(t);
    return t;
}

std::vector<const SampleTags*> pointers(const std::vector<SampleTags>& rows)
{
    std::vector<const SampleTags*> out;
    for (const auto& r : rows)
        out.push_back(&r);
    return out;
}
} // namespace

TEST(SampleScore, Terms)
{
    struct Case
    {
        const char* name;
        SampleTags row;
        Target target;
        SlotAsk slot;
        float score;
    };
    const Target at120 = targetWith([](Target& t) { t.bpm = 120; });
    const Target aMinor = targetWith([](Target& t) {
        t.root = "A";
        t.scale = "minor";
    });
    const Target house = targetWith([](Target& t) { t.genre = "house"; });
    const Target houseThenTechno = targetWith([](Target& t) {
        t.genre = "disco";
        t.genre2 = "techno";
    });
    SlotAsk oneShot;
    oneShot.oneShot = true;
    SlotAsk slotWords;
    slotWords.styleWords = { "dry", "warm", "deep", "dark" };
    SlotAsk slotFolder;
    slotFolder.folder = std::make_pair("Mine", "/packs/mine/");
    const Target folderTarget = targetWith([](Target& t) { t.folder = std::make_pair("Other", "/packs/other/"); });
    // clang-format off
    const Case cases[] = {
        { "no instrument", [] { SampleTags r; r.path = "/a.wav"; return r; }(), {}, {}, -1.0f },
        { "empty path", row("", kKick), {}, {}, -1.0f },
        { "instrument confidence counts half", row("/k.wav", kKick, [](SampleTags& r) { r.instrument.confidence = 0.8f; }),
          {}, {}, 0.4f },
        { "tempo equal", row("/k.wav", kKick, withBpm(120)), at120, {}, 6.0f },
        { "tempo half time", row("/k.wav", kKick, withBpm(60)), at120, {}, 6.0f },
        { "tempo double time", row("/k.wav", kKick, withBpm(240)), at120, {}, 6.0f },
        { "tempo 3 off", row("/k.wav", kKick, withBpm(123)), at120, {}, 4.0f },
        { "tempo 10 off", row("/k.wav", kKick, withBpm(110)), at120, {}, 1.0f },
        { "tempo 25 off", row("/k.wav", kKick, withBpm(145)), at120, {}, -2.0f },
        { "tempo 27 off excludes", row("/k.wav", kKick, withBpm(147)), at120, {}, -1.0f },
        { "tempo 1 excludes", row("/k.wav", kKick, withBpm(1)), at120, {}, -1.0f },
        { "no target tempo", row("/k.wav", kKick, withBpm(147)), {}, {}, 0.0f },
        { "kick takes no key", row("/k.wav", kKick, withKey("C", "major")), aMinor, {}, 0.0f },
        { "bass A minor", row("/b.wav", kBass, withKey("A", "minor")), aMinor, {}, 4.5f },
        { "bass A major", row("/b.wav", kBass, withKey("A", "major")), aMinor, {}, 2.5f },
        { "bass C minor", row("/b.wav", kBass, withKey("C", "minor")), aMinor, {}, 0.0f },
        { "bass A dorian is minor", row("/b.wav", kBass, withKey("A", "dorian")), aMinor, {}, 4.5f },
        { "root texts as written", row("/b.wav", kChords, withKey("Bb", "minor")),
          targetWith([](Target& t) { t.root = "A#"; }), {}, -1.5f },
        { "genre equal", row("/k.wav", kKick, withText(&SampleTags::genre, "house")), house, {}, 2.5f },
        { "other genre", row("/k.wav", kKick, withText(&SampleTags::genre, "techno")), house, {}, -0.75f },
        { "genre2 equal", row("/k.wav", kKick, withText(&SampleTags::genre2, "house")), house, {}, 1.25f },
        { "no genre, named in the path", row("/Deep HOUSE/k.wav", kKick), house, {}, 1.5f },
        { "no genre, genre2 set", row("/house/k.wav", kKick, withText(&SampleTags::genre2, "techno")), house, {}, 0.0f },
        { "second genre as genre", row("/k.wav", kKick, withText(&SampleTags::genre, "techno")), houseThenTechno, {},
          -0.75f + 0.5f * 2.5f },
        { "second genre never subtracts", row("/k.wav", kKick, withText(&SampleTags::genre, "funk")), houseThenTechno,
          {}, -0.75f },
        { "one-shot wanted, one-shot", row("/k.wav", kKick, withKind(1)), {}, oneShot, 2.0f },
        { "one-shot wanted, loop", row("/k.wav", kKick, withKind(0)), {}, oneShot, -5.0f },
        { "one-shot wanted, no kind", row("/k.wav", kKick), {}, oneShot, 0.0f },
        { "target style tag as style word, in name, short", row("/warm dub/k.wav", kKick, withText(&SampleTags::style, "dark")),
          targetWith([](Target& t) { t.styleTags = { "dark", "warm", "dub" }; }), {}, 3.0f },
        { "slot words weighted, short only as style word",
          row("/dry/DEEP/k.wav", kKick, withText(&SampleTags::style, "warm dark")), {}, slotWords, 2.5f },
        { "target words longer than two in the name", row("/funky/Go/k.wav", kKick),
          targetWith([](Target& t) { t.styleWords = { "funk", "go", "zzz" }; }), {}, 1.0f },
        { "notes are searched too", row("/k.wav", kKick, withText(&SampleTags::notes, "Big FUNK hit")),
          targetWith([](Target& t) { t.styleWords = { "funk" }; }), {}, 1.0f },
        { "slot folder", row("/packs/mine/k.wav", kKick), folderTarget, slotFolder, kFolderBonus },
        { "slot folder overrides the target's", row("/packs/other/k.wav", kKick), folderTarget, slotFolder, 0.0f },
        { "target folder", row("/packs/other/k.wav", kKick), folderTarget, {}, kFolderBonus },
        { "path equal to the prefix", row("/packs/mine/", kKick), {}, slotFolder, 0.0f },
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.row.score(c.target, c.slot), c.score) << c.name;
    EXPECT_FLOAT_EQ(scoreForTarget(row("/k.wav", kKick, withKind(0)), {}), 0.0f);
}

TEST(SampleScore, MentionsAndStyleWords)
{
    const SampleTags r = row("/Packs/Deep-House/Kick.wav", kKick, [](SampleTags& s) {
        s.style = tagField<std::string>("dark warm", 0.8f, TagSource::filename);
        s.notes = tagField<std::string>("ROOMY", 0.8f, TagSource::ai);
    });
    EXPECT_TRUE(r.mentions("deep-house"));
    EXPECT_TRUE(r.mentions("roomy"));
    EXPECT_FALSE(r.mentions("Deep"));
    EXPECT_FALSE(r.mentions("kick.wav/"));
    EXPECT_TRUE(r.hasStyleWord("warm"));
    EXPECT_FALSE(r.hasStyleWord("war"));
    EXPECT_FALSE(r.hasStyleWord(""));
}

TEST(RankCandidates, OrderIsSeededPenalisedAndStable)
{
    std::vector<SampleTags> rows;
    for (int i = 0; i < 40; ++i)
        rows.push_back(row("/lib/kick " + std::to_string(i) + ".wav", kKick, withKind(i % 3 == 0 ? 1 : 0)));
    rows.push_back(row("/lib/excluded.wav", kKick, withBpm(200)));
    const auto all = pointers(rows);
    const Target target = targetWith([](Target& t) { t.bpm = 120; });

    const auto first = rankCandidates(all, target, {}, 7, 100, nullptr);
    EXPECT_EQ(first.size(), 40u) << "the excluded row is left out";
    EXPECT_EQ(rankCandidates(all, target, {}, 7, 100, nullptr), first);
    EXPECT_NE(rankCandidates(all, target, {}, 8, 100, nullptr), first) << "another seed, another order";
    EXPECT_EQ(rankCandidates(all, target, {}, 7, 3, nullptr),
              std::vector<const SampleTags*>(first.begin(), first.begin() + 3));
    EXPECT_TRUE(rankCandidates(all, target, {}, 7, 0, nullptr).empty());

    // Equal scores: the jitter alone orders them, so serving the top row moves it down exactly
    // by the penalty, below every row whose jitter is within one point of it.
    ServedHistory served = { first.front()->path };
    const auto penalised = rankCandidates(all, target, {}, 7, 100, &served);
    EXPECT_EQ(penalised.back(), first.front());
    EXPECT_EQ(rankCandidates(all, target, {}, 7, 100, nullptr), first) << "no history, no penalty";

    SlotAsk oneShot;
    oneShot.oneShot = true;
    rows.push_back(row("/lib/loop with a high score house.wav", kKick, [](SampleTags& r) {
        r.kind = tagField<int32_t>(0, 1.0f, TagSource::user);
        r.style = tagField<std::string>("warm", 1.0f, TagSource::user);
    }));
    SlotAsk warmOneShot = oneShot;
    warmOneShot.styleWords = { "warm" };
    const auto withLoop = rankCandidates(pointers(rows), target, warmOneShot, 7, 100, nullptr);
    for (size_t i = 0; i < withLoop.size(); ++i)
        EXPECT_EQ(*withLoop[i]->kind.value != 0, i < 14) << i << " one-shots first, whatever the key";
}

TEST(RankCandidates, KeyIsScorePlusSeededJitterAndTiesGoByPath)
{
    // 300 rows of one score: with 1000 jitter steps many share a key, and the path decides.
    std::vector<SampleTags> rows;
    for (int i = 0; i < 300; ++i)
        rows.push_back(row("/lib/" + std::to_string(i * 7919 % 300) + ".wav", kSnare));
    const int32_t seed = -12345;
    struct Expected
    {
        float key;
        const SampleTags* row;
    };
    std::vector<Expected> expected;
    for (const SampleTags& r : rows)
    {
        uint32_t h = uint32_t(seed) * 0x9E3779B1u;
        for (const char c : r.path)
            h = (h ^ uint32_t(static_cast<unsigned char>(c))) * 16777619u;
        expected.push_back({ float(h % 1000u) / 1000.0f * 0.9f, &r });
    }
    std::sort(expected.begin(), expected.end(), [](const Expected& a, const Expected& b) {
        return a.key != b.key ? a.key > b.key : a.row->path < b.row->path;
    });
    const auto ranked = rankCandidates(pointers(rows), {}, {}, seed, 300, nullptr);
    ASSERT_EQ(ranked.size(), expected.size());
    int ties = 0;
    for (size_t i = 0; i < ranked.size(); ++i)
    {
        EXPECT_EQ(ranked[i], expected[i].row) << i;
        ties += i > 0 && expected[i].key == expected[i - 1].key;
    }
    EXPECT_GT(ties, 0) << "the table should hold equal keys";
}

TEST(BestPerFamily, TopOfEachFamilyOrNull)
{
    SampleIndex index;
    index.upsert(
        { row("/k1.wav", kKick), row("/k2.wav", 1), row("/v.wav", kVocals), row("/far.wav", kBass, withBpm(200)) });
    const Target target = targetWith([](Target& t) { t.bpm = 120; });
    const auto best = bestPerFamily(index, target, 3, nullptr);
    const auto drums = rankCandidates(index.rowsInFamily(0), target, {}, 3, 1, nullptr);
    EXPECT_EQ(best[0], drums.front());
    EXPECT_EQ(best[6], index.find("/v.wav"));
    EXPECT_EQ(best[4], nullptr) << "the only bass is excluded by its tempo";
    EXPECT_EQ(best[1], nullptr);
}

TEST(StylesOfInstrument, MostUsedFirstTiesInTableOrder)
{
    SampleIndex index;
    index.upsert({ row("/1.wav", kBass, withText(&SampleTags::style, "warm dark")),
                   row("/2.wav", kBass, withText(&SampleTags::style, "warm notaword")),
                   row("/3.wav", kBass, withText(&SampleTags::style, "gritty")),
                   row("/4.wav", kKick, withText(&SampleTags::style, "dark dark")) });
    // dark and gritty both count once: the style table's order decides.
    EXPECT_EQ(stylesOfInstrument(index, kBass), (std::vector<std::string>{ "warm", "dark", "gritty" }));
    EXPECT_EQ(stylesOfInstrument(index, kKick), std::vector<std::string>{ "dark" });
    EXPECT_TRUE(stylesOfInstrument(index, 18).empty());
    EXPECT_TRUE(stylesOfInstrument(index, -1).empty());
    const auto all = stylesOfInstruments(index);
    for (int i = 0; i < kInstrumentCount; ++i)
        EXPECT_EQ(all[size_t(i)], stylesOfInstrument(index, i)) << i;
}
