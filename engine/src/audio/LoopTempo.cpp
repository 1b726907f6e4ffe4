#include "corvel/audio/LoopTempo.h"

#include <cmath>
#include <initializer_list>

namespace corvel
{
LoopTempo loopTempoFromLength(double seconds, double masterBpm)
{
    LoopTempo best{ masterBpm, 0 };
    if (! (seconds > 0.0) || ! std::isfinite(seconds))
        return best;
    for (const int bars : { 1, 2, 4, 8, 16 })
    {
        const double bpm = bars * 4 * 60.0 / seconds;
        if (bpm < kLoopTempoLowest || bpm > kLoopTempoHighest)
            continue;
        if (best.bars == 0 || std::abs(bpm - masterBpm) < std::abs(best.bpm - masterBpm))
            best = { bpm, bars };
    }
    return best;
}
} // namespace corvel
