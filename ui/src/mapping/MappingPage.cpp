// The MAPPING page's controls, chips, rows and the poll; the layout and painting are in
// MappingPageLayout.cpp.

#include "corvel/ui/mapping/MappingPage.h"
#include "corvel/io/Utf8Text.h"

#include "corvel/ui/mapping/MapRegistry.h"
#include "corvel/ui/widgets/Theme.h"

#include <algorithm>
#include <cmath>

namespace corvel::ui
{
namespace
{
constexpr int kPadSideMax = 8;

juce::StringArray oneToEight()
{
    juce::StringArray items;
    for (int i = 1; i <= kPadSideMax; ++i)
        items.add(juce::String(i));
    return items;
}

bool startsWith(const std::string& id, const char* prefix) { return id.rfind(prefix, 0) == 0; }

juce::String percent(float v) { return juce::String(juce::roundToInt(v)) + "%"; }
} // namespace

MappingPage::MappingPage(MapRegistry& r, MidiMap& m)
    : mapButton("MIDI MAP", 11.0f, theme::colours().blue), clearAllPill("CLEAR ALL", theme::colours().red),
      pickupPill("PICKUP", theme::colours().blue), jumpPill("JUMP", theme::colours().blue),
      rowsField(theme::colours().blue), colsField(theme::colours().blue),
      minField(0.0f, 100.0f, 0.5f, theme::colours().blue), maxField(0.0f, 100.0f, 0.5f, theme::colours().blue),
      invertPill("INVERT", theme::colours().blue), unmapPill("UNMAP", theme::colours().red),
      encodingField(theme::colours().blue), pressField(theme::colours().blue), registry(r), map(m)
{
    mapButton.solid = true;
    mapButton.onClick = [this] {
        if (onMapMode)
            onMapMode();
    };
    clearAllPill.onClick = [this] {
        map.clearAll();
        save();
        refresh();
    };
    pickupPill.onClick = [this] {
        map.takeoverJump = false;
        save();
        refresh();
    };
    jumpPill.onClick = [this] {
        map.takeoverJump = true;
        save();
        refresh();
    };
    rowsField.setItems(oneToEight());
    colsField.setItems(oneToEight());
    rowsField.onChange = [this](int i) { setPadSize(i + 1, map.padCols()); };
    colsField.onChange = [this](int i) { setPadSize(map.padRows(), i + 1); };
    for (juce::Component* c : std::initializer_list<juce::Component*>{ &mapButton, &clearAllPill, &pickupPill,
                                                                       &jumpPill, &rowsField, &colsField })
        addAndMakeVisible(*c);

    const auto& colours = theme::colours();
    for (int i = 1; i <= 8; ++i)
        addChip("focus." + std::to_string(i), juce::String(i), colours.players[i - 1]);
    for (const auto& t : registry.targets())
        if (startsWith(t.id, "sel."))
            addChip(t.id, corvel::io::decodeUtf8(t.name), colours.accent);
    addChip("g.up", juce::String::fromUTF8("↑ UP"), colours.blue);
    addChip("g.down", juce::String::fromUTF8("↓ DOWN"), colours.blue);
    addChip("g.left", juce::String::fromUTF8("← LEFT"), colours.blue);
    addChip("g.right", juce::String::fromUTF8("→ RIGHT"), colours.blue);
    addChip("mod.shift", "SHIFT (MIDI)", colours.amber);
    buildPads();

    for (auto* field : { &minField, &maxField })
        field->valueText = [](float v) { return percent(v); };
    minField.onChange = [this](float v) {
        if (auto* b = selection())
        {
            b->min = v * 0.01f;
            save();
            rebuildRows();
        }
    };
    maxField.onChange = [this](float v) {
        if (auto* b = selection())
        {
            b->max = v * 0.01f;
            save();
            rebuildRows();
        }
    };
    invertPill.onClick = [this] {
        if (auto* b = selection())
        {
            b->invert = ! b->invert;
            // In pickup mode a reversed knob stands somewhere else: it must pick the control up again.
            b->engaged = map.takeoverJump;
            save();
            rebuildRows();
        }
    };
    encodingField.setItems({ "ABSOLUTE", "REL: SIGNED BIT", "REL: BIN OFFSET", "REL: 2's COMP" });
    encodingField.onChange = [this](int i) {
        if (auto* b = selection())
        {
            b->encoding = MidiEncoding(std::clamp(i, 0, 3));
            b->engaged = true; // a relative encoder never waits for pickup
            save();
            rebuildRows();
        }
    };
    pressField.setItems({ "TOGGLE", "MOMENTARY" });
    pressField.onChange = [this](int i) {
        if (auto* b = selection())
        {
            b->press = i == 1 ? MidiMap::kPressMomentary : MidiMap::kPressToggle;
            save();
        }
    };
    unmapPill.onClick = [this] {
        if (selection() != nullptr)
            map.removeAt(selectedBinding);
        save();
        selectedTarget.clear();
        selectedBinding = -1;
        refresh();
    };
    for (juce::Component* c : std::initializer_list<juce::Component*>{ &minField, &maxField, &invertPill,
                                                                       &encodingField, &pressField, &unmapPill })
        addAndMakeVisible(*c);

    refresh();
    startTimer(kTimerMs);
}

MappingPage::~MappingPage() { stopTimer(); }

void MappingPage::save() { map.save(); }

MidiMap::Binding* MappingPage::selection()
{
    selectedBinding = selectedTarget.empty() ? -1 : map.indexOfTarget(selectedTarget);
    return map.bindingAt(selectedBinding);
}

void MappingPage::wireChip(MapChip& chip)
{
    chip.onClick = [this](const std::string& id) {
        map.startLearn(id);
        refresh();
    };
    chip.onUnmap = [this](const std::string& id) {
        map.removeTarget(id);
        save();
        refresh();
    };
    addAndMakeVisible(chip);
}

MapChip& MappingPage::addChip(std::string id, const juce::String& label, juce::Colour colour)
{
    auto chip = std::make_unique<MapChip>(id, label, colour);
    wireChip(*chip);
    auto& group = startsWith(id, "focus.") ? focusChips : startsWith(id, "sel.") ? selChips : navChips;
    group.push_back(std::move(chip));
    return *group.back();
}

void MappingPage::buildPads()
{
    padChips.clear();
    for (int r = 0; r < map.padRows(); ++r)
        for (int c = 0; c < map.padCols(); ++c)
        {
            padChips.push_back(std::make_unique<MapChip>("g.pad." + std::to_string(r) + "." + std::to_string(c),
                                                         juce::String(r + 1) + "-" + juce::String(c + 1),
                                                         theme::colours().green));
            wireChip(*padChips.back());
        }
}

void MappingPage::setPadSize(int padRows, int padCols)
{
    map.setPadSize(std::clamp(padRows, 1, kPadSideMax), std::clamp(padCols, 1, kPadSideMax));
    save();
    buildPads();
    resized();
    refresh();
    if (onPadsChanged)
        onPadsChanged();
}

std::string MappingPage::currentLearnTarget() const { return map.learning() ? map.learnTarget() : std::string(); }

void MappingPage::refresh()
{
    if (rowsField.getSelected() != map.padRows() - 1)
        rowsField.setSelected(map.padRows() - 1);
    if (colsField.getSelected() != map.padCols() - 1)
        colsField.setSelected(map.padCols() - 1);
    pickupPill.setLit(! map.takeoverJump);
    jumpPill.setLit(map.takeoverJump);
    const auto learnTarget = currentLearnTarget();
    for (auto* group : { &focusChips, &selChips, &navChips, &padChips })
        for (auto& chip : *group)
            chip->setState(corvel::io::decodeUtf8(map.bindingLabel(chip->id)), chip->id == learnTarget);
    rebuildRows();
    lastBindingCount = (int) map.bindings().size();
    lastLearnTarget = learnTarget;
    repaint();
}

void MappingPage::timerCallback()
{
    if ((int) map.bindings().size() != lastBindingCount || currentLearnTarget() != lastLearnTarget)
        refresh();
}

void MappingPage::visibilityChanged()
{
    if (isVisible())
        refresh();
}

void MappingPage::rebuildRows()
{
    rows.clear();
    for (const auto& t : registry.targets())
    {
        const int index = map.indexOfTarget(t.id);
        const auto* b = map.bindingAt(index);
        if (b == nullptr)
            continue;
        Row row;
        row.bindingIndex = index;
        row.target = t.id;
        row.group = corvel::io::decodeUtf8(t.group);
        row.name = corvel::io::decodeUtf8(t.name);
        row.label = corvel::io::decodeUtf8(MidiMap::describe(*b));
        row.encoderHint = b->otherValueCount == 0 && b->encoderLikeCount >= 8;
        if (b->min > 0.001f || b->max < 0.999f || b->invert)
            row.range = juce::String(juce::roundToInt(b->min * 100.0f)) + "-"
                        + juce::String(juce::roundToInt(b->max * 100.0f)) + "%" + (b->invert ? " INV" : "");
        row.firstOfGroup = rows.empty() || rows.back().group != row.group;
        rows.push_back(std::move(row));
    }
    if (selection() == nullptr)
        selectedTarget.clear(); // its binding went: the editor clears rather than show another
    syncEditor();
    resized();
    repaint();
}

void MappingPage::syncEditor()
{
    const auto* b = selection();
    for (juce::Component* c : std::initializer_list<juce::Component*>{ &minField, &maxField, &invertPill,
                                                                       &encodingField, &pressField, &unmapPill })
        c->setVisible(b != nullptr);
    if (b == nullptr)
        return;
    minField.setValue(b->min * 100.0f, false);
    maxField.setValue(b->max * 100.0f, false);
    invertPill.setLit(b->invert);
    encodingField.setSelected(int(b->encoding));
    pressField.setSelected(b->press == MidiMap::kPressMomentary ? 1 : 0);
    const bool note = b->type == MidiMapType::Note;
    pressField.setEnabled(note);
    encodingField.setEnabled(! note);
}

void MappingPage::mouseDown(const juce::MouseEvent& e)
{
    if (! list.contains(e.getPosition()))
        return;
    const int k = (e.y - list.getY()) / kRowHeight;
    if (k < 0 || k >= (int) rows.size())
        return;
    // A range being typed belongs to the binding it was typed for: it lands there before the
    // selection moves, not on the next binding when Return comes. The commit rebuilds the
    // rows, so the clicked row's target is taken first.
    const auto target = rows[(size_t) k].target;
    for (auto* field : { &minField, &maxField })
        if (field->isTyping())
            field->commitTyping(true);
    selectedTarget = target;
    selectedBinding = target.empty() ? -1 : map.indexOfTarget(target);
    syncEditor();
    layoutEditor();
    repaint();
}

juce::String MappingPage::statusText() const
{
    const int n = (int) map.bindings().size();
    juce::String text
        = n == 0 ? juce::String("NOTHING MAPPED YET") : juce::String(n) + (n == 1 ? " MAPPING" : " MAPPINGS");
    if (map.deviceNames().empty())
        text << "  " << juce::String::fromUTF8("·") << "  NO CONTROLLER OPEN";
    return text;
}

juce::Colour MappingPage::statusColour() const
{
    return map.deviceNames().empty() ? theme::colours().amber : theme::colours().textDim;
}

// ---- chips ----------------------------------------------------------------------------------

MapChip::MapChip(std::string i, juce::String l, juce::Colour c) : id(std::move(i)), label(std::move(l)), colour(c)
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void MapChip::setState(juce::String text, bool isLearning)
{
    if (text == binding && isLearning == learning)
        return;
    binding = std::move(text);
    learning = isLearning;
    repaint();
}

void MapChip::mouseUp(const juce::MouseEvent& e)
{
    const auto at = e.getPosition();
    if (at.x < 0 || at.y < 0 || at.x >= getWidth() || at.y >= getHeight())
        return;
    if (e.mods.isRightButtonDown() || e.mods.isAltDown() || e.mods.isPopupMenu())
    {
        if (onUnmap)
            onUnmap(id);
    }
    else if (onClick)
        onClick(id);
}

void MapChip::mouseEnter(const juce::MouseEvent&) { repaint(); }

void MapChip::mouseExit(const juce::MouseEvent&) { repaint(); }

// ---- scroller -------------------------------------------------------------------------------

MappingScroller::MappingScroller(std::unique_ptr<MappingPage> page) : content(page.get())
{
    view.setScrollBarsShown(true, false);
    view.setViewedComponent(page.release(), true);
    content->onHeightChanged = [this](int h) {
        if (h == contentHeight)
            return;
        contentHeight = h;
        sizePage();
    };
    addAndMakeVisible(view);
}

void MappingScroller::resized()
{
    view.setBounds(getLocalBounds());
    sizePage();
}

void MappingScroller::visibilityChanged()
{
    if (isVisible())
        content->refresh();
}

void MappingScroller::sizePage()
{
    const int w = view.getMaximumVisibleWidth();
    const int h = std::max(contentHeight, view.getMaximumVisibleHeight());
    if (content->getWidth() != w || content->getHeight() != h)
        content->setSize(w, h);
}
} // namespace corvel::ui
