#include "corvel/library/SampleIndex.h"
#include "corvel/library/TagsCsv.h"

#include <gtest/gtest.h>

using namespace corvel::library;

namespace
{
SampleTags row(const std::string& path)
{
    SampleTags r;
    r.path = path;
    return r;
}

TagField<std::string> text(const char* value, float confidence, TagSource source)
{
    TagField<std::string> f;
    f.value = value;
    f.confidence = confidence;
    f.source = source;
    return f;
}

std::vector<std::string> pathsOf(const std::vector<const SampleTags*>& rows)
{
    std::vector<std::string> out;
    for (const auto* r : rows)
        out.push_back(r->path);
    return out;
}
} // namespace

TEST(SampleIndex, UpsertKeepsWhatTheMusicianSet)
{
    SampleIndex index;
    auto stored = row("C:/S/a.wav");
    stored.genre = text("house", 1.0f, TagSource::user);
    stored.kind.source = TagSource::user; // cleared by the musician
    stored.kind.confidence = 1.0f;
    stored.bpm.value = 90;
    stored.bpm.confidence = 0.8f;
    stored.bpm.source = TagSource::filename;
    stored.asked = 3;
    EXPECT_EQ(index.upsert({ row(""), stored, row("") }), 1u);

    auto reanalysed = row("C:/S/a.wav");
    reanalysed.genre = text("techno", 0.8f, TagSource::filename);
    reanalysed.kind.value = 0;
    reanalysed.kind.confidence = 0.8f;
    reanalysed.kind.source = TagSource::filename;
    EXPECT_EQ(index.upsert({ reanalysed }), 0u);

    const auto* got = index.find("C:/S/a.wav");
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->genre, stored.genre);
    EXPECT_EQ(got->kind, stored.kind) << "a cleared field stays cleared";
    EXPECT_FALSE(got->bpm.value) << "fields the musician did not set come from the new row";
    EXPECT_EQ(got->asked, 0);

    auto userAgain = row("C:/S/a.wav");
    userAgain.genre = text("disco", 1.0f, TagSource::user);
    index.upsert({ userAgain });
    EXPECT_EQ(index.find("C:/S/a.wav")->genre, userAgain.genre);

    EXPECT_EQ(index.find("c:/s/a.wav"), nullptr) << "paths compare as exact bytes";
    EXPECT_EQ(index.upsert({ row(""), row("") }), 0u);
    EXPECT_EQ(index.count(), 1u);
}

TEST(SampleIndex, RepeatedPathBecomesOneRowAtItsFirstPlace)
{
    SampleIndex index;
    index.upsert({ row("A.wav") });
    auto first = row("new.wav");
    first.notes = text("mine", 1.0f, TagSource::user);
    auto second = row("new.wav");
    second.notes = text("parser", 0.8f, TagSource::filename);
    second.bpm.value = 120;
    EXPECT_EQ(index.upsert({ first, row("B.wav"), second }), 2u);
    ASSERT_EQ(index.count(), 3u);
    EXPECT_EQ(index.rows[1].path, "new.wav");
    EXPECT_EQ(index.rows[1].notes, first.notes);
    EXPECT_EQ(index.rows[1].bpm.value, 120);

    // The same through the table: lines 2 and 5 hold one path.
    std::vector<SampleTags> lines = { row("x.wav"), row("y.wav"), row("z.wav"), row("x.wav") };
    lines[0].genre = text("house", 1.0f, TagSource::user);
    lines[3].genre = text("techno", 0.8f, TagSource::filename);
    const auto fromTable = SampleIndex::fromCsv(writeTagsCsv(lines));
    ASSERT_EQ(fromTable.count(), 3u);
    EXPECT_EQ(fromTable.rows[0].path, "x.wav");
    EXPECT_EQ(fromTable.rows[0].genre.value, "house");
    EXPECT_EQ(fromTable.find("z.wav"), &fromTable.rows[2]);
    EXPECT_EQ(SampleIndex::fromCsv(fromTable.toCsv()).rows, fromTable.rows);
}

TEST(SampleIndex, RemoveUnderTakesWholeFoldersOnly)
{
    SampleIndex index;
    index.upsert({ row("C:/Samples/Drums/kick.wav"), row("C:/Samples/Drums2/kick.wav"),
                   row("C:/Samples/Drums/sub/snare.wav"), row("/home/mia/Drums/hat.wav") });
    EXPECT_EQ(index.removeUnder(""), 0);
    EXPECT_EQ(index.removeUnder("C:/Samples/Drums/"), 2);
    ASSERT_EQ(index.count(), 2u);
    EXPECT_EQ(index.rows[0].path, "C:/Samples/Drums2/kick.wav");
    EXPECT_EQ(index.find("/home/mia/Drums/hat.wav"), &index.rows[1]);
    EXPECT_EQ(index.find("C:/Samples/Drums/kick.wav"), nullptr);

    index.clear();
    EXPECT_EQ(index.count(), 0u);
    EXPECT_TRUE(index.byPath.empty());
}

TEST(SampleIndex, InstrumentLookups)
{
    SampleIndex index;
    auto add = [&index](const std::string& path, int instrument, const char* user) {
        auto r = row(path);
        if (instrument >= 0)
            r.instrument.value = instrument;
        if (user)
            r.userInstrument.value = user;
        index.upsert({ r });
    };
    add("kick.wav", 0, nullptr);
    add("snare.wav", 2, nullptr);
    add("clap.wav", 3, nullptr);
    add("conga.wav", 4, nullptr);
    add("808.wav", 10, nullptr);
    add("bass.wav", 11, nullptr);
    add("reese.wav", 11, "Reese");
    add("odd.wav", 25, nullptr);
    add("none.wav", -1, nullptr);

    EXPECT_TRUE(index.rowsOfInstrument(18).empty());
    EXPECT_TRUE(index.rowsOfInstrument(-1).empty());
    EXPECT_EQ(pathsOf(index.rowsOfInstrument(11)), (std::vector<std::string>{ "bass.wav", "reese.wav" }));
    EXPECT_TRUE(index.rowsForUserInstrument(11, "").empty());
    EXPECT_EQ(pathsOf(index.rowsForUserInstrument(11, "Reese")), (std::vector<std::string>{ "reese.wav" }));
    EXPECT_TRUE(index.rowsForUserInstrument(11, "reese").empty());

    EXPECT_EQ(pathsOf(index.rowsInFamily(1)), (std::vector<std::string>{ "snare.wav", "clap.wav", "conga.wav" }));
    EXPECT_EQ(pathsOf(index.rowsInFamily(-1)), (std::vector<std::string>{ "odd.wav", "none.wav" }));

    struct Case
    {
        int family, instrument;
        const char* name;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        { 4, -1, "", { "808.wav", "bass.wav", "reese.wav" } },
        { 4, 11, "Reese", { "reese.wav" } },
        { 4, 11, "Wobble", { "bass.wav", "reese.wav" } },
        { 4, 11, "", { "bass.wav", "reese.wav" } },
        { 4, 18, "Reese", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(pathsOf(index.candidates(c.family, c.instrument, c.name)), c.expected)
            << c.family << " " << c.instrument << " " << c.name;
}
