#pragma once
// A wide text button without outline; primary ones are filled with the accent.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvel::ui
{
class PanelButton : public juce::Component
{
public:
    PanelButton(juce::String caption, bool primary);

    std::function<void()> onClick;
    bool primary;

    void setText(juce::String text);
    const juce::String& getText() const { return caption; }

    void paint(juce::Graphics& g) override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    juce::String caption;
};
} // namespace corvel::ui
