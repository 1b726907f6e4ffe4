// The SAMPLES page's table: the rows it shows (their places in the library, in table order),
// their cells and the summary under them.
#include "corvel/ui/ai/AiPanel.h"

#include "corvel/io/Paths.h"
#include "corvel/io/Utf8Text.h"
#include "corvel/library/WordTables.h"
#include "corvel/ui/ai/SampleMetaEditor.h"
#include "corvel/ui/widgets/Theme.h"

namespace corvel::ui
{
namespace
{
constexpr juce::uint32 kBright = 0xFFEDE9F3, kSecondary = 0xFFB0A8C6, kLabel = 0xFF938AAD, kAmber = 0xFFF3AC49,
                       kGreen = 0xFF5AE3AE, kRed = 0xFFED5A6D;

juce::String utf8(const std::string& text) { return corvel::io::decodeUtf8(text); }

struct ColumnSpec
{
    const char* header;
    int width, minimum;
};
constexpr ColumnSpec kColumns[]
    = { { "FILE", 260, 120 }, { "INSTRUMENT", 110, 70 }, { "KIND", 78, 56 },  { "BPM", 52, 40 },
        { "KEY", 64, 40 },    { "GENRE", 130, 60 },      { "STYLE", 150, 60 } };
} // namespace

juce::String sampleFileText(const std::string& path)
{
    const auto last = path.rfind('/');
    if (last == std::string::npos)
        return utf8(path);
    const auto before = last == 0 ? std::string::npos : path.rfind('/', last - 1);
    return utf8(path.substr(before == std::string::npos ? last + 1 : before + 1));
}

juce::String sampleCellText(const library::SampleTags& row, int column)
{
    switch (column)
    {
    case kColumnFile:
        return sampleFileText(row.path);
    case kColumnInstrument:
    {
        const auto& i = row.instrument.value;
        if (! i || *i < 0 || *i >= library::kInstrumentCount)
            return "unknown";
        return utf8(std::string(library::kInstruments[*i].name));
    }
    case kColumnKind:
        return row.kind.value ? juce::String(*row.kind.value == 0 ? "LOOP" : "ONE-SHOT") : juce::String();
    case kColumnBpm:
        return row.bpm.value ? juce::String(*row.bpm.value) : juce::String();
    case kColumnKey:
    {
        if (! row.root.value)
            return {};
        const juce::String root = utf8(*row.root.value);
        if (! row.scale.value)
            return root;
        // Minor and major read short; the other scales say their name.
        if (*row.scale.value == "minor")
            return root + "m";
        if (*row.scale.value == "major")
            return root + " maj";
        return root + " " + utf8(*row.scale.value);
    }
    case kColumnGenre:
        if (! row.genre.value)
            return {};
        return row.genre2.value ? utf8(*row.genre.value) + "+" + utf8(*row.genre2.value) : utf8(*row.genre.value);
    case kColumnStyle:
        return row.style.value ? utf8(*row.style.value) : juce::String();
    default:
        return {};
    }
}

bool cellSetByMusician(const library::SampleTags& row, int column)
{
    switch (column)
    {
    case kColumnInstrument:
        return row.instrument.isUserSet();
    case kColumnKind:
        return row.kind.isUserSet();
    case kColumnBpm:
        return row.bpm.isUserSet();
    case kColumnKey:
        return row.root.isUserSet() || row.scale.isUserSet();
    case kColumnGenre:
        return row.genre.isUserSet() || row.genre2.isUserSet();
    case kColumnStyle:
        return row.style.isUserSet();
    default:
        return false;
    }
}

int columnOfWord(const juce::String& word)
{
    const auto w = word.trim().toLowerCase();
    if (w == "file" || w == "name")
        return kColumnFile;
    const char* const words[] = { "instrument", "kind", "bpm", "key", "genre", "style" };
    for (int i = 0; i < 6; ++i)
        if (w == words[i])
            return kColumnInstrument + i;
    return 0;
}

void AiPanel::buildTable()
{
    auto& header = table.getHeader();
    const int columnFlags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable
                            | juce::TableHeaderComponent::sortable;
    for (int i = 0; i < 7; ++i)
        header.addColumn(kColumns[i].header, i + 1, kColumns[i].width, kColumns[i].minimum, -1, columnFlags);
    header.setPopupMenuActive(false);
    header.setColour(juce::TableHeaderComponent::backgroundColourId, theme::adapt(juce::Colour(0xFF1A1820)));
    header.setColour(juce::TableHeaderComponent::textColourId, theme::adapt(juce::Colour(kLabel)));
    header.setColour(juce::TableHeaderComponent::outlineColourId, theme::colours().line);
    table.setHeaderHeight(20);
    table.setRowHeight(20);
    table.setColour(juce::ListBox::backgroundColourId, theme::colours().field);
    table.setColour(juce::ListBox::outlineColourId, theme::colours().line);
    table.setOutlineThickness(1);
    table.getVerticalScrollBar().addListener(this);
    table.getHorizontalScrollBar().addListener(this);
    samplesPage->addAndMakeVisible(table);
}

int AiPanel::getNumRows() { return int(visibleRows.size()); }

void AiPanel::paintRowBackground(juce::Graphics& g, int row, int, int, bool selected)
{
    if (selected)
        g.fillAll(theme::adapt(juce::Colour(0x409B87F5)));
    if (row % 2 == 1)
        g.fillAll(theme::adapt(juce::Colour(0x800F0D15)));
}

const library::SampleTags* AiPanel::tableRow(int row) const
{
    // Never waits: until the start-up load's rows are in, the table shows none.
    if (row < 0 || row >= int(visibleRows.size()) || ! library.rowsIn())
        return nullptr;
    const auto& rows = library.index().rows;
    const size_t at = visibleRows[size_t(row)];
    return at < rows.size() ? &rows[at] : nullptr;
}

std::vector<library::SampleTags> AiPanel::tableRows() const
{
    std::vector<library::SampleTags> copies;
    for (int i = 0; i < int(visibleRows.size()); ++i)
        if (const auto* row = tableRow(i))
            copies.push_back(*row);
    return copies;
}

void AiPanel::paintCell(juce::Graphics& g, int row, int column, int width, int height, bool)
{
    const auto* shown = tableRow(row);
    if (shown == nullptr || (column == kColumnBpm && row == bpmEditRow))
        return;
    const auto& r = *shown;
    juce::String text = sampleCellText(r, column);
    juce::Colour colour(column == kColumnFile ? kSecondary : kBright);
    if (text.isEmpty())
    {
        text = juce::String::fromUTF8("—");
        colour = juce::Colour(kLabel);
    }
    if (cellSetByMusician(r, column))
        colour = juce::Colour(kAmber);
    g.setColour(theme::adapt(colour));
    g.setFont(theme::monoFont(10.0f, 0));
    g.drawText(text, 6, 0, width - 10, height, juce::Justification::centredLeft, true);
}

void AiPanel::sortOrderChanged(int column, bool forwards)
{
    sortColumn = column >= 1 && column <= 7 ? column : 0;
    sortForwards = forwards;
    // The rows as they stand, sorted again: rows equal under the new column keep today's order.
    std::vector<const library::SampleTags*> shown;
    shown.reserve(visibleRows.size());
    for (int i = 0; i < int(visibleRows.size()); ++i)
        if (const auto* row = tableRow(i))
            shown.push_back(row);
    keepShown(library::sortedRows(std::move(shown), sortColumn, sortForwards));
    bpmEditRow = visibleRowOf(bpmEditPath);
    placeBpmEditor();
    table.updateContent();
    table.repaint();
}

int AiPanel::visibleRowOf(const std::string& path) const
{
    if (path.empty())
        return -1;
    for (int i = 0; i < int(visibleRows.size()); ++i)
        if (const auto* row = tableRow(i); row != nullptr && row->path == path)
            return i;
    return -1;
}

void AiPanel::keepShown(const std::vector<const library::SampleTags*>& shown)
{
    const auto* first = library.index().rows.data();
    visibleRows.resize(shown.size());
    for (size_t i = 0; i < shown.size(); ++i)
        visibleRows[i] = size_t(shown[i] - first);
}

void AiPanel::libraryArrived()
{
    rebuildChips();
    refreshRows();
}

void AiPanel::refreshRows()
{
    tagFilter.folder = folderFilter.isEmpty() ? std::string() : library::folderPrefix(folderFilter).toStdString();
    if (! library.rowsIn())
    {
        // The start-up load still reads the table: an empty table says so below it, and the
        // rows come with libraryArrived.
        visibleRows.clear();
        bpmEditRow = -1;
        rebuildBands();
        layoutSamplesPage();
        samplesPage->repaint();
        table.updateContent();
        table.repaint();
        return;
    }
    keepShown(library::sortedRows(library::filterRows(tagFilter, library.index()), sortColumn, sortForwards));
    bpmEditRow = visibleRowOf(bpmEditPath);
    rebuildBands();
    layoutSamplesPage();
    samplesPage->repaint();
    table.updateContent();
    table.repaint();
    // A sample the refresh hid (a filter, a forget) takes what was typed for it along.
    if (! bpmEditPath.empty() && bpmEditRow < 0)
        finishBpmEdit(true);
}

void AiPanel::editRow(int row)
{
    if (const auto* shown = tableRow(row))
        openMetaEditor(*shown, {});
}

void AiPanel::metaEdited(const library::SampleTags& row)
{
    library.upsert({ row });
    const bool saved = library.saveTags();
    refreshRows();
    if (saved)
        setStatus("saved to tags.csv", juce::Colour(kGreen), false);
    else
        setStatus("could not write tags.csv", juce::Colour(kRed), false);
}

void AiPanel::paintLibrarySummary(juce::Graphics& g, juce::Rectangle<int> area)
{
    const auto line = librarySummary();
    g.setColour(theme::adapt(line.colour));
    g.setFont(theme::monoFont(11.0f, 0));
    g.drawText(line.text, area, juce::Justification::centredRight, true);
}

AiPanel::Summary AiPanel::librarySummary() const
{
    if (! library.rowsIn())
        return { juce::String::fromUTF8("loading the library…"), juce::Colour(kLabel) };
    // The whole library's count, whatever the table shows.
    const auto count = library.index().count();
    if (count == 0)
        return { "no samples indexed", juce::Colour(kAmber) };
    return { juce::String(int64_t(count)) + " samples indexed", juce::Colour(kGreen) };
}

void AiPanel::openMetaEditor(const library::SampleTags& row, const juce::String& bpmText)
{
    juce::Component::SafePointer<AiPanel> safe(this);
    auto* editor = SampleMetaEditor::show(
        row,
        [safe, opened = row](const library::SampleTags& edited) {
            if (safe == nullptr)
                return;
            // Only what the musician changed goes onto the row as the library holds it now.
            const auto* current = safe->library.find(edited.path);
            auto tags = current != nullptr ? *current : opened;
            tags.takeEdits(opened, edited);
            safe->metaEdited(tags);
        },
        this, &library.vocab);
    if (editor != nullptr && bpmText.isNotEmpty())
    {
        editor->setBpmText(bpmText);
        editor->save();
    }
}

void AiPanel::sortByWord(const juce::String& word, bool forwards)
{
    // The header tells its listeners later; the hook's caller reads the order at once, and the
    // late repeat sorts an already sorted table.
    if (const int column = columnOfWord(word); column > 0)
    {
        table.getHeader().setSortColumnId(column, forwards);
        sortOrderChanged(column, forwards);
    }
}
} // namespace corvel::ui
