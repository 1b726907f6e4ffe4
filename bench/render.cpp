// Cost of the engine's render block at 48 kHz, per block, with sessions built offline from
// synthesised drums and keys; rows (a) to (d) render on the audio thread alone:
//   (a) 24 idle players;
//   (b) 24 players looping drum and chord patterns on the resampler, every player stage on
//       (EQ, filter, drive, sends, sidechain ducking, note voices with the gate);
//   (c) as (b) with every master stage on (filter, delay, reverb, clipper, compressor, limiter);
//   (d) players looping a drum loop through the time-stretcher, added one at a time while the
//       p99 block time stays within 70 % of the 256-frame budget.
//   (e) for 0, 1, 3 and 7 render workers beside the audio thread: scenario (c) at 256 frames,
//       and how many stretched players of (d) fit within 70 % of the budget at p99.
//   (f) for 0, 1, 3 and 7 workers: 24 stretched players with every stage on, 256-frame blocks
//       at the device's pace (the thread sleeps until each block is due, so workers sleep
//       between blocks as they do live): the whole process's CPU time per second of audio, as
//       a share of one core and against 0 workers, and the workers woken per block.
// Each row gives the block time p50 / p99 / max in microseconds, the p99 as a share of the
// block's real-time budget, and the real-time ratio (audio time / render time). The rendering
// thread asks for real-time scheduling as a device's audio thread has; the machine's other load
// still shows in the p99: compare runs made on a quiet machine.
//
//   build/bench/bench_render [--wav file.wav] [--cpu]   (the file gets 10 s of scenario (c);
//   --cpu prints only the rows of (f))

#include "corvel/audio/Engine.h"
#include "corvel/audio/RenderPool.h"
#include "corvel/audio/StretcherFactory.h"
#include "corvel/audio/Transport.h"
#include "corvel/platform/ThreadUrgency.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <time.h>

