// The work a large library shares out among threads: the start-up load that reads tags.csv beside
// the window's start, the producer's digests counted in parts, and a build's eight crates filled
// side by side. Each runs on enough rows for its threads, under ThreadSanitizer too, and must
// give what one thread alone gives.

#include "TempAppData.h"

#include "corvel/library/Crates.h"
#include "corvel/library/LibraryDigest.h"
#include "corvel/library/NameParser.h"
#include "corvel/library/Picks.h"
#include "corvel/library/TagLibrary.h"
#include "corvel/library/TagsCsv.h"

#include <gtest/gtest.h>

using namespace corvel::library;

namespace
{
SampleTags row(const std::string& path, int instrument, int kind, const char* genre, const char* style)
{
    SampleTags r;
    r.path = path;
    r.instrument = tagField<int32_t>(instrument, 0.9f, TagSource::folder);
    r.kind = tagField<int32_t>(kind, 0.9f, TagSource::filename);
    if (genre != nullptr)
        r.genre = tagField<std::string>(genre, 0.6f, TagSource::folder);
    if (style != nullptr)
        r.style = tagField<std::string>(style, 0.6f, TagSource::filename);
    return r;
}

/** `count` rows over every instrument, genres, style words, tempos and own instruments. */
SampleIndex largeLibrary(int count)
{
    const char* genres[] = { "house", "techno", "disco", nullptr };
    const char* styles[] = { "dark punchy", "warm", "warm rhodes", nullptr, "dark dark" };
    std::vector<SampleTags> rows;
    for (int i = 0; i < count; ++i)
    {
        auto r = row("/lib/Pack " + std::to_string(i % 37) + "/" + std::to_string(i) + ".wav", i % 18, i % 2,
                     genres[i % 4], styles[i % 5]);
        if (i % 3 != 0)
            r.bpm = tagField<int32_t>(int32_t(70 + i % 90), 0.9f, TagSource::filename);
        if (i % 7 == 0)
            r.userInstrument = tagField<std::string>(i % 2 ? "reese" : "rimshot", 0.8f, TagSource::ai);
        rows.push_back(r);
    }
    SampleIndex index;
    index.upsert(rows);
    return index;
}

UserVocab vocabulary()
{
    UserVocab vocab;
    vocab.instruments.push_back({ "rimshot", 0, {} });
    vocab.instruments.push_back({ "reese", 11, {} });
    UserWord gloomy;
    gloomy.name = "gloomy";
    gloomy.genre = "house";
    gloomy.style = { "dark" };
    vocab.words.push_back(gloomy);
    UserWord slow;
    slow.name = "slow";
    slow.bpmHigh = 90;
    vocab.words.push_back(slow);
    return vocab;
}
} // namespace

TEST(ThreadedLibraryWork, TheProducersDigestsCountedInPartsAreWhatEachInstrumentsRowsAloneGive)
{
    const SampleIndex index = largeLibrary(30000);
    const auto vocab = vocabulary();
    const auto start = startDigests(index, vocab);
    EXPECT_EQ(start.wide, wideDigest(index, vocab));
    EXPECT_EQ(start.crateSheets, crateSheets(index, vocab));
    for (int i = 0; i < kInstrumentCount; ++i)
    {
        // One instrument's rows alone, counted on this thread.
        EXPECT_EQ(start.crateSheets[size_t(i)], crateSheet(index, { i }, vocab)) << i;
        EXPECT_EQ(start.styles[size_t(i)], stylesOfInstrument(index, i)) << i;
    }
    // The whole library's lines and the words' counts against a plain count of the rows.
    size_t house = 0, gloomy = 0, slow = 0;
    for (const auto& r : index.rows)
    {
        house += size_t(r.genre.value == std::string("house"));
        gloomy += size_t(vocab.words[0].matches(r));
        slow += size_t(vocab.words[1].matches(r));
    }
    EXPECT_NE(start.wide.find("genres present: house(" + std::to_string(house) + ")"), std::string::npos);
    EXPECT_NE(start.wide.find("  gloomy = house + dark (" + std::to_string(gloomy) + " samples)"), std::string::npos);
    EXPECT_NE(start.wide.find("(" + std::to_string(slow) + " samples)"), std::string::npos);
    EXPECT_NE(start.wide.find("loops: 15000, one-shots: 15000, with a known key: 0, total: 30000"), std::string::npos);
}

TEST(ThreadedLibraryWork, EightCratesFilledSideBySideAreEachTheOneItsSlotGivesAlone)
{
    const SampleIndex index = largeLibrary(30000);
    SheetHead sheet;
    sheet.target.bpm = 124;
    sheet.target.genre = "house";
    const int instruments[kCrateSlots] = { 0, 2, 5, 9, 11, 13, 14, 16 };
    for (size_t s = 0; s < sheet.slots.size(); ++s)
    {
        sheet.slots[s].instrument = instruments[s];
        sheet.slots[s].styleWords = { "dark", "warm" };
        sheet.slots[s].oneShot = s < 4;
    }
    sheet.slots[4].userInstrument = "reese";
    ServedHistory served;
    for (int i = 0; i < 100; ++i)
        served.push_back(index.rows[size_t(i * 211)].path);
    const auto crates = cratesForSheet(index, sheet, 7, &served);
    for (int32_t slot = 1; slot <= kCrateSlots; ++slot)
    {
        EXPECT_FALSE(crates[size_t(slot - 1)].empty()) << slot;
        EXPECT_EQ(crates[size_t(slot - 1)], crateForSlot(index, sheet, sheet.slots[size_t(slot - 1)], 7, &served, slot))
            << slot;
    }
}

TEST(ThreadedLibraryWork, TheStartUpLoadsRowsAreTakenInWhereverTheyAreFirstNeeded)
{
    corvel::test::TempAppData appData;
    ASSERT_TRUE(appData.appData().createDirectory());
    std::vector<SampleTags> rows;
    for (int i = 0; i < 20000; ++i)
        rows.push_back(parseSampleName("/lib/Pack " + std::to_string(i % 40) + "/Kick" + std::to_string(i) + ".wav"));
    const std::string table = writeTagsCsv(rows);
    const auto tags = appData.appData().getChildFile("tags.csv");
    ASSERT_TRUE(tags.replaceWithData(table.data(), table.size()));

    // The first call after the start races the reading: it waits for the rows and takes them in.
    for (int round = 0; round < 3; ++round)
    {
        corvel::ui::TagLibrary library;
        library.startLoad();
        auto edited = rows[size_t(round * 997)];
        edited.bpm.setByUser(int32_t(100 + round));
        library.upsert({ edited });
        ASSERT_TRUE(library.rowsIn());
        EXPECT_EQ(library.index().count(), rows.size());
        EXPECT_EQ(library.find(edited.path)->bpm.value, 100 + round);
        EXPECT_TRUE(library.saveTags());
        // Written part by part as it was made: the table's bytes exactly.
        juce::MemoryBlock saved;
        ASSERT_TRUE(tags.loadFileAsData(saved));
        EXPECT_EQ(std::string(static_cast<const char*>(saved.getData()), saved.getSize()),
                  writeTagsFile(library.index().rows));
    }
    // Gone while it still reads: the library waits for its reading before it goes.
    for (int round = 0; round < 3; ++round)
    {
        corvel::ui::TagLibrary library;
        library.startLoad();
    }
    corvel::ui::TagLibrary reread;
    reread.load();
    EXPECT_EQ(reread.index().count(), rows.size());
}
