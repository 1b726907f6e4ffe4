#include "ProjectFlow.h"

#include "corvel/io/AppData.h"
#include "corvel/io/Diagnostics.h"
#include "corvel/io/TextFiles.h"
#include "corvel/platform/RegularFile.h"
#include "corvel/project/ProjectFile.h"
#include "corvel/project/RecentProjects.h"
#include "corvel/ui/widgets/FileDialogs.h"
#include "corvel/ui/widgets/SystemSeam.h"

#include <cstdlib>

namespace
{
const juce::String kPatterns = "*.corvel";

juce::int64 autosaveInterval()
{
    const char* hook = std::getenv("CORVEL_AUTOSAVE_SECONDS");
    const int seconds = hook != nullptr ? juce::String(hook).getIntValue() : 0;
    return (seconds >= 1 && seconds <= 3600 ? seconds : ProjectFlow::kAutosaveSeconds) * juce::int64(1000);
}

juce::File withExtension(const juce::File& file)
{
    return file.hasFileExtension(".corvel") ? file : file.withFileExtension(".corvel");
}
} // namespace

ProjectFlow::ProjectFlow(corvel::SceneGrid& g, bool isPlugin)
    : grid(g), plugin(isPlugin), autosaveIntervalMs(autosaveInterval())
{
}

ProjectFlow::~ProjectFlow()
{
    if (sentinelWritten && sentinelFile().deleteFile())
        corvel::diagnostics::log("quit: window closed, sentinel cleared");
}

juce::File ProjectFlow::recoveryFolder()
{
    const auto data = corvel::appDataFolder();
    return data.getFullPathName().isEmpty() ? juce::File() : data.getChildFile("Recovery");
}

juce::String ProjectFlow::currentText()
{
    return snapshot ? corvel::project::toJson(snapshot(), &grid) : juce::String();
}

void ProjectFlow::keepSavedAcross(const std::function<void()>& change)
{
    const bool saved = savedText.isNotEmpty() && currentText() == savedText;
    change();
    if (saved)
        savedText = currentText();
}

void ProjectFlow::markClean()
{
    cleanText = currentText();
    writer.setCleanText(cleanText);
}

bool ProjectFlow::hasUnsavedChanges()
{
    const auto text = currentText();
    return text != cleanText && text != savedText;
}

void ProjectFlow::askToSaveThen(const juce::String& title, std::function<void()> then)
{
    if (! hasUnsavedChanges())
    {
        if (then)
            then();
        return;
    }
    if (asking)
        return; // one question at a time: a second Exit or close waits for the first answer
    asking = true;
    corvel::ui::systemSeam().showMessage(
        juce::MessageBoxIconType::QuestionIcon, title, "Save the current project first?",
        { "Save", "Don't Save", "Cancel" },
        [this, living = std::weak_ptr<bool>(alive), then = std::move(then)](int button) {
            if (living.expired())
                return;
            asking = false;
            if (button == 0)
                saveProjectThen(then);
            else if (button == 1 && then)
                then();
        });
}

void ProjectFlow::newProject()
{
    askToSaveThen("New Project", [this] { startNew(); });
}

void ProjectFlow::openRecentProject(const juce::File& path)
{
    askToSaveThen("Open Recent", [this, path] { openProject(path, true); });
}

void ProjectFlow::startNew()
{
    if (onNewProject)
        onNewProject();
    corvel::SessionData fresh;
    fresh.players.resize((size_t) corvel::kPlayerCount);
    grid = corvel::SceneGrid();
    if (apply)
        apply(fresh);
    current = juce::File();
    savedText.clear();
    markClean();
    corvel::diagnostics::log("project: new");
    if (showStatus)
        showStatus("new project", true);
}

void ProjectFlow::loadProject()
{
    const auto start = current.existsAsFile() ? current.getParentDirectory()
                                              : juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    // Chosen first: a cancelled chooser leaves the work as it is without a question.
    corvel::ui::dialogs::chooseFileToOpen("Open Project", start, kPatterns, [this](const juce::File& chosen) {
        if (chosen != juce::File())
            askToSaveThen("Open Project", [this, chosen] { openProject(chosen, true); });
    });
}

void ProjectFlow::saveProjectThen(std::function<void()> continuation)
{
    if (current == juce::File())
    {
        saveProjectAs(std::move(continuation));
        return;
    }
    saveProject(current, [continuation = std::move(continuation)](bool ok) {
        if (ok && continuation)
            continuation();
    });
}

void ProjectFlow::saveProjectAs(std::function<void()> continuation)
{
    const auto start
        = current != juce::File()
              ? current
              : juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("untitled.corvel");
    corvel::ui::dialogs::chooseFileToSave("Save Project As", start, kPatterns,
                                          [this, continuation = std::move(continuation)](const juce::File& chosen) {
                                              if (chosen == juce::File())
                                                  return; // cancelled: nothing saved, nothing continues
                                              saveProject(withExtension(chosen), [continuation](bool ok) {
                                                  if (ok && continuation)
                                                      continuation();
                                              });
                                          });
}

void ProjectFlow::saveProject(const juce::File& path, std::function<void(bool)> completion)
{
    const auto session = snapshot ? snapshot() : corvel::SessionData();
    juce::String error, written;
    const bool ok = corvel::project::save(path, session, error, &grid, &written);
    if (ok)
    {
        remember(path);
        savedText = written;
        if (showStatus)
            showStatus("saved " + path.getFileName(), true);
        corvel::diagnostics::log("project: saved " + path.getFileName());
    }
    else
    {
        corvel::diagnostics::log("project: could not save " + path.getFileName() + ": " + error);
        warn("Could not save", error);
    }
    if (completion)
        completion(ok);
}

