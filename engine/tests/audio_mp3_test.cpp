// MP3 through the system's libmp3lame, loaded at run time; the results are checked with
// ffprobe, ffmpeg and sox, not with anything of ours.

#include "TestWav.h"
#include "ToolRun.h"

#include "corvel/audio/Mp3Encoder.h"

#include <gtest/gtest.h>

namespace
{
using corvel::encodeMp3;

class Mp3Files : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (corvel::lameApi() == nullptr)
            GTEST_SKIP() << "libmp3lame0 is not installed";
        if (! corvel::test::toolExists("ffprobe") || ! corvel::test::toolExists("ffmpeg")
            || ! corvel::test::toolExists("sox"))
            GTEST_SKIP() << "needs ffprobe, ffmpeg and sox";
        folder = juce::File::createTempFile("corvel-mp3");
        ASSERT_TRUE(folder.createDirectory());
    }
    void TearDown() override { folder.deleteRecursively(); }

    /** Frames per channel that ffmpeg decodes, honouring the LAME tag's delay and padding. */
    juce::int64 decodedFrames(const juce::File& mp3) const
    {
        const auto wav = folder.getChildFile("decoded.wav");
        corvel::test::runTool({ "ffmpeg", "-v", "error", "-y", "-i", mp3.getFullPathName(), wav.getFullPathName() });
        return corvel::test::runTool({ "sox", "--i", "-s", wav.getFullPathName() }).trim().getLargeIntValue();
    }

    juce::File folder;
};

TEST(Mp3Rates, TakeRatesMapToTheRatesLameWrites)
{
    const int cases[][2] = { { 48000, 48000 }, { 44100, 44100 }, { 32000, 32000 },  { 96000, 48000 },
                             { 88200, 44100 }, { 22050, 44100 }, { 192000, 48000 }, { 16000, 48000 } };
    for (const auto& c : cases)
        EXPECT_EQ(corvel::mp3OutputRate(c[0]), c[1]) << c[0];
}

TEST(LameLoading, OnlyAFileWithEveryFunctionLoads)
{
    const auto temp = juce::File::getSpecialLocation(juce::File::tempDirectory);
    EXPECT_EQ(corvel::loadLameLibrary(temp.getChildFile("no-such-libmp3lame.so.0")), nullptr);
    EXPECT_EQ(corvel::loadLameLibrary(temp), nullptr); // a folder
    EXPECT_EQ(corvel::loadLameLibrary(juce::File(CORVEL_INCOMPLETE_LAME)), nullptr);

    const juce::File system("/usr/lib/x86_64-linux-gnu/libmp3lame.so.0");
    if (! system.existsAsFile())
        GTEST_SKIP() << "libmp3lame0 is not installed";
    const auto api = corvel::loadLameLibrary(system);
    ASSERT_NE(api, nullptr);
    EXPECT_NE(api->get_lame_version, nullptr);
    EXPECT_NE(api->lame_close, nullptr);
}

TEST_F(Mp3Files, EncodesAt320kWithTheLameTagFirstAndNoId3)
{
    struct Case
    {
        double rate;
        int channels;
        int outRate;
    };
    const Case cases[] = { { 48000, 2, 48000 }, { 96000, 2, 48000 }, { 88200, 2, 44100 }, { 44100, 1, 44100 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.rate) + " Hz, " + juce::String(c.channels) + " ch");
        const auto wav = folder.getChildFile("take.wav"), mp3 = folder.getChildFile("take.mp3");
        const int frames = (int) c.rate + 1234; // not a whole number of blocks or frames
        ASSERT_TRUE(corvel::test::writeSineWav(wav, c.rate, c.channels, frames));

        EXPECT_EQ(encodeMp3(wav, mp3), "");
        EXPECT_TRUE(wav.existsAsFile()); // the caller decides when the WAV goes

        const auto stream = corvel::test::probeStream(mp3);
        EXPECT_EQ(stream["codec_name"].toString(), "mp3");
        EXPECT_EQ(stream["sample_rate"].toString().getIntValue(), c.outRate);
        EXPECT_EQ((int) stream["channels"], c.channels);
        EXPECT_EQ(stream["bit_rate"].toString().getIntValue(), 320000);

        const double expected = frames * (double) c.outRate / c.rate;
        EXPECT_NEAR((double) decodedFrames(mp3), expected, 1152.0);

        juce::MemoryBlock bytes;
        ASSERT_TRUE(mp3.loadFileAsData(bytes));
        ASSERT_GT(bytes.getSize(), 3000u);
        const auto* data = static_cast<const unsigned char*>(bytes.getData());
        EXPECT_EQ(data[0], 0xff); // a frame, not an ID3 header
        const std::string first(reinterpret_cast<const char*>(data), 2880);
        EXPECT_NE(first.find("Info"), std::string::npos);
        EXPECT_NE(first.find("LAME"), std::string::npos);
        EXPECT_NE(std::string(reinterpret_cast<const char*>(data) + bytes.getSize() - 128, 3), "TAG");
    }
}

TEST_F(Mp3Files, ReplacesAnOldFileAndEncodesAnEmptyTake)
{
    const auto wav = folder.getChildFile("empty.wav"), mp3 = folder.getChildFile("old.mp3");
    ASSERT_TRUE(corvel::test::writeSineWav(wav, 48000, 2, 0));
    ASSERT_TRUE(mp3.replaceWithText(juce::String::repeatedString("old ", 50000)));

    EXPECT_EQ(encodeMp3(wav, mp3), "");
    EXPECT_LE(mp3.getSize(), 3 * 960); // the tag frame and the flushed frames, 960 bytes each
    // ffprobe refuses files this short
    if (corvel::test::toolExists("mpg123"))
    {
        EXPECT_TRUE(corvel::test::runTool({ "mpg123", "-t", mp3.getFullPathName() }, true)
                        .contains("MPEG 1.0 L III cbr320 48000 j-s"));
    }
}

TEST_F(Mp3Files, FailuresNameTheirCause)
{
    const auto wav = folder.getChildFile("take.wav");
    ASSERT_TRUE(corvel::test::writeSineWav(wav, 48000, 2, 4800));
    const auto notWav = folder.getChildFile("notes.wav");
    ASSERT_TRUE(notWav.replaceWithText("not audio"));
    const auto noFolder = folder.getChildFile("missing").getChildFile("out.mp3");

    EXPECT_EQ(encodeMp3(folder.getChildFile("gone.wav"), folder.getChildFile("a.mp3")),
              "Could not read the recording.");
    EXPECT_EQ(encodeMp3(notWav, folder.getChildFile("b.mp3")), "Could not read the recording.");
    EXPECT_EQ(encodeMp3(wav, noFolder), "Could not write " + noFolder.getFullPathName());
    EXPECT_TRUE(wav.existsAsFile());
}
} // namespace
