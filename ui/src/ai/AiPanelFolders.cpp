// The folder side of the SAMPLES page: the chips that narrow the table to one library folder,
// choosing the folder to analyse, forgetting a folder's tags or the whole library's, and
// importing a tags.csv written elsewhere.
#include "corvel/ui/ai/AiPanel.h"

#include "corvel/io/Paths.h"
#include "corvel/ui/widgets/FileDialogs.h"
#include "corvel/ui/widgets/SystemSeam.h"
#include "corvel/ui/widgets/Theme.h"

namespace corvel::ui
{
namespace
{
constexpr juce::uint32 kGreen = 0xFF5AE3AE, kAmber = 0xFFF3AC49, kRed = 0xFFED5A6D;

bool isFolder(const juce::String& path)
{
    return path.isNotEmpty() && juce::File::isAbsolutePath(path) && juce::File(path).isDirectory();
}

std::string prefixOf(const juce::String& folder) { return library::folderPrefix(folder).toStdString(); }

int rowsUnder(const library::SampleIndex& index, const std::string& prefix)
{
    return int(std::count_if(index.rows.begin(), index.rows.end(), [&prefix](const library::SampleTags& row) {
        return row.path.compare(0, prefix.size(), prefix) == 0;
    }));
}
} // namespace

void AiPanel::rebuildChips()
{
    folderChips.clear();
    const auto blue = theme::colours().blue;
    // The counts wait for the start-up load's rows; the chips do not.
    const bool counted = library.rowsIn();
    allChip = std::make_unique<Chip>(counted ? "ALL " + juce::String(int64_t(library.index().count())) : "ALL", blue);
    allChip->setTooltip("every folder");
    allChip->onClick = [this] { setFolderFilter({}); };
    allChip->setLit(folderFilter.isEmpty());
    samplesPage->addAndMakeVisible(*allChip);
    for (const juce::File& folder : library.folders)
    {
        const juce::String path = folder.getFullPathName();
        juce::String caption = library::lastPathComponent(path).toUpperCase();
        if (counted)
            caption << " " << rowsUnder(library.index(), prefixOf(path));
        auto chip = std::make_unique<Chip>(caption, blue);
        if (folder.isDirectory())
        {
            chip->setTooltip(path);
        }
        else
        {
            chip->setText(caption + juce::String::fromUTF8(" · AWAY"));
            chip->outlined = true;
            chip->setTooltip(path + "  (not on this computer right now)");
        }
        chip->onClick = [this, path] { setFolderFilter(path); };
        chip->setLit(folderFilter.isNotEmpty() && library::sameFolder(path, folderFilter));
        samplesPage->addAndMakeVisible(*chip);
        folderChips.push_back(std::move(chip));
    }
    layoutSamplesPage();
    samplesPage->repaint();
}

void AiPanel::setFolderFilter(const juce::String& folder)
{
    folderFilter = folder;
    if (allChip != nullptr)
        allChip->setLit(folder.isEmpty());
    for (size_t i = 0; i < folderChips.size() && i < library.folders.size(); ++i)
        folderChips[i]->setLit(folder.isNotEmpty()
                               && library::sameFolder(library.folders[i].getFullPathName(), folder));
    pageForgetButton->enabled = folderFilter.isNotEmpty() || chosenFolder.isNotEmpty();
    pageForgetButton->repaint();
    refreshRows();
}

void AiPanel::showFolderAt(int n)
{
    if (n >= 1 && n <= int(library.folders.size()))
        setFolderFilter(library.folders[size_t(n - 1)].getFullPathName());
    else
        setFolderFilter({});
}

int AiPanel::forgetFolder(const juce::String& folder)
{
    int gone = 0;
    bool saved = false;
    if (folder.isNotEmpty())
    {
        gone = library.removeUnder(prefixOf(folder));
        saved = library.saveTags();
        const size_t before = library.folders.size();
        library.folders.erase(
            std::remove_if(library.folders.begin(), library.folders.end(),
                           [&folder](const juce::File& f) { return library::sameFolder(f.getFullPathName(), folder); }),
            library.folders.end());
        if (library.folders.size() != before)
            library.saveFolders();
    }
    else
    {
        gone = int(library.index().count());
        library.clear();
        saved = library.saveTags();
        library.forgetFolders();
    }
    folderFilter.clear();
    rebuildChips();
    setFolderFilter({});
    reportCounts(juce::String(gone) + " forgotten, " + juce::String(int64_t(library.index().count())) + " left", saved);
    repaintAll();
    return gone;
}

void AiPanel::reportCounts(const juce::String& counts, bool saved)
{
    // The counts stand either way; a table that did not reach the disk is gone at the next start.
    if (saved)
        setStatus(counts, juce::Colour(kGreen), false);
    else
        setStatus(counts + juce::String::fromUTF8(" — could not write tags.csv"), juce::Colour(kRed), false);
}

void AiPanel::askForget(bool clearAll, bool fromSamplesPage)
{
    const juce::String folder = fromSamplesPage && folderFilter.isNotEmpty() ? folderFilter : chosenFolder;
    if (! clearAll && folder.isEmpty())
    {
        setStatus(fromSamplesPage ? "pick a folder chip, or choose a folder, to forget it"
                                  : "choose a folder first, then forget it",
                  juce::Colour(kAmber), false);
        return;
    }
    const int count = clearAll ? int(library.index().count()) : rowsUnder(library.index(), prefixOf(folder));
    if (count == 0)
    {
        setStatus("nothing indexed there", juce::Colour(kAmber), false);
        return;
    }
    const juce::String what = clearAll ? "every one of the " + juce::String(count) + " rows in the library"
                                       : juce::String(count) + " rows under " + library::lastPathComponent(folder);
    const juce::String text = "This deletes " + what
                              + juce::String::fromUTF8(".\n\nThe samples themselves are untouched — only "
                                                       "what this app worked out about them. Re-analysing costs "
                                                       "another run.");
    juce::Component::SafePointer<AiPanel> safe(this);
    const juce::String target = clearAll ? juce::String() : juce::File(folder).getFullPathName();
    systemSeam().showMessage(juce::MessageBoxIconType::NoIcon, "Forget these tags?", text, { "OK", "Cancel" },
                             [safe, target](int button) {
                                 if (safe != nullptr && button == 0)
                                     safe->forgetFolder(target);
                             });
}

void AiPanel::analyzeFolder(const juce::String& folder, bool flag)
{
    if (! isFolder(folder))
    {
        setStatus("not a folder: " + folder, juce::Colour(kRed), false);
        return;
    }
    chosenFolder = juce::File(folder).getFullPathName(); // as CHOOSE FOLDER gives it: no separator at the end
    updateRunState();
    startRun(flag);
}

void AiPanel::chooseFolder()
{
    juce::Component::SafePointer<AiPanel> safe(this);
    dialogs::chooseFolder("A folder of samples", juce::File(isFolder(chosenFolder) ? chosenFolder : juce::String()),
                          [safe](const juce::File& chosen) {
                              if (safe == nullptr || ! chosen.isDirectory())
                                  return;
                              safe->chosenFolder = chosen.getFullPathName();
                              safe->updateRunState();
                          });
}

void AiPanel::chooseImport()
{
    juce::Component::SafePointer<AiPanel> safe(this);
    dialogs::chooseFileToOpen("A tags.csv from another build", {}, "*.csv", [safe](const juce::File& chosen) {
        if (safe != nullptr)
            safe->importFrom(chosen);
    });
}

void AiPanel::importFrom(const juce::File& file)
{
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return;
    const auto added = library.importTags(file);
    if (added < 0)
    {
        setStatus("could not read " + library::lastPathComponent(file.getFullPathName()), juce::Colour(kRed), false);
        return;
    }
    reportCounts(juce::String(added) + " new, " + juce::String(int64_t(library.index().count())) + " in total",
                 library.lastTagsSaved());
    rebuildChips();
    setFolderFilter({});
}
} // namespace corvel::ui
