#pragma once
// What the interface asks of the desktop outside its own windows: the clipboard, message boxes,
// the web browser, the file manager, file drags out to other programs, and whether this process
// is the application itself.
// Panels call systemSeam(); a test installs its own answers with ScopedSystem. The desktop
// services past the clipboard do nothing in a seam that does not override them.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvel::ui
{
class SystemSeam
{
public:
    virtual ~SystemSeam() = default;

    virtual void copyToClipboard(const juce::String& text) = 0;
    virtual juce::String clipboardText() = 0;

    /** What Escape does in a box. */
    enum class BoxEscape
    {
        /** Presses the box's "Cancel", else its second button, else its only one. */
        pressesButton,
        /** Closes the box without an answer (`onResult` gets -1): for a box whose every button
            acts, where a stray Escape must do nothing. */
        answersNothing
    };

    /** An asynchronous box with the given buttons (one "OK" when empty); `onResult`, when set, gets
        the zero-based index of the pressed button, or -1 when the box was closed otherwise. */
    virtual void showMessage(juce::MessageBoxIconType, const juce::String& /*title*/, const juce::String& /*message*/,
                             const juce::StringArray& /*buttons*/, std::function<void(int)> /*onResult*/,
                             BoxEscape /*escape*/ = BoxEscape::pressesButton)
    {
    }

    virtual void openInBrowser(const juce::URL&) {}

    /** Opens the file's folder in the file manager with the file selected (or the folder itself). */
    virtual void revealInFileManager(const juce::File&) {}

    /** Starts dragging the files out of `source` to other programs, which may copy them but
        not move them. */
    virtual void dragFilesOut(const juce::StringArray& /*paths*/, juce::Component& /*source*/) {}

    /** True in the standalone application, false inside a plug-in host or a test. */
    virtual bool isStandaloneApp() { return false; }
};

/** The installed seam, or the real desktop's. Message thread. */
SystemSeam& systemSeam();

/** The button index a box's result stands for: the boxes give button i the result i + 1, so that
    0, what a box closed otherwise gives, stays apart from every button. */
int buttonIndexFromBoxResult(int result, int buttonCount);

/** Installs `seam` for its own lifetime and restores the previous one after. */
class ScopedSystem
{
public:
    explicit ScopedSystem(SystemSeam& seam);
    ~ScopedSystem();
    ScopedSystem(const ScopedSystem&) = delete;
    ScopedSystem& operator=(const ScopedSystem&) = delete;

private:
    SystemSeam* previous;
};
} // namespace corvel::ui
