#include "corvel/library/TagFilter.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace corvel::library;

namespace
{
constexpr int kKick = 0, kSnare = 2, kBass = 11;

struct RowSpec
{
    std::string path;
    std::optional<int> instrument;
    std::optional<std::string> genre;
    std::optional<std::string> genre2;
    std::optional<std::string> style;
    std::optional<std::string> userInstrument;
    std::optional<int> bpm;
};

SampleTags make(const RowSpec& spec)
{
    SampleTags r;
    r.path = spec.path;
    auto set = [](auto& field, const auto& value) {
        if (value)
            field = tagField(*value, 0.8f, TagSource::filename);
    };
    if (spec.instrument)
        r.instrument = tagField<int32_t>(*spec.instrument, 0.8f, TagSource::filename);
    set(r.genre, spec.genre);
    set(r.genre2, spec.genre2);
    set(r.style, spec.style);
    set(r.userInstrument, spec.userInstrument);
    if (spec.bpm)
        r.bpm = tagField<int32_t>(*spec.bpm, 0.8f, TagSource::filename);
    return r;
}

UserWord word(const std::string& name, int band, std::optional<std::string> genre, std::vector<std::string> style = {},
              std::optional<int> low = {})
{
    UserWord w;
    w.name = name;
    w.band = band;
    w.genre = std::move(genre);
    w.style = std::move(style);
    w.bpmLow = low;
    return w;
}

SampleIndex library()
{
    SampleIndex index;
    index.upsert({
        make({ "/lib/a/kick techno.wav", kKick, "techno", {}, "dark", {}, 128 }),
        make({ "/lib/a/snare.wav", kSnare, "disco", "house", "warm dark", {}, 120 }),
        make({ "/lib/b/reese.wav", kBass, "house", {}, "dark dark", "reese", 90 }),
        make({ "/lib/b/plain.wav", kBass, "disco", "disco", {}, {}, {} }),
        make({ "/other/kick.wav", kKick, {}, {}, {}, {}, {} }),
    });
    return index;
}

std::vector<std::string> paths(const std::vector<const SampleTags*>& rows)
{
    std::vector<std::string> out;
    for (const auto* r : rows)
        out.push_back(r->path);
    return out;
}
} // namespace

TEST(TagFilter, BandsWidenWithinAndNarrowAcross)
{
    const SampleIndex index = library();
    struct Case
    {
        const char* name;
        TagFilter filter;
        std::vector<std::string> passing;
    };
    auto filterOf = [](auto&& set) {
        TagFilter f;
        set(f);
        return f;
    };
    const Case cases[] = {
        { "empty passes all", {}, paths(filterRows({}, index)) },
        { "kick or snare, and house",
          filterOf([](TagFilter& f) {
              f.toggleInstrument(kKick);
              f.toggleInstrument(kSnare);
              f.toggleGenre("house");
          }),
          { "/lib/a/snare.wav" } },
        { "user instrument passes without its instrument chosen",
          filterOf([](TagFilter& f) {
              f.toggleInstrument(kKick);
              f.toggleUserInstrument("reese");
          }),
          { "/lib/a/kick techno.wav", "/lib/b/reese.wav", "/other/kick.wav" } },
        { "style band", filterOf([](TagFilter& f) { f.toggleStyle("warm"); }), { "/lib/a/snare.wav" } },
        { "folder prefix",
          filterOf([](TagFilter& f) { f.folder = "/lib/b/"; }),
          { "/lib/b/reese.wav", "/lib/b/plain.wav" } },
        { "a word that sets nothing passes no row",
          filterOf([](TagFilter& f) { f.toggleUserWord(word("empty", 1, {})); }),
          {} },
        { "a genre word with a tempo floor",
          filterOf([](TagFilter& f) { f.toggleUserWord(word("fast house", 0, "house", {}, 100)); }),
          { "/lib/a/snare.wav" } },
        { "a style word next to a chosen style",
          filterOf([](TagFilter& f) {
              f.toggleStyle("warm");
              f.toggleUserWord(word("darkhouse", 1, "house", { "dark" }));
          }),
          { "/lib/a/snare.wav", "/lib/b/reese.wav" } },
    };
    EXPECT_EQ(cases[0].passing.size(), index.rows.size());
    for (const Case& c : cases)
        EXPECT_EQ(paths(filterRows(c.filter, index)), c.passing) << c.name;
}

