// Correcting one tag of a table row by hand: the pop-up menus of the instrument, kind, key,
// genre and style cells, the inline tempo field, and the one save step they share. Each answer
// works on its own copy of the row, taken when the menu opened, and writes that copy back by path.
#include "corvel/io/Utf8Text.h"
#include "corvel/ui/ai/AiPanel.h"

#include "corvel/library/CanonicalWords.h"
#include "corvel/library/Families.h"
#include "corvel/library/WordTables.h"
#include "corvel/ui/strip/InstrumentMenu.h"

#include <utility>

namespace corvel::ui
{
namespace
{
constexpr juce::uint32 kGreen = 0xFF5AE3AE, kAmber = 0xFFF3AC49, kRed = 0xFFED5A6D;
constexpr int kMaxStyleWords = 5;

const char* const kRoots[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

juce::String utf8(std::string_view text) { return corvel::io::decodeUtf8(text); }

const juce::String& unknownItem()
{
    static const juce::String text = juce::String::fromUTF8("—  (unknown)");
    return text;
}

template <typename T>
void pick(library::TagField<T>& field, T value)
{
    field.value = std::move(value);
    field.confidence = 1.0f;
    field.source = library::TagSource::user;
}

/** A cleared field stays the musician's, so no later analysis fills it again. */
template <typename T>
void clearByUser(library::TagField<T>& field)
{
    field.value.reset();
    field.confidence = 0.0f;
    field.source = library::TagSource::user;
}

/** The root as the menu names it: flats read as their sharps. */
std::string sharpRoot(const std::optional<std::string>& root)
{
    if (! root)
        return {};
    static const std::pair<const char*, const char*> flats[]
        = { { "Db", "C#" }, { "Eb", "D#" }, { "Gb", "F#" }, { "Ab", "G#" }, { "Bb", "A#" } };
    for (const auto& [flat, sharp] : flats)
        if (*root == flat)
            return sharp;
    return *root;
}

struct StyleGroup
{
    const char* name;
    int first, last;
};
constexpr StyleGroup kStyleGroups[]
    = { { "CHARACTER", 0, 58 }, { "PROCESSING", 59, 83 }, { "TIMBRE", 84, 121 }, { "VOICE & FEEL", 122, 137 } };
} // namespace

void AiPanel::openCell(int row, int column)
{
    if (tableRow(row) == nullptr)
        return;
    if (! bpmEditPath.empty() && ! (column == kColumnBpm && row == bpmEditRow))
    {
        // Saving the tempo refreshes and may re-sort the table under the click.
        const std::string clicked = tableRow(row)->path;
        finishBpmEdit(true);
        row = visibleRowOf(clicked);
        if (row < 0)
            return;
    }
    const library::SampleTags copy = *tableRow(row);
    const auto cell = table.localAreaToGlobal(table.getCellPosition(column, row, true));
    switch (column)
    {
    case kColumnFile:
        editRow(row);
        break;
    case kColumnInstrument:
        pickInstrument(copy, cell);
        break;
    case kColumnKind:
        pickKind(copy, cell);
        break;
    case kColumnBpm:
        beginBpmEdit(row);
        break;
    case kColumnKey:
        pickKey(copy, cell);
        break;
    case kColumnGenre:
        pickGenre(copy, cell);
        break;
    case kColumnStyle:
        pickStyle(copy, cell);
        break;
    default:
        break;
    }
}

void AiPanel::cellClicked(int row, int column, const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        openCell(row, column);
}

void AiPanel::showCellMenu(juce::PopupMenu menu, juce::Rectangle<int> cell, const library::SampleTags& row,
                           void (AiPanel::*answer)(library::SampleTags, int))
{
    juce::Component::SafePointer<AiPanel> safe(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetScreenArea(cell), [safe, row, answer](int id) {
        if (id != 0 && safe != nullptr)
            (safe.getComponent()->*answer)(row, id);
    });
}

juce::PopupMenu AiPanel::kindMenu(const library::SampleTags& row)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel(&look);
    const auto& kind = row.kind.value;
    menu.addItem(1, "LOOP", true, kind && *kind == 0);
    menu.addItem(2, "ONE-SHOT", true, kind && *kind != 0);
    menu.addSeparator();
    menu.addItem(3, unknownItem(), true, ! kind);
    return menu;
}

void AiPanel::kindPicked(library::SampleTags row, int id)
{
    if (id == 1 || id == 2)
    {
        const int32_t kind = id == 1 ? 0 : 1;
        if (row.kind.value && (*row.kind.value == 0) == (kind == 0))
            return;
        pick(row.kind, kind);
        saveRow(row, utf8(library::kindName(kind)).toUpperCase());
    }
    else if (id == 3 && row.kind.value)
    {
        clearByUser(row.kind);
        saveRow(row, "KIND cleared");
    }
}

juce::PopupMenu AiPanel::keyMenu(const library::SampleTags& row)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel(&look);
    const std::string root = sharpRoot(row.root.value);
    for (int i = 0; i < 12; ++i)
        menu.addItem(i + 1, kRoots[i], true, root == kRoots[i]);
    menu.addSeparator();
    menu.addItem(101, "MINOR", true, row.scale.value == std::optional<std::string>("minor"));
    menu.addItem(102, "MAJOR", true, row.scale.value == std::optional<std::string>("major"));
    menu.addSeparator();
    menu.addItem(200, unknownItem(), true, ! row.root.value && ! row.scale.value);
    return menu;
}

