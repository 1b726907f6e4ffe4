#include "corvel/rig/LateBlockLog.h"

namespace corvel
{
juce::String LateBlockLog::update(int deviceCount, int64_t nowMs)
{
    const int count = deviceCount > 0 ? deviceCount : 0;
    // A reopened device counts from 0 again: what it shows now is all new.
    const int64_t fresh = count >= lastCount ? int64_t(count - lastCount) : int64_t(count);
    lastCount = count;
    seen += fresh;
    unlogged += fresh;
    if (unlogged == 0 || (logged && nowMs - lastLineMs < kIntervalMs))
        return {};
    const auto line = "audio: " + juce::String(unlogged) + " late blocks";
    unlogged = 0;
    lastLineMs = nowMs;
    logged = true;
    return line;
}
} // namespace corvel
