// A build by name on a 430-row library, as the window runs it: the eight picks (8 s stereo
// loops, as a pack holds them) decode on the sample loader's thread with their onsets, and the
// window's 8 ms tick lands them. Prints the longest the window's thread was held at a time (the
// build's own call or one tick; target under 50 ms) and how long until the picks were in.
// Run: build/bench/bench_build_by_name

#include "BenchTiming.h"
#include "mainwindow/MainComponent.h"

#include "corvel/rig/Rig.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
/** The main window's rig without a device: nothing renders, the window alone is measured. */
struct BenchRig : public corvel::Rig
{
    BenchRig() { prepareForDevice(48000.0, 256, 0, 0); }
    juce::String statusText() const override { return "bench"; }
};

bool writeLoop(const juce::File& file, int seconds)
{
    juce::AudioBuffer<float> buffer(2, seconds * 48000);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample(c, i, 0.5f * (float) std::sin(6.283185307 * 110.0 * (c + 1) * i / 48000.0));
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(new juce::FileOutputStream(file), 48000.0, 2, 24, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer(buffer, 0, buffer.getNumSamples());
}
} // namespace

int main()
{
    // Settings and library of a scratch folder, never the musician's.
    const juce::File scratch = juce::File::createTempFile("corvel-bench-build");
    scratch.createDirectory();
    setenv("XDG_CONFIG_HOME", scratch.getChildFile("config").getFullPathName().toRawUTF8(), 1);
    setenv("XDG_DATA_HOME", scratch.getChildFile("data").getFullPathName().toRawUTF8(), 1);
    setenv("HOME", scratch.getChildFile("home").getFullPathName().toRawUTF8(), 1);
    setenv("CORVEL_NO_KEYCHAIN", "1", 1);
    const auto samples = scratch.getChildFile("home/samples");
    samples.createDirectory();

    int status = 1;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        BenchRig rig;
        MainComponent window{ rig };

        // One family per pick; every row of a family is the same loop under its own name (a
        // hard link), so whichever the picker ranks first is a full-size loop.
        const int instruments[8] = { 0, 3, 5, 9, 11, 13, 14, 16 };
        for (int f = 0; f < 8; ++f)
        {
            const auto name = "loop" + juce::String(f);
            const auto first = samples.getChildFile(name + ".wav");
            if (! writeLoop(first, 8))
            {
                std::printf("could not write %s\n", first.getFullPathName().toRawUTF8());
                return 1;
            }
            std::vector<corvel::library::SampleTags> rows;
            for (int r = 0; r < (f < 6 ? 54 : 53); ++r)
            {
                const auto file = r == 0 ? first : samples.getChildFile(name + "_" + juce::String(r) + ".wav");
                if (r > 0 && ::link(first.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) != 0)
                    return 1;
                corvel::library::SampleTags tags;
                tags.path = file.getFullPathName().toStdString();
                tags.instrument.value = instruments[f];
                tags.kind.value = 0;
                tags.root.value = "C";
                tags.bpm.value = 120;
                rows.push_back(tags);
            }
            window.tagLibrary().upsert(rows);
        }
        for (auto& slot : window.createSettings().slots)
        {
            slot.on = true;
            slot.mode = corvel::ui::CreateMode::Ai;
        }
        corvel::library::SheetHead plan;
        plan.target.bpm = 124;
        plan.target.root = "C";

        double longestMs = 0.0;
        const auto held = [&longestMs](auto&& call) { longestMs = std::max(longestMs, corvel::bench::millis(call)); };
        const auto start = std::chrono::steady_clock::now();
        held([&] { window.buildByName(plan, {}); });
        int ticks = 0;
        while (window.samplesOnTheirWay() && ticks < 125 * 60) // a minute of 8 ms ticks at most
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(8));
            held([&] { window.timerTick(); });
            ++ticks;
        }
        const double inMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const bool landed = ! window.samplesOnTheirWay();
        std::printf("build by name on %zu rows, eight 8 s stereo picks: %s after %.0f ms (%d ticks)\n",
                    window.tagLibrary().index().count(), landed ? "landed" : "NOT landed", inMs, ticks);
        std::printf("the window's thread was held at most %.1f ms at a time (target under 50 ms)\n", longestMs);
        status = landed ? 0 : 1;
    }
    scratch.deleteRecursively();
    return status;
}
