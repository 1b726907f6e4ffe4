// Times onset analysis of 10 s, 60 s and 5 min of stereo at 48 kHz, and the kind pass over 1,000
// short WAV files (written to a temporary folder; the pass's table and log go to a temporary
// app-data folder, never the musician's).

#include "corvel/library/Onsets.h"
#include "BenchTiming.h"
#include "corvel/io/Paths.h"
#include "corvel/library/KindPass.h"
#include "corvel/library/TagLibrary.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

using namespace corvel;
using corvel::bench::millis;

namespace
{
constexpr float kRate = 48000.0f;

SampleData drumLoop(double seconds)
{
    const auto frames = size_t(seconds * kRate);
    std::vector<float> left(frames), right(frames);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
    for (size_t i = 0; i < frames; ++i)
    {
        const double beat = std::fmod(double(i) / kRate, 0.5); // a hit every half second
        const float hit = float(std::exp(-beat * 30.0)) * noise(rng);
        left[i] = hit + 0.1f * float(std::sin(0.05 * double(i)));
        right[i] = hit;
    }
    return SampleData("loop", "/bench/loop.wav", std::move(left), std::move(right), kRate);
}

bool writeShortWav(const juce::File& file, int index)
{
    auto stream = std::make_unique<juce::FileOutputStream>(file);
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer(format.createWriterFor(stream.get(), kRate, 2, 16, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();
    const int frames = int(kRate * (1.0 + (index % 3))); // 1 to 3 s: the lengths the audio decides
    juce::AudioBuffer<float> buffer(2, frames);
    for (int i = 0; i < frames; ++i)
    {
        const float v = 0.4f * float(std::sin(0.03 * i)) * (index % 2 == 0 ? float(std::exp(-i / 4000.0)) : 1.0f);
        buffer.setSample(0, i, v);
        buffer.setSample(1, i, v);
    }
    return writer->writeFromAudioSampleBuffer(buffer, 0, frames);
}
} // namespace

int main()
{
    std::printf("onset analysis, stereo at 48 kHz\n");
    for (const double seconds : { 10.0, 60.0, 300.0 })
    {
        const SampleData sample = drumLoop(seconds);
        size_t found = 0;
        const double ms = millis([&] { found = library::analyseOnsets(sample).onsets.size(); });
        std::printf("  %5.0f s: %8.1f ms (%zu onsets, %.0fx real time)\n", seconds, ms, found, seconds * 1000.0 / ms);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File scratch = juce::File::createTempFile("corvel-bench-kind");
    scratch.createDirectory();
    setenv("XDG_CONFIG_HOME", scratch.getChildFile("config").getFullPathName().toRawUTF8(), 1);
    const juce::File folder = scratch.getChildFile("samples");
    folder.createDirectory();
    ui::TagLibrary library;
    std::vector<library::SampleTags> rows;
    for (int i = 0; i < 1000; ++i)
    {
        const juce::File file = folder.getChildFile("take " + juce::String(i) + ".wav");
        if (! writeShortWav(file, i))
            return 1;
        library::SampleTags row;
        row.path = library::pathKey(file.getFullPathName());
        rows.push_back(row);
    }
    library.upsert(rows);

    int settled = 0, looked = 0;
    bool finished = false;
    ui::KindPass pass;
    const double passMs = millis([&] {
        pass.start(library, [&](int s, int l) {
            settled = s;
            looked = l;
            finished = true;
        });
        while (! finished)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    });
    std::printf("kind pass, 1000 files of 1-3 s: %8.1f ms (looked at %d, settled %d)\n", passMs, looked, settled);
    std::printf("peak memory: %.1f MB\n", corvel::bench::peakMemoryMb());
    scratch.deleteRecursively();
    return looked == 1000 ? 0 : 1;
}
