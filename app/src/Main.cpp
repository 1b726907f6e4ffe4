// Corvel's entry point: the JUCE application and its main window.

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
class MainWindow : public juce::DocumentWindow
{
public:
    MainWindow()
        : DocumentWindow("Corvel", juce::Colours::black, DocumentWindow::allButtons)
    {
        setUsingNativeTitleBar(true);
        setResizable(true, false);
        setResizeLimits(1100, 640, 10000, 10000);
        setContentOwned(new juce::Component(), false);
        centreWithSize(1100, 640);
        setVisible(true);
    }

    void closeButtonPressed() override { juce::JUCEApplication::getInstance()->systemRequestedQuit(); }
};
} // namespace

class CorvelApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Corvel"; }
    const juce::String getApplicationVersion() override { return CORVEL_VERSION_TEXT; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise(const juce::String&) override { window = std::make_unique<MainWindow>(); }
    void shutdown() override { window.reset(); }

private:
    std::unique_ptr<MainWindow> window;
};

START_JUCE_APPLICATION(CorvelApplication)
