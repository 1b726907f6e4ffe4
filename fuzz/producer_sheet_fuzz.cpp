// Arbitrary bytes as the executive producer's answer: the sheet reader must neither crash nor
// recurse without bound, whatever comes back, with or without the musician's request merged.

#include "corvel/ai/AiProducer.h"
#include "corvel/io/Utf8Text.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using corvel::ui::AiProducer;
    static const AiProducer::Request request = [] {
        AiProducer::Request r;
        r.create.song = true;
        r.create.slots[1].mode = corvel::ui::CreateMode::Midi;
        r.create.slots[2].family = 5;
        r.stripInstruments[1] = 11;
        return r;
    }();
    static const corvel::library::UserVocab vocab = [] {
        corvel::library::UserVocab v;
        v.instruments.push_back({ "juno", 11, { "junobass" } });
        return v;
    }();
    static const std::vector<corvel::library::LibraryFolder> folders
        = { { "Packs/Disco", "/l/Packs/Disco/", 3, 0, 0 } };
    // Replies reach the reader as the model call decodes them.
    const juce::String reply = corvel::io::decodeUtf8(reinterpret_cast<const char*>(data), size);
    const auto sheet = AiProducer::parseMasterReply(reply, {}, &request, &vocab, nullptr, &folders);
    const auto bare = AiProducer::parseMasterReply(reply, {}, nullptr, nullptr, nullptr, nullptr);
    if (sheet.progression.size() > 8 || bare.progression.size() > 8)
        __builtin_trap();
    return 0;
}
