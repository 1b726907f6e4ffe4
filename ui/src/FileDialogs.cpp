#include "corvel/ui/FileDialogs.h"

#include <memory>

namespace corvel::ui::dialogs
{
namespace
{
OpenHandler& openHandler()
{
    static OpenHandler handler;
    return handler;
}

OpenHandler& saveHandler()
{
    static OpenHandler handler;
    return handler;
}

OpenHandler& folderHandler()
{
    static OpenHandler handler;
    return handler;
}

// The chooser must outlive launchAsync; one open chooser at a time is all a musician uses.
std::unique_ptr<juce::FileChooser>& openChooser()
{
    static std::unique_ptr<juce::FileChooser> chooser;
    return chooser;
}
void launch(const juce::String& title, const juce::File& start, const juce::String& patterns, int flags,
            FileCallback done)
{
    auto& chooser = openChooser();
    chooser = std::make_unique<juce::FileChooser>(title, start, patterns);
    chooser->launchAsync(flags, [done = std::move(done)](const juce::FileChooser& finished) {
        if (done)
            done(finished.getResult());
    });
}
} // namespace

void chooseFileToOpen(const juce::String& title, const juce::File& start, const juce::String& patterns,
                      FileCallback done)
{
    if (openHandler())
    {
        openHandler()(title, start, patterns, std::move(done));
        return;
    }
    launch(title, start, patterns, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
           std::move(done));
}

void setOpenHandler(OpenHandler handler)
{
    openHandler() = std::move(handler);
}

void chooseFileToSave(const juce::String& title, const juce::File& start, const juce::String& patterns,
                      FileCallback done)
{
    if (saveHandler())
    {
        saveHandler()(title, start, patterns, std::move(done));
        return;
    }
    launch(title, start, patterns,
           juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
               | juce::FileBrowserComponent::warnAboutOverwriting,
           std::move(done));
}

void setSaveHandler(OpenHandler handler)
{
    saveHandler() = std::move(handler);
}

void chooseFolder(const juce::String& title, const juce::File& start, FileCallback done)
{
    if (folderHandler())
    {
        folderHandler()(title, start, {}, std::move(done));
        return;
    }
    launch(title, start, {}, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
           std::move(done));
}

void setFolderHandler(OpenHandler handler)
{
    folderHandler() = std::move(handler);
}
} // namespace corvel::ui::dialogs
