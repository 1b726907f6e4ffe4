#pragma once
// An offline stand-in for the engine around one player's voices: a player state, a transport,
// a main voice and note voices, rendered block by block without a device. The harness plays
// the message thread's part too: it takes back what the voices return through the rings.

#include "corvel/audio/MainVoice.h"
#include "corvel/audio/NoteVoices.h"
#include "corvel/audio/PlayerEvent.h"
#include "corvel/audio/PlayerState.h"
#include "corvel/audio/Stretcher.h"
#include "corvel/audio/Transport.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corvel::test
{
/** A sample whose left channel reads frame / frames and whose right channel is constant `right`,
    so a rendered frame tells where the voice read. */
inline SamplePtr rampSample(int frames, float right = 1.0f)
{
    std::vector<float> l(static_cast<size_t>(frames)), r(static_cast<size_t>(frames), right);
    for (int i = 0; i < frames; ++i)
        l[size_t(i)] = float(i) / float(frames);
    return std::make_shared<const SampleData>("ramp", "/ramp.wav", std::move(l), std::move(r), 48000.0f);
}

inline SamplePtr constantSample(int frames, float value)
{
    std::vector<float> l(static_cast<size_t>(frames), value), r(static_cast<size_t>(frames), value);
    return std::make_shared<const SampleData>("dc", "/dc.wav", std::move(l), std::move(r), 48000.0f);
}

/** A time-stretcher stand-in at ratio 1 with an exact latency: a delay line of `latency` frames
    that keeps the last `latency` frames pushed until silence pushes them out. Reports the
    settings a time-stretching engine's player wants at 48000 Hz. */
class DelayStretcher final : public IStretcher
{
public:
    explicit DelayStretcher(int32_t latencyFrames, int* resetCount = nullptr, int* destroyedCount = nullptr)
        : latency(latencyFrames), resets(resetCount), destroyed(destroyedCount), fifoL(kCapacity), fifoR(kCapacity)
    {
        clear();
    }
    ~DelayStretcher() override
    {
        if (destroyed != nullptr)
            ++*destroyed;
    }

    static StretchSettings timeStretchSettings()
    {
        StretchParams p;
        p.engine = 0;
        return stretchSettingsFor(48000, p);
    }

    StretchSettings settings() const override { return timeStretchSettings(); }
    int32_t sampleRate() const override { return 48000; }
    void reset() override
    {
        clear();
        if (resets != nullptr)
            ++*resets;
        if (onReset)
            onReset();
    }

    /** Called on every reset: lets a test act as another thread at that moment. */
    std::function<void()> onReset;
    void prime(float*, float*, int32_t) override {}
    void setParams(const StretchParams&) override {}
    int32_t inputWanted() const override { return std::min<int32_t>(4096, kCapacity - count); }
    int32_t outputAvailable() const override { return std::max(0, count - latency); }
    int32_t inputLatency() const override { return 0; }
    int32_t outputLatency() const override { return latency; }
    int32_t inputToOutput(int32_t frames) const override { return std::max(0, frames); }
    int32_t outputToInput(int32_t frames) const override { return std::max(0, frames); }
    double ratio() const override { return 1.0; }
    int32_t framesBuffered() const override { return count; }
    int32_t push(const float* left, const float* right, int32_t frames) override
    {
        const int32_t n = std::clamp(frames, 0, std::min<int32_t>(4096, kCapacity - count));
        for (int32_t i = 0; i < n; ++i)
        {
            const int32_t at = (head + count + i) % kCapacity;
            fifoL[size_t(at)] = left[i];
            fifoR[size_t(at)] = right[i];
        }
        count += n;
        return n;
    }
    int32_t pull(float* left, float* right, int32_t frames) override
    {
        const int32_t n = std::clamp(frames, 0, outputAvailable());
        for (int32_t i = 0; i < n; ++i)
        {
            left[i] = fifoL[size_t(head)];
            right[i] = fifoR[size_t(head)];
            head = (head + 1) % kCapacity;
        }
        count -= n;
        return n;
    }

private:
    static constexpr int32_t kCapacity = 32768;
    int32_t latency;
    int* resets;
    int* destroyed;
    std::vector<float> fifoL, fifoR;
    int32_t head = 0;
    int32_t count = 0;

    // A fresh stream starts with the pipeline full of silence.
    void clear()
    {
        head = 0;
        count = latency;
        std::fill(fifoL.begin(), fifoL.begin() + latency, 0.0f);
        std::fill(fifoR.begin(), fifoR.begin() + latency, 0.0f);
    }
};

struct VoiceHarness
{
    static constexpr int kBlock = 512;

    PlayerState player;
    Transport transport;
    MainVoice voice;
    NoteVoices notes;
    std::vector<float> left = std::vector<float>(kBlock), right = std::vector<float>(kBlock);
    std::vector<float> heard; // every rendered left frame, in order

    VoiceHarness()
    {
        voice.prepare(48000.0, kBlock);
        player.engine = kPitch;
        transport.setTempo(120.0);
        transport.applyPendingTempo();
    }

    /** Starts the transport with beat 0 at sample 0, then moves to `sample`. */
    void play(int64_t sample = 0)
    {
        transport.setPlaying(true);
        transport.applyPendingTempo();
        transport.setPosition(sample);
    }

    /** Hands the voice a sample and renders one block so that it takes it. */
    void load(SamplePtr sample)
    {
        player.sampleIn.push(std::move(sample));
        block();
    }

    void event(PlayerEvent e) { player.events.push(e); }

    void noteOn(float b, int offset = 0, float velocity = 1.0f, bool live = false)
    {
        PlayerEvent e;
        e.type = PlayerEvent::kNoteOn;
        e.offset = offset;
        e.a = player.markerS.target();
        e.b = b;
        e.c = velocity;
        e.live = live ? 1 : 0;
        event(e);
    }

    void noteOff(float b, int offset = 0)
    {
        PlayerEvent e;
        e.type = PlayerEvent::kNoteOff;
        e.offset = offset;
        e.b = b;
        event(e);
    }

    void loopStart(double beat, int offset = 0)
    {
        PlayerEvent e;
        e.type = PlayerEvent::kLoopStart;
        e.offset = offset;
        e.beat = beat;
        event(e);
    }

    /** One block of the main voice, then what a message-thread drain would take back. */
    void block(int frames = kBlock)
    {
        renderOnly(frames);
        drainReturns();
    }

    void renderOnly(int frames = kBlock)
    {
        transport.applyPendingTempo();
        voice.render(player, transport, left.data(), right.data(), frames);
        heard.insert(heard.end(), left.begin(), left.begin() + frames);
        transport.advance(frames);
    }

    void drainReturns()
    {
        SamplePtr s;
        while (player.sampleOut.pop(s))
            s.reset();
        PlayerState::StretcherPtr st;
        while (player.stretcherOut.pop(st))
            st.reset();
    }

    /** Renders until the voice is quiet (at most `maxBlocks`); false when it never was. */
    bool renderUntilQuiet(int maxBlocks)
    {
        for (int i = 0; i < maxBlocks; ++i)
        {
            block();
            if (voice.quiet())
                return true;
        }
        return false;
    }
};
} // namespace corvel::test
