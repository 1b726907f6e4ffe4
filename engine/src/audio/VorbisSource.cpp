// Ogg Vorbis through libvorbisfile: frames are handed on as they are decoded, so a stream is
// exactly as long as its frames, whatever its last page claims.

#include "CompressedSources.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>

namespace corvel
{
namespace
{
class VorbisSource : public SampleSource
{
public:
    explicit VorbisSource(std::unique_ptr<juce::InputStream> stream) : in(std::move(stream)) {}

    ~VorbisSource() override
    {
        if (opened)
            ov_clear(&file);
    }

    bool open()
    {
        const ov_callbacks callbacks{ &VorbisSource::readBytes, &VorbisSource::seekTo, nullptr, &VorbisSource::tell };
        if (ov_open_callbacks(this, &file, nullptr, 0, callbacks) != 0)
            return false;
        opened = true;
        const vorbis_info* info = ov_info(&file, -1);
        if (info == nullptr)
            return false;
        channels = info->channels;
        sampleRate = double(info->rate);
        frames = std::max<int64_t>(0, int64_t(ov_pcm_total(&file, -1)));
        return channels >= 1 && channels <= kMaxSampleChannels && sampleRate > 0.0;
    }

    int read(float* const* dest, int numDest, int count) override
    {
        numDest = std::min(numDest, channels);
        int done = 0;
        // A hole in the data is skipped; a run of them with nothing decoded is the end.
        for (int holes = 0; done < count && holes < 64;)
        {
            float** pcm = nullptr;
            int link = 0;
            const long got = ov_read_float(&file, &pcm, count - done, &link);
            if (got == OV_HOLE)
            {
                ++holes;
                continue;
            }
            if (got <= 0)
                break;
            holes = 0;
            // A chained stream may change its channel count between links; missing ones are silent.
            const vorbis_info* info = ov_info(&file, link);
            const int have = info != nullptr ? std::min(info->channels, numDest) : 0;
            for (int c = 0; c < numDest; ++c)
            {
                if (c < have)
                    std::copy_n(pcm[c], got, dest[c] + done);
                else
                    std::fill_n(dest[c] + done, got, 0.0f);
            }
            done += int(got);
        }
        return done;
    }

private:
    std::unique_ptr<juce::InputStream> in;
    OggVorbis_File file{};
    bool opened = false;

    static size_t readBytes(void* buffer, size_t size, size_t count, void* self)
    {
        const size_t bytes = std::min<size_t>(size * count, 1 << 20);
        const int got = bytes > 0 ? static_cast<VorbisSource*>(self)->in->read(buffer, int(bytes)) : 0;
        return size > 0 ? size_t(std::max(0, got)) / size : 0;
    }

    static int seekTo(void* self, ogg_int64_t offset, int whence)
    {
        auto& stream = *static_cast<VorbisSource*>(self)->in;
        const juce::int64 base = whence == SEEK_CUR   ? stream.getPosition()
                                 : whence == SEEK_END ? stream.getTotalLength()
                                                      : 0;
        return stream.setPosition(base + offset) ? 0 : -1;
    }

    static long tell(void* self) { return long(static_cast<VorbisSource*>(self)->in->getPosition()); }
};
} // namespace

std::unique_ptr<SampleSource> openVorbisSource(std::unique_ptr<juce::InputStream> in)
{
    if (in == nullptr)
        return nullptr;
    auto source = std::make_unique<VorbisSource>(std::move(in));
    if (! source->open())
        return nullptr;
    source->claimOnly = true;
    return source;
}
} // namespace corvel
