#pragma once
// One player rendered offline, faster than real time, into exactly one loop at the project tempo:
// through its own channel (EQ, drive, fader, sends) but not the master chain, cut on a pass
// boundary so that the file loops without a seam. It runs a private transport, engine and
// stretch feeder on the calling thread; only the immutable sample and slices are shared.

#include "corvel/audio/SampleData.h"
#include "corvel/session/Note.h"
#include "corvel/session/SessionData.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace corvel
{
struct PlayerState;

struct RenderOptions
{
    double sampleRate = 48000.0; // not positive: 48000
    int blockSize = 512;         // clamped to 64..8192
    /** Read once a block; when it is set the render ends with "stopped" and no output, so the
        thread that runs it never has to be killed. */
    const std::atomic<bool>* abort = nullptr;
    /** The captures are reserved at once; a loop that would need more than this much output
        fails instead of asking for gigabytes. */
    double maxSeconds = 20.0 * 60.0;
};

struct AudioRender
{
    std::vector<float> left, right; // the loop, equal lengths
    double bars = 0.0;              // the loop length in bars
    float peak = 0.0f;              // largest absolute sample over both channels; 0 when not ok
    int64_t windowOffset = 0;       // frames from the launch bar line to the loop's first frame
    bool ok = false;
    std::string error;
};

struct LoopSpan
{
    double frames = 0.0; // output frames of one pass at the tempo and rate
    double bars = 0.0;
    bool fromRoll = false;  // the length comes from the player's roll
    bool fixedBars = false; // a whole setting in bars, not the sample's duration
};

/** How long one pass of the player lasts: its roll, else its fixed loop length, else its play
    range at its speed. */
LoopSpan loopSpan(const PlayerState& state, const SampleData& sample, const std::vector<Note>& notes, double bpm,
                  double sampleRate);

/** Frames played before the captured pass so that tails and stretcher state of the previous
    pass are present at its start: the fewest whole passes (at least one) lasting two bars, for
    loops and rolls; 0 for a one-shot or Slice player without a roll. */
double settleFrames(const LoopSpan& span, int mode, double samplesPerBar);

/** Renders `player` of the snapshot with `sample`. A Slice player plays `slices` (the slice
    points the live player has), or without them the points its settings give for the sample.
    Synchronous; takes no lock. */
AudioRender renderPlayerAudio(const SessionData& snapshot, int player, SamplePtr sample, RenderOptions options = {},
                              SliceSetPtr slices = nullptr);
} // namespace corvel
