#include "corvel/audio/Mp3Encoder.h"

#include "corvel/platform/RegularFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <vector>

namespace corvel
{
namespace
{
constexpr int kBlockFrames = 8192;
constexpr int kMp3BufferBytes = 8192 * 5 / 4 + 7200; // LAME's worst case for one block
constexpr int kTagBufferBytes = 2880;

/** lame_close on every way out of the encoding. */
struct EncoderHandle
{
    const LameApi& api;
    lame_global_flags* flags;
    ~EncoderHandle()
    {
        if (flags != nullptr)
            api.lame_close(flags);
    }
};

juce::String streamError(const juce::FileOutputStream& out, const juce::File& mp3)
{
    const auto status = out.getStatus();
    if (status.failed())
        return status.getErrorMessage().isNotEmpty() ? status.getErrorMessage()
                                                     : "Could not write " + mp3.getFullPathName();
    return {};
}
} // namespace

int mp3OutputRate(int inputRate)
{
    if (inputRate == 32000 || inputRate == 44100 || inputRate == 48000)
        return inputRate;
    return inputRate > 0 && inputRate % 11025 == 0 ? 44100 : 48000;
}

juce::String encodeMp3(const juce::File& wav, const juce::File& mp3, const std::function<bool()>& shouldStop)
{
    const auto* api = lameApi();
    if (api == nullptr)
        return "The MP3 encoder (LAME) is not installed with this copy.";

    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader;
    // The take lies in a folder others write to: only a regular file is read, never waited on.
    juce::String problem;
    if (auto stream = platform::openForReading(wav, problem))
        reader.reset(format.createReaderFor(stream.release(), true));
    if (reader == nullptr)
        return "Could not read the recording.";

    const int channels = std::clamp((int) reader->numChannels, 1, 2);
    const int rate = (int) reader->sampleRate;

    EncoderHandle encoder{ *api, api->lame_init() };
    if (encoder.flags == nullptr)
        return "The MP3 encoder would not start.";

    auto* flags = encoder.flags;
    api->lame_set_in_samplerate(flags, rate);
    api->lame_set_out_samplerate(flags, mp3OutputRate(rate));
    api->lame_set_num_channels(flags, channels);
    api->lame_set_mode(flags, channels == 2 ? JOINT_STEREO : MONO);
    api->lame_set_VBR(flags, vbr_off);
    api->lame_set_brate(flags, 320);
    api->lame_set_quality(flags, 2);
    api->lame_set_write_id3tag_automatic(flags, 0);
    if (api->lame_init_params(flags) < 0)
        return "The MP3 encoder refused these settings.";

    if (mp3.exists())
        mp3.deleteFile();
    juce::FileOutputStream out(mp3, 16384);
    if (! out.openedOk())
        return "Could not write " + mp3.getFullPathName();

    std::vector<float> samples((size_t) (channels * kBlockFrames), 0.0f);
    std::vector<unsigned char> encoded((size_t) kMp3BufferBytes, 0);
    float* const blockChannels[2] = { samples.data(), samples.data() + (channels == 2 ? kBlockFrames : 0) };

    for (juce::int64 start = 0; start < reader->lengthInSamples; start += kBlockFrames)
    {
        if (shouldStop && shouldStop())
            return kMp3Stopped;
        const int frames = (int) std::min<juce::int64>(kBlockFrames, reader->lengthInSamples - start);
        reader->read(blockChannels, channels, start, frames);
        // A mono take feeds the same samples to both encoder inputs.
        const int bytes = api->lame_encode_buffer_ieee_float(flags, blockChannels[0], blockChannels[1], frames,
                                                             encoded.data(), kMp3BufferBytes);
        if (bytes < 0)
            return "The MP3 encoder failed (" + juce::String(bytes) + ").";
        if (bytes > 0 && ! out.write(encoded.data(), (size_t) bytes))
            return streamError(out, mp3);
    }

    const int tail = api->lame_encode_flush(flags, encoded.data(), kMp3BufferBytes);
    if (tail > 0 && ! out.write(encoded.data(), (size_t) tail))
        return streamError(out, mp3);

    // LAME kept the first frame free for its tag, which knows the final length and gaps.
    unsigned char tag[kTagBufferBytes] = {};
    const auto tagBytes = api->lame_get_lametag_frame(flags, tag, sizeof(tag));
    if (tagBytes >= 1 && tagBytes <= sizeof(tag) && out.setPosition(0) && out.getPosition() == 0)
        out.write(tag, tagBytes);

    out.flush();
    return streamError(out, mp3);
}
} // namespace corvel
