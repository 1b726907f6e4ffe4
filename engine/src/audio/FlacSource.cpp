// FLAC through libFLAC's stream decoder: each decoded frame is handed on as it comes, so a stream
// is exactly as long as its frames, whatever its stream information claims.

#include "CompressedSources.h"

#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <vector>

namespace corvel
{
namespace
{
class FlacSource : public SampleSource
{
public:
    explicit FlacSource(std::unique_ptr<juce::InputStream> stream) : in(std::move(stream)) {}

    ~FlacSource() override
    {
        if (decoder != nullptr)
        {
            FLAC__stream_decoder_finish(decoder);
            FLAC__stream_decoder_delete(decoder);
        }
    }

    bool open()
    {
        decoder = FLAC__stream_decoder_new();
        if (decoder == nullptr)
            return false;
        FLAC__stream_decoder_set_md5_checking(decoder, false);
        if (FLAC__stream_decoder_init_stream(decoder, &FlacSource::readBytes, nullptr, nullptr, nullptr, nullptr,
                                             &FlacSource::takeFrame, &FlacSource::takeInfo, &FlacSource::onError, this)
            != FLAC__STREAM_DECODER_INIT_STATUS_OK)
            return false;
        FLAC__stream_decoder_process_until_end_of_metadata(decoder);
        return gotInfo && channels >= 1 && channels <= kMaxSampleChannels && sampleRate > 0.0;
    }

    int read(float* const* dest, int numDest, int count) override
    {
        numDest = std::min(numDest, channels);
        int done = 0;
        while (done < count)
        {
            if (pendingAt == pendingFrames && ! decodeNext())
                break;
            const int n = std::min(count - done, pendingFrames - pendingAt);
            for (int c = 0; c < numDest; ++c)
                std::copy_n(pending[size_t(c)].data() + pendingAt, n, dest[c] + done);
            pendingAt += n;
            done += n;
        }
        return done;
    }

private:
    std::unique_ptr<juce::InputStream> in;
    FLAC__StreamDecoder* decoder = nullptr;
    bool gotInfo = false;
    std::vector<std::vector<float>> pending;
    int pendingFrames = 0, pendingAt = 0;

    // One more frame into `pending`; false at the end of the stream or when it cannot go on.
    bool decodeNext()
    {
        pendingFrames = pendingAt = 0;
        // Damaged data makes the decoder search for the next frame; a search that moves through
        // no bytes and finds nothing is the end.
        for (int idle = 0; idle < 8 && pendingFrames == 0; ++idle)
        {
            const auto state = FLAC__stream_decoder_get_state(decoder);
            if (state == FLAC__STREAM_DECODER_END_OF_STREAM || state == FLAC__STREAM_DECODER_ABORTED
                || state == FLAC__STREAM_DECODER_MEMORY_ALLOCATION_ERROR)
                return false;
            const auto before = in->getPosition();
            if (! FLAC__stream_decoder_process_single(decoder))
                return false;
            if (in->getPosition() != before)
                idle = 0;
        }
        return pendingFrames > 0;
    }

    static FLAC__StreamDecoderReadStatus readBytes(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes,
                                                   void* self)
    {
        auto& source = *static_cast<FlacSource*>(self);
        const int got = *bytes > 0 ? source.in->read(buffer, (int) std::min<size_t>(*bytes, 1 << 20)) : 0;
        *bytes = size_t(std::max(0, got));
        return got > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    }

    static void takeInfo(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* self)
    {
        auto& source = *static_cast<FlacSource*>(self);
        if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO || source.gotInfo)
            return;
        const auto& info = metadata->data.stream_info;
        source.gotInfo = true;
        source.channels = int(info.channels);
        source.sampleRate = double(info.sample_rate);
        source.frames = int64_t(std::min<FLAC__uint64>(info.total_samples, FLAC__uint64(INT64_MAX)));
    }

    static FLAC__StreamDecoderWriteStatus takeFrame(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                    const FLAC__int32* const buffer[], void* self)
    {
        auto& source = *static_cast<FlacSource*>(self);
        const int n = int(frame->header.blocksize);
        const int bits = int(frame->header.bits_per_sample);
        const int have = std::min(int(frame->header.channels), source.channels);
        if (n <= 0 || bits < 1 || bits > 32)
            return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
        // Full scale is 2^(bits - 1); multiplied, never shifted, so negative samples stay defined.
        const float scale = 1.0f / float(int64_t(1) << (bits - 1));
        source.pending.resize(size_t(source.channels));
        for (int c = 0; c < source.channels; ++c)
        {
            auto& out = source.pending[size_t(c)];
            out.resize(size_t(n));
            if (c < have)
                for (int i = 0; i < n; ++i)
                    out[size_t(i)] = float(buffer[c][i]) * scale;
            else
                std::fill(out.begin(), out.end(), 0.0f);
        }
        source.pendingFrames = n;
        source.pendingAt = 0;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    static void onError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}
};
} // namespace

std::unique_ptr<SampleSource> openFlacSource(std::unique_ptr<juce::InputStream> in)
{
    if (in == nullptr)
        return nullptr;
    auto source = std::make_unique<FlacSource>(std::move(in));
    if (! source->open())
        return nullptr;
    source->claimOnly = true;
    return source;
}
} // namespace corvel
