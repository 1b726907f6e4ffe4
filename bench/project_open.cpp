// Opening a project of long loops: the Corvel program started as a musician starts it, on an X
// server of its own and the JACK dummy device, with a project of 24 players on 30 s stereo loops
// (24-bit WAV at 48 kHz, slices by transients as a new player has them, so every loop is also
// analysed for its onsets) named by CORVEL_OPEN. CORVEL_PLAY starts the transport with every
// player launched, as a musician pressing Space and the strips' numbers would. Each loop is a
// tone of its own, struck on every eighth note, so this bench, a JACK client listening to the
// program's output, hears when each player first sounds. For each start it prints, from the
// moment the process is spawned:
//   - the window mapped (target: within 1 s);
//   - each player's first sounding block, and the last of them (target: every player within 3 s).
// Needs a JACK server, e.g. `jackd -d dummy -r 48000 -p 256`.
// Usage: bench_project_open [corvel-executable [starts]]; the default is the build's own program.

#include "ProgramStart.h"

#include "corvel/project/ProjectFile.h"
#include "corvel/session/SessionData.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
using corvel::bench::Clock;
using corvel::bench::msSince;

constexpr int kPlayers = 24;
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
constexpr double kBpm = 120.0;
constexpr int kLoopSeconds = 30;
constexpr double kLevel = 0.04; // 24 tones together stay far below the master's limit

/** Player k's tone sits on every other bin of a 256-frame block, so the tones do not hear each other. */
double toneOf(int player) { return (4.0 + 2.0 * player) * kRate / kBlock; }

/** 30 s of a tone struck on every eighth note at 120 BPM: a soft 5 ms attack, then a decay to
    0.4 of its level. */
