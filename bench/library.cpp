// A producer's library at full size: builds a tree of 100,000 tiny WAV files on disk (200 packs
// laid out as sample packs are), then times what Corvel does with it:
//   - ANALYZE without a key: the files listed, read by name (and the nameless kinds settled from
//     the audio), the rows upserted, the folder added and tags.csv saved, as the AI panel does;
//   - the start-up load of that tags.csv, with the refresh to the current parser and vocabulary;
//   - writing tags.csv again;
//   - the peak memory of a process that has only loaded the library.
// The load runs in a child process of its own (this program with --load), so that its peak
// memory is the loaded library's and not the tree builder's.
// Targets: analyse below 5 s, load below 300 ms, write below 100 ms, peak below 100 MB.

#include "BenchTiming.h"
#include "SamplePaths.h"
#include "corvel/ai/AiSettings.h"
#include "corvel/ai/AiTagger.h"
#include "corvel/io/Utf8Text.h"
#include "corvel/library/TagLibrary.h"
#include "corvel/library/WordTables.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace corvel;
using corvel::bench::millis;

namespace
{
constexpr int kFiles = 100000, kPacks = 200;

// 44 bytes of header and 32 frames of 16-bit mono at 44.1 kHz: a valid file a reader opens.
std::string tinyWav()
{
    constexpr uint32_t kFrames = 32, kRate = 44100, kDataBytes = kFrames * 2;
    std::string wav;
    auto u32 = [&wav](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            wav += char((v >> (8 * i)) & 0xff);
    };
    auto u16 = [&wav](uint16_t v) {
        wav += char(v & 0xff);
        wav += char(v >> 8);
    };
    wav += "RIFF";
    u32(36 + kDataBytes);
    wav += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    wav += "data";
    u32(kDataBytes);
    for (uint32_t i = 0; i < kFrames; ++i)
        u16(uint16_t(i % 2 ? 3000 : -3000));
    return wav;
}

bool writeTree(const juce::File& root, const std::vector<std::string>& paths)
{
    const std::string wav = tinyWav();
    for (const auto& p : paths)
    {
        const juce::File file = root.getChildFile(corvel::io::decodeUtf8(p));
        if (! file.getParentDirectory().isDirectory() && ! file.getParentDirectory().createDirectory())
            return false;
        FILE* out = std::fopen(file.getFullPathName().toRawUTF8(), "wb");
        if (out == nullptr)
            return false;
        const bool ok = std::fwrite(wav.data(), 1, wav.size(), out) == wav.size();
        if (std::fclose(out) != 0 || ! ok)
            return false;
    }
    return true;
}

// A musician's own words: 25 instruments and 25 concept words, some of them standing in the
// packs' names so that the vocabulary changes rows at the load.
library::UserVocab makeVocab()
{
    const char* inPaths[] = { "dusty", "warehouse", "rollers", "weapons", "nights", "tapes", "edits", "essentials" };
    library::UserVocab v;
    for (int i = 0; i < 25; ++i)
    {
        library::UserInstrument inst;
        inst.name = "custom" + std::to_string(i);
        inst.parent = i % library::kInstrumentCount;
        inst.aliases = { "mine" + std::to_string(i) };
        v.addInstrument(inst);

        library::UserWord w;
        w.name = i < 8 ? std::string(inPaths[i]) : "concept" + std::to_string(i);
        w.genre = std::string(library::kGenres[i % 19]);
        w.style = { std::string(library::kStyleWords[i]) };
        w.bpmLow = 90;
        w.aliases = { "idea" + std::to_string(i) };
        v.addWord(w);
    }
    return v;
}

// The peak resident memory of this process image: getrusage's peak would count the parent's too,
// since Linux keeps it across the exec that started this stage.
double peakOfThisImageMb()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return bench::peakMemoryMb();
    char line[256];
    double kb = 0;
    while (std::fgets(line, sizeof(line), status) != nullptr)
        if (std::sscanf(line, "VmHWM: %lf kB", &kb) == 1)
            break;
    std::fclose(status);
    return kb > 0 ? kb / 1024.0 : bench::peakMemoryMb();
}

