// Sends one tagger batch (the first 60 audio files of a folder) to the musician's chosen provider
// and prints the one-line report of time, size and yield. It needs a key in the key store and
// the network; nothing is stored. Usage: bench_tagger <folder> [model]

#include "corvel/ai/AiSettings.h"
#include "corvel/ai/TaggerBench.h"
#include "corvel/library/TagLibrary.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: bench_tagger <folder> [model]\n");
        return 2;
    }
    corvel::ui::AiSettings settings;
    corvel::ui::TagLibrary library;
    library.loadVocab();
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(argv[1]));
    const auto report = corvel::ui::benchTagger(
        folder.getFullPathName(), settings, argc > 2 ? juce::String::fromUTF8(argv[2]) : juce::String(), library.vocab);
    std::printf("%s\n", report.toRawUTF8());
    return 0;
}