TEST(TagFilter, Toggles)
{
    TagFilter f;
    f.toggleGenre("house");
    f.toggleGenre("techno");
    f.toggleGenre("house");
    EXPECT_EQ(f.genres, std::vector<std::string>{ "techno" });
    f.toggleGenre("techno");
    EXPECT_TRUE(f.genres.empty());
    f.toggleInstrument(3);
    EXPECT_TRUE(f.hasInstrument(3));
    f.toggleInstrument(3);
    EXPECT_FALSE(f.hasInstrument(3));

    f.toggleUserWord(word("juno", 1, "house"));
    EXPECT_TRUE(f.hasUserWord("juno"));
    f.toggleUserWord(word("juno", 0, "techno", { "dark" })); // same name, other settings
    EXPECT_TRUE(f.words.empty());
    f.toggleStyle("dark");
    f.toggleUserInstrument("reese");
    EXPECT_TRUE(f.hasStyle("dark") && f.hasUserInstrument("reese") && ! f.hasStyle("Dark"));
}

TEST(TagFilter, BandCountsShowWhatEachChipAloneWouldShow)
{
    const SampleIndex index = library();
    UserVocab vocab;
    vocab.instruments.push_back({ "reese", kBass, {} });
    vocab.instruments.push_back({ "juno", 13, {} });
    vocab.words.push_back(word("discoish", 0, "disco"));
    vocab.words.push_back(word("murky", 1, {}, { "dark" }));

    const BandCriteria all = countBands(index.rows, {}, vocab);
    EXPECT_EQ(all.instruments[kKick], 2);
    EXPECT_EQ(all.instruments[kBass], 2);
    EXPECT_EQ(all.genres, (std::map<std::string, int>{ { "disco", 2 }, { "house", 2 }, { "techno", 1 } }))
        << "disco twice on one row counts once";
    EXPECT_EQ(all.styles, (std::map<std::string, int>{ { "dark", 4 }, { "warm", 1 } }))
        << "dark twice in one style counts twice";
    EXPECT_EQ(all.userInstruments, (std::map<std::string, int>{ { "juno", 0 }, { "reese", 1 } }));
    EXPECT_EQ(all.words, (std::map<std::string, int>{ { "discoish", 2 }, { "murky", 3 } }));

    TagFilter house;
    house.toggleGenre("house");
    const BandCriteria counted = countBands(index.rows, house, vocab);
    EXPECT_EQ(counted.genres.at("techno"), 1) << "the genre band is counted without its own chips";
    EXPECT_EQ(counted.instruments[kKick], 0);
    EXPECT_EQ(counted.instruments[kSnare], 1);
    EXPECT_EQ(counted.instruments[kBass], 1);
    EXPECT_EQ(counted.words.at("discoish"), 2) << "band-0 words count beside the genre chips";
    EXPECT_EQ(counted.words.at("murky"), 2) << "band-1 words count under the genre band";

    TagFilter folder;
    folder.folder = "/other/";
    EXPECT_EQ(countBands(index.rows, folder, vocab).instruments[kKick], 1);
}

