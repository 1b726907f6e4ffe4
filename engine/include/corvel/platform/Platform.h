#pragma once
// The one place that knows Corvel runs on Linux. Everything else asks these functions for
// folders, file replacement and system names.

#include <juce_core/juce_core.h>

namespace corvel::platform
{
/** The per-user base folder for settings ($XDG_CONFIG_HOME, else ~/.config); never relative.
    Empty when no home folder can be found at all. */
juce::File userConfigBase();

/** The user's profile (home) folder; empty when there is none. The library adopts folders for
    stray samples inside it two levels below it. */
juce::File userProfileFolder();

/** The user's music folder (the default place for new projects and takes). */
juce::File musicFolder();

/** The system temporary folder (master takes are recorded there). */
juce::File tempFolder();

/** Moves `fresh` over `target` in one atomic rename. The old target stays intact when this
    fails. Both must be on one file system (callers write `fresh` as a sibling). */
bool replaceFile(const juce::File& fresh, const juce::File& target);

/** replaceFile that also survives a power cut once it returns: the folder is synced after the
    rename, so the new name reaches the disk (the caller has already synced `fresh` itself). */
bool replaceFileDurably(const juce::File& fresh, const juce::File& target);

/** Makes the folder's entries (names made, renamed or removed in it) reach the disk. */
bool syncFolder(const juce::File& folder);

/** Gives the file `existing` the second name `name` (a new file there; nothing may stand there
    yet) without copying where the file system allows it, else copies it. False when neither
    worked; a cut copy is left at `name` for the caller to remove. */
bool linkOrCopy(const juce::File& existing, const juce::File& name);

/** Name of the operating system for the log's start-up header, e.g. "Debian GNU/Linux 12 (bookworm)". */
juce::String operatingSystemName();

/** The last part of a path, cut at "/" and at "\" alike ("C:\a\b.wav" and "/a/b.wav" give "b.wav"). */
juce::String fileNameOf(const juce::String& path);

/** fileNameOf without its last extension ("My Song.final.corvel" gives "My Song.final"). */
juce::String fileStemOf(const juce::String& path);

namespace testing
{
/** Makes the next `count` calls of replaceFile fail, so tests can check that a failed replace
    loses nothing. */
void failNextReplaces(int count);
}
} // namespace corvel::platform
