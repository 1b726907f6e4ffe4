#include "corvel/audio/SampleHeader.h"

#include "corvel/platform/RegularFile.h"

#include <algorithm>
#include <cstring>

namespace corvel
{
namespace
{
// Frames this large already fill JUCE's 5760-byte read buffer ten times over; a larger one makes
// its readers take 0 frames per pass, for ever.
constexpr int64_t kMaxBytesPerFrame = int64_t(kMaxSampleChannels) * 8;
// No FLAC or Ogg Vorbis stream packs more frames into a byte (a silent FLAC block of 65,535
// frames still takes about ten bytes), so a header claiming more is not the file's.
constexpr int64_t kMostFramesPerCompressedByte = 8192;
// A data length past this would overflow JUCE's own chunk arithmetic.
constexpr int64_t kMaxChunkBytes = int64_t(1) << 62;

const SampleHeaderCheck kUnknown{ true, -1 };
const SampleHeaderCheck kRefused{ false, 0 };

bool readTag(juce::InputStream& in, const char* name)
{
    char tag[4] = {};
    return in.read(tag, 4) == 4 && std::memcmp(tag, name, 4) == 0;
}

uint32_t readTagValue(juce::InputStream& in)
{
    unsigned char tag[4] = {};
    in.read(tag, 4);
    return uint32_t(tag[0]) << 24 | uint32_t(tag[1]) << 16 | uint32_t(tag[2]) << 8 | tag[3];
}

constexpr uint32_t tagValue(const char (&name)[5])
{
    return uint32_t((unsigned char) name[0]) << 24 | uint32_t((unsigned char) name[1]) << 16
           | uint32_t((unsigned char) name[2]) << 8 | (unsigned char) name[3];
}

// The frames the bytes from `dataStart` to the end of the file hold.
int64_t framesAfter(int64_t dataStart, int64_t totalBytes, int64_t bytesPerFrame)
{
    return std::max<int64_t>(0, totalBytes - dataStart) / bytesPerFrame;
}

SampleHeaderCheck finish(int64_t claimed, int64_t dataStart, int64_t bytesPerFrame, int64_t totalBytes)
{
    if (claimed <= 0)
        return kUnknown; // JUCE reports a length of 0 itself: "holds no audio"
    if (dataStart < 0 || bytesPerFrame < 1 || bytesPerFrame > kMaxBytesPerFrame)
        return kRefused;
    const int64_t held = std::min(claimed, framesAfter(dataStart, totalBytes, bytesPerFrame));
    return held > 0 ? SampleHeaderCheck{ true, held } : kRefused;
}

// RIFF and RF64, walked as JUCE's WAV reader walks them.
SampleHeaderCheck checkWav(juce::InputStream& in, int64_t totalBytes, bool rf64)
{
    uint64_t end = 0;
    if (rf64)
        in.skipNextBytes(4);
    else
    {
        const auto len = (uint32_t) in.readInt();
        end = uint64_t(len) + uint64_t(in.getPosition());
    }
    const int64_t startOfRiff = in.getPosition();
    if (! readTag(in, "WAVE"))
        return kUnknown;

    int64_t dataLength = 0;
    if (rf64)
    {
        if (! readTag(in, "ds64"))
            return kUnknown;
        const auto length = (uint32_t) in.readInt();
        if (length < 28)
            return kUnknown;
        const int64_t chunkEnd = in.getPosition() + length + (length & 1);
        end = (uint64_t) in.readInt64() + uint64_t(startOfRiff);
        dataLength = in.readInt64();
        if (dataLength > kMaxChunkBytes)
            return kRefused;
        in.setPosition(chunkEnd);
    }

    int64_t bytesPerFrame = 0, claimed = 0, dataStart = -1;
    while (uint64_t(in.getPosition()) < end && ! in.isExhausted())
    {
        const auto type = readTagValue(in);
        const auto length = (uint32_t) in.readInt();
        int64_t chunkEnd = in.getPosition() + length + (length & 1);

        if (type == tagValue("fmt "))
        {
            const auto format = (uint16_t) in.readShort();
            const int channels = in.readShort();
            const int rate = in.readInt();
            const int bytesPerSecond = in.readInt();
            in.skipNextBytes(2);
            const int bits = in.readShort();
            // JUCE divides by the rate here and later by the frame size.
            if (channels < 1 || channels > kMaxSampleChannels || rate <= 0)
                return kRefused;
            if (format >= 0x674f && format <= 0x6771)
                return kUnknown; // Ogg inside a WAV: JUCE hands it to its Ogg reader
            bytesPerFrame = bits < 0 || bits > 64 ? bytesPerSecond / rate : int64_t(channels) * bits / 8;
            if (bytesPerFrame > kMaxBytesPerFrame)
                return kRefused;
            if ((format == 0xfffe && length < 40) || (format != 1 && format != 3 && format != 0xfffe))
                bytesPerFrame = 0;
        }
        else if (type == tagValue("data"))
        {
            if (rf64)
            {
                if (dataLength > 0)
                    chunkEnd = in.getPosition() + dataLength + (dataLength & 1);
            }
            else
                dataLength = length;
            dataStart = in.getPosition();
            claimed = bytesPerFrame > 0 ? dataLength / bytesPerFrame : 0;
        }
        else if (type == tagValue("LIST"))
        {
            // JUCE walks a label list without looking for the file's end, and past it never moves on.
            if (readTagValue(in) == tagValue("adtl") && chunkEnd > totalBytes)
                return kRefused;
        }
        else if (type != tagValue("bext") && type != tagValue("smpl") && type != tagValue("inst")
                 && type != tagValue("INST") && type != tagValue("cue ") && type != tagValue("axml")
                 && type != tagValue("iXML") && type != tagValue("acid") && type != tagValue("Trkn")
                 && chunkEnd <= in.getPosition())
            break;

        in.setPosition(chunkEnd);
    }
    return finish(claimed, dataStart, bytesPerFrame, totalBytes);
}

// AIFF and AIFC, walked as JUCE's AIFF reader walks them.
SampleHeaderCheck checkAiff(juce::InputStream& in, int64_t totalBytes)
{
    const int len = in.readIntBigEndian();
    const int64_t end = in.getPosition() + len;
    const auto form = readTagValue(in);
    if (form != tagValue("AIFF") && form != tagValue("AIFC"))
        return kUnknown;

    bool gotVersion = false, gotData = false, gotType = false;
    int64_t bytesPerFrame = 0, claimed = 0, dataStart = -1;
    while (in.getPosition() < end)
    {
        const auto type = readTagValue(in);
        const auto length = (uint32_t) in.readIntBigEndian();
        const int64_t chunkEnd = in.getPosition() + length;

        if (type == tagValue("FVER"))
        {
            gotVersion = true;
            const auto version = (uint32_t) in.readIntBigEndian();
            if (version != 0 && version != 0xa2805140)
                break;
        }
        else if (type == tagValue("COMM"))
        {
            gotType = true;
            const int channels = in.readShortBigEndian();
            claimed = in.readIntBigEndian();
            const int bits = in.readShortBigEndian();
            if (channels < 1 || channels > kMaxSampleChannels || bits < 1 || bits > 64)
                return kRefused;
            bytesPerFrame = (int64_t(channels) * bits) >> 3;
        }
        else if (type == tagValue("MARK") || type == tagValue("COMT"))
        {
            // JUCE reads as many markers or notes as the count says, past the chunk and the file:
            // 65,535 of them from a 32-byte file took most of a second and 60 MB.
            const auto count = (uint16_t) in.readShortBigEndian();
            const int64_t fewestBytes = type == tagValue("MARK") ? 7 : 8;
            const int64_t room = std::min<int64_t>(int64_t(length) - 2, totalBytes - in.getPosition());
            if (int64_t(count) * fewestBytes > room)
                return kRefused;
        }
        else if (type == tagValue("SSND"))
        {
            gotData = true;
            const int offset = in.readIntBigEndian();
            dataStart = in.getPosition() + 4 + offset;
            claimed = bytesPerFrame > 0 ? std::min<int64_t>(claimed, int64_t(length) / bytesPerFrame) : 0;
        }
        else if (type != tagValue("MARK") && type != tagValue("COMT") && type != tagValue("INST")
                 && type != tagValue("basc") && type != tagValue("cate")
                 && ((gotVersion && gotData && gotType) || in.isExhausted()))
            break;

        in.setPosition(chunkEnd + (chunkEnd & 1));
    }
    // Without a sound chunk JUCE would play the header itself from the file's first byte.
    if (claimed > 0 && ! gotData)
        return kRefused;
    return finish(claimed, dataStart, bytesPerFrame, totalBytes);
}

// Where a FLAC or Ogg stream starts when something stands before it: ID3v2 tags (which taggers
// put before FLAC streams) and then up to kMarkerSearchBytes of anything, as their decoders skip
// it too. -1 when there is none.
int64_t compressedStreamStart(juce::InputStream& in, int64_t totalBytes)
{
    int64_t at = 0;
    for (;;)
    {
        unsigned char id3[10] = {};
        if (! in.setPosition(at) || in.read(id3, 10) != 10 || std::memcmp(id3, "ID3", 3) != 0)
            break;
        // The size is "synch-safe": seven bits a byte; a footer adds ten bytes more.
        const int64_t size = int64_t(id3[6] & 0x7f) << 21 | int64_t(id3[7] & 0x7f) << 14 | int64_t(id3[8] & 0x7f) << 7
                             | int64_t(id3[9] & 0x7f);
        at += 10 + size + ((id3[5] & 0x10) != 0 ? 10 : 0);
        if (at >= totalBytes)
            return -1;
    }
    constexpr int kMarkerSearchBytes = 4096;
    char window[kMarkerSearchBytes + 3] = {};
    if (! in.setPosition(at))
        return -1;
    const int got = in.read(window, int(sizeof(window)));
    for (int i = 0; i + 4 <= got; ++i)
        if (std::memcmp(window + i, "fLaC", 4) == 0 || std::memcmp(window + i, "OggS", 4) == 0)
            return at + i;
    return -1;
}
} // namespace

SampleHeaderCheck checkSampleHeader(juce::InputStream& in, int64_t totalBytes)
{
    const auto first = readTagValue(in);
    if (first == tagValue("RIFF") || first == tagValue("RF64"))
        return checkWav(in, totalBytes, first == tagValue("RF64"));
    if (first == tagValue("FORM"))
        return checkAiff(in, totalBytes);
    // Compressed streams are checked wherever they start: their bytes after it bound their frames.
    const int64_t start = compressedStreamStart(in, totalBytes);
    if (start >= 0)
        return { true, std::max<int64_t>(1, totalBytes - start) * kMostFramesPerCompressedByte };
    return kUnknown;
}

SampleHeaderCheck checkSampleHeader(const juce::File& file)
{
    juce::String problem;
    const auto in = platform::openForReading(file, problem);
    if (in == nullptr)
        return kUnknown; // the open that follows fails with its usual message
    return checkSampleHeader(*in, in->getTotalLength());
}

int64_t framesToRead(int64_t claimed, const SampleHeaderCheck& check)
{
    if (check.framesHeld < 0 || claimed <= check.framesHeld * 4)
        return claimed;
    return check.framesHeld;
}

juce::String couldNotDecodeMessage(const juce::File& file)
{
    return "could not decode \"" + file.getFileName()
           + "\" — its header is damaged or describes more audio than the file holds";
}
} // namespace corvel