namespace
{
using namespace corvel;
using Clock = std::chrono::steady_clock;

constexpr double kRate = 48000.0;
constexpr double kBpm = 120.0;
constexpr double kWarmUpSeconds = 2.0;
constexpr double kMeasureSeconds = 20.0;
constexpr double kStretchMeasureSeconds = 8.0;
constexpr double kStretchBudgetShare = 0.70;
constexpr double kCpuMeasureSeconds = 10.0;

// ---- sounds ------------------------------------------------------------------------------

SamplePtr makeSample(const char* name, std::vector<float> left, std::vector<float> right)
{
    return std::make_shared<const SampleData>(name, std::string("/bench/") + name + ".wav", std::move(left),
                                              std::move(right), (float) kRate);
}

std::vector<float> kickWave()
{
    std::vector<float> v((size_t) (0.35 * kRate));
    double phase = 0.0;
    for (size_t i = 0; i < v.size(); ++i)
    {
        const double t = (double) i / kRate;
        phase += 6.2831853 * (45.0 + 90.0 * std::exp(-t * 30.0)) / kRate;
        v[i] = (float) (0.9 * std::sin(phase) * std::exp(-t * 9.0));
    }
    return v;
}

std::vector<float> noiseBurst(double seconds, double decay, double tone, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> v((size_t) (seconds * kRate));
    float previous = 0.0f;
    for (size_t i = 0; i < v.size(); ++i)
    {
        const double t = (double) i / kRate;
        const float n = noise(rng);
        const float bright = n - previous; // a crude high-pass for the hats
        previous = n;
        const double body = tone > 0.0 ? 0.5 * std::sin(6.2831853 * tone * t) : 0.0;
        v[i] = (float) ((tone > 0.0 ? 0.5 * n + body : 0.6 * bright) * std::exp(-t * decay));
    }
    return v;
}

std::vector<float> keysWave()
{
    std::vector<float> v((size_t) (2.0 * kRate));
    for (size_t i = 0; i < v.size(); ++i)
    {
        const double t = (double) i / kRate;
        double s = 0.0;
        for (int h = 1; h <= 5; ++h)
            s += std::sin(6.2831853 * 220.0 * h * t) / (h * h);
        v[i] = (float) (0.5 * s * std::exp(-t * 1.5));
    }
    return v;
}

/** One bar at 110 BPM: kicks on the beats, snares on 2 and 4, hats on the eighths. */
std::vector<float> drumLoopWave(const std::vector<float>& kick, const std::vector<float>& snare,
                                const std::vector<float>& hat)
{
    const double beat = kRate * 60.0 / 110.0;
    std::vector<float> v((size_t) std::lround(4.0 * beat), 0.0f);
    auto mixIn = [&v](const std::vector<float>& hit, double at) {
        for (size_t i = 0; i < hit.size() && (size_t) at + i < v.size(); ++i)
            v[(size_t) at + i] += hit[i];
    };
    for (int b = 0; b < 4; ++b)
        mixIn(kick, b * beat);
    mixIn(snare, 1 * beat);
    mixIn(snare, 3 * beat);
    for (int e = 0; e < 8; ++e)
        mixIn(hat, e * beat / 2.0);
    return v;
}

struct Sounds
{
    SamplePtr kick, snare, hat, keys, drumLoop;
};

Sounds makeSounds()
{
    const auto kick = kickWave();
    const auto snare = noiseBurst(0.2, 18.0, 185.0, 1);
    const auto hat = noiseBurst(0.06, 60.0, 0.0, 2);
    const auto keys = keysWave();
    const auto loop = drumLoopWave(kick, snare, hat);
    Sounds s;
    s.kick = makeSample("kick", kick, kick);
    s.snare = makeSample("snare", snare, snare);
    s.hat = makeSample("hat", hat, hat);
    s.keys = makeSample("keys", keys, keys);
    s.drumLoop = makeSample("drum-loop", loop, loop);
    return s;
}

// ---- sessions ----------------------------------------------------------------------------

PatternPtr grid(const char* steps, int semi = 0, double len = 0.25)
{
    NoteList notes;
    for (int i = 0; steps[i] != 0; ++i)
        if (steps[i] == 'x')
            notes.push_back({ i * 0.25, len, semi, i % 4 == 0 ? 1.0f : 0.7f });
    return makePattern(notes, notes::lengthFor(notes));
}

PatternPtr chords()
{
    NoteList notes;
    const int roots[] = { 0, 5, 3, 7 };
    for (int bar = 0; bar < 4; ++bar)
        for (int half = 0; half < 2; ++half)
            for (int third : { 0, 3, 7 })
                notes.push_back({ bar * 4.0 + half * 2.0, 1.5, roots[bar] + third, 0.8f });
    return makePattern(notes, 16.0);
}

/** EQ away from flat, a little drive, both sends and some ducking. */
void everyPlayerStageOn(PlayerState& p, int index)
{
    p.eqHpFreq.jump(35.0f + float(index));
    p.eqHpRes.jump(0.2f);
    p.eqLpFreq.jump(14000.0f - 200.0f * float(index));
    p.eqLpRes.jump(0.1f);
    p.eqMidFreq.jump(900.0f + 40.0f * float(index));
    p.eqMidGainDb.jump(2.0f);
    p.eqLowGainDb.jump(1.5f);
    p.eqHighGainDb.jump(-1.0f);
    p.drive.jump(0.25f);
    p.delaySend.jump(0.15f);
    p.reverbSend.jump(0.2f);
    p.sidechainAmount.jump(index == 0 ? 0.0f : 0.6f);
    p.isSidechainSource = index == 0;
    p.fadeInMs.jump(1.0f);
    p.fadeOutMs.jump(4.0f);
    p.volume.jump(0.35f);
}

void patternPlayers(Engine& engine, const Sounds& sounds)
{
    for (int i = 0; i < Engine::kPlayers; ++i)
    {
        PlayerState& p = engine.player(i);
        p.mode = kOneShot;
        p.engine = kPitch;
        everyPlayerStageOn(p, i);
        switch (i % 4)
        {
        case 0:
            p.sampleIn.push(sounds.kick);
            p.patternIn.push(grid("x...x...x...x..x"));
            break;
        case 1:
            p.sampleIn.push(sounds.snare);
            p.patternIn.push(grid("....x.......x..."));
            break;
        case 2:
            p.sampleIn.push(sounds.hat);
            p.patternIn.push(grid("x.xxx.x.x.xxx.x."));
            break;
        default:
            p.sampleIn.push(sounds.keys);
            p.patternIn.push(chords());
            p.poly = true;
            p.gateOn = true;
            p.pitchSemitones.jump(float(i % 12 - 6));
            break;
        }
        p.startRequest = 0;
    }
}

void everyMasterStageOn(MasterState& m)
{
    m.filterPos.jump(0.2f);
    m.filterRes.jump(0.3f);
    m.delayFeedback.jump(0.45f);
    m.reverbSize.jump(0.7f);
    m.reverbDecay.jump(0.6f);
    m.sidechainOn = true;
    m.clipOn = true;
    m.clipDriveDb.jump(4.0f);
    m.compOn = true;
    m.compThresholdDb.jump(-18.0f);
    m.limitOn = true;
}

/** `count` players looping a 110 BPM drum loop at 120 BPM through primed time-stretchers. */
void stretchedPlayers(Engine& engine, const Sounds& sounds, int count, std::vector<float>& scratchL,
                      std::vector<float>& scratchR)
{
    for (int i = 0; i < count; ++i)
    {
        PlayerState& p = engine.player(i);
        p.mode = kLoop;
        p.engine = kSignalsmith;
        p.sampleBpm.jump(110.0f);
        p.bpmManual = true;
        p.loopLengthBarsX100 = 100;
        p.feederRequested = true; // the stretcher comes ready, as from the feeder
        everyPlayerStageOn(p, i);
        auto stretcher = makeStretcher((int32_t) kRate, p.stretchParams(kBpm, kRate, kRate, 0.0f));
        primeStretcher(*stretcher, scratchL.data(), scratchR.data(), (int32_t) scratchL.size());
        p.stretcherIn.push(std::move(stretcher));
        p.sampleIn.push(sounds.drumLoop);
        p.command = PlayerState::kCommandLaunch;
    }
}

// ---- timing ------------------------------------------------------------------------------

struct Timing
{
    double p50 = 0, p99 = 0, max = 0, share = 0, realTime = 0;
};

struct Offline
{
    Transport transport;
    Engine engine;
    std::vector<float> left, right;
    int block;

