#include "corvel/audio/GainComputer.h"

#include "corvel/audio/Levels.h"

#include <algorithm>
#include <cmath>

namespace corvel
{
// The values of a 3:1 ratio with 10 ms attack and 200 ms release at 48000 Hz.
GainComputer::GainComputer() : attack(std::exp(-1.0f / 480.0f)), release(std::exp(-1.0f / 9600.0f)) {}

void GainComputer::configure(bool isOn, float threshold, float ratio, float attackMs, float releaseMs, float makeupDb,
                             float mixAmount, double rate) noexcept
{
    const double r = std::max(1.0, rate);
    on = isOn;
    thresholdDb = threshold;
    slope = 1.0f - 1.0f / std::clamp(ratio, 1.0f, 20.0f);
    attack = levels::onePole(std::clamp(attackMs, 0.1f, 100.0f), r);
    release = levels::onePole(std::clamp(releaseMs, 5.0f, 2000.0f), r);
    makeup = levels::fromDb(std::clamp(makeupDb, 0.0f, 24.0f));
    mix = std::clamp(mixAmount, 0.0f, 1.0f);
    settleEnvelope();
}

void GainComputer::settleEnvelope() noexcept
{
    // The envelope creeps toward 0 dB by a factor just below 1 per frame; left alone it would
    // stall on a denormal for ever once the signal stops.
    if (std::abs(envelopeDb) < 1.0e-15f)
        envelopeDb = 0.0f;
}

float GainComputer::gain(float l, float r) noexcept
{
    const float level = levels::toDb(std::max({ std::abs(l), std::abs(r), 1.0e-6f }));
    const float over = level - thresholdDb;
    float reduction;
    if (over <= -3.0f)
        reduction = 0.0f;
    else if (over >= 3.0f)
        reduction = -slope * over;
    else
        reduction = -slope * (over + 3.0f) * (over + 3.0f) / 12.0f;
    envelopeDb = reduction + (envelopeDb - reduction) * (reduction < envelopeDb ? attack : release);
    return levels::fromDb(envelopeDb) * makeup;
}

float GainComputer::duck(float l, float r) noexcept
{
    if (on)
        return gain(l, r);
    envelopeDb = 0.0f;
    return 1.0f;
}
} // namespace corvel
