// FLAC and Ogg Vorbis samples are decoded frame by frame: a stream is as long as its frames,
// wherever it starts in the file and whatever length it claims.

#include "CraftedAudio.h"
#include "TempAppData.h"
#include "WaitUntil.h"
#include "corvel/audio/SampleData.h"
#include "corvel/library/KindFromAudio.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

using corvel::SampleData;

namespace
{
constexpr int kFrames = 20000;

float sampleValue(int c, int i) { return (c == 0 ? 0.5f : -0.25f) * std::sin(0.02f * float(i)); }

class CompressedSamples : public ::testing::Test
{
protected:
    corvel::test::TempAppData dir;
    juce::File folder = dir.home().getChildFile("samples");

    void SetUp() override
    {
        ASSERT_TRUE(folder.createDirectory());
        // Nothing here may take more than this: each file holds a few thousand frames at most.
        corvel::testing::limitSampleMemory(16 * 1024 * 1024);
    }
    void TearDown() override { corvel::testing::limitSampleMemory(-1); }

    std::string encode(juce::AudioFormat& format, int bits, int frames = kFrames)
    {
        const auto file = folder.getChildFile("encoded" + format.getFileExtensions()[0]);
        {
            std::unique_ptr<juce::AudioFormatWriter> writer(
                format.createWriterFor(new juce::FileOutputStream(file), 44100, 2, bits, {}, 0));
            EXPECT_NE(writer, nullptr);
            if (writer == nullptr)
                return {};
            juce::AudioBuffer<float> buffer(2, frames);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < frames; ++i)
                    buffer.setSample(c, i, sampleValue(c, i));
            EXPECT_TRUE(writer->writeFromAudioSampleBuffer(buffer, 0, frames));
        }
        juce::MemoryBlock bytes;
        EXPECT_TRUE(file.loadFileAsData(bytes));
        file.deleteFile();
        return std::string(static_cast<const char*>(bytes.getData()), bytes.getSize());
    }

    juce::File put(const juce::String& name, const std::string& bytes)
    {
        const auto file = folder.getChildFile(name);
        EXPECT_TRUE(corvel::test::writeBytes(file, bytes));
        return file;
    }

    /** Loads the file, failing the test when the load goes on past the tests' patience, as one
        that believed a claimed length would. */
    std::shared_ptr<const SampleData> timedLoad(const juce::File& file, juce::String& failure)
    {
        const auto start = std::chrono::steady_clock::now();
        auto loaded = SampleData::load(file, failure);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took, std::chrono::milliseconds(corvel::test::kPatienceMs)) << file.getFileName();
        return loaded;
    }
};

/** An ID3v2.4 tag of `payload` zero bytes, as taggers put before FLAC streams. */
std::string id3Tag(uint32_t payload)
{
    corvel::test::Bytes b;
    b.data = "ID3";
    b.byte(4).byte(0).byte(0);
    b.byte((payload >> 21) & 0x7f).byte((payload >> 14) & 0x7f).byte((payload >> 7) & 0x7f).byte(payload & 0x7f);
    b.zeros(payload);
    return b.data;
}

/** 42 bytes of FLAC: stream information claiming 2^32 - 1 frames of 16-bit mono, then no frame. */
std::string claimingFlac()
{
    const uint64_t info = (uint64_t(44100) << 44) | (uint64_t(0) << 41) | (uint64_t(15) << 36) | 0xffffffffu;
    corvel::test::Bytes flac;
    flac.tag("fLaC").be32(0x80000022u).be16(4096).be16(4096).zeros(6).be32(uint32_t(info >> 32)).be32(uint32_t(info));
    flac.zeros(16);
    return flac.data;
}

