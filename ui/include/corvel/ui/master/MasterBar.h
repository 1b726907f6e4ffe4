#pragma once
// The bar across the top of the main window: screens A/B/C, play/stop with the song position,
// the master tempo, key, scale, octave, the click, the prompt with CREATE, the status line and
// the screenshots button. It drives the transport itself and reports everything else to its
// owner. No timer: the owner calls refresh and setDropped. Message thread only.

#include "corvel/ui/master/BuildButton.h"
#include "corvel/ui/master/PromptBar.h"
#include "corvel/ui/master/TransportButton.h"
#include "corvel/ui/widgets/IconButton.h"
#include "corvel/ui/widgets/Knob.h"
#include "corvel/ui/widgets/NumField.h"
#include "corvel/ui/widgets/Pill.h"
#include "corvel/ui/widgets/SelectField.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace corvel
{
class Transport;
}

namespace corvel::ui
{
class MapRegistry;

class MasterBar : public juce::Component
{
public:
    static constexpr int kHeight = 52;

    explicit MasterBar(Transport& transport);
    ~MasterBar() override;

    std::function<void(int screen)> onScreen;
    std::function<void(bool on)> onClick;
    std::function<void(float level)> onClickLevel;
    std::function<void()> onSettings;
    std::function<void()> onScreenshots;
    std::function<void()> onCreateSettings;
    std::function<void(const juce::String& brief)> onCreate;
    std::function<void(int fromRoot, int toRoot)> onKeyChange;

    /** Ignored outside 0..2 or when current; otherwise lights that pill and calls onScreen. */
    void setScreen(int screen);
    int screen() const { return currentScreen; }

    /** The newest message wins; an empty text removes the status area. */
    void setStatus(const juce::String& text, juce::Colour colour);
    const juce::String& statusText() const { return status; }
    juce::Colour statusTone() const { return statusColour; }
    /** The engine's total of render blocks given up; shown in red before the message. */
    void setDropped(std::uint64_t count);
    /** What the status area shows: "DROPPED n", the separator and the message, as present. */
    juce::String statusLine() const;
    /** The message as the status area lays it out in `width` px: one line, or two broken at a
        blank when one is too narrow (so a hint at its end still shows). A path too long for
        that gives up its middle to an ellipsis; only what two lines cannot hold even then ends
        in one. */
    static juce::StringArray statusLines(const juce::String& message, int width);

    /** Shows a key without calling onKeyChange: the root folds into 0..11, a scale name outside
        the five (case and blanks aside) keeps the scale. */
    void setKey(int root, const juce::String& scale);
    int keyRoot() const { return root; }
    juce::String scaleName() const;

    void setOctave(int octave);
    int octave() const { return octaveShift; }
    void setClick(bool on);
    void setScenesOpen(bool open);
    void setCreateSettingsOpen(bool open);
    void setCreateSettingsChanged(bool changed);
    void setPromptText(const juce::String& text);
    void addPromptKeyListener(juce::KeyListener* listener);
    bool promptContains(const juce::Component* component) const;
    bool promptHasFocus() const;
    bool isPanelButton(const juce::Component* component) const;

    /** A host drives the transport: play and tempo are dimmed and deaf, the label reads SYNC. */
    void setSync(bool on);
    void setSettingsVisible(bool visible);

    /** Play state, tempo and position from the transport, repainting only what changed. */
    void refresh();
    /** "bar:beat", the bar padded to three digits: 001:1 at the start. */
    juce::String positionText() const;

    /** The 13 "t." targets in the group "TRANSPORT". */
    void registerMapTargets(MapRegistry& registry);

    void paint(juce::Graphics& g) override;
    void resized() override;

    // The parts, for the owner's wiring and for tests.
    Pill& screenPill(int index) { return *screens[static_cast<std::size_t>(index)]; }
    TransportButton& playButton() { return *play; }
    NumField& tempoField() { return *tempo; }
    SelectField& keyField() { return *key; }
    SelectField& scaleField() { return *scale; }
    Pill& clickPill() { return *click; }
    Knob& clickLevelKnob() { return *clickLevel; }
    PromptBar& promptBar() { return *prompt; }
    BuildButton& createButton() { return *create; }
    IconButton& screenshotsButton() { return *screenshots; }
    IconButton& settingsButton() { return *settings; }
    juce::Rectangle<int> positionArea() const { return positionBox; }
    juce::Rectangle<int> statusArea() const { return statusBox; }
    juce::Rectangle<int> octaveArea() const { return octaveBox; }

private:
    Transport& transport;
    std::array<std::unique_ptr<Pill>, 3> screens;
    std::unique_ptr<TransportButton> play;
    std::unique_ptr<NumField> tempo;
    std::unique_ptr<SelectField> key;
    std::unique_ptr<SelectField> scale;
    std::unique_ptr<Pill> click;
    std::unique_ptr<Knob> clickLevel;
    std::unique_ptr<PromptBar> prompt;
    std::unique_ptr<BuildButton> create;
    std::unique_ptr<IconButton> screenshots;
    std::unique_ptr<IconButton> settings;

    int currentScreen = 0;
    bool sync = false;
    bool scenesOpen = false;
    bool createSettingsOpen = false;
    int root = 0;
    int scaleIndex = 0;
    int octaveShift = 0;
    std::uint64_t dropped = 0;
    juce::String status;
    juce::Colour statusColour;
    juce::String shownPosition;

    juce::Rectangle<int> screenLabel, setupLabel, transportLabel, tempoLabel, keyLabel, scaleLabel, octLabel,
        clickLabel, octaveBox, positionBox, statusBox;

    /** Watches presses anywhere in the bar, children included. */
    struct PressWatch : public juce::MouseListener
    {
        explicit PressWatch(MasterBar& b) : bar(b) {}
        void mouseDown(const juce::MouseEvent& e) override;
        MasterBar& bar;
    } pressWatch{ *this };

    bool statusShowing() const { return dropped > 0 || status.isNotEmpty(); }
    void paintStatus(juce::Graphics& g) const;
    /** Hands the keyboard from the prompt to the nearest enclosing component that takes keys
        (the main window), or to no one. */
    void leavePrompt();
};
} // namespace corvel::ui
