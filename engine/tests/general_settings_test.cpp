#include "TempAppData.h"
#include "corvel/app/GeneralSettings.h"
#include "corvel/io/AppData.h"
#include "corvel/io/Paths.h"
#include "corvel/platform/Platform.h"

#include <gtest/gtest.h>

using corvel::GeneralSettings;

namespace
{
GeneralSettings loadFrom(const corvel::test::TempAppData& dir, const juce::String& text)
{
    dir.appData().createDirectory();
    dir.appData().getChildFile("general.json").replaceWithText(text);
    GeneralSettings s;
    s.bounceMp3 = true; // load must reset everything first
    s.load();
    return s;
}
} // namespace

TEST(AppDataFolder, FollowsXdgConfigHomeAndIsNeverRelative)
{
    corvel::test::TempAppData dir;
    EXPECT_EQ(corvel::appDataFolder(), dir.base().getChildFile("Corvel"));

    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(corvel::appDataFolder(), dir.home().getChildFile(".config").getChildFile("Corvel"));
    EXPECT_TRUE(juce::File::isAbsolutePath(corvel::appDataFolder().getFullPathName()));
}

TEST(GeneralSettings, DefaultsSaveAsFourKeysInOrderWithCrlf)
{
    corvel::test::TempAppData dir;
    GeneralSettings defaults;
    ASSERT_TRUE(defaults.save());

    const auto file = dir.appData().getChildFile("general.json");
    ASSERT_TRUE(file.existsAsFile());
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    const auto text = bytes.toString();
    EXPECT_FALSE(text.startsWith("\xef\xbb\xbf"));
    EXPECT_TRUE(text.contains("\r\n"));
    EXPECT_FALSE(text.replace("\r\n", "").containsChar('\n'));

    const int a = text.indexOf("\"editRowOpen\""), b = text.indexOf("\"gridIndex\""), c = text.indexOf("\"bounceMp3\""),
              d = text.indexOf("\"bounceFolder\"");
    EXPECT_TRUE(a >= 0 && a < b && b < c && c < d) << text;

    const auto parsed = juce::JSON::parse(text);
    ASSERT_TRUE(parsed.isObject());
    EXPECT_EQ(parsed.getDynamicObject()->getProperties().size(), 4);
    EXPECT_FALSE((bool) parsed["editRowOpen"]);
    EXPECT_EQ((int) parsed["gridIndex"], 2);
    EXPECT_FALSE((bool) parsed["bounceMp3"]);
    EXPECT_TRUE(parsed["bounceFolder"].isString());
    EXPECT_EQ(parsed["bounceFolder"].toString(), "");
}

TEST(GeneralSettings, ReadRules)
{
    struct Case
    {
        const char* json;
        bool editRowOpen;
        int gridIndex;
        bool bounceMp3;
        const char* bounceFolder;
    };
    const Case cases[] = {
        { R"({"gridIndex": 9})", false, 5, false, "" },
        { R"({"gridIndex": -3})", false, 0, false, "" },
        { R"([1, 2, 3])", false, 2, false, "" },
        { R"({not json)", false, 2, false, "" },
        { R"("text")", false, 2, false, "" },
        { R"({"editRowOpen": true, "bounceMp3": 1, "bounceFolder": "/music/takes", "other": 4})", true, 2, true,
          "/music/takes" },
    };
    for (const auto& c : cases)
    {
        corvel::test::TempAppData dir;
        const auto s = loadFrom(dir, c.json);
        SCOPED_TRACE(c.json);
        EXPECT_EQ(s.editRowOpen, c.editRowOpen);
        EXPECT_EQ(s.gridIndex, c.gridIndex);
        EXPECT_EQ(s.bounceMp3, c.bounceMp3);
        EXPECT_EQ(s.bounceFolder, juce::String(c.bounceFolder));
    }
}

