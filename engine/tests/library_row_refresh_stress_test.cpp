// The library's large-table work shares its rows out among threads: the refresh at the load and
// after a vocabulary change, and the reading and writing of tags.csv. Here each runs on enough
// rows for the threads, under ThreadSanitizer too, and must give what one thread alone gives.

#include "corvel/library/NameParser.h"
#include "corvel/library/RowRefresh.h"
#include "corvel/library/SampleIndex.h"
#include "corvel/library/TagsCsv.h"

#include <gtest/gtest.h>

using namespace corvel::library;

namespace
{
UserVocab vocabulary()
{
    UserVocab v;
    EXPECT_EQ(v.addInstrument({ "juno", 13, { "junochords" } }), "");
    UserWord w;
    w.name = "sunday";
    w.genre = "lo-fi";
    w.style = { "warm" };
    EXPECT_EQ(v.addWord(w), "");
    return v;
}

// What the library did before refreshing in place: each step on a copy of every row, then the
// copies upserted over the rows, whose merge keeps every field the musician set.
std::vector<SampleTags> refreshedByUpsert(const std::vector<SampleTags>& rows, const UserVocab& vocab, bool name)
{
    SampleIndex index;
    index.upsert(rows);
    auto copy = index.rows;
    for (auto& row : copy)
    {
        if (name)
            row.refreshFromName();
        row.applyUserVocab(vocab);
        row.dropStaleUserInstrument(vocab);
    }
    index.upsert(copy);
    return index.rows;
}
} // namespace

TEST(RowRefresh, InPlaceAndOnThreadsItEndsAsTheUpsertOfRefreshedCopies)
{
    const auto vocab = vocabulary();
    std::vector<SampleTags> rows;
    const char* names[] = { "Juno Chords/Sunday Keys 01.wav", "Kicks/Kick01.wav",  "Loops/Drum_Loop_120bpm.wav",
                            "Sunday/junochords_Am.wav",       "Pads/Warm Pad.wav", "x/y.wav" };
    for (int i = 0; i < 9000; ++i) // enough for the threads to share the rows out
    {
        SampleTags row;
        row.path = "/home/mia/Samples/" + std::to_string(i) + "/" + names[i % 6];
        if (i % 7 == 0)
            row.style = tagField<std::string>("dark", 0.6f, TagSource::ai);
        if (i % 11 == 0) // an own instrument the vocabulary no longer has: kept only when set by hand
        {
            row.instrument = tagField<int32_t>(11, 0.9f, TagSource::ai);
            row.userInstrument
                = tagField<std::string>("reese", i % 2 ? 1.0f : 0.8f, i % 2 ? TagSource::user : TagSource::ai);
        }
        rows.push_back(row);
    }
    for (const auto steps : { RefreshSteps::nameAndVocabulary, RefreshSteps::vocabulary })
    {
        const bool name = steps == RefreshSteps::nameAndVocabulary;
        const auto expected = refreshedByUpsert(rows, vocab, name);
        auto inPlace = rows;
        const size_t changed = refreshRows(inPlace, vocab, steps);
        EXPECT_GT(changed, 0u);
        ASSERT_EQ(inPlace.size(), expected.size());
        for (size_t i = 0; i < inPlace.size(); ++i)
            ASSERT_EQ(inPlace[i], expected[i]) << inPlace[i].path;
        // Every row that changed counts once, as each row of the upserted copies did.
        size_t differ = 0;
        for (size_t i = 0; i < rows.size(); ++i)
            differ += size_t(! (rows[i] == expected[i]));
        EXPECT_GE(changed, differ);
    }
}

TEST(RowRefresh, ALargeTableWrittenAndReadOnThreadsComesBackWhole)
{
    std::vector<SampleTags> rows;
    for (int i = 0; i < 9000; ++i)
    {
        auto row = parseSampleName("/home/mia/Samples/Pack " + std::to_string(i / 300) + "/Kick" + std::to_string(i)
                                   + (i % 3 ? "_124bpm_Am.wav" : ", hard.wav"));
        if (i % 13 == 0)
            row.notes = tagField<std::string>("take\r\nagain \"quoted\"", 1.0f, TagSource::user);
        rows.push_back(row);
    }
    const auto file = writeTagsFile(rows);
    std::string oneByOne = std::string(kTagsCsvHeader) + "\r\n";
    for (const auto& row : rows) // a table of one row at a time never uses threads
    {
        const auto single = writeTagsFile({ row });
        oneByOne += single.substr(single.find('\n') + 1);
    }
    EXPECT_EQ(file, oneByOne);
    EXPECT_EQ(readTagsCsv(file), rows);

    // As a save hands it to the disk: part by part, the same bytes; a writer that gives up is
    // handed nothing more.
    std::string streamed;
    int parts = 0;
    EXPECT_TRUE(writeTagsFile(rows, [&](std::string_view part) {
        streamed.append(part);
        return ++parts > 0;
    }));
    EXPECT_EQ(streamed, file);
    EXPECT_GT(parts, 2);
    int handed = 0;
    EXPECT_FALSE(writeTagsFile(rows, [&handed](std::string_view) { return ++handed < 3; }));
    EXPECT_EQ(handed, 3);
}
