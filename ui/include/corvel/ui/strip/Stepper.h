#pragma once
// A pair of arrow cells that report a step: −1 from the left cell, +1 from the right one. The
// player controls step through a player's crate with it (built 45 × 26 px).

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvel::ui
{
class Stepper : public juce::Component
{
public:
    /** One arrow cell; it carries its own tooltip. */
    class Cell : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        Cell(Stepper& owner, int step);
        const int step;

        void mouseEnter(const juce::MouseEvent& e) override;
        void mouseExit(const juce::MouseEvent& e) override;
        void mouseUp(const juce::MouseEvent& e) override;

    private:
        Stepper& stepper;
    };

    explicit Stepper(juce::Colour colour);

    std::function<void(int step)> onStep;

    /** Set these, then repaint. */
    juce::Colour colour;
    bool dimmed = false;

    Cell& previousCell() { return previous; }
    Cell& nextCell() { return next; }

    void paint(juce::Graphics& g) override;
    /** Repaints: a disabled control is drawn faded. */
    void enablementChanged() override;
    void resized() override;

private:
    Cell previous{ *this, -1 };
    Cell next{ *this, +1 };
};

/** A stroked arrow filling box, pointing right or left. */
void drawStepArrow(juce::Graphics& g, juce::Rectangle<int> box, juce::Colour c, bool pointsRight);
} // namespace corvel::ui