void AiPanel::keyPicked(library::SampleTags row, int id)
{
    if (id >= 1 && id <= 12)
    {
        if (sharpRoot(row.root.value) == kRoots[id - 1])
            return;
        pick(row.root, std::string(kRoots[id - 1]));
        saveRow(row, kRoots[id - 1]);
    }
    else if (id == 101 || id == 102)
    {
        const std::string scale = id == 101 ? "minor" : "major";
        if (row.scale.value == scale)
            return;
        pick(row.scale, scale);
        saveRow(row, id == 101 ? "MINOR" : "MAJOR");
    }
    else if (row.root.value || row.scale.value)
    {
        clearByUser(row.root);
        clearByUser(row.scale);
        saveRow(row, "KEY cleared");
    }
}

juce::PopupMenu AiPanel::genreMenu(const library::SampleTags& row)
{
    juce::PopupMenu menu, second;
    menu.setLookAndFeel(&look);
    second.setLookAndFeel(&look);
    for (int i = 0; i < int(std::size(library::kGenres)); ++i)
    {
        const std::string genre(library::kGenres[i]);
        menu.addItem(i + 1, utf8(genre), true, row.genre.value == genre);
        second.addItem(201 + i, utf8(genre), true, row.genre2.value == genre);
    }
    menu.addSeparator();
    menu.addItem(100, unknownItem(), true, ! row.genre.value);
    menu.addSeparator();
    second.addSeparator();
    second.addItem(200, unknownItem(), true, ! row.genre2.value);
    menu.addSubMenu("SECOND GENRE", second);
    return menu;
}

void AiPanel::genrePicked(library::SampleTags row, int id)
{
    constexpr int count = int(std::size(library::kGenres));
    if (id >= 1 && id <= count)
    {
        const std::string genre(library::kGenres[id - 1]);
        if (row.genre.value == genre)
            return;
        pick(row.genre, genre);
        saveRow(row, utf8(genre).toUpperCase());
    }
    else if (id >= 100 && id < 200)
    {
        if (! row.genre.value)
            return;
        clearByUser(row.genre);
        saveRow(row, "GENRE cleared");
    }
    else if (id >= 201 && id < 201 + count)
    {
        const std::string genre(library::kGenres[id - 201]);
        if (row.genre.value == genre)
        {
            // A second genre equal to the first is no second genre.
            clearByUser(row.genre2);
            saveRow(row, "SECOND GENRE cleared");
            return;
        }
        if (row.genre2.value == genre)
            return;
        pick(row.genre2, genre);
        saveRow(row, utf8(genre).toUpperCase());
    }
    else if (id == 200 && row.genre2.value)
    {
        clearByUser(row.genre2);
        saveRow(row, "SECOND GENRE cleared");
    }
}

