#include "CraftedAudio.h"
#include "TempFolder.h"
#include "corvel/library/KindFromAudio.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace corvel::library;

namespace
{
constexpr double kRate = 44100.0;

// Writes a 16-bit WAV whose every channel holds wave(t) for t in seconds.
juce::File writeWav(const juce::File& dir, const char* name, double seconds, int channels,
                    const std::function<float(double)>& wave)
{
    const auto file = dir.getChildFile(name);
    const auto frames = int(std::llround(seconds * kRate));
    juce::AudioBuffer<float> buffer(channels, frames);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            buffer.setSample(c, i, wave(i / kRate));
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> out = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(out.get(), kRate, unsigned(channels), 16, {}, 0));
    EXPECT_NE(writer, nullptr);
    if (writer == nullptr)
        return file;
    out.release(); // the writer owns the stream now
    writer->writeFromAudioSampleBuffer(buffer, 0, frames);
    return file;
}

float sustained(double t) { return 0.5f * float(std::sin(2.0 * juce::MathConstants<double>::pi * 220.0 * t)); }

float decaying(double t) { return float(std::exp(-t * 20.0)) * sustained(t) * 1.8f; }

class KindFromAudio : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = corvel::test::makeTempFolder("corvel-kind");
        ASSERT_TRUE(dir.isDirectory());
    }
    void TearDown() override { dir.deleteRecursively(); }

    juce::File dir;
};
} // namespace

TEST_F(KindFromAudio, FilesAsLengthAndTailDecide)
{
    struct Case
    {
        const char* name;
        double seconds;
        int channels;
        std::function<float(double)> wave;
        int kind; // -1: none
        float confidence;
        TagSource source;
    };
    const Case cases[] = {
        // A sustained tone would read as a loop by its tail, so a one-shot here is the length's.
        { "short.wav", 0.5, 1, sustained, 1, 0.65f, TagSource::duration },
        { "long.wav", 6.0, 1, decaying, 0, 0.65f, TagSource::duration },
        { "hit.wav", 2.0, 1, decaying, 1, 0.6f, TagSource::audio },
        { "chord.wav", 2.0, 2, sustained, 0, 0.6f, TagSource::audio },
        { "silence.wav", 2.0, 1, [](double) { return 0.0f; }, -1, 0.0f, TagSource::none },
        { "one.wav", 1.0, 1, sustained, 0, 0.6f, TagSource::audio },
        { "four.wav", 4.0, 2, decaying, 1, 0.6f, TagSource::audio },
    };
    for (const auto& c : cases)
    {
        const auto file = writeWav(dir, c.name, c.seconds, c.channels, c.wave);
        SampleTags row;
        row.path = file.getFullPathName().toStdString();
        settleKindFromAudio(file, row);
        if (c.kind < 0)
        {
            EXPECT_FALSE(row.kind.value) << c.name;
            continue;
        }
        EXPECT_EQ(row.kind.value, c.kind) << c.name;
        EXPECT_EQ(row.kind.confidence, c.confidence) << c.name;
        EXPECT_EQ(row.kind.source, c.source) << c.name;
    }
}

TEST_F(KindFromAudio, KnownKindsAndUnreadableFilesStayAsTheyAre)
{
    const auto file = writeWav(dir, "short.wav", 0.5, 1, sustained);
    SampleTags named;
    named.kind.value = 0;
    named.kind.confidence = 0.3f;
    named.kind.source = TagSource::ai;
    const auto before = named;
    settleKindFromAudio(file, named);
    EXPECT_EQ(named, before);

    const auto text = dir.getChildFile("notes.wav");
    ASSERT_TRUE(text.replaceWithText("not audio at all"));
    SampleTags row;
    settleKindFromAudio(text, row);
    settleKindFromAudio(dir.getChildFile("missing.wav"), row);
    EXPECT_FALSE(row.kind.value);
}

TEST_F(KindFromAudio, HostileHeadersAreSkippedAndLengthsAreWhatTheFileHolds)
{
    for (const auto& crafted : corvel::test::hostileSamples())
    {
        const auto file = dir.getChildFile(crafted.name);
        ASSERT_TRUE(corvel::test::writeBytes(file, crafted.bytes));
        SampleTags row;
        settleKindFromAudio(file, row);
        EXPECT_FALSE(row.kind.value) << crafted.name;
    }

    // A header claiming 2 GHz and 2.1 s: the 1000 frames really there make a one-shot by length.
    auto bytes = corvel::test::wavHead(1, 1, 2000000000u, 2000000000u, 8).tag("data").le32(0xffffffffu);
    bytes.zeros(1000);
    const auto file = dir.getChildFile("gigahertz.wav");
    ASSERT_TRUE(corvel::test::writeBytes(file, bytes.data));
    SampleTags row;
    settleKindFromAudio(file, row);
    EXPECT_EQ(row.kind.value, 1);
    EXPECT_EQ(row.kind.source, TagSource::duration);
}

TEST(AudioMeasure, TailIsTheLastTenthButAtLeastTwentyMs)
{
    EXPECT_EQ(measureAudio(nullptr, 10, kRate).seconds, 0.0);
    const float one = 1.0f;
    EXPECT_EQ(measureAudio(&one, 0, kRate).peak, 0.0f);
    EXPECT_EQ(measureAudio(&one, 1, 0.0).peak, 0.0f);

    // 100 samples at 48 kHz: 20 ms would be 960, so the tail is the whole buffer.
    std::vector<float> shortBuffer(100, 0.0f);
    shortBuffer[0] = -1.0f;
    auto m = measureAudio(shortBuffer.data(), 100, 48000.0);
    EXPECT_FLOAT_EQ(m.peak, 1.0f);
    EXPECT_FLOAT_EQ(m.tailRms, 0.1f);

    // 48000 samples: the tail is 4800, here exactly the part at 0.25.
    std::vector<float> buffer(48000, 1.0f);
    std::fill(buffer.end() - 4800, buffer.end(), 0.25f);
    m = measureAudio(buffer.data(), int64_t(buffer.size()), 48000.0);
    EXPECT_DOUBLE_EQ(m.seconds, 1.0);
    EXPECT_FLOAT_EQ(m.tailRms, 0.25f);

    struct Case
    {
        AudioMeasure measure;
        int kind;
        TagSource source;
    };
    const Case cases[] = {
        { { 2.0, 1.0f, 0.0f }, 1, TagSource::audio },    // digital silence counts as 1e-9
        { { 2.0, 1.0f, 0.0317f }, 0, TagSource::audio }, // -29.98 dB
        { { 2.0, 1.0f, 0.0316f }, 1, TagSource::audio }, // -30.01 dB
        { { 2.0, 0.00009f, 0.0f }, -1, TagSource::none }, { { 0.0, 1.0f, 0.0f }, -1, TagSource::none },
        { { 0.99, 1.0f, 1.0f }, 1, TagSource::duration }, { { 4.01, 1.0f, 0.0f }, 0, TagSource::duration },
    };
    for (const auto& c : cases)
    {
        SampleTags row;
        row.kindFromAudio(c.measure);
        EXPECT_EQ(row.kind.value.value_or(-1), c.kind) << c.measure.seconds << " " << c.measure.tailRms;
        EXPECT_EQ(row.kind.source, c.source) << c.measure.seconds << " " << c.measure.tailRms;
    }
}
