#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace juce
{
class AudioDeviceManager;
}

namespace corvel::ui
{
class AboutPage;
class AiPanel;
class TagLibrary;
class AudioPage;
class GeneralPage;
class InputMatrix;
class IoPage;
class MapRegistry;
class MappingPage;
class MidiMap;
class MidiMatrix;
class MidiPage;
class MidiRouter;

/** The separate settings window: one tab per page, numbered as the application menu opens them. */
class SettingsWindow : public juce::DocumentWindow
{
public:
    enum Page
    {
        kIo = 0,
        kAudio = 1,
        kMidi = 2,
        kMapping = 3,
        kAi = 4,
        kTimeStretch = 5,
        kGeneral = 6,
        kProjects = 7,
        kRender = 8,
        kAbout = 9,
        kSamples = 10,
        kPageCount = 11
    };

    SettingsWindow();
    ~SettingsWindow() override;

    /** Shows the window on `page`; a page outside 0..10 shows page 0. */
    void showPage(int page);

    /** Makes the window visible and brings it to front on its current tab. */
    void showAndRefresh();

    int currentPage() const;

    /** The GENERAL and ABOUT pages' update launcher; the window starts with the musician's check
        (UpdateCheck::checkNow). An empty one (a plug-in) hides both pages' buttons. */
    void setUpdateLauncher(std::function<void(std::function<void()>)> launcher);

    GeneralPage& generalPage();
    AboutPage& aboutPage();

    /** Puts the I/O, AUDIO and MIDI pages on their tabs, over the rig's device manager, its MIDI
        router and the two routing tables (all outliving the window). Shows refresh them, and
        closing the window ends every input's monitoring. */
    void attachDevicePages(juce::AudioDeviceManager& devices, MidiRouter& router, MidiMatrix& midiRouting,
                           InputMatrix& inputRouting);
    /** Null until attachDevicePages. */
    IoPage* ioPage() const { return io; }
    AudioPage* audioPage() const { return audio; }
    MidiPage* midiPage() const { return midi; }

    /** Puts the MAPPING page, in its scroller, on its tab over the window's registry and the
        rig's MIDI map (both outliving the window). Only the first call builds it. */
    MappingPage& attachMappingPage(MapRegistry& registry, MidiMap& map);
    /** Null until attachMappingPage. */
    MappingPage* mappingPage() const { return mapping; }

    /** Puts the AI panel on the AI tab and its samples page on the SAMPLES tab, over the library
        (which outlives the window). Only the first call does anything. */
    void attachAiPages(TagLibrary& library);
    /** Null until attachAiPages. */
    AiPanel* aiPanel() const { return ai.get(); }

    void closeButtonPressed() override;

private:
    IoPage* io = nullptr;
    AudioPage* audio = nullptr;
    MidiPage* midi = nullptr;
    MappingPage* mapping = nullptr; // inside its scroller, which the tab owns
    InputMatrix* inputs = nullptr;
    std::unique_ptr<AiPanel> ai; // its samples page is shown on the SAMPLES tab, not owned by it
    juce::TabbedComponent tabs{ juce::TabbedButtonBar::TabsAtTop };
};
} // namespace corvel::ui
