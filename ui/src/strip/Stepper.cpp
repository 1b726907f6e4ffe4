#include "corvel/ui/strip/Stepper.h"

#include "corvel/ui/widgets/Painters.h"
#include "corvel/ui/widgets/Theme.h"
#include "corvel/ui/widgets/WidgetSupport.h"

namespace corvel::ui
{
namespace
{
constexpr int kLeftCellWidth = 22;
}

Stepper::Cell::Cell(Stepper& owner, int cellStep) : step(cellStep), stepper(owner)
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

// The stepper paints its cells, so their hover repaints the stepper.
void Stepper::Cell::mouseEnter(const juce::MouseEvent&) { stepper.repaint(); }

void Stepper::Cell::mouseExit(const juce::MouseEvent&) { stepper.repaint(); }

void Stepper::Cell::mouseUp(const juce::MouseEvent& e)
{
    stepper.repaint();
    if (stepper.onStep && releasedInside(*this, e))
        stepper.onStep(step);
}

Stepper::Stepper(juce::Colour c) : colour(c)
{
    addAndMakeVisible(previous);
    addAndMakeVisible(next);
}

void Stepper::resized()
{
    const int w = getWidth(), h = getHeight();
    const int left = juce::jmin(w, kLeftCellWidth);
    previous.setBounds(0, 0, left, h);
    next.setBounds(left + 1, 0, juce::jmax(0, w - left - 1), h);
}

void Stepper::enablementChanged() { repaint(); }

void Stepper::paint(juce::Graphics& g)
{
    const FadedScope faded(g, fadedLook(*this, dimmed));
    const auto& p = theme::colours();
    const auto c = theme::adapt(colour);
    g.fillAll(p.panel);
    for (auto* cell : { &previous, &next })
    {
        const auto box = cell->getBounds();
        const bool hovered = cell->isMouseOver();
        if (hovered)
            theme::fillBox(g, box, c, 0.0f);
        if (! box.isEmpty())
            drawStepArrow(g, box.reduced(5), hovered ? p.onAccent : c, cell->step > 0);
    }
    theme::fillBox(g, { kLeftCellWidth, 0, 1, getHeight() }, c, 0.0f);
    theme::outlineInside(g, getLocalBounds(), c);
}

void drawStepArrow(juce::Graphics& g, juce::Rectangle<int> box, juce::Colour c, bool pointsRight)
{
    const int h = box.getHeight();
    const int t = juce::jmax(static_cast<int>(0.2f * h), 2);
    const int a = juce::jmax(h / 2 - t / 2, 1);
    const int b = juce::jmax(static_cast<int>(0.6f * a), 1);
    const float cx = static_cast<float>(box.getX() + box.getWidth() / 2);
    const float cy = static_cast<float>(box.getY() + h / 2);
    const float fa = static_cast<float>(a), fb = static_cast<float>(b);

    juce::Path path;
    const float tipSide = pointsRight ? 1.0f : -1.0f;
    path.startNewSubPath(cx - tipSide * fb, cy - fa);
    path.lineTo(cx + tipSide * fb, cy);
    path.lineTo(cx - tipSide * fb, cy + fa);
    g.setColour(c);
    g.strokePath(path,
                 juce::PathStrokeType(static_cast<float>(t), juce::PathStrokeType::curved, juce::PathStrokeType::butt));
}
} // namespace corvel::ui
