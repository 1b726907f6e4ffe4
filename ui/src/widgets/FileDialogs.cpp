#include "corvel/ui/widgets/FileDialogs.h"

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

// The chooser must outlive launchAsync; one open chooser at a time is all a musician uses. It
// goes with the framework's shutdown, before the modal manager and the timer thread its dialog
// uses (a chooser left to a static destructor aborted the process on its way out). Shutdown
// deletes in the reverse order of making, so each chooser gets a holder made after its launch.
struct OpenChooser : public juce::DeletedAtShutdown
{
    std::unique_ptr<juce::FileChooser> chooser;
    ~OpenChooser() override;
};

OpenChooser* openChooser = nullptr;

OpenChooser::~OpenChooser()
{
    if (openChooser == this)
        openChooser = nullptr;
}

void launch(const juce::String& title, const juce::File& start, const juce::String& patterns, int flags,
            FileCallback done)
{
    delete openChooser; // a chooser still open is replaced, as a second dialog would be
    auto chooser = std::make_unique<juce::FileChooser>(title, start, patterns);
    chooser->launchAsync(flags, [done = std::move(done)](const juce::FileChooser& finished) {
        const auto chosen = finished.getResult();
        // The framework is done with a chooser once it calls back; an answer may open the next.
        std::unique_ptr<juce::FileChooser> finishing;
        if (openChooser != nullptr && openChooser->chooser.get() == &finished)
            finishing = std::move(openChooser->chooser);
        if (done)
            done(chosen);
    });
    openChooser = new OpenChooser();
    openChooser->chooser = std::move(chooser);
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

void setOpenHandler(OpenHandler handler) { openHandler() = std::move(handler); }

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

void setSaveHandler(OpenHandler handler) { saveHandler() = std::move(handler); }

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

void setFolderHandler(OpenHandler handler) { folderHandler() = std::move(handler); }
} // namespace corvel::ui::dialogs
