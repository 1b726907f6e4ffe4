#include "corvel/platform/Platform.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace corvel::platform
{
namespace
{
std::atomic<int> replacesToFail{ 0 };
}

juce::File userConfigBase()
{
    // The XDG base-directory rule first: JUCE 7 only reads ~/.config/user-dirs.dirs.
    const auto xdg = juce::SystemStats::getEnvironmentVariable("XDG_CONFIG_HOME", {});
    if (xdg.isNotEmpty() && juce::File::isAbsolutePath(xdg))
        return juce::File(xdg);

    auto base = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory);
    if (base.getFullPathName().isNotEmpty() && juce::File::isAbsolutePath(base.getFullPathName()))
        return base;

    const auto home = userProfileFolder();
    return home == juce::File() ? juce::File() : home.getChildFile(".config");
}

juce::File userProfileFolder()
{
    auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    if (home.getFullPathName().isNotEmpty() && juce::File::isAbsolutePath(home.getFullPathName()))
        return home;
    return {};
}

juce::File musicFolder() { return juce::File::getSpecialLocation(juce::File::userMusicDirectory); }

juce::File tempFolder() { return juce::File::getSpecialLocation(juce::File::tempDirectory); }

bool replaceFile(const juce::File& fresh, const juce::File& target)
{
    if (replacesToFail.load() > 0)
    {
        --replacesToFail;
        return false;
    }
    if (! fresh.existsAsFile() || target.getFullPathName().isEmpty())
        return false;
    return std::rename(fresh.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
}

bool syncFolder(const juce::File& folder)
{
    if (folder.getFullPathName().isEmpty())
        return false;
    const int fd = ::open(folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int synced;
    do
        synced = ::fsync(fd);
    while (synced != 0 && errno == EINTR);
    ::close(fd);
    return synced == 0;
}

bool replaceFileDurably(const juce::File& fresh, const juce::File& target)
{
    if (! replaceFile(fresh, target))
        return false;
    // The rename has happened either way; a folder that cannot be synced leaves it as safe as
    // the file system makes it by itself.
    syncFolder(target.getParentDirectory());
    return true;
}

bool linkOrCopy(const juce::File& existing, const juce::File& name)
{
    if (::link(existing.getFullPathName().toRawUTF8(), name.getFullPathName().toRawUTF8()) == 0)
        return true;
    // FAT and some network shares have no second names.
    return existing.copyFileTo(name);
}

juce::String operatingSystemName()
{
    const juce::File osRelease("/etc/os-release");
    juce::StringArray lines;
    if (osRelease.existsAsFile())
        osRelease.readLines(lines);
    for (auto& line : lines)
        if (line.startsWith("PRETTY_NAME="))
        {
            auto name = line.fromFirstOccurrenceOf("=", false, false).trim().unquoted();
            if (name.isNotEmpty())
                return name;
        }
    return "Linux";
}

juce::String fileNameOf(const juce::String& path)
{
    const int cut = juce::jmax(path.lastIndexOfChar('/'), path.lastIndexOfChar('\\'));
    return path.substring(cut + 1);
}

juce::String fileStemOf(const juce::String& path)
{
    auto name = fileNameOf(path);
    const int dot = name.lastIndexOfChar('.');
    return dot > 0 ? name.substring(0, dot) : name;
}

namespace testing
{
void failNextReplaces(int count) { replacesToFail = count; }
} // namespace testing
} // namespace corvel::platform