bool writeLoop(const juce::File& file, int player)
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream>(file);
    if (! stream->openedOk())
        return false;
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer(format.createWriterFor(stream.get(), kRate, 2, 24, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();
    const int frames = kLoopSeconds * (int) kRate;
    const int eighth = (int) (kRate * 60.0 / kBpm / 2.0);
    const double step = 2.0 * juce::MathConstants<double>::pi * toneOf(player) / kRate;
    juce::AudioBuffer<float> buffer(2, frames);
    for (int i = 0; i < frames; ++i)
    {
        const int into = i % eighth;
        const double attack = into < 240 ? 0.5 - 0.5 * std::cos(juce::MathConstants<double>::pi * into / 240.0) : 1.0;
        const double env = 0.4 + 0.6 * attack * std::exp(-into / 4800.0);
        const float v = (float) (kLevel * env * std::sin(step * i));
        buffer.setSample(0, i, v);
        buffer.setSample(1, i, v);
    }
    return writer->writeFromAudioSampleBuffer(buffer, 0, frames);
}

/** Listens to the program's left output and notes the first block each player's tone is in. */
class Ear
{
public:
    Ear()
    {
        jack_status_t status{};
        client = jack_client_open("corvel-bench-open", JackNoStartServer, &status);
        if (client == nullptr)
            return;
        input = jack_port_register(client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        sampleRate = (double) jack_get_sample_rate(client);
        for (int p = 0; p < kPlayers; ++p)
            coefficients[(size_t) p]
                = (float) (2.0 * std::cos(2.0 * juce::MathConstants<double>::pi * toneOf(p) / kRate));
        reset(Clock::now());
        jack_set_process_callback(client, process, this);
        if (input == nullptr || jack_activate(client) != 0)
        {
            jack_client_close(client);
            client = nullptr;
        }
    }
    ~Ear()
    {
        if (client != nullptr)
        {
            jack_deactivate(client);
            jack_client_close(client);
        }
    }

    bool opened() const { return client != nullptr; }
    double rate() const { return sampleRate; }

    /** The program's first output port ("Corvel:out_1" or a numbered copy's) not in `known`. */
    std::string newProgramPort(const std::set<std::string>& known) const
    {
        std::string found;
        if (const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput))
        {
            for (int i = 0; ports[i] != nullptr && found.empty(); ++i)
            {
                const std::string name = ports[i];
                if (name.rfind("Corvel", 0) == 0 && name.size() > 6 && name.compare(name.size() - 6, 6, ":out_1") == 0
                    && known.count(name) == 0)
                    found = name;
            }
            jack_free(ports);
        }
        return found;
    }
    std::set<std::string> programPorts() const
    {
        std::set<std::string> all;
        for (std::string port; ! (port = newProgramPort(all)).empty();)
            all.insert(port);
        return all;
    }
    bool listenTo(const std::string& port) { return jack_connect(client, port.c_str(), jack_port_name(input)) == 0; }
    void stopListening(const std::string& port) { jack_disconnect(client, port.c_str(), jack_port_name(input)); }

    /** Forgets what was heard; times count from `start` on. */
    void reset(Clock::time_point start)
    {
        origin.store(start.time_since_epoch().count());
        for (auto& heard : firstMs)
            heard.store(-1.0);
        generation.fetch_add(1); // the listening thread forgets its candidates too
    }
    double heardAt(int player) const { return firstMs[(size_t) player].load(); }

private:
    jack_client_t* client = nullptr;
    jack_port_t* input = nullptr;
    std::array<float, kPlayers> coefficients{};
    double sampleRate = 0.0;
    // The listening thread's own: the block a tone was first heard in, confirmed by the next.
    std::array<double, kPlayers> candidate{};
    int seenGeneration = -1;
    std::array<std::atomic<double>, kPlayers> firstMs{};
    std::atomic<Clock::rep> origin{ 0 };
    std::atomic<int> generation{ 0 };

    static int process(jack_nframes_t frames, void* arg)
    {
        static_cast<Ear*>(arg)->hear(
            static_cast<const float*>(jack_port_get_buffer(static_cast<Ear*>(arg)->input, frames)), (int) frames);
        return 0;
    }

    void hear(const float* in, int frames)
    {
        if (const int g = generation.load(); g != seenGeneration)
        {
            seenGeneration = g;
            candidate.fill(-1.0);
        }
        const double now = msSince(Clock::time_point(Clock::duration(origin.load())));
        // A tone at its quietest gives a magnitude of about 1.5 in a block; 0.25 is far above
        // what the other tones leak into its bin.
        const float threshold = 0.25f * (float) frames / (float) kBlock;
        for (int p = 0; p < kPlayers; ++p)
        {
            if (firstMs[(size_t) p].load(std::memory_order_relaxed) >= 0.0)
                continue;
            float s1 = 0.0f, s2 = 0.0f;
            const float c = coefficients[(size_t) p];
            for (int i = 0; i < frames; ++i)
            {
                const float s = in[i] + c * s1 - s2;
                s2 = s1;
                s1 = s;
            }
            const float magnitude = std::sqrt(std::max(0.0f, s1 * s1 + s2 * s2 - c * s1 * s2));
            auto& first = candidate[(size_t) p];
            if (magnitude < threshold)
                first = -1.0;
            else if (first < 0.0)
                first = now - 1000.0 * frames / sampleRate; // the block began that long before its callback
            else
                firstMs[(size_t) p].store(first);
        }
    }
};

struct Start
{
    double mapped = -1.0;
    std::array<double, kPlayers> sounding{};
};

/** One start with the project; -1 for what did not happen within 15 s. */
Start startOnce(const std::string& program, const std::string& display, const juce::File& base,
                const juce::File& project, Ear& ear)
{
    Start result;
    result.sounding.fill(-1.0);
    corvel::bench::MapWatch watch(display);
    if (! watch.opened())
        return result;
    base.getChildFile("config/Corvel/Recovery").deleteRecursively(); // no recovery offer after the last start's end
    const auto known = ear.programPorts();
    const auto start = Clock::now();
    ear.reset(start);
    auto settings = corvel::bench::startSettings(display, base);
    settings.push_back("CORVEL_NO_INPUT=1");
    settings.push_back("CORVEL_OPEN=" + project.getFullPathName().toStdString());
    settings.push_back("CORVEL_PLAY=1");
    const pid_t pid = corvel::bench::spawnProgram(program, std::move(settings));
    if (pid == 0)
        return result;
    std::string port;
    const auto allHeard = [&] {
        for (int p = 0; p < kPlayers; ++p)
            if (ear.heardAt(p) < 0.0)
                return false;
        return true;
    };
    while (msSince(start) < 15000 && (result.mapped < 0.0 || ! allHeard()))
    {
        if (result.mapped < 0.0 && watch.poll())
            result.mapped = msSince(start);
        if (port.empty() && ! (port = ear.newProgramPort(known)).empty() && ! ear.listenTo(port))
            port.clear();
        watch.wait(2000);
    }
    for (int p = 0; p < kPlayers; ++p)
        result.sounding[(size_t) p] = ear.heardAt(p);
    if (! port.empty())
        ear.stopListening(port);
    corvel::bench::endProgram(pid);
    return result;
}

void report(int number, const Start& start)
{
    double last = -1.0;
    int heard = 0;
    juce::String players;
    for (int p = 0; p < kPlayers; ++p)
    {
        const double at = start.sounding[(size_t) p];
        players << (p % 12 == 0 ? "\n    " : " ") << juce::String(p + 1).paddedLeft(' ', 2) << ":"
                << (at < 0.0 ? juce::String("  never") : juce::String((int) std::lround(at)).paddedLeft(' ', 5) + "ms");
        if (at >= 0.0)
        {
            ++heard;
            last = std::max(last, at);
        }
    }
    std::printf("  start %d: window mapped %s; %d of %d players sounding, the last at %s%s\n", number,
                start.mapped < 0.0 ? "never" : (juce::String((int) std::lround(start.mapped)) + " ms").toRawUTF8(),
                heard, kPlayers, last < 0.0 ? "-" : (juce::String((int) std::lround(last)) + " ms").toRawUTF8(),
                players.toRawUTF8());
}
} // namespace

