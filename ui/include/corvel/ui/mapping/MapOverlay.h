#pragma once
// The transparent layer over the whole main window for MIDI learn. In map mode it darkens the
// window, outlines every mappable control on screen with its binding, and takes the mouse and
// keys: a click picks the control to learn, a right- or Alt-click unmaps it, Esc leaves. In
// normal mode it lets every click through and only shows amber pickup hints: where a control
// would stand if it followed the knob that has not picked it up yet. It never changes a binding
// itself; its owner does, through the three callbacks. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>
#include <vector>

namespace corvel::ui
{
class MapRegistry;
class MidiMap;

class MapOverlay : public juce::Component, private juce::Timer
{
public:
    static constexpr int kTimerMs = 50;
    static constexpr int kBannerHeight = 26;
    /** Bound controls smaller than this get their outline but no label. */
    static constexpr int kLabelMinWidth = 34;
    static constexpr int kLabelMinHeight = 13;

    MapOverlay(MapRegistry& registry, MidiMap& map);
    ~MapOverlay() override;

    std::function<void(const std::string& id)> onPick;
    std::function<void(const std::string& id)> onUnmap;
    std::function<void()> onExit;

    void setActive(bool on);
    bool isActive() const { return active; }
    void setSelected(std::string id);
    const std::string& selectedId() const { return selected; }
    const std::string& hoveredId() const { return hovered; }

    /** The id of the smallest showing control under a point of the overlay (the earlier one
        on equal areas); empty when none. */
    std::string targetAt(juce::Point<int> point) const;
    /** Where the banner of map mode sits. */
    juce::Rectangle<int> bannerArea() const;
    juce::String bannerText() const;

    void paint(juce::Graphics& g) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void timerCallback() override;

private:
    struct Hint
    {
        std::string id;
        int position = 0; // the hint's value times 200, rounded
        bool operator==(const Hint& o) const { return id == o.id && position == o.position; }
    };

    bool boundsInOverlay(const juce::Component* control, juce::Rectangle<int>& out) const;
    /** Clears the selection; a learn still armed for it is cancelled, so the next knob binds
        nothing and notes reach the players again. */
    void clearSelection();
    void paintMapMode(juce::Graphics& g);
    void paintHints(juce::Graphics& g);
    /** Calls `visit` with the control, its area and the hint's value for each hint to draw. */
    void forEachHint(const std::function<void(const std::string&, const juce::Component&, juce::Rectangle<int>, float)>&
                         visit) const;

    MapRegistry& registry;
    MidiMap& map;
    bool active = false;
    std::string selected, hovered;
    std::vector<Hint> pickupHints;
};
} // namespace corvel::ui
