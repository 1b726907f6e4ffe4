#pragma once
// Blocks the audio server reports late (JACK's xrun callback, which JUCE counts per device, or
// ALSA's own count), turned into at most one diagnostics line every 10 s with the count since
// the last line, so a musician or a bug report can see glitches that leave no other trace.

#include <juce_core/juce_core.h>

#include <cstdint>

namespace corvel
{
class LateBlockLog
{
public:
    static constexpr int64_t kIntervalMs = 10000;

    /** Message thread: the device's running count (it starts again at 0 when the device
        reopens; below 0 when the device counts none) at `nowMs`. Returns the line to log
        ("audio: N late blocks"), or an empty text while there is nothing new or the last line
        is less than 10 s old. */
    juce::String update(int deviceCount, int64_t nowMs);

    /** Late blocks seen since the host started, logged or not. */
    int64_t total() const { return seen; }

private:
    int lastCount = 0;
    int64_t seen = 0;
    int64_t unlogged = 0;
    int64_t lastLineMs = 0;
    bool logged = false;
};
} // namespace corvel
