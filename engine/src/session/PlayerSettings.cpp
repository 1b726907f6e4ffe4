#include "corvel/session/PlayerSettings.h"

#include <tuple>

namespace corvel
{
namespace
{
// Every field that decides what the sample source sounds like, in one place so that a new
// sound field is hard to forget.
auto soundFields(const PlayerSettings& p)
{
    return std::tie(p.samplePath, p.mode, p.markerL, p.markerS, p.markerE, p.linkSL, p.loopLengthBarsX100, p.sliceType,
                    p.sliceGridDiv32, p.transientAmount, p.sliceManual, p.seqLengthBarsX100, p.loopStartBarsX100,
                    p.loopFollowsRoll, p.sampleBpm, p.bpmManual, p.fadeInMs, p.fadeOutMs, p.engine, p.pitchMode, p.poly,
                    p.sigBlock, p.sigInterval, p.sigTonality, p.sigFormant, p.sigFormantComp, p.sigFormantBase,
                    p.bungeeHop, p.rbEngine, p.rbWindow, p.rbTransients, p.rbDetector, p.rbPhase, p.rbPitchQuality,
                    p.rbSmoothing, p.rbStereoTog, p.rbFormantOn, p.rbFormantScale);
}
} // namespace

bool PlayerSettings::sameSound(const PlayerSettings& a, const PlayerSettings& b)
{
    return soundFields(a) == soundFields(b);
}

double PlayerSettings::patternLengthBeats() const
{
    return seqLengthBarsX100 > 0 ? seqLengthBarsX100 / 100.0 * 4.0 : notes::lengthFor(notes);
}
} // namespace corvel
