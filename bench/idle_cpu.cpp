// The program at rest, beside its floor. Corvel itself is started as a musician starts it: its
// window on an X server of its own (with Debian's openbox as the window manager when it is
// installed), its audio device a JACK dummy server, the transport stopped; once with an empty
// project and once with a project of 24 loaded players (12 one-bar loops through the
// time-stretcher, 12 one-shots on sixteenth notes). Before it, on the same display and JACK
// server, runs the floor program (bench/floor): the same device, window, timers and periodic
// threads with empty callbacks. (Not at the same time: two JUCE clients on one dummy server
// here stalled the server's graph.) For each, every thread's CPU time over the measured span
// (from /proc/<pid>/task/*/stat) as a share of one core, the whole process's, and the machine's
// load over each span. The floor takes what JUCE, the X server and the audio server cost any
// program built like this one; the target is Corvel within 1 point of it.
// The JACK server is the one JACK_DEFAULT_SERVER names, else one the bench starts (a dummy at
// 48 kHz with 256-frame periods). Needs jackd and Xvfb.
//
//   build/bench/bench_idle_cpu [--seconds 30] [--workers n] [--settle 10] [--program path]
//   (--program: another build of Corvel, e.g. an older one, in place of this build's)

#include "LiveRig.h"
#include "ProgramStart.h"

#include "corvel/project/ProjectFile.h"
#include "corvel/session/SessionData.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace
{
using namespace corvel;

/** A thread's CPU ticks by its label: the message thread (the process's first), else its name. */
using ThreadTicks = std::map<std::string, std::pair<long long, int>>; // label -> ticks, threads

long long ticksOf(const juce::String& statLine)
{
    // The name in parentheses may hold blanks: the fields are counted after its last ')'.
    const auto fields = juce::StringArray::fromTokens(statLine.fromLastOccurrenceOf(")", false, false), " ", "");
    // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name and the state.
    return fields.size() > 12 ? fields[11].getLargeIntValue() + fields[12].getLargeIntValue() : 0;
}

juce::String readProc(const juce::String& path)
{
    juce::FileInputStream in{ juce::File(path) };
    return in.openedOk() ? in.readEntireStreamAsString() : juce::String();
}

struct Snapshot
{
    long long process = 0;                                    // the whole process, threads that ended included
    std::map<int, std::pair<std::string, long long>> threads; // tid -> label, ticks
};

Snapshot snapshot(pid_t pid)
{
    Snapshot s;
    const juce::String base = "/proc/" + juce::String(pid);
    s.process = ticksOf(readProc(base + "/stat"));
    const auto processName = readProc(base + "/comm").trim(); // what an unnamed thread inherits
    for (const auto& entry : juce::File(base + "/task").findChildFiles(juce::File::findDirectories, false))
    {
        const int tid = entry.getFileName().getIntValue();
        const auto name = readProc(entry.getFullPathName() + "/comm").trim();
        const std::string label = tid == pid ? "message (main)" : name == processName ? "unnamed" : name.toStdString();
        s.threads[tid] = { label, ticksOf(readProc(entry.getFullPathName() + "/stat")) };
    }
    return s;
}

struct Share
{
    double process = 0.0;
    std::map<std::string, std::pair<double, int>> threads; // label -> share of a core, count
};

Share shareBetween(const Snapshot& a, const Snapshot& b, double seconds)
{
    const double perTick = 1.0 / double(sysconf(_SC_CLK_TCK)) / seconds;
    Share share;
    share.process = double(b.process - a.process) * perTick;
    for (const auto& [tid, thread] : b.threads)
    {
        const auto before = a.threads.find(tid);
        const long long from = before != a.threads.end() ? before->second.second : 0;
        auto& row = share.threads[thread.first];
        row.first += double(thread.second - from) * perTick;
        row.second += 1;
    }
    return share;
}

bool logHas(const juce::File& log, const char* text)
{
    return log.existsAsFile() && log.loadFileAsString().contains(text);
}

bool writeWav(const juce::File& file, const std::vector<float>& samples)
{
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(stream.get(), 48000.0, 2, 24, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now
    const float* channels[2] = { samples.data(), samples.data() };
    return writer->writeFromFloatArrays(channels, 2, (int) samples.size());
}

/** A project of 24 players on WAV files written beside it, as bench::loadPlayers sets them. */
juce::File writeBusyProject(const juce::File& folder)
{
    SessionData session;
    session.players.resize(kPlayerCount);
    session.bpm = 120.0;
    for (int i = 0; i < kPlayerCount; ++i)
    {
        const bool stretched = i < bench::kStretchedPlayers;
        const std::string name = "player" + std::to_string(i);
        const auto sample = bench::synthSample(name.c_str(), stretched ? 4.0 * 60.0 / 110.0 : 0.25, unsigned(i),
                                               80.0 + 30.0 * i, stretched ? 6.0 : 20.0);
        const auto file = folder.getChildFile(juce::String(name) + ".wav");
        if (! writeWav(file, sample->left))
            return {};
        PlayerSettings& p = session.players[(size_t) i];
        p.samplePath = file.getFullPathName().toStdString();
        p.mode = stretched ? kLoop : kOneShot;
        p.pitchMode = ! stretched;
        p.engine = stretched ? kRubberBand : kPitch;
        p.sampleBpm = 110.0f;
        p.bpmManual = true;
        p.loopLengthBarsX100 = 100;
        p.volume = 0.2f;
        p.reverbSend = 0.1f;
        if (! stretched)
            p.notes = bench::sixteenths(i)->notes;
    }
    const auto project = folder.getChildFile("busy.corvel");
    juce::String error;
    if (! project::save(project, session, error, nullptr))
    {
        std::fprintf(stderr, "could not write the project: %s\n", error.toRawUTF8());
        return {};
    }
    return project;
}

struct Options
{
    int seconds = 30, settle = 10, workers = -1;
    std::string program = CORVEL_EXECUTABLE;
};

/** One program's span at rest. */
struct Rest
{
    Share share;
    double seconds = 0.0, loadBefore = 0.0, loadAfter = 0.0;
    bool ok = false;
};

bool hasThread(pid_t pid, const char* name)
{
    for (const auto& [tid, thread] : snapshot(pid).threads)
        if (thread.first == name)
            return true;
    return false;
}

/** Starts `program`, waits until it is up (`ready`), lets it settle, and measures it. */
Rest rest(const std::string& program, const std::vector<std::string>& settings, const Options& options,
          const std::function<bool(bench::Spawned&)>& ready)
{
    Rest r;
    bench::Spawned run(program, settings);
    if (run.id() == 0)
    {
        std::fprintf(stderr, "could not start %s\n", program.c_str());
        return r;
    }
    const auto began = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - began < std::chrono::seconds(30) && run.running() && ! ready(run))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (! run.running() || ! ready(run))
        return r;
    std::this_thread::sleep_for(std::chrono::seconds(options.settle)); // stretchers built, start-up work done

    r.loadBefore = bench::loadAverage();
    const auto a = snapshot(run.id());
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(options.seconds));
    const auto b = snapshot(run.id());
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.loadAfter = bench::loadAverage();
    r.share = shareBetween(a, b, r.seconds);
    r.ok = run.running();
    return r;
}

