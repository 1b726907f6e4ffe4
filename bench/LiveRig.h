#pragma once
// Shared by the benchmarks that run the rig on a real device (the JACK dummy server stands in
// for a sound card): the host opened as the program opens it, 24 players loaded as a busy
// project has them, the window's 8 ms tick as far as the audio side needs it, the process's
// CPU time and the diagnostics log kept in a temporary app-data folder.

#include "corvel/audio/SampleData.h"
#include "corvel/io/Diagnostics.h"
#include "corvel/rig/AudioHost.h"
#include "corvel/session/Pattern.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <time.h>

namespace corvel::bench
{
constexpr int kStretchedPlayers = 12; // players 0..11 loop through the time-stretcher; 12..23 play one-shots

inline double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

inline double loadAverage()
{
    double load[1] = { 0.0 };
    return getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

/** The diagnostics log and every setting go to a fresh temporary folder, not the musician's. */
inline juce::File useTemporaryAppData()
{
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getChildFile("corvel-bench-" + juce::String(juce::Time::currentTimeMillis()));
    folder.getChildFile("config").createDirectory();
    setenv("XDG_CONFIG_HOME", folder.getChildFile("config").getFullPathName().toRawUTF8(), 1);
    return folder;
}

/** The host on the default device with `workers` render workers (-1: as the program picks
    them); empty, with a message, when no JACK server plays. */
inline std::unique_ptr<AudioHost> openHost(int workers)
{
    setenv("JACK_NO_START_SERVER", "1", 1);
    if (workers >= 0)
        setenv(RenderPool::kWorkersVariable, std::to_string(workers).c_str(), 1);
    else
        unsetenv(RenderPool::kWorkersVariable);
    auto host = std::make_unique<AudioHost>();
    const auto error = host->openAudioDevice();
    auto* device = host->deviceManager()->getCurrentAudioDevice();
    if (device == nullptr || device->getTypeName() != "JACK")
    {
        std::fprintf(stderr, "no JACK device (%s): start a server first, e.g. jackd -d dummy -r 48000 -p 256\n",
                     error.toRawUTF8());
        return nullptr;
    }
    return host;
}

inline SamplePtr synthSample(const char* name, double seconds, unsigned seed, double tone, double decay)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> v((size_t) (seconds * 48000.0));
    for (size_t i = 0; i < v.size(); ++i)
    {
        const double t = double(i) / 48000.0;
        const double hit = std::fmod(t, 60.0 / 110.0); // a hit on every beat at 110 BPM
        v[i] = float((0.4 * std::sin(6.2831853 * tone * t) + 0.2 * noise(rng)) * std::exp(-hit * decay));
    }
    return std::make_shared<const SampleData>(name, std::string("/bench/") + name + ".wav", v, v, 48000.0f);
}

/** Sixteenth notes over a bar, every one or every other, with a few semitones. */
inline PatternPtr sixteenths(int salt)
{
    NoteList notes;
    for (int i = 0; i < 16; ++i)
        if (salt % 2 == 0 || i % 2 == 0)
            notes.push_back({ i * 0.25, 0.2, (i + salt) % 3, i % 4 == 0 ? 1.0f : 0.7f });
    return makePattern(notes, 4.0);
}

/** 24 players with samples: 12 one-bar loops at 110 BPM through the time-stretcher (the feeder
    builds their stretchers) and 12 one-shots on sixteenth-note patterns. `launch` starts them
    with the transport. */
inline void loadPlayers(AudioHost& host, bool launch)
{
    for (int i = 0; i < Engine::kPlayers; ++i)
    {
        PlayerState& p = host.engine.player(i);
        const bool stretched = i < kStretchedPlayers;
        p.mode = stretched ? kLoop : kOneShot;
        p.engine = stretched ? kRubberBand : kPitch;
        p.sampleBpm.jump(110.0f);
        p.bpmManual = true;
        p.loopLengthBarsX100 = 100;
        p.volume.jump(0.2f);
        p.reverbSend.jump(0.1f);
        const std::string name = "player" + std::to_string(i);
        p.sampleIn.push(synthSample(name.c_str(), stretched ? 4.0 * 60.0 / 110.0 : 0.25, unsigned(i), 80.0 + 30.0 * i,
                                    stretched ? 6.0 : 20.0));
        if (! stretched)
            p.patternIn.push(sixteenths(i));
        if (launch)
            p.command = PlayerState::kCommandLaunch;
    }
}

/** What the window's 8 ms tick does for the audio side, for `ms`: what the audio thread gave
    back is released, and once a second the host's late-block log looks at the device, as its
    timer does. (JUCE's timed message loop would poll every millisecond, which the program's
    own loop does not.) */
inline void tick(AudioHost& host, int ms)
{
    const auto start = juce::Time::getMillisecondCounter();
    auto lastLook = start;
    while (juce::Time::getMillisecondCounter() - start < juce::uint32(ms))
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
        host.engine.releaseReturned();
        if (juce::Time::getMillisecondCounter() - lastLook >= 1000)
        {
            lastLook = juce::Time::getMillisecondCounter();
            host.pollLateBlocks();
        }
    }
}

/** The diagnostics lines that contain `text`. */
inline juce::StringArray logLines(const juce::String& text)
{
    juce::StringArray found;
    for (const auto& line : juce::StringArray::fromLines(diagnostics::readAll()))
        if (line.contains(text))
            found.add(line);
    return found;
}
} // namespace corvel::bench
