#include "corvel/ai/ModelCall.h"

#include "corvel/io/TextFiles.h"
#include "corvel/io/Utf8Text.h"

#include <cstdlib>
#include <mutex>

namespace corvel::ui
{
void dumpExchange(const char* label, const juce::String& system, const juce::String& user, const juce::String& reply)
{
    const char* target = std::getenv("CORVEL_AI_DUMP");
    if (target == nullptr || *target == 0)
        return;
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile(corvel::io::decodeUtf8(target));

    juce::String block;
    block << "\n===== " << juce::String::fromUTF8(label) << " =====\n"
          << "--- SYSTEM ---\n"
          << system << "\n"
          << "--- USER ---\n"
          << user << "\n"
          << "--- REPLY ---\n"
          << reply << "\n";
    block = io::toCrlf(block);

    // One block at a time, whole: concurrent calls never interleave their lines.
    static std::mutex dumpLock;
    std::lock_guard<std::mutex> hold(dumpLock);
    juce::FileOutputStream out(file, 16384);
    if (out.openedOk())
        out.write(block.toRawUTF8(), block.getNumBytesAsUTF8());
}
} // namespace corvel::ui
