#include "corvel/rig/TakeSaving.h"

#include "corvel/audio/Mp3Encoder.h"
#include "corvel/platform/Platform.h"
#include "corvel/platform/RegularFile.h"

#include <cstdio>

namespace corvel
{
namespace
{
/** Up to six significant digits without trailing zeros: 12.5, 53.3333, 1e+06. */
juce::String generalNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

/** A fresh hidden name beside `target`, on the same file system, for the rename over it. */
juce::File siblingFor(const juce::File& target, const juce::String& extension)
{
    return target.getParentDirectory().getNonexistentChildFile("." + target.getFileName() + " saving", extension,
                                                               false);
}

juce::File absolute(const juce::String& path)
{
    return juce::File::isAbsolutePath(path) ? juce::File(path)
                                            : juce::File::getCurrentWorkingDirectory().getChildFile(path);
}
} // namespace

juce::String proposedTakeName(const juce::File& projectFile, juce::Time when, bool mp3)
{
    const auto stem = projectFile.getFullPathName().isNotEmpty() ? projectFile.getFileNameWithoutExtension()
                                                                 : juce::String("Corvel");
    return juce::File::createLegalFileName(stem + " " + when.formatted("%Y-%m-%d %H%M")) + (mp3 ? ".mp3" : ".wav");
}

juce::File takeSaveFolder(const juce::String& bounceFolder)
{
    if (bounceFolder.isNotEmpty() && juce::File::isAbsolutePath(bounceFolder) && juce::File(bounceFolder).isDirectory())
        return juce::File(bounceFolder);
    // A fresh account may have no music folder yet; a save dialog started there saves nowhere.
    const auto music = platform::musicFolder();
    return music.isDirectory() ? music : juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}

juce::String takeDialogTitle(const Rig::MasterTake& take)
{
    juce::String title = "Save the recording";
    if (take.reason.isNotEmpty())
        title << " (stopped: " << take.reason << ")";
    if (take.droppedMs > 0.0)
        title << " (the disk fell behind: " << generalNumber(take.droppedMs) << " ms missing)";
    return title;
}

TakeTarget takeTargetFor(const juce::File& chosen, bool dialogMp3, bool mp3Available)
{
    const auto extension = chosen.getFileExtension().toLowerCase();
    bool mp3 = dialogMp3 && mp3Available;
    if (extension == ".mp3")
        mp3 = mp3Available; // without an encoder the take is still kept, as a WAV
    else if (extension == ".wav")
        mp3 = false;
    return { chosen.withFileExtension(mp3 ? "mp3" : "wav"), mp3 };
}

bool saveTakeAsWav(const juce::File& take, const juce::File& target)
{
    if (! take.existsAsFile() || target.getFullPathName().isEmpty() || target.isDirectory())
        return false;
    const auto sibling = siblingFor(target, ".wav");
    bool moved = take.moveFileTo(sibling);
    // Another file system: copied, reading only a regular file (the take's folder is shared).
    if (! moved && ! platform::copyRegularFile(take, sibling))
    {
        sibling.deleteFile();
        return false;
    }
    if (! platform::replaceFile(sibling, target))
    {
        // Put the take back where the musician is told it still is.
        if (! moved || ! sibling.moveFileTo(take))
            sibling.deleteFile();
        return false;
    }
    if (! moved)
        take.deleteFile();
    return true;
}

juce::String saveTakeAsMp3(const juce::File& take, const juce::File& target, const std::function<bool()>& shouldStop)
{
    if (target.getFullPathName().isEmpty() || target.isDirectory())
        return "Could not write " + target.getFullPathName();
    const auto sibling = siblingFor(target, ".mp3");
    const auto error = encodeMp3(take, sibling, shouldStop);
    if (error.isNotEmpty())
    {
        sibling.deleteFile();
        // The musician chose the target; the hidden sibling means nothing to them.
        return error.replace(sibling.getFullPathName(), target.getFullPathName());
    }
    if (! platform::replaceFile(sibling, target))
    {
        sibling.deleteFile();
        return "Could not write " + target.getFullPathName();
    }
    take.deleteFile();
    return {};
}

std::optional<BounceHook> parseBounceHook(const juce::String& value, juce::String& error)
{
    const auto colon = value.indexOfChar(':');
    const auto secondsText = value.substring(0, juce::jmax(colon, 0)).trim();
    const auto path = colon >= 0 ? value.substring(colon + 1) : juce::String();
    if (colon <= 0 || ! secondsText.containsOnly("0123456789.") || secondsText.getDoubleValue() <= 0.0)
    {
        error = "CORVEL_BOUNCE wants seconds, a colon and a path, e.g. 2:/tmp/take.wav";
        return std::nullopt;
    }
    if (secondsText.getDoubleValue() > BounceHook::kMaxSeconds)
    {
        error = "CORVEL_BOUNCE takes at most " + juce::String((int) BounceHook::kMaxSeconds) + " seconds";
        return std::nullopt;
    }
    if (path.isEmpty())
    {
        error = "CORVEL_BOUNCE names no path";
        return std::nullopt;
    }
    const auto target = absolute(path);
    if (target.isDirectory())
    {
        error = "CORVEL_BOUNCE names a folder, not a file: " + target.getFullPathName();
        return std::nullopt;
    }
    return BounceHook{ secondsText.getDoubleValue(), target };
}
} // namespace corvel
