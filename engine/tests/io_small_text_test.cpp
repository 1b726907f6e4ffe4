#include "TempAppData.h"
#include "UnreadableFile.h"
#include "corvel/io/SmallText.h"

#include <gtest/gtest.h>

#include <cstring>

namespace io = corvel::io;

namespace
{
class SmallText : public ::testing::Test
{
protected:
    corvel::test::TempAppData dir;
    juce::File file = dir.home().getChildFile("small.txt");

    void SetUp() override { ASSERT_TRUE(dir.home().createDirectory()); }
    void write(const juce::String& text) { ASSERT_TRUE(file.replaceWithText(text, false, false, nullptr)); }
};
} // namespace

TEST_F(SmallText, FirstLineOnly)
{
    const std::pair<juce::String, juce::String> cases[] = {
        { "LIGHT", "LIGHT" },
        { "LIGHT\r\nDARK\r\n", "LIGHT" },
        { juce::String::fromUTF8("\xef\xbb\xbf"
                                 "DARK\n"),
          "DARK" }, // a byte-order mark is no part of the line
        { "\nLIGHT", "" },
        { "", "" },
    };
    for (const auto& [text, expected] : cases)
    {
        write(text);
        EXPECT_EQ(io::readFirstLine(file), expected) << text;
    }

    // One endless line: the read stops at the limit.
    write(juce::String::repeatedString("x", 3 * 1024 * 1024));
    EXPECT_EQ(io::readFirstLine(file, 100).length(), 100);
    EXPECT_EQ(io::readFirstLine(dir.home().getChildFile("missing.txt")), "");
}

TEST_F(SmallText, FirstLinesStopAtTheCountAndTheSize)
{
    std::string many = "\r\n/a.corvel\r\n\r\n";
    for (int i = 0; i < 100000; ++i)
        many += "/projects/p" + std::to_string(i) + ".corvel\n";
    write(juce::String(many));
    const auto lines = io::readFirstLines(file, 10, 64 * 1024);
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[0], "/a.corvel");
    EXPECT_EQ(lines[9], "/projects/p8.corvel");

    // A line the size limit cuts is no path; whole lines before it still count.
    write("/one.corvel\n/two.corvel\n/three-and-longer.corvel\n");
    EXPECT_EQ(io::readFirstLines(file, 10, 30), juce::StringArray({ "/one.corvel", "/two.corvel" }));
    EXPECT_EQ(io::readFirstLines(file, 10, 1000).size(), 3);
}

TEST_F(SmallText, TailKeepsOnlyWholeLinesInsideTheWindow)
{
    struct Case
    {
        const char* bytes;
        int64_t window;
        const char* tail;
    };
    const Case cases[] = {
        { "a\nbb\ncc\n", 100, "a\nbb\ncc\n" }, // all of it fits
        { "a\nbb\ncc\n", 8, "a\nbb\ncc\n" },   // exactly
        { "a\nbb\ncc\n", 6, "bb\ncc\n" },      // the byte before the window is a line feed
        { "a\nbb\ncc\n", 5, "cc\n" },          // "b\ncc\n" starts inside a line
        { "a\nbb\ncc", 4, "cc" },              // no line feed at the end: the last line still counts
        { "abcdefgh", 4, "" },                 // one line longer than the window
        { "", 4, "" },
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(file.replaceWithData(c.bytes, std::strlen(c.bytes)));
        EXPECT_EQ(io::readTail(file, c.window), c.tail) << c.bytes << " / " << c.window;
    }
    EXPECT_EQ(io::readTail(dir.home().getChildFile("missing.txt"), 100), "");
}

TEST_F(SmallText, BytesWithinALimitOrNone)
{
    const std::string bytes("a\0b\r\n", 5); // as they are: a NUL and a CR stay
    ASSERT_TRUE(file.replaceWithData(bytes.data(), bytes.size()));
    EXPECT_EQ(io::readBytesWithin(file, 5), std::optional<std::string>(bytes));
    juce::String why = "?";
    EXPECT_EQ(io::readBytesWithin(file, 4, &why), std::nullopt);
    EXPECT_EQ(why, "") << "too large: the caller says so in its own words";
    EXPECT_EQ(io::readBytesWithin(dir.home().getChildFile("missing.txt"), 4, &why), std::optional<std::string>(""));
    EXPECT_EQ(why, "");

    // A file that is there but cannot be opened once read as empty, and its callers wrote over it.
    const corvel::test::UnreadableFile unreadable(file);
    if (! unreadable.isUnreadable())
        GTEST_SKIP() << corvel::test::UnreadableFile::kSkipReason;
    EXPECT_EQ(io::readBytesWithin(file, 5, &why), std::nullopt);
    EXPECT_EQ(why, "unreadable for this user");
}
