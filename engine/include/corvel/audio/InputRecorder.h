#pragma once
// Records the notes the musician plays into the armed player. The MIDI input thread hands it
// the armed player's notes; the message thread arms, polls, stops and collects it. Both sides
// take the recorder's own mutex (never the audio thread). Recordings start on a bar line,
// optionally after a count-in bar, may end after a set number of bars, and are shifted back by
// the device latency so a note lands where the musician heard it.

#include "corvel/audio/Transport.h"
#include "corvel/session/Note.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace corvel
{
class InputRecorder
{
public:
    static constexpr int32_t kMaxNotes = 4096;
    static constexpr int kLowestSemi = -36;
    static constexpr int kHighestSemi = 36;

    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kArmed = 1;
    static constexpr int32_t kRecording = 2;

    InputRecorder();

    /** Message thread. A startSample of -1 puts the take's beat 0 on its first bar; otherwise
        beat 0 is that sample. bars 0 records until stopped. */
    void arm(const Transport& t, int player, bool countIn, int bars, bool replace, int64_t startSample);
    /** Drops the notes and goes idle. */
    void disarm();
    /** MIDI input thread: a note of the armed player. */
    void noteOn(const Transport& t, int semi, float velocity);
    void noteOff(const Transport& t, int semi);
    /** Message thread, from the window's timer: follows the transport into and out of the take. */
    void update(const Transport& t);
    /** The record button pressed again: an armed take is dropped, a running one ends at the
        next bar line (at once while the transport is stopped). */
    void stop(const Transport& t);
    /** Hands over a finished take and returns its note count; 0 when none is ready. */
    int collect(std::vector<Note>& out);
    /** The notes so far, a held note reaching up to now. */
    void peek(const Transport& t, std::vector<Note>& out);
    /** Device start. */
    void setLatency(int32_t frames);

    int32_t state() const { return stateNow.load(); }
    /** The player being recorded or waiting for its start; -1 when idle. */
    int32_t armedPlayer() const;
    int32_t countInBeat() const { return countInBeatNow.load(); }
    int32_t revision() const { return revisionCount.load(); }
    bool isTakeReady() const { return takeReady.load(); }
    /** Whether the take replaces the player's notes, and its length in bars (0 open-ended). */
    bool replacesNotes();
    int32_t barsAsked();
    /** The sample of the take's beat 0. */
    int64_t origin();

private:
    struct Recorded
    {
        double start = 0.0;
        float velocity = 0.0f;
        int32_t semi = 0;
    };

    // All below are guarded by `lock`; the atomics are also read without it.
    void computeStart(const Transport& t);
    void finish(const Transport& t);
    void clearNotes();
    int64_t heardPosition(const Transport& t) const;
    double lengthUpTo(const Transport& t, int index, int64_t end) const;
    void changed() { revisionCount.fetch_add(1); }

    std::mutex lock;
    std::vector<Recorded> notes; // kMaxNotes, allocated once
    std::vector<double> lengths; // beats; -1 while held
    int32_t count = 0;
    std::atomic<int32_t> revisionCount{ 0 };
    int32_t open[kHighestSemi - kLowestSemi + 1];
    std::atomic<int32_t> stateNow{ kIdle };
    std::atomic<int32_t> player{ -1 };
    std::atomic<int32_t> countInBeatNow{ 0 };
    int32_t latency = 0;
    std::atomic<bool> takeReady{ false };
    bool replace = false;
    int64_t originSample = 0;
    int32_t barsAskedCount = 0;
    int64_t beginAt = -1;
    int64_t endAt = 0;
    int64_t endBar = 0;
    bool hasEnd = false;
    int64_t requestedStart = -1;
    bool countIn = false;
    int32_t bars = 0;
    bool fromPlayStart = false;
    int32_t startCountSeen = 0;
};
} // namespace corvel
