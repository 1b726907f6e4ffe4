#include "corvel/io/Diagnostics.h"

#include "corvel/io/AppData.h"
#include "corvel/io/SmallText.h"
#include "corvel/io/Utf8Text.h"
#include "corvel/platform/Platform.h"
#include "corvel/platform/RegularFile.h"

#include <iostream>
#include <mutex>
#include <set>

namespace corvel::diagnostics
{
namespace
{
std::mutex& logLock()
{
    static std::mutex lock;
    return lock;
}

constexpr juce::int64 kRotateAbove = 1048576;
constexpr juce::int64 kLongestRead = 4 * kRotateAbove;

const char* architectureName()
{
#if defined(__x86_64__) || defined(_M_X64)
    return "x86_64";
#elif defined(__aarch64__)
    return "arm64";
#else
    return "unknown";
#endif
}
} // namespace

juce::File logFile()
{
    const auto folder = appDataFolder();
    return folder.getFullPathName().isEmpty() ? juce::File() : folder.getChildFile("diagnostics.log");
}

void log(const juce::String& text)
{
    std::lock_guard<std::mutex> hold(logLock());
    const auto f = logFile();
    if (f.getFullPathName().isEmpty())
    {
        // Nowhere to keep the log: say so where a developer can still see it.
        std::cerr << "corvel: no application-data folder, log line dropped: " << text << std::endl;
        return;
    }
    f.getParentDirectory().createDirectory();
    if (f.existsAsFile() && f.getSize() > kRotateAbove)
        platform::replaceFile(f, f.getSiblingFile("diagnostics-previous.log"));

    juce::FileOutputStream out(f, 16384);
    if (! out.openedOk())
        return;
    out << juce::Time::getCurrentTime().formatted("%Y-%m-%d %H:%M:%S") << "  ";
    out.write(text.toRawUTF8(), text.getNumBytesAsUTF8());
    out << "\n";
}

void logOnce(const juce::String& text)
{
    {
        static std::mutex lock;
        static std::set<juce::String> said;
        std::lock_guard<std::mutex> hold(lock);
        if (said.count(text) > 0)
            return;
        if (said.size() >= 4096)
            said.clear(); // a line said long ago may be said again; memory stays bounded
        said.insert(text);
    }
    log(text);
}

juce::String readAll()
{
    std::lock_guard<std::mutex> hold(logLock());
    juce::String problem;
    const auto in = platform::openForReading(logFile(), problem);
    if (in == nullptr)
        return {};
    // The log is rotated past 1 MiB; whatever else made it longer, its end is what counts.
    const auto bytes = io::readTail(*in, kLongestRead);
    return io::decodeText(bytes.data(), bytes.size());
}

juce::String startupHeader(const juce::String& hostKind)
{
    return juce::String("---- Corvel ") + CORVEL_VERSION_TEXT + " (" + hostKind + ", " + architectureName() + ") on "
           + platform::operatingSystemName() + juce::String::fromUTF8(" · ") + "test hooks off";
}

void logStartupHeader(const juce::String& hostKind) { log(startupHeader(hostKind)); }
} // namespace corvel::diagnostics
