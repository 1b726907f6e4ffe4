#include "corvel/ui/strip/CopyableName.h"

#include "corvel/ui/widgets/DismissingClick.h"
#include "corvel/ui/widgets/Painters.h"
#include "corvel/ui/widgets/SystemSeam.h"
#include "corvel/ui/widgets/Theme.h"
#include "corvel/ui/widgets/WidgetSupport.h"

#include <cmath>

namespace corvel::ui
{
namespace
{
const juce::Font& nameFont() { return theme::monoFont(9.0f, juce::Font::plain); }
} // namespace

CopyableName::CopyableName(juce::Colour c) : colour(c) { setRepaintsOnMouseActivity(true); }

void CopyableName::setName(juce::String newName, bool isWarning)
{
    name = std::move(newName);
    warning = isWarning;
    flashing.clear();
    ++flashCount;
    setTooltip(warning ? juce::String() : name);
    setMouseCursor(isClickable() ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void CopyableName::flash(juce::String text, int ms)
{
    flashing = std::move(text);
    flashDeadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(std::max(ms, 0));
    scheduleFlashEnd(++flashCount, ms);
    repaint();
}

void CopyableName::scheduleFlashEnd(int count, int ms)
{
    juce::Timer::callAfterDelay(std::max(ms, 1), [safe = juce::Component::SafePointer<CopyableName>(this), count] {
        if (safe == nullptr || safe->flashCount != count)
            return;
        // JUCE's timers may fire a little early; the flash still gets its full time.
        const auto now = juce::Time::getMillisecondCounter();
        if (now < safe->flashDeadline)
        {
            safe->scheduleFlashEnd(count, static_cast<int>(safe->flashDeadline - now));
            return;
        }
        safe->flashing.clear();
        safe->repaint();
    });
}

juce::String CopyableName::displayText() const
{
    if (warning)
        return name;
    if (name.isEmpty())
        return juce::String::fromUTF8("—");
    auto stem = name.containsChar('.') ? name.upToLastOccurrenceOf(".", false, false) : name;
    if (stem.isEmpty())
        stem = name;
    if (stem.length() > 10)
        return stem.substring(0, 10) + juce::String::fromUTF8("…");
    return stem;
}

void CopyableName::paint(juce::Graphics& g)
{
    const auto& p = theme::colours();
    const auto& font = nameFont();
    g.setFont(font);
    if (flashing.isNotEmpty())
    {
        g.setColour(p.green);
        g.drawText(flashing, getLocalBounds(), juce::Justification::centredLeft, true);
        return;
    }

    const bool hovered = isMouseOver();
    const auto shown = displayText();
    g.setColour(warning ? p.red : name.isEmpty() ? p.textFaint : hovered ? p.text : p.textDim);
    g.drawText(shown, getLocalBounds(), juce::Justification::centredLeft, true);

    if (hovered && isClickable())
    {
        const int width = juce::jmin(static_cast<int>(std::ceil(font.getStringWidthFloat(shown))), getWidth());
        theme::fillBox(g, { 0, getHeight() - 3, width, 1 }, theme::withAlphaByte(theme::adapt(colour), 0xA6), 0.0f);
    }
}

void CopyableName::mouseUp(const juce::MouseEvent& e)
{
    if (! isClickable() || ! releasedInside(*this, e))
        return;
    launchCallOut(std::make_unique<Popup>(name, theme::adapt(colour)), getScreenBounds());
}

CopyableName::Popup::Popup(const juce::String& name, juce::Colour c) : copy("COPY", theme::colours().blue)
{
    const auto& p = theme::colours();
    const auto& font = theme::monoFont(11.0f, juce::Font::plain);
    text.setMultiLine(false);
    text.setReadOnly(true);
    text.setCaretVisible(false);
    text.setBorder(juce::BorderSize<int>(0, 4, 0, 4));
    text.setFont(font);
    text.setColour(juce::TextEditor::backgroundColourId, p.field);
    text.setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    text.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    text.setColour(juce::TextEditor::textColourId, p.text);
    text.setColour(juce::TextEditor::highlightColourId, theme::withAlphaByte(c, 0x59));
    text.setText(name, juce::dontSendNotification);
    addAndMakeVisible(text);

    copy.onClick = [this] {
        systemSeam().copyToClipboard(text.getText());
        copy.setText("COPIED");
        copy.setLit(true);
    };
    addAndMakeVisible(copy);

    const int width = static_cast<int>(std::ceil(font.getStringWidthFloat(name))) + 100;
    setSize(juce::jlimit(230, 560, width), 32);
}

void CopyableName::Popup::paint(juce::Graphics& g) { g.fillAll(theme::colours().panel); }

void CopyableName::Popup::resized()
{
    const int iw = juce::jmax(getWidth() - 12, 0), ih = juce::jmax(getHeight() - 12, 0);
    const int pw = juce::jmin(iw, 56);
    copy.setBounds(6 + iw - pw, 6, pw, ih);
    text.setBounds(6, 6, (iw - pw) - juce::jmin(iw - pw, 6), ih);
}

void CopyableName::Popup::parentHierarchyChanged()
{
    if (isShowing() && ! text.hasKeyboardFocus(false))
    {
        text.grabKeyboardFocus();
        text.selectAll();
    }
}
} // namespace corvel::ui
