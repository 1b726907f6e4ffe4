#pragma once
// Sample files with hostile headers, built byte by byte: each once crashed, hung or exhausted
// memory in the audio library's readers before Corvel checked headers itself.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

namespace corvel::test
{
struct Bytes
{
    std::string data;

    Bytes& tag(const char* four)
    {
        data.append(four, 4);
        return *this;
    }
    Bytes& le32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data += char((v >> (8 * i)) & 0xff);
        return *this;
    }
    Bytes& le16(uint16_t v) { return byte(v & 0xff).byte(v >> 8); }
    Bytes& be32(uint32_t v)
    {
        for (int i = 3; i >= 0; --i)
            data += char((v >> (8 * i)) & 0xff);
        return *this;
    }
    Bytes& be16(uint16_t v) { return byte(v >> 8).byte(v & 0xff); }
    Bytes& byte(unsigned v)
    {
        data += char(v & 0xff);
        return *this;
    }
    Bytes& zeros(size_t n)
    {
        data.append(n, '\0');
        return *this;
    }
};

/** A RIFF WAV head with one "fmt " chunk of 16 bytes; the RIFF size says "to the end". */
inline Bytes wavHead(uint16_t format, uint16_t channels, uint32_t rate, uint32_t bytesPerSecond, uint16_t bits)
{
    Bytes b;
    b.tag("RIFF").le32(0xfffffff0u).tag("WAVE");
    b.tag("fmt ").le32(16).le16(format).le16(channels).le32(rate).le32(bytesPerSecond).le16(4).le16(bits);
    return b;
}

struct CraftedSample
{
    const char* name;
    std::string bytes;
};

/** Headers JUCE's readers cannot survive. */
inline std::vector<CraftedSample> hostileSamples()
{
    std::vector<CraftedSample> files;
    // 45 bytes claiming 4 GB of frames: the loader allocated 5.3 GB for them.
    files.push_back(
        { "four-gigabytes.wav", wavHead(1, 2, 48000, 192000, 16).tag("data").le32(0xfffffff0u).byte(1).data });
    // 32,767 channels: one frame is larger than the reader's buffer and it loops for ever.
    files.push_back(
        { "many-channels.wav", wavHead(1, 32767, 48000, 0, 16).tag("data").le32(16).zeros(16).byte(0).data });
    // A negative rate and a frame size taken from bytes per second: the reader divides INT_MIN by -1.
    files.push_back({ "divide.wav", wavHead(1, 1, 0xffffffffu, 0x80000000u, 65).byte(0).data });
    // A label list that runs past the file's end: the reader walks it without moving on.
    files.push_back(
        { "labels.wav", wavHead(1, 1, 8000, 8000, 8).tag("LIST").le32(4000).tag("adtl").tag("labl").le32(0).data });
    // An AIFF of 0-bit frames and no sound chunk: the reader divides by a frame size of 0.
    files.push_back({ "zero-bits.aif", Bytes()
                                           .tag("FORM")
                                           .be32(30)
                                           .tag("AIFF")
                                           .tag("COMM")
                                           .be32(18)
                                           .be16(1)
                                           .be32(1000)
                                           .be16(0)
                                           .be16(0x400e)
                                           .be32(0xac440000u)
                                           .be32(0)
                                           .be16(0)
                                           .data });
    // An AIFF with 100 channels.
    files.push_back({ "hundred-channels.aif", Bytes()
                                                  .tag("FORM")
                                                  .be32(246)
                                                  .tag("AIFF")
                                                  .tag("COMM")
                                                  .be32(18)
                                                  .be16(100)
                                                  .be32(1)
                                                  .be16(16)
                                                  .be16(0x400e)
                                                  .be32(0xac440000u)
                                                  .be32(0)
                                                  .be16(0)
                                                  .tag("SSND")
                                                  .be32(8 + 200)
                                                  .be32(0)
                                                  .be32(0)
                                                  .zeros(200)
                                                  .data });
    // A comment chunk claiming 6 MB and 57,088 notes in a 32-byte file: the reader made each
    // one, for most of a second (found by the fuzzer).
    files.push_back(
        { "many-notes.aif",
          Bytes().tag("FORM").be32(0xae).tag("AIFF").tag("COMT").be32(0x5ff66d).be16(0xdf00).zeros(10).data });
    return files;
}

inline bool writeBytes(const juce::File& file, const std::string& bytes)
{
    return file.replaceWithData(bytes.data(), bytes.size());
}
} // namespace corvel::test
