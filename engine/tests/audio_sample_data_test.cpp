#include "CraftedAudio.h"
#include "TempAppData.h"
#include "corvel/audio/SampleData.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>

using corvel::SampleData;

namespace
{
// Channel c of frame i: distinct per channel, so a swapped or dropped channel shows. Channel 2
// is the loudest, so a peak that looked past the first two channels would show too.
float sampleValue(int c, int i)
{
    const float base = 0.8f * std::sin(0.01f * float(i + 1));
    return c == 0 ? base : c == 1 ? -0.5f * base : 0.99f;
}

class SampleFiles : public ::testing::Test
{
protected:
    corvel::test::TempAppData dir;
    juce::File folder = dir.home().getChildFile("samples");

    void SetUp() override { ASSERT_TRUE(folder.createDirectory()); }
    void TearDown() override { corvel::testing::limitSampleMemory(-1); }

    juce::File write(const juce::String& name, juce::AudioFormat& format, int channels, int frames, double rate,
                     int bits)
    {
        const auto file = folder.getChildFile(name);
        file.getParentDirectory().createDirectory();
        std::unique_ptr<juce::AudioFormatWriter> writer(
            format.createWriterFor(new juce::FileOutputStream(file), rate, unsigned(channels), bits, {}, 0));
        EXPECT_NE(writer, nullptr) << name;
        if (writer == nullptr)
            return file;
        juce::AudioBuffer<float> buffer(channels, frames);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                buffer.setSample(c, i, sampleValue(c, i));
        EXPECT_TRUE(writer->writeFromAudioSampleBuffer(buffer, 0, frames));
        return file;
    }
};
} // namespace

TEST_F(SampleFiles, DecodesEachFormatKeepingTheFirstTwoChannels)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    struct Case
    {
        const char* name;
        juce::AudioFormat& format;
        int channels, bits;
        double rate;
        float tolerance;
    };
    for (const auto& c :
         { Case{ "mono.wav", wav, 1, 32, 44100, 0.0f }, Case{ "stereo.wav", wav, 2, 32, 48000, 0.0f },
           Case{ "three.wav", wav, 3, 24, 96000, 1e-6f }, Case{ "stereo.aiff", aiff, 2, 24, 48000, 1e-6f },
           Case{ "three.aiff", aiff, 3, 16, 22050, 4e-5f }, Case{ "mono.flac", flac, 1, 16, 44100, 4e-5f },
           Case{ "three.flac", flac, 3, 24, 48000, 1e-6f } })
    {
        SCOPED_TRACE(c.name);
        constexpr int frames = 3000;
        const auto file = write(c.name, c.format, c.channels, frames, c.rate, c.bits);
        juce::String failure;
        const auto s = SampleData::load(file, failure);
        ASSERT_NE(s, nullptr) << failure;
        EXPECT_TRUE(failure.isEmpty());
        EXPECT_EQ(s->numFrames, frames);
        ASSERT_EQ(s->left.size(), size_t(frames));
        ASSERT_EQ(s->right.size(), size_t(frames));
        EXPECT_EQ(s->sampleRate, float(c.rate));

        float peak = 0.0f;
        for (int i = 0; i < frames; ++i)
        {
            const float l = sampleValue(0, i), r = c.channels == 1 ? l : sampleValue(1, i);
            ASSERT_NEAR(s->left[size_t(i)], l, c.tolerance) << "frame " << i;
            ASSERT_NEAR(s->right[size_t(i)], r, c.tolerance) << "frame " << i;
            peak = std::max({ peak, std::abs(l), std::abs(r) });
        }
        if (c.channels == 1)
        {
            EXPECT_EQ(s->left, s->right);
        }
        EXPECT_NEAR(s->peak, peak, c.tolerance);
    }
}

TEST_F(SampleFiles, NameAndPathComeFromTheFullPath)
{
    juce::WavAudioFormat wav;
    struct Case
    {
        const char* file;
        const char* name;
    };
    // On this system a backslash is an ordinary file-name character, which is how a path from a
    // Windows project arrives; the shown name splits at it all the same.
    for (const auto c : { Case{ "C:\\Samples\\loop.120.wav", "loop.120" }, Case{ "Kick 01.aif.wav", "Kick 01.aif" },
                          Case{ ".wav", ".wav" }, Case{ "dir.v2/take.wav", "take" } })
    {
        SCOPED_TRACE(c.file);
        const auto file = write(c.file, wav, 1, 10, 48000, 16);
        const auto s = SampleData::load(file);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->name, c.name);
        EXPECT_EQ(s->path, file.getFullPathName().replaceCharacter('\\', '/').toStdString());
    }
}

TEST_F(SampleFiles, AllSilentSampleHasZeroPeak)
{
    juce::WavAudioFormat wav;
    const auto file = folder.getChildFile("silence.wav");
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(new juce::FileOutputStream(file), 48000, 2, 16, {}, 0));
    juce::AudioBuffer<float> silence(2, 500);
    silence.clear();
    ASSERT_TRUE(writer->writeFromAudioSampleBuffer(silence, 0, 500));
    writer.reset();
    const auto s = SampleData::load(file);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->peak, 0.0f);
}