    explicit Offline(int blockFrames) : block(blockFrames)
    {
        // Every player is waited for: the rows show what the work costs, not what a deadline cut.
        engine.setWaitsForEveryPlayer(true);
        transport.prepare(kRate);
        transport.setTempo(kBpm);
        transport.applyPendingTempo();
        engine.prepare(kRate, blockFrames);
        left.assign((size_t) blockFrames, 0.0f);
        right.assign((size_t) blockFrames, 0.0f);
    }

    void renderBlock()
    {
        transport.applyPendingTempo();
        engine.render(transport, left.data(), right.data(), block, nullptr, nullptr, nullptr, nullptr, nullptr);
        transport.advance(block);
    }

    /** What the message thread's timer does: take back what the audio thread let go. */
    void drainReturns() { engine.releaseReturned(); }

    /** Renders `seconds` of audio at the device's pace after a warm-up: the process's CPU
        seconds per second of audio. */
    double processCpuPerAudioSecond(double seconds)
    {
        for (int b = 0; b < int(kWarmUpSeconds * kRate / block); ++b)
        {
            renderBlock();
            drainReturns();
        }
        const int blocks = int(seconds * kRate / block);
        const auto period = std::chrono::nanoseconds(int64_t(double(block) / kRate * 1e9));
        const double cpuStart = processCpuSeconds();
        const auto start = Clock::now();
        for (int b = 0; b < blocks; ++b)
        {
            std::this_thread::sleep_until(start + period * b);
            renderBlock();
            drainReturns();
        }
        return (processCpuSeconds() - cpuStart) / (blocks * double(block) / kRate);
    }

