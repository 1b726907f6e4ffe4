#pragma once
// Records a player's audio input into a one-minute buffer on the audio thread. The message
// thread only posts requests through atomics (arm, stop, reset) and collects a finished take;
// the audio thread takes the requests at the start of its next block. Takes start on a bar line
// (or at once), may end after a set number of bars, and drop the device latency's worth of
// input first so the take lines up with what the musician heard.

#include "corvel/audio/Transport.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace corvel
{
class AudioTakeRecorder
{
public:
    static constexpr int32_t kStartNow = 0;
    static constexpr int32_t kStartAfterCountIn = 1;
    static constexpr int32_t kStartAtNextBar = 2;

    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kArmed = 1;
    static constexpr int32_t kRecording = 2;
    static constexpr int32_t kRecordingToBarEnd = 3;

    static constexpr int32_t kSecondsOfCapture = 60;

    /** Holds no buffer until prepare: nothing can be captured before the device starts. */
    AudioTakeRecorder();

    // ---- message thread ----
    /** bars 0 records until stopped (or the buffer is full). */
    void requestArm(int32_t mode, int32_t player, int32_t bars);
    /** atBar: the take runs on to the end of the current bar. */
    void requestStop(bool atBar);
    void requestReset();
    /** Copies a finished take and returns its frame count; 0 when none is ready. */
    int32_t take(std::vector<float>& left, std::vector<float>& right);

    /** Device start, while no block runs: one minute of buffer at the rate (48000 when <= 0). */
    void prepare(double rate);
    void setLatency(int32_t frames) { latency.store(frames < 0 ? 0 : frames); }

    // ---- audio thread, every block before the players render ----
    void process(const Transport& t, int64_t blockStart, const float* inL, const float* inR, int n);

    // ---- any thread ----
    int32_t state() const { return stateNow.load(); }
    int32_t player() const { return playerNow.load(); }
    int32_t frames() const { return framesNow.load(); }
    int32_t countInBeat() const { return countInBeatNow.load(); }
    bool isTakeReady() const { return takeReady.load(); }
    /** Where the take ends before the latency is added; 0 while it has no end. */
    int64_t endNoLatency() const { return endWithoutLatency.load(); }
    int32_t capacity() const { return capacityFrames; }

private:
    void setStartAtBar(const Transport& t, int64_t bar);
    void beginCapture();
    void endTake();

    std::vector<float> left, right;
    int32_t capacityFrames = 0;
    double sampleRate = Transport::kDefaultSampleRate;
    std::atomic<int32_t> stateNow{ kIdle };
    std::atomic<int32_t> playerNow{ -1 };
    std::atomic<int32_t> framesNow{ 0 };
    std::atomic<int32_t> countInBeatNow{ 0 };
    std::atomic<int32_t> latency{ 0 };
    std::atomic<bool> takeReady{ false };
    std::atomic<int64_t> endWithoutLatency{ 0 };

    // Requests: the plain settings are stored before the flag that publishes them.
    std::atomic<int32_t> askedMode{ kStartNow };
    std::atomic<int32_t> askedBars{ 0 };
    std::atomic<int32_t> armRequest{ -1 };
    std::atomic<bool> stopAtBar{ false };
    std::atomic<bool> stopRequest{ false };
    std::atomic<bool> resetRequest{ false };

    // Audio thread only.
    int32_t startMode = kStartNow;
    int32_t bars = 0;
    int64_t beginAt = -1;
    int32_t startCountSeen = 0;
    int32_t skip = 0;
    int32_t count = 0;
    int64_t endAt = 0;
    int64_t endBar = 0;
    bool hasEnd = false;
};
} // namespace corvel
