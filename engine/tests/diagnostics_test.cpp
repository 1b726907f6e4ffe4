#include "TempAppData.h"
#include "corvel/io/Diagnostics.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

namespace
{
const std::regex kLine(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}  (.*)$)");

juce::StringArray linesOf(const juce::File& f)
{
    juce::StringArray lines;
    lines.addLines(f.loadFileAsString());
    lines.removeEmptyStrings(false);
    return lines;
}

void fillTo(const juce::File& f, juce::int64 size)
{
    f.getParentDirectory().createDirectory();
    juce::MemoryBlock block((size_t) size, false);
    memset(block.getData(), 'x', block.getSize());
    static_cast<char*>(block.getData())[size - 1] = '\n';
    f.replaceWithData(block.getData(), block.getSize());
}
} // namespace

TEST(Diagnostics, FirstLineCreatesTheFolderAndHasTheLineForm)
{
    corvel::test::TempAppData dir;
    ASSERT_FALSE(dir.appData().exists());
    EXPECT_EQ(corvel::diagnostics::readAll(), "");

    corvel::diagnostics::log(juce::String::fromUTF8("build: done — 8 parts"));
    ASSERT_TRUE(corvel::diagnostics::logFile().existsAsFile());
    EXPECT_EQ(corvel::diagnostics::logFile(), dir.appData().getChildFile("diagnostics.log"));

    juce::MemoryBlock raw;
    corvel::diagnostics::logFile().loadFileAsData(raw);
    const std::string bytes(static_cast<const char*>(raw.getData()), raw.getSize());
    EXPECT_EQ(bytes.find('\r'), std::string::npos);
    ASSERT_EQ(bytes.back(), '\n');
    std::smatch m;
    const std::string line = bytes.substr(0, bytes.size() - 1);
    ASSERT_TRUE(std::regex_match(line, m, kLine)) << line;
    EXPECT_EQ(m[1].str(), "build: done — 8 parts");
    EXPECT_EQ(corvel::diagnostics::readAll(), juce::String::fromUTF8(bytes.c_str()));
}

TEST(Diagnostics, TwoThreadsWriteWholeLines)
{
    corvel::test::TempAppData dir;
    auto writer = [](const char* who) {
        for (int i = 0; i < 10000; ++i)
            corvel::diagnostics::log(juce::String(who) + ": line " + juce::String(i) + " of this writer");
    };
    std::thread a(writer, "alpha"), b(writer, "beta");
    a.join();
    b.join();

    const auto lines = linesOf(corvel::diagnostics::logFile());
    ASSERT_EQ(lines.size(), 20000);
    int alpha = 0, beta = 0;
    const std::regex body(R"((alpha|beta): line (\d+) of this writer)");
    for (auto& l : lines)
    {
        std::smatch m;
        const std::string s = l.toStdString();
        ASSERT_TRUE(std::regex_match(s, m, kLine)) << s;
        const std::string text = m[1].str();
        std::smatch b2;
        ASSERT_TRUE(std::regex_match(text, b2, body)) << text;
        (b2[1] == "alpha" ? alpha : beta)++;
    }
    EXPECT_EQ(alpha, 10000);
    EXPECT_EQ(beta, 10000);
}

TEST(Diagnostics, RotatesOnlyPastOneMebibyte)
{
    corvel::test::TempAppData dir;
    const auto logf = dir.appData().getChildFile("diagnostics.log");
    const auto previous = dir.appData().getChildFile("diagnostics-previous.log");

    fillTo(logf, 1048576);
    corvel::diagnostics::log("first: not rotated");
    EXPECT_FALSE(previous.exists());
    EXPECT_GT(logf.getSize(), 1048576);

    previous.replaceWithText("an older previous log\n");
    fillTo(logf, 1048577);
    corvel::diagnostics::log("second: starts the new log");
    ASSERT_TRUE(previous.existsAsFile());
    EXPECT_EQ(previous.getSize(), 1048577);
    const auto lines = linesOf(logf);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith("  second: starts the new log"));
}

TEST(Diagnostics, StartupHeader)
{
    corvel::test::TempAppData dir;
    corvel::diagnostics::logStartupHeader("app");
    const auto lines = linesOf(corvel::diagnostics::logFile());
    ASSERT_EQ(lines.size(), 1);
    const auto text = lines[0].substring(21);
    EXPECT_TRUE(text.startsWith("---- Corvel 0.1.17 (app, x86_64) on ")) << text;
    EXPECT_TRUE(text.endsWith(juce::String::fromUTF8(" · test hooks off"))) << text;
    const auto os = text.fromFirstOccurrenceOf(") on ", false, false)
                        .upToLastOccurrenceOf(juce::String::fromUTF8(" ·"), false, false);
    EXPECT_TRUE(os.isNotEmpty());
    EXPECT_NE(os, "Unknown OS");
}