int loadStage(const juce::File& home)
{
    ui::TagLibrary library(home);
    const double loadMs = millis([&] { library.load(); });
    const double peak = peakOfThisImageMb();
    bool saved = false;
    const double writeMs = millis([&] { saved = library.saveTags(); });
    std::printf("%.1f %.1f %.1f %zu %d\n", loadMs, writeMs, peak, library.index().count(), saved ? 1 : 0);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--load") == 0)
        return loadStage(juce::File(juce::String::fromUTF8(argv[2])));

    // Settings and keys of a scratch folder, never the musician's; no key means no model call.
    const juce::File scratch = juce::File::createTempFile("corvel-bench-library");
    scratch.createDirectory();
    setenv("XDG_CONFIG_HOME", scratch.getChildFile("config").getFullPathName().toRawUTF8(), 1);
    setenv("XDG_DATA_HOME", scratch.getChildFile("data").getFullPathName().toRawUTF8(), 1);
    setenv("CORVEL_NO_KEYCHAIN", "1", 1);
    const juce::File home = scratch.getChildFile("app"), root = scratch.getChildFile("Samples");
    home.createDirectory();

    int status = 1;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        const auto paths = bench::makeLibraryPaths(kFiles, kPacks);
        bool built = false;
        const double buildMs = millis([&] { built = writeTree(root, paths); });
        std::printf("library of %d files in %d packs (tree written in %.1f s)\n", kFiles, kPacks, buildMs / 1000.0);

        ui::TagLibrary library(home);
        library.vocab = makeVocab();
        library.saveVocab();
        library.load();

        ui::AiTagger tagger;
        ui::AiSettings settings;
        bool done = false;
        size_t rowsBack = 0;
        const double analyseMs = millis([&] {
            const juce::String folder = root.getFullPathName();
            tagger.start(
                folder, settings, library.vocab, library, false,
                [&library, folder](std::vector<library::SampleTags> rows, ui::AiTagger::Progress) {
                    library.upsert(rows);
                    library.saveTags();
                    library.addFolder(juce::File(folder));
                },
                nullptr, nullptr,
                [&](ui::AiTagger::Result result) {
                    library.upsert(result.rows);
                    library.saveTags();
                    rowsBack = result.rows.size();
                    done = true;
                });
            while (! done)
                juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        });
        std::printf("  analyse by name, no key:  %8.1f ms (%zu rows, %zu in the library; target below 5000 ms)\n",
                    analyseMs, rowsBack, library.index().count());

        juce::ChildProcess child;
        juce::String out;
        if (child.start(juce::StringArray{ juce::String::fromUTF8(argv[0]), "--load", home.getFullPathName() }))
        {
            out = child.readAllProcessOutput();
            child.waitForProcessToFinish(60000);
        }
        double loadMs = 0, writeMs = 0, peak = 0;
        size_t loaded = 0;
        int saved = 0;
        if (std::sscanf(out.toRawUTF8(), "%lf %lf %lf %zu %d", &loadMs, &writeMs, &peak, &loaded, &saved) == 5)
        {
            std::printf("  load at start + refresh:  %8.1f ms (%zu rows; target below 300 ms)\n", loadMs, loaded);
            std::printf("  write tags.csv:           %8.1f ms (%.1f MB; target below 100 ms)\n", writeMs,
                        double(library.tagsFile().getSize()) / 1e6);
            std::printf("  peak memory after load:   %8.1f MB (target below 100 MB)\n", peak);
            status = built && rowsBack == size_t(kFiles) && loaded == size_t(kFiles) && saved == 1 ? 0 : 1;
        }
        else
        {
            std::printf("  the load stage gave no figures: %s\n", out.toRawUTF8());
        }
    }
    if (std::getenv("CORVEL_BENCH_KEEP") == nullptr)
        scratch.deleteRecursively();
    else
        std::printf("  kept: %s\n", home.getFullPathName().toRawUTF8());
    return status;
}