TEST_F(SampleFiles, UnreadableFilesFailWithAMessage)
{
    juce::WavAudioFormat wav;
    const auto empty = write("empty.wav", wav, 2, 0, 48000, 16);
    const auto text = folder.getChildFile("notes.wav");
    text.replaceWithText("these are not samples");
    const auto noise = folder.getChildFile("noise.flac");
    juce::MemoryBlock bytes(4096);
    juce::Random(7).fillBitsRandomly(bytes.getData(), bytes.getSize());
    noise.replaceWithData(bytes.getData(), bytes.getSize());

    struct Case
    {
        juce::File file;
        const char* starts;
    };
    // Each says what is wrong with the file, never only that it would not load.
    const auto blank = folder.getChildFile("blank.wav");
    ASSERT_TRUE(blank.create().wasOk());
    for (const auto& c : { Case{ empty, "\"empty.wav\" holds no audio" }, Case{ text, "could not open \"notes.wav\"" },
                           Case{ noise, "could not open \"noise.flac\"" }, Case{ blank, "\"blank.wav\" is empty" },
                           Case{ folder.getChildFile("missing.wav"), "\"missing.wav\" is gone" },
                           Case{ folder, "\"samples\" is a folder" } })
    {
        SCOPED_TRACE(c.file.getFileName());
        juce::String failure;
        EXPECT_EQ(SampleData::load(c.file, failure), nullptr);
        EXPECT_TRUE(failure.startsWith(c.starts)) << failure;
    }
}

TEST_F(SampleFiles, FileCutShortLoadsSilentEndAndOneCutInItsHeaderFails)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    for (auto* format : std::initializer_list<juce::AudioFormat*>{ &wav, &aiff, &flac })
    {
        const auto name = "cut" + format->getFileExtensions()[0];
        SCOPED_TRACE(name);
        constexpr int frames = 20000;
        const auto file = write(name, *format, 2, frames, 48000, 16);
        juce::MemoryBlock whole;
        ASSERT_TRUE(file.loadFileAsData(whole));

        file.replaceWithData(whole.getData(), whole.getSize() / 2);
        juce::String failure;
        const auto half = SampleData::load(file, failure);
        ASSERT_NE(half, nullptr) << failure;
        EXPECT_EQ(half->numFrames, frames) << "the header's length";
        EXPECT_NEAR(half->left[100], sampleValue(0, 100), 4e-5f);
        EXPECT_EQ(half->left[frames - 1], 0.0f) << "what is missing plays as silence";
        EXPECT_EQ(half->right[frames - 1], 0.0f);

        file.replaceWithData(whole.getData(), 12);
        EXPECT_EQ(SampleData::load(file, failure), nullptr);
        EXPECT_TRUE(failure.startsWith("could not open")) << failure;
    }
}

TEST_F(SampleFiles, NotEnoughMemoryIsAMessageNotACrash)
{
    juce::WavAudioFormat wav;
    const auto file = write("long.wav", wav, 2, 1000, 48000, 16);
    corvel::testing::limitSampleMemory(1000 * 2 * 4 - 1);
    juce::String failure;
    EXPECT_EQ(SampleData::load(file, failure), nullptr);
    EXPECT_TRUE(failure.startsWith("not enough memory to load \"long.wav\"")) << failure;

    corvel::testing::limitSampleMemory(1000 * 2 * 4);
    EXPECT_NE(SampleData::load(file, failure), nullptr) << failure;
}

TEST_F(SampleFiles, HostileHeadersAreRefusedBeforeDecoding)
{
    for (const auto& crafted : corvel::test::hostileSamples())
    {
        SCOPED_TRACE(crafted.name);
        const auto file = folder.getChildFile(crafted.name);
        ASSERT_TRUE(corvel::test::writeBytes(file, crafted.bytes));
        juce::String failure;
        EXPECT_EQ(SampleData::load(file, failure), nullptr);
        EXPECT_TRUE(failure.startsWith(juce::String("could not decode \"") + crafted.name + "\"")) << failure;
    }
}

TEST_F(SampleFiles, AStreamedLengthReadsAsFarAsTheFileGoes)
{
    // Written by a tool that could not seek back: the data size says "as long as it gets".
    auto bytes = corvel::test::wavHead(1, 1, 48000, 96000, 16).tag("data").le32(0xffffffffu);
    for (int i = 0; i < 1000; ++i)
        bytes.le16(uint16_t(i * 16));
    const auto file = folder.getChildFile("streamed.wav");
    ASSERT_TRUE(corvel::test::writeBytes(file, bytes.data));
    juce::String failure;
    const auto s = SampleData::load(file, failure);
    ASSERT_NE(s, nullptr) << failure;
    EXPECT_EQ(s->numFrames, 1000);
    EXPECT_NEAR(s->left[999], 999 * 16 / 32768.0f, 1e-6f);

    // 42 bytes of FLAC claiming 2^35 frames: no stream that small holds more than 8192 a byte.
    const uint64_t info = (uint64_t(44100) << 44) | (uint64_t(1) << 41) | (uint64_t(15) << 36) | (uint64_t(1) << 35);
    corvel::test::Bytes flac;
    flac.tag("fLaC").be32(0x80000022u).be16(4096).be16(4096).zeros(6).be32(uint32_t(info >> 32)).be32(uint32_t(info));
    flac.zeros(16);
    const auto claims = folder.getChildFile("claims.flac");
    ASSERT_TRUE(corvel::test::writeBytes(claims, flac.data));
    if (const auto c = SampleData::load(claims, failure))
    {
        EXPECT_LE(c->numFrames, 42 * 8192);
    }
}
