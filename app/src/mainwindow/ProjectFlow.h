#pragma once
// The project commands of the main window: New, Open, Save, Save As, the recent projects,
// autosave and crash recovery. The window hands in how to take its state and how to put a read
// one back; everything the musician is asked goes through the desktop seam and the file
// choosers, so tests answer. Nothing the musician made is dropped: a failed save keeps the old
// file, a project that fails to read leaves the session as it was.

#include "AutosaveWriter.h"

#include "corvel/session/SceneGrid.h"
#include "corvel/session/SessionData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class ProjectFlow
{
public:
    /** Autosave looks for a change this often ("CORVEL_AUTOSAVE_SECONDS" shortens it for tests). */
    static constexpr int kAutosaveSeconds = 30;

    /** The window's state as a session. */
    std::function<corvel::SessionData()> snapshot;
    /** Puts a read session on the strips and the engine (parts left empty are cleared); returns
        a warning for the musician (samples that are gone), else empty. */
    std::function<juce::String(const corvel::SessionData&)> apply;
    /** The one-line status: the text and whether it went well. */
    std::function<void(const juce::String&, bool)> showStatus;
    /** A new project begins, before the fresh session is applied. */
    std::function<void()> onNewProject;

    /** `grid` is the window's scene grid (outliving this). A plug-in neither autosaves nor
        leaves a sentinel. */
    ProjectFlow(corvel::SceneGrid& grid, bool plugin);
    /** Removes the running sentinel: the next start knows this run ended cleanly. */
    ~ProjectFlow();

    /** The document text of the state now. */
    juce::String currentText();
    /** Runs a change the opened project brings about by itself (a sample that turns out not to
        decode, left out as a missing one is at the open): a project unchanged since it was opened
        or saved still counts as saved afterwards. */
    void keepSavedAcross(const std::function<void()>& change);
    /** The state now is the clean one of start-up or New: nothing to save or autosave. */
    void markClean();
    bool hasUnsavedChanges();

    /** With unsaved changes, asks "Save the current project first?" (Save, Don't Save, Cancel)
        under `title` and goes on with `then` after a save or Don't Save; without any, goes on at
        once. Cancel, a cancelled or failed save, and a question already showing go on with nothing. */
    void askToSaveThen(const juce::String& title, std::function<void()> then);

    void newProject();
    /** Chooses a project, asks about unsaved work, then opens it. */
    void loadProject();
    /** Open Recent: asks about unsaved work, then opens the project. */
    void openRecentProject(const juce::File& path);
    void saveProjectThen(std::function<void()> continuation);
    void saveProjectAs(std::function<void()> continuation);
    void saveProject(const juce::File& path, std::function<void(bool)> completion);
    /** False, with the session untouched, when the file is missing or does not read; the
        reason is then in the status line and in a box. */
    bool openProject(const juce::File& path, bool remember);
    /** The project named at start: as openProject, but a refusal's box waits for the first
        tick, when the window is on screen and the box cannot hide behind it. */
    bool openAtStart(const juce::File& path);

    /** Hands a copy of the state to the autosave thread, which writes "autosave.corvel" when
        its text differs from the last autosave and the clean state. False in a plug-in or
        without an application-data folder. */
    bool autosave();
    /** Waits for the autosave thread; what became of the last state handed to it. */
    AutosaveWriter::Outcome finishAutosave() { return writer.finish(); }
    /** From the window's timer: autosaves once the interval since the last look has passed. */
    void tick(juce::int64 nowMs);

    /** Start-up: when the last run left its sentinel and an autosave that opens as a project,
        the first tick offers the autosave back (by then the window is on screen, so the box is
        not hidden behind it); an autosave that would not open (no regular file, empty, not a
        project, unreadable) is not offered, and the log says why. Then writes the sentinel for
        this run. */
    void offerRecoveryAndStart();

    const juce::File& currentFile() const { return current; }

    static juce::File recoveryFolder();
    static juce::File autosaveFile() { return recoveryFolder().getChildFile("autosave.corvel"); }
    static juce::File declinedFile() { return recoveryFolder().getChildFile("autosave-declined.corvel"); }
    static juce::File sentinelFile() { return recoveryFolder().getChildFile("running.flag"); }

    /** Records a project path first in "recent-projects.txt", without repeats. */
    static void addRecentProject(const juce::String& path);

private:
    corvel::SceneGrid& grid;
    bool plugin;
    juce::File current;
    juce::String cleanText, savedText;
    juce::int64 nextAutosaveMs = -1;
    juce::int64 autosaveIntervalMs;
    bool sentinelWritten = false;
    bool recoveryPending = false;
    bool asking = false;                                        // the save question is showing
    std::shared_ptr<bool> alive = std::make_shared<bool>(true); // what a late answer checks first
    bool holdBoxes = false;
    std::vector<std::pair<juce::String, juce::String>> heldBoxes;

    void startNew();
    bool autosaveCanBeRestored() const;
    void showRecoveryOffer();
    void restoreAutosave();
    void declineAutosave();
    void remember(const juce::File& path);
    void warn(const juce::String& title, const juce::String& text);

    AutosaveWriter writer; // last: its thread is joined before the rest goes
};
