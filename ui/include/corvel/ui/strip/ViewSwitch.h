#pragma once
// The strip's two-sided switch: the waveform on the left, the note roll on the right. It only
// asks for the other side through onSwitch; the owner sets showsRoll.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvel::ui
{
class ViewSwitch : public juce::Component
{
public:
    ViewSwitch();

    std::function<void(bool roll)> onSwitch;

    /** Set these, then repaint. */
    juce::Colour colour;
    bool showsRoll = false;
    bool rollAvailable = false;
    int hoverSide = -1; // -1 none, 0 left, 1 right; kept by the mouse handlers

    /** The left (wave) and right (roll) halves, one pixel of divider apart. */
    juce::Rectangle<int> leftHalf() const;
    juce::Rectangle<int> rightHalf() const;

    void paint(juce::Graphics& g) override;
    /** Repaints: a disabled control is drawn faded. */
    void enablementChanged() override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    void hoverAt(float x);
};
} // namespace corvel::ui
