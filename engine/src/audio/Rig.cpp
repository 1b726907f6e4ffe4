#include "corvel/audio/Rig.h"

#include <algorithm>

namespace corvel
{
void Rig::renderBlock(const float* const* inputs, int inputCount, float* left, float* right, int numSamples,
                      float* takeLeft, float* takeRight)
{
    juce::ignoreUnused(inputs);
    transport.applyPendingTempo();
    const auto blockStart = transport.position.load();

    // No player records from an input yet, so the record meter only falls back toward zero.
    recordPeak *= 0.92f;
    numInputs = inputCount;

    // A take never contains the click.
    if (takeLeft != nullptr && takeRight != nullptr)
        for (int i = 0; i < numSamples; ++i)
        {
            takeLeft[i] = std::clamp(left[i], -1.0f, 1.0f);
            takeRight[i] = std::clamp(right[i], -1.0f, 1.0f);
        }

    const int clickSamples = std::min((int) clickLeft.size(), numSamples);
    if (clickSamples > 0 && click.render(transport, blockStart, clickSamples, clickLeft.data(), clickRight.data()))
        for (int i = 0; i < clickSamples; ++i)
        {
            left[i] += clickLeft[i];
            right[i] += clickRight[i];
        }

    if (onBlock)
        onBlock(blockStart, numSamples, sampleRate);
    ++blocksRendered;
}
} // namespace corvel
