#include "corvel/library/Families.h"
#include "corvel/library/FolderGroups.h"
#include "corvel/library/WordTables.h"

#include <gtest/gtest.h>

using namespace corvel::library;

TEST(Families, CoverEveryInstrumentOnce)
{
    int next = 0;
    for (int f = 0; f < kFamilyCount; ++f)
    {
        EXPECT_EQ(kFamilies[f].first, next) << kFamilies[f].name;
        EXPECT_GE(kFamilies[f].defaultInstrument, kFamilies[f].first);
        EXPECT_LE(kFamilies[f].defaultInstrument, kFamilies[f].last);
        next = kFamilies[f].last + 1;
    }
    EXPECT_EQ(next, kInstrumentCount);

    const std::pair<int, int> cases[] = { { 10, 4 }, { 17, 7 }, { 0, 0 }, { 9, 3 }, { -1, -1 }, { 18, -1 } };
    for (const auto& [instrument, family] : cases)
        EXPECT_EQ(familyOf(instrument), family) << instrument;
}

TEST(FolderGroups, SplitAndJoin)
{
    EXPECT_EQ(splitPath("\\\\server//share\\x/"), (std::vector<std::string>{ "server", "share", "x" }));
    EXPECT_TRUE(splitPath("//").empty());

    struct Case
    {
        std::vector<std::string> components;
        size_t n;
        const char* expected;
    };
    // clang-format off
    const Case cases[] = {
        { { "C:", "Users", "mia" }, 3, "C:/Users/mia" },
        { { "C:", "Samples", "Drums" }, 2, "C:/Samples" },
        { { "home", "mia" }, 2, "/home/mia" },
        { { "home", "mia" }, 9, "/home/mia" },
        { { "CD:" }, 1, "/CD:" },
        { { "1:" }, 1, "/1:" },
        { { "d:" }, 1, "d:" },
        { { "C:", "x" }, 0, "/" },
        { {}, 3, "/" },
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(joinPath(c.components, c.n), c.expected) << c.expected;
}

TEST(FolderGroups, CaseTable)
{
    struct Case
    {
        std::vector<std::string> paths;
        size_t depth;
        std::vector<std::string> expected;
    };
    // clang-format off
    const Case cases[] = {
        { { "D:/Packs/A/Kicks/k1.wav", "D:/Packs/A/Snares/s1.wav", "D:/Packs/B/b1.wav" }, 3, { "D:/Packs/A", "D:/Packs/B" } },
        { { "D:/Loops/l1.wav", "D:/Loops/Sub/l2.wav" }, 3, { "D:/Loops" } },
        { { "kick.wav" }, 3, {} },
        { { "D:/kick.wav" }, 3, { "D:" } },
        { {}, 3, {} },
        { { "D:\\Packs\\A\\k.wav", "D:/Packs/A/s.wav" }, 3, { "D:/Packs/A" } },
        { { "C:/x/a.wav", "D:/y/b.wav" }, 3, { "C:/x", "D:/y" } },
        { { "/home/mia/Samples/Kit/k.wav", "/home/mia/Samples/Kit/s.wav", "/home/mia/Downloads/Pack/x.wav",
            "/mnt/usb/Loops/l.wav" },
          4,
          { "/home/mia/Downloads/Pack", "/home/mia/Samples/Kit", "/mnt/usb/Loops" } },
        { { "/srv/a/b/c/one.wav", "/srv/a/b/c/two.wav" }, 2, { "/srv/a/b/c" } },
        { { "/a/x/1.wav", "/a/y/2.wav" }, 0, { "/a" } },
        { { "//nas/share/Packs/Kit/k.wav", "\\\\nas\\share\\Packs\\Kit\\s.wav" }, 3, { "//nas/share/Packs/Kit" } },
        { { "//nas/share/x.wav", "/nas/share/y.wav" }, 3, { "//nas/share", "/nas/share" } },
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(folderGroups(c.paths, c.depth), c.expected) << (c.paths.empty() ? "" : c.paths[0]);
}

TEST(FolderGroups, AdoptionForRowsUnderNoFolder)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> rows;
        std::vector<std::string> prefixes;
        std::string profile;
        std::vector<std::string> adopted;
    };
    // clang-format off
    const Case cases[] = {
        { "Windows profile two levels down, other drives at depth 3",
          { "C:/Users/musician/Music/Loops/a.wav", "C:/Users/musician/Music/Loops/Drums/b.wav", "E:/Packs/Funk/Bass/c.wav" },
          {}, "C:/Users/musician", { "C:/Users/musician/Music/Loops", "E:/Packs/Funk/Bass" } },
        { "Linux profile two levels down, other folders at depth 3",
          { "/home/mia/Music/Loops/a.wav", "/home/mia/Music/Loops/Drums/b.wav", "/mnt/usb/Packs/Funk/c.wav",
            "/mnt/usb/Packs/Soul/d.wav" },
          {}, "/home/mia", { "/home/mia/Music/Loops", "/mnt/usb/Packs" } },
        { "rows under a folder are left alone", { "/home/mia/Samples/k.wav", "/data/x/y/z.wav" }, { "/home/mia/Samples/" },
          "/home/mia", { "/data/x/y" } },
        { "a longer name is no folder of the row", { "D:/SamplesOld/x.wav" }, { "D:/Samples/" }, "C:/Users/m",
          { "D:/SamplesOld" } },
        { "folders compare with case", { "/home/mia/samples/Kit/k.wav" }, { "/home/mia/Samples/" }, "/home/mia",
          { "/home/mia/samples/Kit" } },
        { "a network share keeps its root", { "//nas/share/Packs/Kit/k.wav", "//nas/share/Packs/Hats/h.wav" }, {}, "/home/mia",
          { "//nas/share/Packs" } },
        { "no profile", { "/home/mia/Music/Loops/a.wav" }, {}, "", { "/home/mia/Music/Loops" } },
        { "everything placed", { "/home/mia/Samples/k.wav" }, { "/home/mia/Samples/" }, "/home/mia", {} },
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(foldersToAdopt(c.rows, c.prefixes, c.profile), c.adopted) << c.name;
}
