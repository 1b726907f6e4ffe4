#include "corvel/audio/PlayerState.h"
#include "corvel/session/PlayerSettings.h"

namespace corvel
{
void PlayerSettings::applyTo(const PlayerSettings& s, PlayerState& p, bool jump, bool mix)
{
    const auto set = [jump](Param<float>& param, float v) {
        if (jump)
            param.jump(v);
        else
            param.set(v);
    };

    p.mode = s.mode;
    set(p.markerL, s.markerL);
    set(p.markerS, s.markerS);
    set(p.markerE, s.markerE);
    p.linkSL = s.linkSL;
    p.sliceType = s.sliceType;
    p.sliceGridDiv32 = s.sliceGridDiv32;
    p.transientAmount = s.transientAmount;
    p.loopLengthBarsX100 = s.loopLengthBarsX100;
    p.seqLengthBarsX100 = s.seqLengthBarsX100;
    p.loopStartBarsX100 = s.loopStartBarsX100;
    p.loopFollowsRoll = s.loopFollowsRoll;
    set(p.sampleBpm, s.sampleBpm);
    p.bpmManual = s.bpmManual;
    set(p.pitchSemitones, s.pitchSemitones);
    set(p.detuneCents, s.detuneCents);
    set(p.fadeInMs, s.fadeInMs);
    set(p.fadeOutMs, s.fadeOutMs);
    p.gateOn = s.gateOn;
    set(p.gateReleaseMs, s.gateReleaseMs);

    p.engine = s.engine;
    p.pitchMode = s.pitchMode;
    p.poly = s.poly;
    p.sigBlock = s.sigBlock;
    p.sigInterval = s.sigInterval;
    p.sigTonality = s.sigTonality;
    p.sigFormant = s.sigFormant;
    p.sigFormantComp = s.sigFormantComp;
    p.sigFormantBase = s.sigFormantBase;
    p.bungeeHop = s.bungeeHop;
    p.rbEngine = s.rbEngine;
    p.rbWindow = s.rbWindow;
    p.rbTransients = s.rbTransients;
    p.rbDetector = s.rbDetector;
    p.rbPhase = s.rbPhase;
    p.rbPitchQuality = s.rbPitchQuality;
    p.rbSmoothing = s.rbSmoothing;
    p.rbStereoTog = s.rbStereoTog;
    p.rbFormantOn = s.rbFormantOn;
    p.rbFormantScale = s.rbFormantScale;

    if (! mix)
        return;
    set(p.volume, s.volume);
    set(p.delaySend, s.delaySend);
    set(p.reverbSend, s.reverbSend);
    set(p.sidechainAmount, s.sidechainAmount);
    p.isSidechainSource = s.isSidechainSource;
    set(p.eqHpFreq, s.eqHpFreq);
    set(p.eqHpRes, s.eqHpRes);
    set(p.eqLpFreq, s.eqLpFreq);
    set(p.eqLpRes, s.eqLpRes);
    set(p.eqMidFreq, s.eqMidFreq);
    set(p.eqMidGainDb, s.eqMidGainDb);
    set(p.eqLowGainDb, s.eqLowGainDb);
    set(p.eqHighGainDb, s.eqHighGainDb);
    set(p.drive, s.drive);
}
} // namespace corvel