    static double processCpuSeconds()
    {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }

    Timing measure(double seconds)
    {
        for (int b = 0; b < int(kWarmUpSeconds * kRate / block); ++b)
        {
            renderBlock();
            drainReturns();
        }
        const int blocks = int(seconds * kRate / block);
        std::vector<double> us((size_t) blocks);
        double total = 0.0;
        for (int b = 0; b < blocks; ++b)
        {
            const auto start = Clock::now();
            renderBlock();
            us[(size_t) b] = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
            total += us[(size_t) b];
            drainReturns();
        }
        std::sort(us.begin(), us.end());
        const double budget = block / kRate * 1e6;
        Timing t;
        t.p50 = us[us.size() / 2];
        t.p99 = us[std::min(us.size() - 1, us.size() * 99 / 100)];
        t.max = us.back();
        t.share = t.p99 / budget;
        t.realTime = blocks * budget / std::max(1e-9, total);
        return t;
    }
};

void printHeader()
{
    std::printf("%-58s %5s %9s %9s %9s %9s %10s\n", "scenario (48 kHz)", "block", "p50 us", "p99 us", "max us",
                "p99/budg", "real-time");
}

void printRow(const std::string& name, int block, const Timing& t)
{
    std::printf("%-58s %5d %9.1f %9.1f %9.1f %8.1f%% %9.0fx\n", name.c_str(), block, t.p50, t.p99, t.max,
                t.share * 100.0, t.realTime);
}

enum class Scenario
{
    kIdle,
    kPatterns,
    kPatternsAndMaster,
};

std::unique_ptr<Offline> build(Scenario s, int block, const Sounds& sounds)
{
    auto o = std::make_unique<Offline>(block);
    if (s != Scenario::kIdle)
        patternPlayers(o->engine, sounds);
    if (s == Scenario::kPatternsAndMaster)
        everyMasterStageOn(o->engine.master);
    o->transport.setPlaying(true);
    return o;
}

bool writeWav(const juce::File& file, const Sounds& sounds)
{
    auto o = build(Scenario::kPatternsAndMaster, 256, sounds);
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream>(file);
    if (! stream->openedOk())
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(stream.get(), kRate, 2, 24, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now
    for (int b = 0; b < int(10.0 * kRate / 256); ++b)
    {
        o->renderBlock();
        o->drainReturns();
        const float* channels[] = { o->left.data(), o->right.data() };
        writer->writeFromFloatArrays(channels, 2, 256);
    }
    return true;
}
/** (f): what the workers cost the whole process, blocks at the device's pace. */
int printProcessCpu(const Sounds& sounds, std::vector<float>& scratchL, std::vector<float>& scratchR)
{
    std::printf("%-58s %9s %9s %9s\n", "(f) 24 stretched players, all stages, at the device's pace", "CPU/core", "vs 0",
                "wakes/blk");
    double serialCpu = 0.0;
    for (const int workers : { 0, 1, 3, 7 })
    {
        setenv(RenderPool::kWorkersVariable, std::to_string(workers).c_str(), 1);
        auto o = std::make_unique<Offline>(256);
        everyMasterStageOn(o->engine.master);
        stretchedPlayers(o->engine, sounds, Engine::kPlayers, scratchL, scratchR);
        o->transport.setPlaying(true);
        const int64_t wakes = o->engine.workerWakes();
        const double cpu = o->processCpuPerAudioSecond(kCpuMeasureSeconds);
        const double blocks = (kWarmUpSeconds + kCpuMeasureSeconds) * kRate / 256.0;
        if (workers == 0)
            serialCpu = cpu;
        std::printf("%-58s %8.1f%% %8.2fx %9.2f\n",
                    ("(f) " + std::to_string(workers) + " workers: process CPU per second of audio").c_str(),
                    cpu * 100.0, cpu / std::max(1e-9, serialCpu), double(o->engine.workerWakes() - wakes) / blocks);
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    setenv(RenderPool::kWorkersVariable, "0", 1); // rows (a) to (d): the audio thread alone
    const Sounds sounds = makeSounds();
    bool cpuOnly = false;
    for (int i = 1; i < argc; ++i)
        cpuOnly = cpuOnly || std::strcmp(argv[i], "--cpu") == 0;
    for (int i = 1; i + 1 < argc; ++i)
    {
        if (std::strcmp(argv[i], "--wav") == 0)
        {
            const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(argv[i + 1]);
            if (! writeWav(file, sounds))
            {
                std::fprintf(stderr, "could not write %s\n", file.getFullPathName().toRawUTF8());
                return 1;
            }
            std::printf("wrote 10 s of scenario (c) to %s\n", file.getFullPathName().toRawUTF8());
        }
    }

    // The thread that renders stands in for the device's audio thread, which runs with real-time
    // scheduling: so the figures show the engine rather than the machine's other load.
    const bool urgent = platform::setCallingThreadUrgent(true);
    std::printf("rendering thread: %s\n", urgent ? "real-time scheduling" : "ordinary scheduling (real-time refused)");
    std::vector<float> scratchL(4096), scratchR(4096);
    if (cpuOnly)
        return printProcessCpu(sounds, scratchL, scratchR);
    printHeader();
    const struct
    {
        Scenario scenario;
        const char* name;
    } rows[] = {
        { Scenario::kIdle, "(a) 24 idle players" },
        { Scenario::kPatterns, "(b) 24 pattern players, resampler, all player stages" },
        { Scenario::kPatternsAndMaster, "(c) as (b), all master stages" },
    };
    for (int block : { 256, 64 })
        for (const auto& row : rows)
            printRow(row.name, block, build(row.scenario, block, sounds)->measure(kMeasureSeconds));

    // (d): add stretched players while the p99 stays within the share of the 256-frame budget.
    // The first count that does not fit is printed too, so the row shows what broke it.
    auto stretchedFit = [&](const std::string& prefix, int from, bool everyRow) {
        int fitting = from - 1;
        for (int count = from; count <= Engine::kPlayers; ++count)
        {
            auto o = std::make_unique<Offline>(256);
            everyMasterStageOn(o->engine.master);
            stretchedPlayers(o->engine, sounds, count, scratchL, scratchR);
            o->transport.setPlaying(true);
            Timing t = o->measure(kStretchMeasureSeconds);
            if (t.share > kStretchBudgetShare)
                t = o->measure(kStretchMeasureSeconds); // once more: one stall of the machine is not the engine
            const bool fits = t.share <= kStretchBudgetShare;
            if (everyRow || ! fits || count == Engine::kPlayers)
                printRow(prefix + std::to_string(count) + " stretched player(s), all stages" + (fits ? "" : " (over)"),
                         256, t);
            if (! fits)
                break;
            fitting = count;
        }
        return fitting;
    };
    const int serialFit = stretchedFit("(d) ", 1, true);
    std::printf("stretched players within 70%% of the 256-frame budget at p99: %d\n", serialFit);

    // (e): the same with render workers. More workers never fit fewer players, so each count's
    // search starts where the last one's ended.
    int fitting = 1;
    for (const int workers : { 0, 1, 3, 7 })
    {
        setenv(RenderPool::kWorkersVariable, std::to_string(workers).c_str(), 1);
        const std::string prefix = "(e) " + std::to_string(workers) + " workers: ";
        printRow(prefix + "(c)", 256, build(Scenario::kPatternsAndMaster, 256, sounds)->measure(kMeasureSeconds));
        fitting = workers == 0 ? serialFit : stretchedFit(prefix, std::max(1, fitting), false);
        std::printf("%s%d stretched players within 70%% of the budget at p99\n", prefix.c_str(), fitting);
    }

    return printProcessCpu(sounds, scratchL, scratchR);
}
