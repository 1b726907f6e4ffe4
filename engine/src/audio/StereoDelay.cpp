#include "corvel/audio/StereoDelay.h"

#include <algorithm>
#include <cmath>

namespace corvel
{
namespace
{
constexpr double kStepBeats[7] = { 0.125, 0.25, 0.5, 1.0, 2.0, 4.0, 8.0 };
constexpr const char* kStepLabels[7] = { "1/32", "1/16", "1/8", "1/4", "1/2", "1 bar", "2 bars" };
constexpr double kFeelFactors[3] = { 1.0, 2.0 / 3.0, 1.5 };
constexpr const char* kFeelLabels[3] = { "", "T", "." };

int stepIndex(int step) { return std::clamp(step, 0, 6); }
int feelIndex(int feel) { return std::clamp(feel, 0, 2); }
} // namespace

double StereoDelay::stepBeats(int step) { return kStepBeats[stepIndex(step)]; }
const char* StereoDelay::stepLabel(int step) { return kStepLabels[stepIndex(step)]; }
double StereoDelay::feelFactor(int feel) { return kFeelFactors[feelIndex(feel)]; }
const char* StereoDelay::feelLabel(int feel) { return kFeelLabels[feelIndex(feel)]; }

double StereoDelay::timeMs(float norm, bool sync, int feel, double bpm)
{
    const double n = std::clamp((double) norm, 0.0, 1.0);
    if (! sync)
        return std::pow((double) kMaxMs, n);
    const int step = std::clamp((int) std::round(n * 6.0), 0, 6);
    const double ms = stepBeats(step) * feelFactor(feel) * 60000.0 / std::max(1.0, bpm);
    return std::min(ms, (double) kMaxMs);
}

StereoDelay::StereoDelay() { prepare(48000.0); }

void StereoDelay::prepare(double rate)
{
    const size_t frames = (size_t) std::ceil(4.0 * std::max(1.0, rate)) + 1;
    ringL.assign(frames, 0.0f);
    ringR.assign(frames, 0.0f);
    write = 0;
    length = 1;
    filter.clearState();
}

void StereoDelay::configure(double ms, float newFeedback, bool newPingPong, const ChannelFilter::Settings& eq,
                            double rate) noexcept
{
    filter.design(eq, (float) rate);
    pingPong = newPingPong;
    feedback = std::clamp(newFeedback, 0.0f, 0.95f);
    const auto ringSize = (int32_t) ringL.size();
    const double frames = std::max(0.0, ms) / 1000.0 * rate;
    length = (int32_t) std::clamp(frames, 1.0, (double) (ringSize - 1));
}

void StereoDelay::process(float a, float b, float& outL, float& outR) noexcept
{
    const auto ringSize = (int32_t) ringL.size();
    int32_t read = write - length;
    if (read < 0)
        read += ringSize;
    float dl = ringL[(size_t) read], dr = ringR[(size_t) read];
    filter.process(dl, dr);
    if (pingPong)
    {
        ringL[(size_t) write] = (a + b) * 0.5f + feedback * dr;
        ringR[(size_t) write] = feedback * dl;
    }
    else
    {
        ringL[(size_t) write] = a + feedback * dl;
        ringR[(size_t) write] = b + feedback * dr;
    }
    if (++write >= ringSize)
        write = 0;
    outL = dl;
    outR = dr;
}
} // namespace corvel
