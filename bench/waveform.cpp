// Times rebuilding the waveform outline of a 10-minute 48 kHz sample at width 1400, at zoom 1
// (every frame read once) and zoom 64. The target at zoom 1 is below 50 ms.

#include "BenchTiming.h"
#include "corvel/audio/PlayerState.h"
#include "corvel/ui/strip/WaveformView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    constexpr float kRate = 48000.0f;
    const auto frames = static_cast<size_t>(600.0f * kRate);
    std::vector<float> left(frames), right(frames);
    for (size_t i = 0; i < frames; ++i)
        left[i] = right[i]
            = 0.7f * std::sin(static_cast<float>(i) * 0.0143f) * std::sin(static_cast<float>(i) * 0.00001f);
    auto sample = std::make_shared<const corvel::SampleData>("long", "/bench/long.wav", std::move(left),
                                                             std::move(right), kRate);
    corvel::PlayerState player;
    corvel::ui::WaveformView view(&player, juce::Colour(0xff8b7cff));
    view.setSize(1400, 120);
    view.setSample(sample);

    for (const float zoom : { 1.0f, 64.0f })
    {
        view.setView(zoom, zoom > 1.0f ? 0.4f : 0.0f);
        view.rebuildPath(); // warm the caches once
        std::vector<double> runs;
        for (int i = 0; i < 7; ++i)
            runs.push_back(corvel::bench::millis([&] { view.rebuildPath(); }));
        std::sort(runs.begin(), runs.end());
        std::printf("rebuildPath, 10 min at 48 kHz, width 1400, zoom %3.0f: median %7.2f ms, worst %7.2f ms%s\n", zoom,
                    runs[runs.size() / 2], runs.back(), zoom == 1.0f ? "  (target < 50 ms)" : "");
    }
    return 0;
}