/** One scenario: the floor, then Corvel, on the same display and audio server; false when
    either could not run. */
bool measure(const char* title, const Options& options, const std::string& display, const juce::File& scratch,
             bool busy)
{
    const auto base = scratch.getChildFile(busy ? "busy" : "empty");
    base.deleteRecursively(); // a second try starts afresh
    base.getChildFile("config").createDirectory();
    base.getChildFile("data").createDirectory();
    std::vector<std::string> settings{
        "DISPLAY=" + display,
        "XDG_CONFIG_HOME=" + base.getChildFile("config").getFullPathName().toStdString(),
        "XDG_DATA_HOME=" + base.getChildFile("data").getFullPathName().toStdString(),
        "JACK_NO_START_SERVER=1",
        "CORVEL_NO_KEYCHAIN=1",
        "CORVEL_WINDOW=1420x900",
    };
    if (options.workers >= 0)
        settings.push_back(std::string(RenderPool::kWorkersVariable) + "=" + std::to_string(options.workers));
    if (busy)
    {
        const auto project = writeBusyProject(base);
        if (project == juce::File())
            return false;
        settings.push_back("CORVEL_OPEN=" + project.getFullPathName().toStdString());
    }

    // The floor is up once its device calls back (its audio thread names itself on the first block).
    const auto floor = rest(CORVEL_IDLE_FLOOR, settings, options,
                            [](bench::Spawned& p) { return hasThread(p.id(), "Corvel audio"); });
    if (! floor.ok)
    {
        std::fprintf(stderr, "the floor program did not come up on the JACK device\n");
        return false;
    }
    const auto log = base.getChildFile("config/Corvel/diagnostics.log");
    const auto corvel = rest(options.program, settings, options, [&](bench::Spawned& p) {
        return p.running() && logHas(log, "audio: ") && (! busy || logHas(log, "project: opened"));
    });
    if (! corvel.ok)
    {
        std::fprintf(stderr, "Corvel did not come up on the JACK device; its log:\n%s\n",
                     log.loadFileAsString().toRawUTF8());
        return false;
    }
    const auto& f = floor.share;
    const auto& c = corvel.share;

    std::printf("\n%s, transport stopped: %.0f s each, the floor first (load average %.2f -> %.2f), then Corvel "
                "(%.2f -> %.2f)\n",
                title, corvel.seconds, floor.loadBefore, floor.loadAfter, corvel.loadBefore, corvel.loadAfter);
    std::printf("  %-24s %10s %10s %10s\n", "thread (count)", "floor", "Corvel", "difference");
    std::map<std::string, int> labels;
    for (const auto& [label, row] : c.threads)
        labels[label] = row.second;
    for (const auto& [label, row] : f.threads)
        labels.emplace(label, row.second);
    auto cell = [](const Share& s, const std::string& label) {
        const auto found = s.threads.find(label);
        return found != s.threads.end() ? found->second.first * 100.0 : 0.0;
    };
    for (const auto& [label, count] : labels)
    {
        const double a = cell(f, label), b = cell(c, label);
        if (a < 0.005 && b < 0.005)
            continue; // threads that slept throughout
        const std::string name = label + " (" + std::to_string(count) + ")";
        std::printf("  %-24s %9.2f%% %9.2f%% %+9.2f\n", name.c_str(), a, b, b - a);
    }
    for (const auto& line : juce::StringArray::fromLines(log.loadFileAsString()))
        if (line.contains("  audio: "))
            std::printf("  Corvel's log: %s\n", line.fromFirstOccurrenceOf("  ", false, false).toRawUTF8());
    const double gap = (c.process - f.process) * 100.0;
    std::printf("  %-24s %9.2f%% %9.2f%% %+9.2f   (target: within 1 point of the floor: %s)\n", "whole process",
                f.process * 100.0, c.process * 100.0, gap, gap <= 1.0 ? "met" : "NOT met");
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; ++i)
    {
        if (std::strcmp(argv[i], "--seconds") == 0)
            options.seconds = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--settle") == 0)
            options.settle = std::max(0, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--workers") == 0)
            options.workers = std::max(0, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--program") == 0)
            options.program = argv[i + 1];
    }
    const juce::ScopedJuceInitialiser_GUI juce;
    setenv("JACK_NO_START_SERVER", "1", 1); // only the servers the bench starts itself
    const juce::File scratch = juce::File::createTempFile("corvel-bench-idle");
    int status = 1;
    {
        bench::OwnDisplay display;
        if (display.name.empty())
        {
            std::printf("no Xvfb\n");
            return 1;
        }
        // The audio server both programs play on: the environment's when it names one (JACK
        // allows only a few servers on a machine), else one of the bench's own.
        std::unique_ptr<bench::OwnAudioServer> server;
        if (std::getenv("JACK_DEFAULT_SERVER") == nullptr)
        {
            server = std::make_unique<bench::OwnAudioServer>("corvel-idle-" + std::to_string(getpid()));
            if (server->name.empty())
            {
                std::printf("could not start a JACK dummy server (is jackd installed?)\n");
                return 1;
            }
            setenv("JACK_DEFAULT_SERVER", server->name.c_str(), 1);
        }
        // A desktop has a window manager; without one the program still runs, only undecorated.
        std::unique_ptr<bench::Spawned> manager;
        if (juce::File("/usr/bin/openbox").existsAsFile())
            manager = std::make_unique<bench::Spawned>("/usr/bin/openbox",
                                                       std::vector<std::string>{ "DISPLAY=" + display.name });
        std::printf("%s at rest beside the floor program (display %s, %s, JACK server %s, %s render workers)\n",
                    options.program.c_str(), display.name.c_str(), manager != nullptr ? "openbox" : "no window manager",
                    std::getenv("JACK_DEFAULT_SERVER"),
                    options.workers < 0 ? "the default" : std::to_string(options.workers).c_str());
        // A dummy server now and then turns its first client away while it settles: once more.
        auto scenario = [&](const char* title, bool busy) {
            return measure(title, options, display.name, scratch, busy)
                   || measure(title, options, display.name, scratch, busy);
        };
        status = scenario("empty project", false) && scenario("24 loaded players", true) ? 0 : 1;
    }
    scratch.deleteRecursively();
    return status;
}