juce::PopupMenu AiPanel::styleMenu(const library::SampleTags& row)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel(&look);
    const auto words = row.styleWords();
    for (const auto& group : kStyleGroups)
    {
        juce::PopupMenu sub;
        sub.setLookAndFeel(&look);
        for (int i = group.first; i <= group.last; ++i)
        {
            const std::string word(library::kStyleWords[i]);
            sub.addItem(i + 1, utf8(word), true, std::find(words.begin(), words.end(), word) != words.end());
        }
        menu.addSubMenu(group.name, sub);
    }
    menu.addSeparator();
    menu.addItem(1000, unknownItem(), true, words.empty());
    return menu;
}

void AiPanel::stylePicked(library::SampleTags row, int id)
{
    auto words = row.styleWords();
    juce::String message;
    if (id >= 1 && id <= int(std::size(library::kStyleWords)))
    {
        const std::string word(library::kStyleWords[id - 1]);
        if (const auto at = std::find(words.begin(), words.end(), word); at != words.end())
        {
            words.erase(at);
            message = utf8(word).toUpperCase() + " off";
        }
        else if (int(words.size()) < kMaxStyleWords)
        {
            words.push_back(word);
            message = utf8(word).toUpperCase() + " on";
        }
        else
        {
            setStatus("up to " + juce::String(kMaxStyleWords) + " style words on one sample", juce::Colour(kAmber),
                      false);
            return;
        }
    }
    else if (id == 1000 && ! words.empty())
    {
        words.clear();
        message = "STYLE cleared";
    }
    else
    {
        return;
    }
    const std::string text = library::styleText(words);
    if (text.empty())
        clearByUser(row.style);
    else
        pick(row.style, text);
    saveRow(row, message);
}

void AiPanel::pickKind(const library::SampleTags& row, juce::Rectangle<int> cell)
{
    showCellMenu(kindMenu(row), cell, row, &AiPanel::kindPicked);
}

void AiPanel::pickKey(const library::SampleTags& row, juce::Rectangle<int> cell)
{
    showCellMenu(keyMenu(row), cell, row, &AiPanel::keyPicked);
}

void AiPanel::pickGenre(const library::SampleTags& row, juce::Rectangle<int> cell)
{
    showCellMenu(genreMenu(row), cell, row, &AiPanel::genrePicked);
}

void AiPanel::pickStyle(const library::SampleTags& row, juce::Rectangle<int> cell)
{
    showCellMenu(styleMenu(row), cell, row, &AiPanel::stylePicked);
}

void AiPanel::pickInstrument(const library::SampleTags& row, juce::Rectangle<int> cell)
{
    const int instrument = row.instrument.value.value_or(-1);
    const int family = instrument >= 0 ? library::familyOf(instrument) : -1;
    juce::Component::SafePointer<AiPanel> safe(this);
    showInstrumentMenu(
        *this, cell, family, instrument, row.userInstrument.value.value_or(std::string()), MenuTop::none,
        &library.vocab,
        [safe, row](int, int picked, const std::string& name) {
            if (safe != nullptr)
                safe->instrumentPicked(row, picked, name);
        },
        -1);
}

void AiPanel::instrumentPicked(library::SampleTags row, int instrument, const std::string& name)
{
    if (instrument < 0)
        return;
    if (row.instrument.value == instrument && row.userInstrument.value.value_or(std::string()) == name)
        return;
    pick(row.instrument, int32_t(instrument));
    if (name.empty())
        clearByUser(row.userInstrument);
    else
        pick(row.userInstrument, name);
    saveRow(row, instrumentLabel(instrument, name).toUpperCase());
}

