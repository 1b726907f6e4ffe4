#pragma once
// The MAPPING settings page: every controller binding in one list with an editor for the
// selected one (range, invert, encoding, press mode, unmap), the map's own settings (clear all,
// pickup or jump, the pad window's size) and chips that learn the targets without a control on
// screen: channel select, the smart channel, the pad-window arrows, shift and each pad. The page
// never sees MIDI: a learn a chip arms completes in the main window, and the page notices by
// polling every 125 ms. Every change is written to "midi-map.json" at once. Message thread only.

#include "corvel/midi/MidiMap.h"
#include "corvel/ui/widgets/IconButton.h"
#include "corvel/ui/widgets/NumField.h"
#include "corvel/ui/widgets/Pill.h"
#include "corvel/ui/widgets/SelectField.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corvel::ui
{
class MapRegistry;

/** A learnable target without a control of its own: a click arms its learn, a right- or
    Alt-click removes its bindings. */
class MapChip : public juce::Component
{
public:
    MapChip(std::string id, juce::String label, juce::Colour colour);

    std::function<void(const std::string&)> onClick;
    std::function<void(const std::string&)> onUnmap;

    const std::string id;
    const juce::String label;
    const juce::Colour colour;

    /** Repaints only when the text or the flag changes. */
    void setState(juce::String bindingText, bool learning);
    const juce::String& bindingText() const { return binding; }
    bool isLearning() const { return learning; }

    void paint(juce::Graphics& g) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;

private:
    juce::String binding;
    bool learning = false;
};

class MappingPage : public juce::Component, private juce::Timer
{
public:
    static constexpr int kTimerMs = 125;
    static constexpr int kRowHeight = 22;

    std::function<void()> onMapMode;
    std::function<void()> onPadsChanged;
    std::function<void(int)> onHeightChanged;

    MappingPage(MapRegistry& registry, MidiMap& map);
    ~MappingPage() override;

    struct Row
    {
        int bindingIndex = 0;
        std::string target; // what the row is found by: indexes move as bindings come and go
        juce::String group, name, label, range;
        bool encoderHint = false;
        bool firstOfGroup = false; // the group's name is written on its first row only
    };

    /** Brings every control, chip and row in line with the map. */
    void refresh();
    void rebuildRows();
    void syncEditor();
    void layoutEditor();
    void buildPads();
    /** One poll: refreshes only when the binding count or the learn target changed. */
    void timerCallback() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void visibilityChanged() override;

    /** "NOTHING MAPPED YET", "1 MAPPING", "n MAPPINGS", with the no-controller warning. */
    juce::String statusText() const;
    juce::Colour statusColour() const;

    /** The index of the selected binding at the last refresh, -1 for none. The selection itself
        is its target: a re-learn or another change of the list moves bindings under it. */
    int selectedBinding = -1;
    const std::vector<Row>& listRows() const { return rows; }
    int contentHeight() const { return lastContentHeight; }

    IconButton mapButton;
    Pill clearAllPill, pickupPill, jumpPill;
    SelectField rowsField, colsField;
    std::vector<std::unique_ptr<MapChip>> focusChips, padChips, navChips, selChips;
    NumField minField, maxField;
    Pill invertPill, unmapPill;
    SelectField encodingField, pressField;

    juce::Rectangle<int> listArea() const { return list; }
    juce::Rectangle<int> editorRow() const { return editor; }

private:
    MapRegistry& registry;
    MidiMap& map;
    std::vector<Row> rows;
    std::string selectedTarget;
    juce::Rectangle<int> title, status, hint, dividers[3], headSmart, descSmart, headSelect, headPads, descPads,
        labelRowsCols, labelMove, headEvery, headSelected, list, editor;
    int lastBindingCount = 0;
    std::string lastLearnTarget;
    int lastContentHeight = 0;

    MapChip& addChip(std::string id, const juce::String& label, juce::Colour colour);
    void wireChip(MapChip& chip);
    std::string currentLearnTarget() const;
    /** The selected target's binding, found again in the map; null when none is selected. */
    MidiMap::Binding* selection();
    void setPadSize(int rows, int cols);
    void save();
};

/** The page in a vertically scrolling viewport, sized to its content height. */
class MappingScroller : public juce::Component
{
public:
    explicit MappingScroller(std::unique_ptr<MappingPage> page);

    MappingPage& page() { return *content; }
    juce::Viewport& viewport() { return view; }
    void resized() override;
    /** A tab shows and hides the scroller, never the page inside it: the page is brought up to date here. */
    void visibilityChanged() override;

private:
    juce::Viewport view;
    MappingPage* content = nullptr;
    int contentHeight = 900;

    void sizePage();
};
} // namespace corvel::ui
