// Every shared reader of outside files meets a pipe, a socket or a device where its file should
// be: it returns at once with what a missing file gives, reads no more than its limit, and the
// small-file readers say in the log what stood there.

#include "SpecialFiles.h"
#include "TempAppData.h"
#include "corvel/ai/KeyStore.h"
#include "corvel/io/Diagnostics.h"
#include "corvel/io/SmallText.h"
#include "corvel/platform/RegularFile.h"
#include "corvel/project/JsonReading.h"

#include <gtest/gtest.h>

namespace io = corvel::io;
namespace platform = corvel::platform;
using corvel::test::Special;

namespace
{
class SpecialFiles : public ::testing::Test
{
protected:
    corvel::test::TempAppData dir;
    juce::File file = dir.home().getChildFile("settings.txt");

    void SetUp() override { ASSERT_TRUE(dir.home().createDirectory()); }

    juce::String log() const { return corvel::diagnostics::logFile().loadFileAsString(); }

    /** Each kind of special file in turn at `at`, with `check` run on it under a time limit. */
    void forEachSpecial(const juce::File& at, const std::function<void(Special)>& check)
    {
        for (const Special kind : corvel::test::allSpecials())
        {
            SCOPED_TRACE(corvel::test::specialName(kind));
            ASSERT_TRUE(corvel::test::makeSpecial(at, kind));
            corvel::test::expectReturns(
                at, [&] { check(kind); }, corvel::test::specialName(kind));
        }
        ::unlink(at.getFullPathName().toRawUTF8());
    }
};

juce::String problemFor(Special kind)
{
    switch (kind)
    {
    case Special::pipe:
        return "a named pipe, not a file";
    case Special::socket:
        return "a socket, not a file";
    case Special::zeroDevice:
    case Special::nullDevice:
        return "a device, not a file";
    }
    return {};
}
} // namespace

TEST_F(SpecialFiles, OnlyARegularFileIsOpenedAndEveryOtherKindIsNamed)
{
    ASSERT_TRUE(file.replaceWithText("x"));
    juce::String problem = "?";
    auto in = platform::openForReading(file, problem);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(in->readEntireStreamAsString(), "x");

    const auto link = dir.home().getChildFile("link.txt");
    ASSERT_EQ(::symlink(file.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    EXPECT_EQ(platform::readingProblem(link), "") << "a link to a file is that file";
    EXPECT_EQ(platform::readingProblem(dir.home()), "a folder, not a file");
    EXPECT_EQ(platform::readingProblem(dir.home().getChildFile("missing")), "missing");
    EXPECT_EQ(platform::readingProblem(juce::File()), "missing");

    forEachSpecial(file, [&](Special kind) {
        juce::String why;
        EXPECT_EQ(platform::openForReading(file, why), nullptr);
        EXPECT_EQ(why, problemFor(kind));
    });
}

TEST_F(SpecialFiles, SmallFileReadersReadThemAsMissingAndSayWhatStoodThere)
{
    forEachSpecial(file, [&](Special kind) {
        EXPECT_EQ(io::readFirstLine(file), "");
        EXPECT_TRUE(io::readFirstLines(file, 8, 4096).isEmpty());
        EXPECT_TRUE(io::readRecentProjects(file).isEmpty());
        // A whole file's bytes: none at all, never an empty text its caller could write over.
        EXPECT_EQ(io::readBytesWithin(file, 4096), std::nullopt);
        juce::String why;
        EXPECT_EQ(io::readBytesWithin(file, 4096, &why), std::nullopt);
        EXPECT_EQ(why, problemFor(kind));
        EXPECT_EQ(io::readTail(file, 4096), "");
        EXPECT_TRUE(log().contains("read: " + file.getFullPathName() + " not read: " + problemFor(kind) + "\n"))
            << log();
    });
    // A missing file is no news.
    const auto before = log();
    EXPECT_EQ(io::readFirstLine(dir.home().getChildFile("missing.txt")), "");
    EXPECT_EQ(log(), before);
}

TEST_F(SpecialFiles, JsonFilesAreRefusedWithTheReason)
{
    forEachSpecial(file, [&](Special kind) {
        juce::var out = 1;
        const auto result = corvel::project::readJsonFile(file, out, corvel::project::kMaxTableBytes);
        EXPECT_EQ(result.getErrorMessage(), "could not read settings.txt: " + problemFor(kind));
        EXPECT_TRUE(out.isVoid());
    });
}

TEST_F(SpecialFiles, AKeyFileThatIsADeviceReadsAsNoKey)
{
    // Until this was bounded, /dev/zero as a key file grew the process by gigabytes and crashed it.
    const auto key = corvel::ui::keyFile("openai");
    forEachSpecial(key, [&](Special) { EXPECT_EQ(corvel::ui::readKey("openai"), ""); });
}

TEST_F(SpecialFiles, TheLogReadsItsEndOnly)
{
    const auto logFile = corvel::diagnostics::logFile();
    ASSERT_TRUE(logFile.getParentDirectory().createDirectory());
    std::string big(6 * 1024 * 1024, 'x');
    big += "\nlast line\n";
    ASSERT_TRUE(logFile.replaceWithData(big.data(), big.size()));
    const auto text = corvel::diagnostics::readAll();
    EXPECT_LE(text.length(), 4 * 1024 * 1024);
    EXPECT_EQ(text, "last line\n") << "the cut line before the first line feed is left out";

    forEachSpecial(logFile, [&](Special) { EXPECT_EQ(corvel::diagnostics::readAll(), ""); });
}
