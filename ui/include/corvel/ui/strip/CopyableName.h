#pragma once
// The sample name in a strip's header: shortened to ten characters, brief flash messages over it,
// and a click opens a call-out from which the full name can be copied.

#include "corvel/ui/widgets/Pill.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvel::ui
{
class CopyableName : public juce::Component, public juce::SettableTooltipClient
{
public:
    /** The call-out's content: the full name, selectable, and a COPY pill. */
    class Popup : public juce::Component
    {
    public:
        Popup(const juce::String& name, juce::Colour colour);

        juce::TextEditor& editor() { return text; }
        Pill& copyPill() { return copy; }

        void paint(juce::Graphics& g) override;
        void resized() override;
        void parentHierarchyChanged() override;

    private:
        juce::TextEditor text;
        Pill copy;
    };

    explicit CopyableName(juce::Colour colour);

    /** Set this, then repaint. */
    juce::Colour colour; // the hover underline and the call-out

    using juce::Component::setName; // the component's own name, not the sample's

    /** A new name (a warning shows unchanged in `red` and opens nothing); clears any flash. */
    void setName(juce::String name, bool warning);
    const juce::String& getFullName() const { return name; }
    bool isWarning() const { return warning; }

    /** Shows `text` in `green` over the name for `ms` milliseconds, unless a newer name or flash
        comes first. */
    void flash(juce::String text, int ms);
    const juce::String& flashText() const { return flashing; }

    /** What the header shows: a warning unchanged, "—" for no name, else the name without its
        extension, cut to 10 characters and "…". */
    juce::String displayText() const;

    /** Whether a click opens the call-out. */
    bool isClickable() const { return ! warning && name.isNotEmpty(); }

    void paint(juce::Graphics& g) override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    juce::String name;
    bool warning = false;
    juce::String flashing;
    int flashCount = 0;
    juce::uint32 flashDeadline = 0;

    void scheduleFlashEnd(int count, int ms);
};
} // namespace corvel::ui
