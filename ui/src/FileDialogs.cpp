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

// The chooser must outlive launchAsync; one open chooser at a time is all a musician uses.
std::unique_ptr<juce::FileChooser>& openChooser()
{
    static std::unique_ptr<juce::FileChooser> chooser;
    return chooser;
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
    auto& chooser = openChooser();
    chooser = std::make_unique<juce::FileChooser>(title, start, patterns);
    chooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                         [done = std::move(done)](const juce::FileChooser& finished) {
                             if (done)
                                 done(finished.getResult());
                         });
}

void setOpenHandler(OpenHandler handler)
{
    openHandler() = std::move(handler);
}
} // namespace corvel::ui::dialogs