void AiPanel::beginBpmEdit(int row)
{
    const auto* shown = tableRow(row);
    if (shown == nullptr)
        return;
    bpmEditRow = row;
    bpmEditPath = shown->path;
    bpmScrollStart = { table.getHorizontalScrollBar().getCurrentRangeStart(),
                       table.getVerticalScrollBar().getCurrentRangeStart() };
    const auto& bpm = shown->bpm.value;
    bpmEditor.setText(bpm ? juce::String(*bpm) : juce::String(), false);
    placeBpmEditor();
    table.selectRow(row, true, true); // the row being typed in is the lit one, wherever the click went down
    bpmEditor.setVisible(true);
    bpmEditor.grabKeyboardFocus();
    bpmEditor.selectAll();
    table.repaint();
    // The table's row may take the focus back as the click that opened the field ends.
    juce::Component::SafePointer<AiPanel> safe(this);
    juce::MessageManager::callAsync([safe, path = bpmEditPath] {
        if (safe != nullptr && safe->bpmEditPath == path && ! safe->bpmEditor.hasKeyboardFocus(false))
        {
            safe->bpmEditor.grabKeyboardFocus();
            safe->bpmEditor.selectAll();
        }
    });
}

void AiPanel::placeBpmEditor()
{
    if (bpmEditRow < 0)
        return;
    const auto cell = samplesPage->getLocalArea(&table, table.getCellPosition(kColumnBpm, bpmEditRow, true));
    bpmEditor.setBounds(cell.getX() + 1, cell.getY() + 1, juce::jmax(0, cell.getWidth() - 2),
                        juce::jmax(0, cell.getHeight() - 2));
}

void AiPanel::finishBpmEdit(bool commit)
{
    if (bpmEditPath.empty() || bpmFinishing)
        return;
    bpmFinishing = true;
    const juce::String text = bpmEditor.getText().trim();
    const std::string path = std::exchange(bpmEditPath, {});
    bpmEditRow = -1;
    bpmEditor.setVisible(false);
    // The sample as the library holds it now: whatever arrived for it while the field was open stays.
    const library::SampleTags* current = commit ? library.find(path) : nullptr;
    if (current != nullptr)
    {
        library::SampleTags copy = *current;
        if (text.isNotEmpty())
        {
            const int bpm = text.getIntValue();
            if (bpm < 40 || bpm > 300)
                setStatus("BPM is 40 to 300", juce::Colour(kAmber), false);
            else if (copy.bpm.value != bpm)
            {
                pick(copy.bpm, int32_t(bpm));
                saveRow(copy, juce::String(bpm) + " BPM");
            }
        }
        else if (copy.bpm.value)
        {
            clearByUser(copy.bpm);
            saveRow(copy, "BPM cleared");
        }
    }
    bpmFinishing = false;
    table.repaint();
}

void AiPanel::scrollBarMoved(juce::ScrollBar* bar, double start)
{
    // A refresh resizes the bars' ranges and tells their listeners even when the view stays put;
    // only a real scroll takes the field away from its cell.
    const bool vertical = bar == &table.getVerticalScrollBar();
    if (! bpmEditPath.empty() && start != (vertical ? bpmScrollStart.y : bpmScrollStart.x))
        finishBpmEdit(true);
}

void AiPanel::saveRow(const library::SampleTags& row, const juce::String& message)
{
    // A row forgotten while its menu was open stays forgotten.
    if (library.find(row.path) == nullptr)
        return;
    library.upsert({ row });
    const bool saved = library.saveTags();
    refreshRows();
    if (saved)
        setStatus(message + juce::String::fromUTF8(" — saved to tags.csv"), juce::Colour(kGreen), false);
    else
        setStatus("could not write tags.csv", juce::Colour(kRed), false);
}

void AiPanel::openCellByWord(int row, const juce::String& word, const juce::String& bpmText)
{
    const int column = columnOfWord(word);
    if (column == 0)
        return;
    openCell(row, column);
    if (column == kColumnBpm && bpmText.trim().isNotEmpty() && bpmEditRow >= 0)
    {
        bpmEditor.setText(bpmText.trim(), false);
        finishBpmEdit(true);
    }
}

void AiPanel::editRowAt(int row, const juce::String& bpmText)
{
    const auto* shown = tableRow(row);
    if (shown == nullptr)
        return;
    if (bpmText.isEmpty())
        editRow(row);
    else
        openMetaEditor(*shown, bpmText);
}
} // namespace corvel::ui
