#pragma once
// A desktop stand-in for panel tests: it records every box, browser launch, file-manager
// request and file drag, holds the clipboard, answers boxes when the test says, and says
// whether the process counts as the application. Install it with corvel::ui::ScopedSystem.

#include "corvel/ui/widgets/SystemSeam.h"

#include <functional>
#include <vector>

namespace corvel::test
{
struct RecordedBox
{
    juce::MessageBoxIconType icon;
    juce::String title, message;
    juce::StringArray buttons;
    std::function<void(int)> onResult;
    ui::SystemSeam::BoxEscape escape = ui::SystemSeam::BoxEscape::pressesButton;
};

class RecordingSystem : public ui::SystemSeam
{
public:
    bool standalone = true;
    juce::String clipboard = "before";
    std::vector<RecordedBox> boxes;
    juce::StringArray opened;               // browser launches, as text
    std::vector<juce::File> revealed;       // file-manager requests
    std::vector<juce::StringArray> dragged; // file drags out to other programs
    std::vector<juce::String> events;       // "box: <title>" and whatever a test adds, in order

    void copyToClipboard(const juce::String& text) override { clipboard = text; }
    juce::String clipboardText() override { return clipboard; }

    void showMessage(juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                     const juce::StringArray& buttons, std::function<void(int)> onResult, BoxEscape escape) override
    {
        boxes.push_back({ icon, title, message, buttons, std::move(onResult), escape });
        events.push_back("box: " + title);
    }

    void openInBrowser(const juce::URL& url) override { opened.add(url.toString(true)); }
    void revealInFileManager(const juce::File& file) override { revealed.push_back(file); }
    void dragFilesOut(const juce::StringArray& paths, juce::Component&) override { dragged.push_back(paths); }
    bool isStandaloneApp() override { return standalone; }

    /** Presses button `index` of the last box (-1: closes it otherwise). */
    void answer(int index)
    {
        if (! boxes.empty() && boxes.back().onResult)
            boxes.back().onResult(index);
    }
};
} // namespace corvel::test
