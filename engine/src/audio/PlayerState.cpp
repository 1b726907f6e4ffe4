#include "corvel/audio/PlayerState.h"

#include "corvel/audio/PlayerLiveFields.h"
#include "corvel/audio/Stretcher.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace corvel
{
PlayerState::PlayerState() = default;
PlayerState::~PlayerState() = default;

namespace
{
/** A marker's frame: N × fraction truncated toward zero, kept inside 0..N (a NaN gives 0). */
int64_t markerFrame(int numFrames, float fraction)
{
    const double frame = std::trunc(double(numFrames) * double(fraction));
    if (! (frame > 0.0))
        return 0;
    return frame >= double(numFrames) ? int64_t(numFrames) : int64_t(frame);
}

int asFrame(int64_t frame) { return int(std::min<int64_t>(frame, INT32_MAX)); }
} // namespace

std::pair<int, int> PlayerState::playRange(int numFrames, float rate) const
{
    if (numFrames <= 0)
        return { 0, 1 };

    const int32_t m = mode.load();
    if (m != kLoop)
    {
        const int64_t start = markerFrame(numFrames, markerS.target());
        return { asFrame(start), asFrame(std::max(markerFrame(numFrames, markerE.target()), start + 1)) };
    }

    const int64_t start = markerFrame(numFrames, markerL.target());
    const int32_t bars = loopLengthBarsX100.load();
    int64_t end = 0;
    if (bars > 0)
    {
        const double framesPerBar = double(rate) * 4.0 * 60.0 / std::max(1.0, double(sampleBpm.target()));
        const int64_t length = std::llrint(framesPerBar * (double(bars) / 100.0));
        end = std::min<int64_t>(numFrames, start + length);
    }
    else if (bars == 0)
    {
        end = markerFrame(numFrames, markerE.target());
    }
    else
    {
        end = numFrames;
    }
    return { asFrame(start), asFrame(std::max(end, start + 1)) };
}

double PlayerState::seqLengthBeats(const Pattern* pattern) const
{
    const int32_t bars = seqLengthBarsX100.load();
    if (bars > 0)
        return bars / 100.0 * 4.0;
    return pattern != nullptr ? std::max(4.0, pattern->lengthBeats) : 4.0;
}

double PlayerState::loopStartBeats() const
{
    if (seqLengthBarsX100.load() <= 0)
        return 0.0;
    return std::max(0, loopStartBarsX100.load()) / 100.0 * 4.0;
}

double PlayerState::effectiveBpm(double masterBpm) const
{
    const int32_t m = mode.load();
    const bool followsMaster
        = (m != kLoop && (pitchMode.load() || poly.load())) || (m == kOneShot && ! bpmManual.load());
    return std::max(20.0, followsMaster ? masterBpm : double(sampleBpm.target()));
}

double PlayerState::semitonesWith(float extraSemitones) const
{
    return double(detuneCents.target()) / 100.0 + double(pitchSemitones.target()) + double(extraSemitones);
}

StretchParams PlayerState::settingsParams(float extraSemitones) const
{
    StretchParams p;
    p.engine = pitchMode.load() || poly.load() ? int32_t(kPitch) : engine.load();
    p.pitchMoves = semitonesWith(extraSemitones) != 0.0 || notesTranspose.load();
    p.sigBlock = sigBlock.load();
    p.sigInterval = sigInterval.load();
    return p;
}

StretchParams PlayerState::stretchParams(double masterBpm, double sampleRate, double deviceRate,
                                         float extraSemitones) const
{
    StretchParams p = settingsParams(extraSemitones);
    const double rateRatio = sampleRate > 0.0 ? deviceRate / sampleRate : 1.0;
    p.stretch = std::clamp(effectiveBpm(masterBpm) / std::max(20.0, masterBpm) * rateRatio, 0.05, 20.0);
    p.pitch = std::pow(2.0, semitonesWith(extraSemitones) / 12.0);
    playerfields::forEachLive([&](const auto& field) {
        if constexpr (! std::is_null_pointer_v<decltype(field.stretch)>)
            p.*field.stretch = playerfields::liveValue(this->*field.live);
    });
    return p;
}

void PlayerState::setHeldNote(int semitoneOffset, bool held)
{
    if (semitoneOffset < kLowestHeldOffset || semitoneOffset > kHighestHeldOffset)
        return;
    const int bit = semitoneOffset - kLowestHeldOffset;
    const uint64_t mask = uint64_t(1) << (bit % 64);
    auto& word = heldNotes[bit / 64];
    if (held)
        word.fetch_or(mask);
    else
        word.fetch_and(~mask);
}

bool PlayerState::isHeldNote(int semitoneOffset) const
{
    if (semitoneOffset < kLowestHeldOffset || semitoneOffset > kHighestHeldOffset)
        return false;
    const int bit = semitoneOffset - kLowestHeldOffset;
    return (heldNotes[bit / 64].load() >> (bit % 64)) & 1u;
}

void PlayerState::clearHeldNotes()
{
    heldNotes[0].store(0);
    heldNotes[1].store(0);
}
} // namespace corvel
