#include "corvel/audio/Clipper.h"

#include "corvel/audio/Levels.h"

#include <algorithm>
#include <cmath>

namespace corvel
{
Clipper::Clipper()
{
    configure(false, 0.0f, 0.0f, 0.35f, 48000.0);
    reset();
}

void Clipper::reset() noexcept
{
    for (auto& s : shapers)
        s.clear();
    for (auto& ring : dry)
        std::fill(std::begin(ring), std::end(ring), 0.0f);
    dryIndex = 0;
    mix = on ? 1.0f : 0.0f;
    meter = 0.0f;
}

void Clipper::configure(bool isOn, float driveDb, float ceilingDb, float softness, double rate) noexcept
{
    const double r = std::max(1.0, rate);
    on = isOn;
    drive = levels::fromDb(std::clamp(driveDb, 0.0f, 18.0f));
    ceiling = levels::fromDb(std::clamp(ceilingDb, -12.0f, 0.0f));
    mixStep = levels::fadeStep(r);
    meterDecay = (float) std::exp(-1.0 / (r * 0.25));
    knee = 1.0f - std::clamp(softness, 0.0f, 1.0f);
    if (knee < 0.999f)
    {
        const float span = 1.0f - knee;
        curveA = -1.0f / (4.0f * span);
        curveB = knee / (2.0f * span) + 1.0f;
        curveC = -knee * knee / (4.0f * span);
    }
}

float Clipper::shape(float s) const noexcept
{
    const float u = std::abs(s) / ceiling;
    if (u <= knee)
        return s;
    const float y = s < 0.0f ? -ceiling : ceiling;
    if (knee >= 0.999f || u >= 2.0f - knee)
        return y;
    return y * ((curveA * u + curveB) * u + curveC);
}

void Clipper::process(float& left, float& right) noexcept
{
    const float dryL = dry[0][dryIndex], dryR = dry[1][dryIndex];
    dry[0][dryIndex] = left;
    dry[1][dryIndex] = right;
    if (++dryIndex >= kLatency)
        dryIndex = 0;

    mix = on ? std::min(1.0f, mix + mixStep) : std::max(0.0f, mix - mixStep);
    if (mix <= 0.0f)
    {
        meter = 0.0f;
        left = dryL;
        right = dryR;
        return;
    }

    const float gl = drive * left, gr = drive * right;
    const float level = std::max(std::abs(gl), std::abs(gr));
    const float overshoot = level > ceiling ? levels::toDb(std::max(1.0e-6f, level / ceiling)) : 0.0f;
    meter = std::max(meter * meterDecay, overshoot);

    auto curve = [this](float s) { return shape(s); };
    const float wetL = shapers[0].process(gl, curve);
    const float wetR = shapers[1].process(gr, curve);
    if (mix >= 1.0f)
    {
        left = wetL;
        right = wetR;
    }
    else
    {
        left = dryL + (wetL - dryL) * mix;
        right = dryR + (wetR - dryR) * mix;
    }
}
} // namespace corvel