bool ProjectFlow::openProject(const juce::File& path, bool rememberIt)
{
    corvel::SessionData session;
    corvel::SceneGrid read;
    juce::String error;
    // The reader says what stands there: JUCE takes a socket for a folder, and so for no file.
    if (path.getFullPathName().isEmpty())
        error = "no such project: " + path.getFullPathName();
    else
        corvel::project::load(path, session, error, &read);
    if (error.isNotEmpty())
    {
        corvel::diagnostics::log("project: could not open " + path.getFileName() + ": " + error);
        if (showStatus)
            showStatus("could not open " + path.getFileName() + ": " + error, false);
        warn("Could not open", error);
        return false;
    }
    grid = std::move(read);
    const auto warning = apply ? apply(session) : juce::String();
    savedText = currentText();
    corvel::diagnostics::log("project: opened " + path.getFileName());
    if (warning.isNotEmpty())
        corvel::diagnostics::log("project: " + warning);
    if (showStatus)
        showStatus(warning.isNotEmpty() ? warning : "opened " + path.getFileName(), warning.isEmpty());
    if (rememberIt)
        remember(path);
    return true;
}

void ProjectFlow::warn(const juce::String& title, const juce::String& text)
{
    if (holdBoxes)
        heldBoxes.emplace_back(title, text);
    else
        corvel::ui::systemSeam().showMessage(juce::MessageBoxIconType::WarningIcon, title, text, {}, {});
}

bool ProjectFlow::openAtStart(const juce::File& path)
{
    holdBoxes = true;
    const bool opened = openProject(path, true);
    holdBoxes = false;
    return opened;
}

void ProjectFlow::remember(const juce::File& path)
{
    current = path;
    addRecentProject(path.getFullPathName());
}

void ProjectFlow::addRecentProject(const juce::String& path)
{
    const auto file = corvel::project::recentProjectsFile();
    if (path.isEmpty() || file.getFullPathName().isEmpty())
        return;
    auto paths = corvel::project::readRecentProjects();
    paths.removeEmptyStrings(true);
    paths.removeString(path);
    paths.insert(0, path);
    paths.removeRange(corvel::io::kRecentProjectsKept, paths.size());
    file.getParentDirectory().createDirectory();
    corvel::io::writeTextReplacing(file, corvel::io::toCrlf(paths.joinIntoString("\n") + "\n"));
}

bool ProjectFlow::autosave()
{
    if (plugin || recoveryFolder() == juce::File() || ! snapshot)
        return false;
    // Copies only: the text of a full project takes far longer than a frame.
    writer.post(snapshot(), grid, autosaveFile());
    return true;
}

void ProjectFlow::tick(juce::int64 nowMs)
{
    for (const auto& [title, text] : std::exchange(heldBoxes, {}))
        warn(title, text);
    if (recoveryPending)
        showRecoveryOffer();
    if (nextAutosaveMs < 0)
        nextAutosaveMs = nowMs + autosaveIntervalMs;
    if (nowMs < nextAutosaveMs)
        return;
    nextAutosaveMs = nowMs + autosaveIntervalMs;
    autosave();
}

void ProjectFlow::offerRecoveryAndStart()
{
    if (plugin || recoveryFolder() == juce::File())
        return;
    const bool crashed = sentinelFile().existsAsFile() && autosaveCanBeRestored();
    recoveryFolder().createDirectory();
    sentinelWritten = sentinelFile().replaceWithText(juce::Time::getCurrentTime().toISO8601(true) + "\r\n");
    recoveryPending = crashed;
}

bool ProjectFlow::autosaveCanBeRestored() const
{
    // Read through whole before it is offered: a Restore that could only fail is no offer.
    const auto file = autosaveFile();
    auto why = corvel::platform::readingProblem(file);
    if (why == "missing")
        return false; // the last run autosaved nothing: nothing to offer, nothing to say
    if (why.isEmpty())
    {
        corvel::SessionData session;
        corvel::SceneGrid scenes;
        if (corvel::project::load(file, session, why, &scenes))
            return true;
    }
    corvel::diagnostics::log("recovery: the last run did not close, but its autosave is not offered: " + why);
    return false;
}

void ProjectFlow::showRecoveryOffer()
{
    recoveryPending = false;
    corvel::diagnostics::log("recovery: the last run did not close; its autosave is offered");
    corvel::ui::systemSeam().showMessage(juce::MessageBoxIconType::QuestionIcon, "Recover",
                                         "Corvel did not close properly last time. Restore the project it autosaved?",
                                         { "Restore", "Discard" }, [this](int button) {
                                             if (button == 0)
                                                 restoreAutosave();
                                             else
                                                 declineAutosave();
                                         });
}

void ProjectFlow::restoreAutosave()
{
    if (! openProject(autosaveFile(), false))
        return;
    // The musician's own file is never overwritten by a restore: the project waits for a Save As,
    // and counts as unsaved until then.
    current = juce::File();
    savedText.clear();
    writer.setAutosavedText(currentText());
    corvel::diagnostics::log("recovery: restored");
    if (showStatus)
        showStatus(juce::String::fromUTF8("restored the autosaved project — save it to keep it"), true);
}

void ProjectFlow::declineAutosave()
{
    declinedFile().deleteFile();
    autosaveFile().moveFileTo(declinedFile());
    corvel::diagnostics::log("recovery: declined, the autosave kept as " + declinedFile().getFileName());
}