TEST(GeneralSettings, SavedValuesLoadBackAndInvalidFileIsRepairedBySave)
{
    corvel::test::TempAppData dir;
    auto s = loadFrom(dir, "[ ]");
    s.gridIndex = 4;
    s.bounceFolder = juce::String::fromUTF8("/home/müsic/takes \"live\"");
    ASSERT_TRUE(s.save());
    GeneralSettings back;
    back.load();
    EXPECT_EQ(back.gridIndex, 4);
    EXPECT_EQ(back.bounceFolder, s.bounceFolder);
}

TEST(GeneralSettings, FailedReplaceKeepsTheOldFile)
{
    corvel::test::TempAppData dir;
    GeneralSettings s;
    s.gridIndex = 1;
    ASSERT_TRUE(s.save());
    const auto before = GeneralSettings::file().loadFileAsString();

    s.gridIndex = 3;
    corvel::platform::testing::failNextReplaces(1);
    EXPECT_FALSE(s.save());
    EXPECT_EQ(GeneralSettings::file().loadFileAsString(), before);
    EXPECT_EQ(
        dir.appData().getNumberOfChildFiles(juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
        1);
    EXPECT_EQ(dir.appData().getNumberOfChildFiles(juce::File::findFiles, "*"), 1) << "temporary file left behind";
}

TEST(TextHelpers, PathKeyFolderPrefixAndPlatformWording)
{
    EXPECT_EQ(corvel::library::pathKey("C:\\Samples\\Kick.wav"), "C:/Samples/Kick.wav");
    EXPECT_EQ(corvel::library::pathKey("/home/a/Kick.wav"), "/home/a/Kick.wav");
    EXPECT_EQ(corvel::library::folderPrefix("D:\\Loops"), "D:/Loops/");
    EXPECT_EQ(corvel::library::folderPrefix("/srv/loops"), "/srv/loops/");
    // A folder typed or handed over with its separator, and the root, are whole folders too.
    EXPECT_EQ(corvel::library::folderPrefix("/srv/loops/"), "/srv/loops/");
    EXPECT_EQ(corvel::library::folderPrefix("D:\\Loops\\"), "D:/Loops/");
    EXPECT_EQ(corvel::library::folderPrefix("/"), "/");
    EXPECT_TRUE(corvel::library::sameFolder("/srv/loops/", "/srv/loops"));
    EXPECT_TRUE(corvel::library::sameFolder("/", "/"));
    EXPECT_FALSE(corvel::library::sameFolder("/", "/srv"));
    EXPECT_EQ(corvel::library::lastPathComponent("/srv/loops/"), "loops");
    EXPECT_EQ(corvel::library::lastPathComponent("/"), "/");

    const std::pair<const char*, const char*> wording[] = {
        { "  (not on this Mac right now)", "  (not on this PC right now)" },
        { "Macs", "PCs" },
        { "MACS", "PCS" },
        { "MAC", "PC" },
        { "Macro", "Macro" },
        { "iMac", "iMac" },
        { "mac MaC", "mac MaC" },
        { "Mac-only, Macs.", "PC-only, PCs." },
        { "Ma", "Ma" },
    };
    for (auto [in, out] : wording)
        EXPECT_EQ(corvel::platformWording(in), juce::String(out)) << in;
    EXPECT_EQ(corvel::platformWording(juce::String::fromUTF8("éMac")), juce::String::fromUTF8("éPC"));
}

TEST(Platform, FileNamesSplitAtBothSeparators)
{
    using corvel::platform::fileNameOf;
    using corvel::platform::fileStemOf;
    EXPECT_EQ(fileNameOf("C:\\a\\b.wav"), "b.wav");
    EXPECT_EQ(fileNameOf("/a/b/c.wav"), "c.wav");
    EXPECT_EQ(fileNameOf("mixed/dir\\x.aif"), "x.aif");
    EXPECT_EQ(fileNameOf("plain"), "plain");
    EXPECT_EQ(fileStemOf("/songs/My Song.final.corvel"), "My Song.final");
    EXPECT_EQ(fileStemOf("C:\\x\\.hidden"), ".hidden");
}
