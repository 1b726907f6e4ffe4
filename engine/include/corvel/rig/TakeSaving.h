#pragma once
// Keeping a finished master take: the name and folder a save proposes, and moving or encoding
// the take's WAV to where the musician chose. A target is only ever replaced in one rename,
// so a failed save leaves both the old file of that name and the take where they were.

#include "corvel/rig/Rig.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

namespace corvel
{
/** "<project file name without extension, or Corvel> <%Y-%m-%d %H%M>", made a legal file name,
    with ".mp3" or ".wav" after it. */
juce::String proposedTakeName(const juce::File& projectFile, juce::Time when, bool mp3);

/** `bounceFolder` when it names an existing folder, else the music folder, else the home folder. */
juce::File takeSaveFolder(const juce::String& bounceFolder);

/** "Save the recording", then " (stopped: <reason>)" and " (the disk fell behind: <ms> ms missing)"
    when they apply. */
juce::String takeDialogTitle(const Rig::MasterTake& take);

/** What a chosen file is saved as: MP3 when its extension says so and MP3 can be made, WAV when
    it says "wav", else the dialog's format; the extension is then made to match. */
struct TakeTarget
{
    juce::File file;
    bool mp3 = false;
};
TakeTarget takeTargetFor(const juce::File& chosen, bool dialogMp3, bool mp3Available);

/** Moves (or copies, across file systems) the take's WAV beside `target` and renames it over
    the target. False when that failed; the take is then still at its own path. */
bool saveTakeAsWav(const juce::File& take, const juce::File& target);

/** Encodes the take's WAV beside `target`, renames the MP3 over the target and deletes the WAV.
    Returns the empty text on success, else the message for the musician (the WAV stays, and no
    part of the MP3 is left). `shouldStop` may end the encoding early (kMp3Stopped). */
juce::String saveTakeAsMp3(const juce::File& take, const juce::File& target,
                           const std::function<bool()>& shouldStop = {});

/** The developer hook "seconds:path" that records one take and saves it to the path. */
struct BounceHook
{
    /** The longest take the hook records: its length in milliseconds must fit a timer's int. */
    static constexpr double kMaxSeconds = 2147483.0;

    double seconds = 0.0;
    juce::File target;
};

/** Reads the hook's value; nothing, with `error` set, when the seconds are not a positive
    decimal number up to kMaxSeconds, the path is missing, or the path is an existing folder. */
std::optional<BounceHook> parseBounceHook(const juce::String& value, juce::String& error);
} // namespace corvel
