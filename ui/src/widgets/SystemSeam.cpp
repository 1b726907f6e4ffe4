#include "corvel/ui/widgets/SystemSeam.h"

namespace corvel::ui
{
namespace
{
class RealSystem : public SystemSeam
{
public:
    void copyToClipboard(const juce::String& text) override { juce::SystemClipboard::copyTextToClipboard(text); }
    juce::String clipboardText() override { return juce::SystemClipboard::getTextFromClipboard(); }

    void showMessage(juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                     const juce::StringArray& buttons, std::function<void(int)> onResult, BoxEscape escape) override
    {
        auto names = buttons;
        if (names.isEmpty())
            names.add("OK");
        // Our own box rather than the framework's three-button one, which gives Escape to the
        // last button: a stray Escape must never pick "Skip this version", nor "Don't Save" in
        // a box that has a Cancel. A box that gives Escape to no button closes on it (result 0).
        auto* box = new juce::AlertWindow(title, message, icon);
        const int cancel = names.indexOf("Cancel");
        for (int i = 0; i < names.size(); ++i)
        {
            const bool dismisses
                = escape == BoxEscape::pressesButton && (cancel >= 0 ? i == cancel : names.size() == 1 || i == 1);
            box->addButton(names[i], i + 1, dismisses ? juce::KeyPress(juce::KeyPress::escapeKey) : juce::KeyPress(),
                           i == 0 ? juce::KeyPress(juce::KeyPress::returnKey) : juce::KeyPress());
        }
        const int count = names.size();
        box->enterModalState(true, juce::ModalCallbackFunction::create([onResult, count](int result) {
                                 if (onResult)
                                     onResult(buttonIndexFromBoxResult(result, count));
                             }),
                             true);
    }

    void openInBrowser(const juce::URL& url) override { url.launchInDefaultBrowser(); }
    void revealInFileManager(const juce::File& file) override { file.revealToUser(); }
    void dragFilesOut(const juce::StringArray& paths, juce::Component& source) override
    {
        juce::DragAndDropContainer::performExternalDragDropOfFiles(paths, false, &source);
    }
    bool isStandaloneApp() override { return juce::JUCEApplicationBase::isStandaloneApp(); }
};

RealSystem realSystem;
SystemSeam* installed = &realSystem;
} // namespace

SystemSeam& systemSeam() { return *installed; }

int buttonIndexFromBoxResult(int result, int buttonCount)
{
    return result >= 1 && result <= buttonCount ? result - 1 : -1;
}

ScopedSystem::ScopedSystem(SystemSeam& seam) : previous(installed) { installed = &seam; }

ScopedSystem::~ScopedSystem() { installed = previous; }
} // namespace corvel::ui
