#pragma once
// The one way the user interface asks the musician for a file. The system's chooser runs
// asynchronously; tests put a handler of their own in its place, so no dialog ever waits on a
// machine without a person.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvel::ui::dialogs
{
/** Called on the message thread with the chosen file, or an empty File when the musician cancelled. */
using FileCallback = std::function<void(const juce::File&)>;
using OpenHandler = std::function<void(const juce::String& title, const juce::File& start, const juce::String& patterns,
                                       FileCallback)>;

/** Asks for one existing file matching `patterns` ("*.wav;*.flac"). */
void chooseFileToOpen(const juce::String& title, const juce::File& start, const juce::String& patterns,
                      FileCallback done);

/** Replaces the system chooser; an empty handler puts it back. */
void setOpenHandler(OpenHandler handler);

/** Asks where to save, starting at `start` (a file name proposes it); the system chooser asks
    before replacing an existing file. */
void chooseFileToSave(const juce::String& title, const juce::File& start, const juce::String& patterns,
                      FileCallback done);

/** Replaces the system save chooser; an empty handler puts it back. */
void setSaveHandler(OpenHandler handler);

/** Asks for an existing folder, starting at `start`. */
void chooseFolder(const juce::String& title, const juce::File& start, FileCallback done);

/** Replaces the system folder chooser (its patterns are empty); an empty handler puts it back. */
void setFolderHandler(OpenHandler handler);
} // namespace corvel::ui::dialogs
