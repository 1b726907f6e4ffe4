#pragma once
// What the interface asks of the desktop outside its own windows (the clipboard today; dialogs,
// file choosers and the browser join here as panels need them). Panels call systemSeam(); a test
// installs its own answers with ScopedSystem.

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvel::ui
{
class SystemSeam
{
public:
    virtual ~SystemSeam() = default;

    virtual void copyToClipboard(const juce::String& text) = 0;
    virtual juce::String clipboardText() = 0;
};

/** The installed seam, or the real desktop's. Message thread. */
SystemSeam& systemSeam();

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
