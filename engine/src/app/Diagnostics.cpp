#include "corvel/app/Diagnostics.h"

#include "corvel/app/AppData.h"
#include "corvel/platform/Platform.h"

#include <iostream>
#include <mutex>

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

juce::String readAll()
{
    std::lock_guard<std::mutex> hold(logLock());
    const auto f = logFile();
    if (f.getFullPathName().isEmpty() || f.isDirectory())
        return {};
    return f.loadFileAsString();
}

juce::String startupHeader(const juce::String& hostKind)
{
    return juce::String("---- Corvel ") + CORVEL_VERSION_TEXT + " (" + hostKind + ", " + architectureName()
           + ") on " + platform::operatingSystemName() + juce::String::fromUTF8(" \xc2\xb7 ") + "test hooks off";
}

void logStartupHeader(const juce::String& hostKind)
{
    log(startupHeader(hostKind));
}
} // namespace corvel::diagnostics
