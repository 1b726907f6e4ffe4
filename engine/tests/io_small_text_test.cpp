#include "TempAppData.h"
#include "corvel/io/SmallText.h"

#include <gtest/gtest.h>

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
        { juce::String::fromUTF8("\xef\xbb\xbf" "DARK\n"), "DARK" }, // a byte-order mark is no part of the line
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