int main(int argc, char** argv)
{
    const std::string program = corvel::bench::programToStart(argc, argv, CORVEL_EXECUTABLE);
    const int starts = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    if (program.empty())
        return 1;
    setenv("JACK_NO_START_SERVER", "1", 1);
    Ear ear;
    if (! ear.opened() || ear.rate() != kRate)
    {
        std::printf("no JACK server at 48 kHz: start one first, e.g. jackd -d dummy -r 48000 -p 256\n");
        return 1;
    }
    const juce::File scratch = juce::File::createTempFile("corvel-bench-open");
    int status = 1;
    {
        corvel::bench::OwnDisplay display;
        if (display.name.empty())
        {
            std::printf("no Xvfb\n");
            return 1;
        }
        const auto loops = scratch.getChildFile("loops");
        loops.createDirectory();
        corvel::SessionData session;
        session.bpm = kBpm;
        session.players.resize((size_t) kPlayers);
        for (int p = 0; p < kPlayers; ++p)
        {
            const auto file = loops.getChildFile("loop " + juce::String(p + 1).paddedLeft('0', 2) + ".wav");
            if (! writeLoop(file, p))
            {
                std::printf("could not write %s\n", file.getFullPathName().toRawUTF8());
                return 1;
            }
            auto& player = session.players[(size_t) p];
            player.samplePath = file.getFullPathName().toStdString();
            player.mode = 0; // a loop at its own tempo, which the project's is
            player.sampleBpm = (float) kBpm;
        }
        const auto project = scratch.getChildFile("long loops.corvel");
        juce::String error;
        if (! corvel::project::save(project, session, error, nullptr))
        {
            std::printf("could not write the project: %s\n", error.toRawUTF8());
            return 1;
        }
        const auto base = scratch.getChildFile("base");
        base.getChildFile("config/Corvel").createDirectory();
        base.getChildFile("data").createDirectory();

        double load[1] = { -1.0 };
        getloadavg(load, 1);
        std::printf("opening a project of %d players on %d s stereo loops in %s (display %s, JACK at %.0f Hz; load "
                    "average %.2f)\n",
                    kPlayers, kLoopSeconds, program.c_str(), display.name.c_str(), ear.rate(), load[0]);
        std::printf("from the process's start (targets: the window within 1 s, every player within 3 s):\n");
        bool met = true;
        for (int i = 0; i < starts; ++i)
        {
            const auto start = startOnce(program, display.name, base, project, ear);
            report(i + 1, start);
            met = met && start.mapped >= 0.0 && start.mapped < 1000.0;
            for (const double at : start.sounding)
                met = met && at >= 0.0 && at < 3000.0;
        }
        getloadavg(load, 1);
        std::printf("  (load average at the end %.2f)%s\n", load[0], met ? "" : "; a target was missed");
        status = met ? 0 : 1;
    }
    scratch.deleteRecursively();
    return status;
}
