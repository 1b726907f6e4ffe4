// The MAPPING page's look: one vertical stack of rows laid out top to bottom, the headings,
// status and list painted over it, and how a chip paints itself.

#include "corvel/ui/mapping/MappingPage.h"

#include "corvel/midi/MidiMap.h"
#include "corvel/ui/widgets/Theme.h"

#include <algorithm>

namespace corvel::ui
{
namespace
{
/** Takes rows off the top of what is left; each takes at most what remains. */
struct Stack
{
    int x, width, y, bottom;

    juce::Rectangle<int> take(int h)
    {
        const int got = std::max(0, std::min(h, bottom - y));
        juce::Rectangle<int> r(x, y, width, got);
        y += got;
        return r;
    }
    void gap(int n) { y = std::min(bottom, y + n); }
};

/** Takes boxes off the left of a row; each takes at most what remains. */
struct Line
{
    juce::Rectangle<int> row;
    int x;

    int left() const { return std::max(0, row.getRight() - x); }
    juce::Rectangle<int> take(int w)
    {
        const int got = std::min(w, left());
        juce::Rectangle<int> r(x, row.getY(), got, row.getHeight());
        x += got;
        return r;
    }
    /** A box of w x h centred vertically; horizontally on what is left when less than w is. */
    juce::Rectangle<int> centred(int w, int h)
    {
        const int space = left();
        const int y = row.getY() + (row.getHeight() - h) / 2;
        if (space < w)
        {
            juce::Rectangle<int> r(x + (space - w) / 2, y, w, h);
            x += space;
            return r;
        }
        juce::Rectangle<int> r(x, y, w, h);
        x += w;
        return r;
    }
    void gap(int n) { x = std::min(row.getRight(), x + n); }
};

void ellipsised(juce::Graphics& g, const juce::String& s, juce::Rectangle<int> box, float size, bool bold,
                juce::Colour colour, juce::Justification just = juce::Justification::centredLeft)
{
    if (box.isEmpty())
        return;
    g.setColour(colour);
    g.setFont(theme::monoFont(size, bold ? juce::Font::bold : juce::Font::plain));
    g.drawText(s, box, just, true);
}
} // namespace

void MappingPage::resized()
{
    const int W = getWidth(), H = getHeight();
    const int a = std::max(W - 32, 0);
    Stack s{ 16, a, 12, 12 + std::max(H - 24, 0) };

    auto titleRow = s.take(10);
    status = titleRow.removeFromRight(std::min(a, 280));
    title = titleRow;

    s.gap(4);
    Line buttons{ s.take(26), 16 };
    mapButton.setBounds(buttons.take(std::min(a, 120)));
    buttons.gap(8);
    clearAllPill.setBounds(buttons.centred(88, 18));
    buttons.gap(20);
    pickupPill.setBounds(buttons.centred(74, 18));
    buttons.gap(4);
    jumpPill.setBounds(buttons.centred(64, 18));
    buttons.gap(12);
    hint = buttons.take(buttons.left());

    s.gap(10);
    dividers[0] = s.take(1);
    s.gap(10);
    headSmart = s.take(10);
    s.gap(2);
    descSmart = s.take(14);
    s.gap(6);
    headSelect = s.take(10);
    s.gap(4);
    Line focusRow{ s.take(30), 16 };
    for (auto& chip : focusChips)
    {
        chip->setBounds(focusRow.take(46));
        focusRow.gap(4);
    }

    s.gap(10);
    const int perRow = std::max(1, a / 132);
    for (size_t i = 0; i < selChips.size(); i += (size_t) perRow)
    {
        if (i > 0)
            s.gap(4);
        Line line{ s.take(30), 16 };
        for (size_t k = i; k < std::min(selChips.size(), i + (size_t) perRow); ++k)
        {
            selChips[k]->setBounds(line.take(128));
            line.gap(4);
        }
    }

    s.gap(8);
    dividers[1] = s.take(1);
    s.gap(10);
    headPads = s.take(10);
    s.gap(2);
    descPads = s.take(14);
    s.gap(6);
    Line padRow{ s.take(26), 16 };
    labelRowsCols = padRow.centred(76, 10);
    rowsField.setBounds(padRow.take(52));
    padRow.gap(6);
    colsField.setBounds(padRow.take(52));
    padRow.gap(16);
    labelMove = padRow.centred(64, 10);
    for (auto& chip : navChips)
    {
        chip->setBounds(padRow.centred(96, 30));
        padRow.gap(4);
    }

    s.gap(8);
    size_t next = 0;
    for (int r = 0; r < map.padRows(); ++r)
    {
        if (r > 0)
            s.gap(3);
        Line line{ s.take(30), 16 };
        for (int c = 0; c < map.padCols() && next < padChips.size(); ++c, ++next)
        {
            padChips[next]->setBounds(line.take(60));
            line.gap(3);
        }
    }

    s.gap(8);
    dividers[2] = s.take(1);
    s.gap(10);
    headEvery = s.take(10);
    s.gap(4);
    list = s.take(std::max((int) rows.size(), 2) * kRowHeight);
    s.gap(10);
    headSelected = s.take(10);
    s.gap(4);
    editor = s.take(26);
    layoutEditor();

    const int content = editor.getBottom() + 12;
    if (content != lastContentHeight)
    {
        lastContentHeight = content;
        if (onHeightChanged)
            onHeightChanged(content);
    }
}

void MappingPage::layoutEditor()
{
    if (editor.isEmpty())
        return;
    Line line{ editor, editor.getX() };
    minField.setBounds(line.take(64));
    line.gap(6);
    maxField.setBounds(line.take(64));
    line.gap(10);
    invertPill.setBounds(line.centred(70, 18));
    line.gap(10);
    encodingField.setBounds(line.take(136));
    line.gap(6);
    pressField.setBounds(line.take(104));
    line.gap(10);
    unmapPill.setBounds(line.centred(70, 18));
}

void MappingPage::paint(juce::Graphics& g)
{
    const auto& c = theme::colours();
    g.fillAll(c.window);
    g.setColour(c.divider);
    for (const auto& d : dividers)
        g.fillRect(d);

    ellipsised(g, "MIDI MAPPING", title, 8.0f, true, c.textDim);
    ellipsised(g, "SMART CHANNEL", headSmart, 8.0f, true, c.textDim);
    ellipsised(g, "SCENES PAD GRID", headPads, 8.0f, true, c.textDim);
    ellipsised(g, "EVERY MAPPING", headEvery, 8.0f, true, c.textDim);
    ellipsised(g, "SELECT", headSelect, 8.0f, true, c.textFaint);
    ellipsised(g, "ROWS / COLS", labelRowsCols, 8.0f, true, c.textFaint);
    ellipsised(g, "MOVE WINDOW", labelMove, 8.0f, true, c.textFaint);
    ellipsised(g, "SELECTED MAPPING", headSelected, 8.0f, true, c.textFaint);

    ellipsised(g, "PRESS MIDI MAP, THEN CLICK ANY CONTROL AND MOVE IT ON YOUR CONTROLLER", hint, 9.5f, false,
               c.textDim);
    ellipsised(g,
               juce::String::fromUTF8("ONE KNOB FOR EVERY CHANNEL — THESE FOLLOW WHICHEVER OF THE EIGHT IS SELECTED"),
               descSmart, 9.5f, false, c.textFaint);
    ellipsised(
        g, juce::String::fromUTF8("PADS TRIGGER FULL — HOLD SHIFT FOR MIDI. THE ARROWS MOVE THE WINDOW OVER THE GRID."),
        descPads, 9.5f, false, c.textFaint);
    ellipsised(g, statusText(), status, 9.0f, false, statusColour(), juce::Justification::centredRight);

    if (rows.empty())
    {
        ellipsised(g, juce::String::fromUTF8("NO MAPPINGS YET — PRESS MIDI MAP AND CLICK SOMETHING"),
                   list.withHeight(std::min(44, list.getHeight())), 10.0f, false, c.textFaint,
                   juce::Justification::centred);
        return;
    }
    for (size_t k = 0; k < rows.size(); ++k)
    {
        const juce::Rectangle<int> band(list.getX(), list.getY() + kRowHeight * (int) k, list.getWidth(), kRowHeight);
        if (! band.intersects(list))
            break;
        const auto& row = rows[k];
        const bool selected = row.bindingIndex == selectedBinding;
        if (selected)
        {
            g.setColour(c.blue.withAlpha(0.3f));
            g.fillRect(band);
        }
        Line cols{ band.withTrimmedLeft(4).withWidth(std::max(list.getWidth() - 8, 0)), list.getX() + 4 };
        const auto groupBox = cols.take(150), nameBox = cols.take(160), labelBox = cols.take(110),
                   rangeBox = cols.take(90), hintBox = cols.take(cols.left());
        if (row.firstOfGroup)
            ellipsised(g, row.group, groupBox, 8.5f, false, c.textFaint);
        ellipsised(g, row.name, nameBox, 9.5f, false, selected ? c.text : c.textDim);
        ellipsised(g, row.label, labelBox, 9.5f, true, selected ? c.blue : c.text);
        ellipsised(g, row.range, rangeBox, 8.5f, false, c.textFaint);
        if (row.encoderHint)
            ellipsised(g, juce::String::fromUTF8("LOOKS LIKE AN ENCODER — TRY A REL MODE"), hintBox, 8.5f, true,
                       c.amber);
    }
}

void MapChip::paint(juce::Graphics& g)
{
    const auto& p = theme::colours();
    const int w = getWidth(), h = getHeight();
    const auto c = learning ? p.blue : theme::adapt(colour);
    const bool bound = binding.isNotEmpty();
    if (learning || bound)
        g.setColour(c.withAlpha(0.3f));
    else
        g.setColour(isMouseOver() ? p.raisedHover : p.raised);
    g.fillRect(getLocalBounds());

    const float t = learning ? 2.0f : 1.0f;
    g.setColour(learning ? c : bound ? c.withAlpha(0.55f) : p.line);
    g.drawRect(juce::Rectangle<float>(0.5f - t / 2.0f, 0.5f - t / 2.0f, float(std::max(w - 1, 0)) + t,
                                      float(std::max(h - 1, 0)) + t),
               t);

    const int ih = std::max(h - 4, 0);
    const juce::Rectangle<int> top(6, 2, std::max(w - 12, 0), ih / 2);
    const juce::Rectangle<int> bottom(6, ih / 2 + 2, std::max(w - 12, 0), ih - ih / 2);
    ellipsised(g, label, top, 8.5f, true, bound || learning ? p.text : p.textDim);
    if (learning)
        ellipsised(g, juce::String::fromUTF8("MOVE IT…"), bottom, 8.5f, false, p.blue);
    else if (bound)
        ellipsised(g, binding, bottom, 8.5f, false, p.textDim);
    else
        ellipsised(g, juce::String::fromUTF8("—"), bottom, 8.5f, false, p.textFaint);
}
} // namespace corvel::ui