TEST(SortRows, ColumnsDirectionsAndMissingValuesLast)
{
    auto rows = [] {
        std::vector<SampleTags> r;
        r.push_back(make({ "/x/B.wav", kBass, "house", "disco", "warm", {}, 120 }));
        r.push_back(make({ "/x/none.wav", {}, {}, {}, {}, {}, {} }));
        r.push_back(make({ "/x/a.wav", kKick, "techno", {}, "dark", {}, 90 }));
        r[0].kind = tagField<int32_t>(1, 0.8f, TagSource::filename);
        r[0].root = tagField<std::string>("C#", 0.8f, TagSource::filename);
        r[0].scale = tagField<std::string>("major", 0.8f, TagSource::filename);
        r[2].kind = tagField<int32_t>(0, 0.8f, TagSource::filename);
        r[2].root = tagField<std::string>("A", 0.8f, TagSource::filename);
        r[2].scale = tagField<std::string>("minor", 0.8f, TagSource::filename);
        return r;
    };
    struct Case
    {
        int column;
        bool ascending;
        std::vector<std::string> order; // file names
    };
    const Case cases[] = {
        { 0, true, { "B.wav", "none.wav", "a.wav" } },  { 1, true, { "a.wav", "B.wav", "none.wav" } },
        { 1, false, { "none.wav", "B.wav", "a.wav" } }, { 2, true, { "B.wav", "a.wav", "none.wav" } },
        { 3, true, { "a.wav", "B.wav", "none.wav" } },  { 4, true, { "a.wav", "B.wav", "none.wav" } },
        { 4, false, { "B.wav", "a.wav", "none.wav" } }, { 5, true, { "a.wav", "B.wav", "none.wav" } },
        { 5, false, { "B.wav", "a.wav", "none.wav" } }, { 6, true, { "B.wav", "a.wav", "none.wav" } },
        { 7, false, { "B.wav", "a.wav", "none.wav" } }, { 9, false, { "B.wav", "none.wav", "a.wav" } },
    };
    for (const Case& c : cases)
    {
        auto sorted = rows();
        sortRows(sorted, c.column, c.ascending);
        std::vector<std::string> names;
        for (const auto& r : sorted)
            names.push_back(r.fileName());
        EXPECT_EQ(names, c.order) << "column " << c.column << (c.ascending ? " up" : " down");
    }

    const auto unsorted = rows();
    EXPECT_EQ(sortText(unsorted[2], 5), "a minor");
    EXPECT_EQ(sortText(unsorted[0], 5), "c# major");
    EXPECT_EQ(sortText(unsorted[0], 6), "house+disco");
    EXPECT_EQ(sortText(unsorted[2], 3), "loop");
    EXPECT_EQ(sortText(unsorted[0], 3), "one-shot");
    EXPECT_EQ(sortText(unsorted[0], 1), "b.wav");
    EXPECT_EQ(sortText(make({ "/odd.wav", 40, {}, {}, {}, {}, {} }), 2), "unknown");
    EXPECT_EQ(lowerAscii("AbCÉ"), "abcÉ");

    // Equal texts keep their order in both directions.
    std::vector<SampleTags> same
        = { make({ "/1.wav", kKick, "house", {}, {}, {}, {} }), make({ "/2.wav", kKick, "house", {}, {}, {}, {} }) };
    for (const bool up : { true, false })
    {
        sortRows(same, 6, up);
        EXPECT_EQ(same[0].path, "/1.wav");
    }
}

TEST(SortRows, ALargeTableOfManyTextsSortsAsTheTextsCompare)
{
    // More distinct texts than the counting pass takes: names that share their first eight bytes,
    // differ only in case or length, carry bytes above 0x7F, or are empty (a path ending in "/").
    std::vector<SampleTags> rows;
    for (int i = 0; i < 12000; ++i)
    {
        const std::string n = std::to_string((i * 7919) % 12007);
        const std::string name = i % 5 == 0   ? "Kick Loop " + n
                                 : i % 5 == 1 ? "kick loop " + n + ".WAV"
                                 : i % 5 == 2 ? "été " + n
                                 : i % 5 == 3 ? "kick"
                                              : "";
        auto row = make({ "/lib/" + std::to_string(i % 3) + "/" + name, kKick, {}, {}, {}, {}, {} });
        if (i % 4 != 0)
            row.bpm = tagField<int32_t>(int32_t(60 + (i * 31) % 140), 0.9f, TagSource::filename);
        rows.push_back(row);
    }
    for (const int column : { 1, 4 })
        for (const bool up : { true, false })
        {
            // What sortRows must give: the plain comparison, stable, values before none.
            auto expected = rows;
            std::stable_sort(expected.begin(), expected.end(), [&](const SampleTags& x, const SampleTags& y) {
                if (column == 4)
                {
                    if (x.bpm.value.has_value() != y.bpm.value.has_value())
                        return x.bpm.value.has_value();
                    return x.bpm.value && (up ? *x.bpm.value < *y.bpm.value : *y.bpm.value < *x.bpm.value);
                }
                const auto a = sortText(x, column), b = sortText(y, column);
                if (a.empty() != b.empty())
                    return ! a.empty();
                return ! a.empty() && (up ? a < b : b < a);
            });
            auto sorted = rows;
            sortRows(sorted, column, up);
            std::vector<const SampleTags*> pointers;
            for (const auto& row : rows)
                pointers.push_back(&row);
            const auto viaPointers = sortedRows(pointers, column, up);
            ASSERT_EQ(sorted.size(), expected.size());
            for (size_t i = 0; i < expected.size(); ++i)
            {
                ASSERT_EQ(sorted[i].path, expected[i].path)
                    << "column " << column << (up ? " up" : " down") << " at " << i;
                ASSERT_EQ(viaPointers[i]->path, expected[i].path) << "column " << column << " at " << i;
            }
        }
}