uint32_t oggCrc(const std::string& page)
{
    uint32_t crc = 0;
    for (const char c : page)
    {
        const auto byte = static_cast<unsigned char>(c);
        crc ^= uint32_t(byte) << 24;
        for (int k = 0; k < 8; ++k)
            crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

/** The Ogg stream with its last page claiming `granule` frames, its checksum made right again. */
std::string withLastGranule(std::string ogg, uint64_t granule)
{
    const size_t at = ogg.rfind("OggS");
    if (at == std::string::npos || at + 27 > ogg.size())
        return {};
    const size_t segments = (unsigned char) ogg[at + 26];
    size_t length = 27 + segments;
    for (size_t s = 0; s < segments; ++s)
        length += (unsigned char) ogg[at + 27 + s];
    for (int k = 0; k < 8; ++k)
        ogg[at + 6 + size_t(k)] = char((granule >> (8 * k)) & 0xff);
    std::string page = ogg.substr(at, length);
    page.replace(22, 4, 4, '\0');
    const uint32_t crc = oggCrc(page);
    for (int k = 0; k < 4; ++k)
        ogg[at + 22 + size_t(k)] = char((crc >> (8 * k)) & 0xff);
    return ogg;
}
} // namespace

TEST_F(CompressedSamples, AStreamAfterATagOrAJunkByteDecodesAsAnyOther)
{
    juce::FlacAudioFormat flac;
    const auto stream = encode(flac, 16);
    ASSERT_FALSE(stream.empty());
    const std::pair<const char*, std::string> files[] = {
        { "plain.flac", stream },
        { "tagged.flac", id3Tag(200) + stream },
        { "junk.flac", std::string(1, '\x07') + stream },
    };
    for (const auto& [name, bytes] : files)
    {
        SCOPED_TRACE(name);
        juce::String failure;
        const auto s = timedLoad(put(name, bytes), failure);
        ASSERT_NE(s, nullptr) << failure;
        EXPECT_EQ(s->numFrames, kFrames);
        EXPECT_EQ(s->sampleRate, 44100.0f);
        for (int i : { 0, 777, kFrames - 1 })
        {
            EXPECT_NEAR(s->left[size_t(i)], sampleValue(0, i), 4e-5f);
            EXPECT_NEAR(s->right[size_t(i)], sampleValue(1, i), 4e-5f);
        }
    }
}

TEST_F(CompressedSamples, AClaimOfHoursInAFewBytesDecodesToWhatTheyHold)
{
    // Each of these took gigabytes and seconds: JUCE's reader fills every claimed frame the
    // stream does not hold with silence, and a tag in front hid the stream from the header check.
    const std::pair<const char*, std::string> files[] = {
        { "claims.flac", claimingFlac() },                             // 42 bytes
        { "junk-claims.flac", std::string(1, '\0') + claimingFlac() }, // 43 bytes
        { "tagged-claims.flac", id3Tag(10) + claimingFlac() },         // 62 bytes
    };
    for (const auto& [name, bytes] : files)
    {
        SCOPED_TRACE(name);
        const auto file = put(name, bytes);
        juce::String failure;
        EXPECT_EQ(timedLoad(file, failure), nullptr);
        EXPECT_TRUE(failure.startsWith(juce::String("\"") + name + "\" holds no audio")) << failure;

        corvel::library::SampleTags row;
        corvel::library::settleKindFromAudio(file, row);
        EXPECT_FALSE(row.kind.value.has_value()) << "no length is known from a claim alone";
    }

    // An Ogg stream whose last page claims 2^31 frames (the first page of sound says where the
    // stream begins, so it takes more than one).
    juce::OggVorbisAudioFormat ogg;
    constexpr int oggFrames = 5 * kFrames;
    const auto stream = encode(ogg, 16, oggFrames);
    ASSERT_FALSE(stream.empty());
    const auto claims = withLastGranule(stream, 0x7fffffffu);
    ASSERT_FALSE(claims.empty());
    juce::String failure;
    const auto s = timedLoad(put("claims.ogg", claims), failure);
    ASSERT_NE(s, nullptr) << failure;
    EXPECT_GE(s->numFrames, oggFrames);
    EXPECT_LE(s->numFrames, oggFrames + 4096) << "at most the last block beyond the real end";
    EXPECT_NEAR(s->left[5000], sampleValue(0, 5000), 0.05f);

    const auto honest = timedLoad(put("honest.ogg", stream), failure);
    ASSERT_NE(honest, nullptr) << failure;
    EXPECT_EQ(honest->numFrames, oggFrames);
    EXPECT_NEAR(honest->right[5000], sampleValue(1, 5000), 0.05f);
}

TEST_F(CompressedSamples, TheKindPassMeasuresACompressedStreamByItsFrames)
{
    juce::FlacAudioFormat flac;
    auto stream = encode(flac, 24);
    ASSERT_GT(stream.size(), 26u);
    // The stream information's last 36 bits of its second 8-byte word: the total frames.
    uint64_t word = 0;
    for (int k = 0; k < 8; ++k)
        word = word << 8 | (unsigned char) stream[18 + size_t(k)];
    word = (word & ~((uint64_t(1) << 36) - 1)) | 0xffffffffu;
    for (int k = 0; k < 8; ++k)
        stream[18 + size_t(k)] = char((word >> (8 * (7 - k))) & 0xff);
    // Under half a second of audio after a tag, claiming a day: a one-shot by its length.
    const auto file = put("short.flac", id3Tag(64) + stream);
    corvel::library::SampleTags row;
    corvel::library::settleKindFromAudio(file, row);
    ASSERT_TRUE(row.kind.value.has_value());
    EXPECT_EQ(*row.kind.value, 1);
    EXPECT_EQ(row.kind.source, corvel::library::TagSource::duration);
}
