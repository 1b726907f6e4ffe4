#include "corvel/project/ScenesJson.h"

#include "corvel/io/Utf8Text.h"
#include "corvel/project/JsonGetters.h"
#include "corvel/project/NoteJson.h"
#include "corvel/project/SessionJson.h"
#include "corvel/session/PlanText.h"

#include "JsonSink.h"
#include "ProjectWriters.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace corvel::project
{
namespace
{
void writeTexts(JsonSink& sink, const std::vector<std::string>& names)
{
    sink.beginArray();
    for (const auto& n : names)
        sink.text(corvel::io::decodeUtf8(n));
    sink.endArray();
}

void writePlayerIndices(JsonSink& sink, const PlayerFlags& flags)
{
    sink.beginArray();
    for (int i = 0; i < kPlayerCount; ++i)
        if (flags[(size_t) i])
            sink.integer(i);
    sink.endArray();
}

bool anyNotes(const PlayerNoteLists& lists)
{
    return std::any_of(lists.begin(), lists.end(), [](const NoteList& l) { return ! l.empty(); });
}

void writePlayerLists(JsonSink& sink, const PlayerNoteLists& lists)
{
    sink.beginArray();
    for (int i = 0; i < kPlayerCount; ++i)
    {
        if (lists[(size_t) i].empty())
            continue;
        sink.beginObject();
        sink.key("player");
        sink.integer(i);
        sink.key("notes");
        writeNotes(sink, lists[(size_t) i]);
        sink.endObject();
    }
    sink.endArray();
}

void writeCell(JsonSink& sink, const SceneCell& cell, int row, int column)
{
    sink.beginObject();
    sink.key("row");
    sink.integer(row);
    sink.key("col");
    sink.integer(column);
    sink.key("name");
    sink.text(corvel::io::decodeUtf8(cell.name));
    sink.key("running");
    writePlayerIndices(sink, cell.running);
    if (std::find(cell.silent.begin(), cell.silent.end(), true) != cell.silent.end())
    {
        sink.key("silent");
        writePlayerIndices(sink, cell.silent);
    }
    if (cell.knobs)
    {
        sink.key("knobs");
        sink.boolean(true);
    }
    if (cell.fill)
    {
        sink.key("fill");
        sink.boolean(true);
    }
    if (anyNotes(cell.variant))
    {
        sink.key("variant");
        writePlayerLists(sink, cell.variant);
    }
    if (anyNotes(cell.fills))
    {
        sink.key("fills");
        writePlayerLists(sink, cell.fills);
    }
    sink.key("session");
    writeSession(sink, cell.session);
    sink.endObject();
}

// Returns the names, or nothing when the property is not an array; an empty array still gives one.
bool readNames(const juce::var& property, std::vector<std::string>& names, int maxCount)
{
    const auto* items = property.getArray();
    if (items == nullptr)
        return false;
    names.clear();
    for (const auto& item : *items)
        if ((int) names.size() < maxCount)
            names.push_back(item.toString().toStdString());
    if (names.empty())
        names.emplace_back();
    return true;
}

void setFlags(const juce::var& property, PlayerFlags& flags)
{
    if (const auto* items = property.getArray())
        for (const auto& item : *items)
            if (const int player = clampedInt(item); player >= 0 && player < kPlayerCount)
                flags[(size_t) player] = true;
}

void readPlayerLists(const juce::var& property, PlayerNoteLists& lists)
{
    const auto* items = property.getArray();
    if (items == nullptr)
        return;
    for (const auto& item : *items)
    {
        const int player = getInt(item, "player", -1);
        if (player < 0 || player >= kPlayerCount)
            continue;
        auto& list = lists[(size_t) player];
        list.clear();
        appendNotesFromJson(item["notes"], list);
    }
}

void readCell(const juce::var& item, SceneGrid& grid)
{
    const int row = std::clamp(getInt(item, "row", 0), 0, grid.rows() - 1);
    const int column = std::clamp(getInt(item, "col", 0), 0, grid.columns() - 1);
    auto& cell = *grid.cellAt(row, column);

    juce::String ignored; // a cell from a newer version stays empty; the rest of the grid loads
    if (! sessionFromJson(item["session"], cell.session, ignored))
        return;
    cell.used = true;
    cell.name = item["name"].toString().toStdString();
    cell.knobs = getBool(item, "knobs", false);
    cell.fill = getBool(item, "fill", false);
    setFlags(item["running"], cell.running);
    setFlags(item["silent"], cell.silent);
    readPlayerLists(item["variant"], cell.variant);
    readPlayerLists(item["fills"], cell.fills);
}
} // namespace

void writeScenes(JsonSink& sink, const SceneGrid& grid)
{
    sink.beginObject();
    sink.key("rows");
    writeTexts(sink, grid.rowNames);
    sink.key("cols");
    writeTexts(sink, grid.columnNames);

    sink.key("cells");
    sink.beginArray();
    std::vector<std::pair<int, int>> used;
    for (int r = 0; r < grid.rows(); ++r)
        for (int c = 0; c < grid.columns(); ++c)
            if (grid.cellAt(r, c)->used)
                used.emplace_back(r, c);
    sink.elements(used.size(), [&grid, &used](JsonSink& into, size_t i) {
        const auto [r, c] = used[i];
        writeCell(into, *grid.cellAt(r, c), r, c);
    });
    sink.endArray();

    const bool anyPlan
        = std::any_of(grid.plans.begin(), grid.plans.end(), [](const SongPlan& p) { return ! p.empty(); });
    if (anyPlan)
    {
        sink.key("songs");
        sink.beginArray();
        for (int r = 0; r < grid.rows(); ++r)
        {
            if (grid.plans[(size_t) r].empty())
                continue;
            sink.beginObject();
            sink.key("row");
            sink.integer(r);
            sink.key("plan");
            sink.text(corvel::io::decodeUtf8(library::formatPlan(grid.plans[(size_t) r])));
            sink.endObject();
        }
        sink.endArray();
    }
    sink.endObject();
}

juce::var scenesToJson(const SceneGrid& grid)
{
    VarSink tree;
    writeScenes(tree, grid);
    return tree.result;
}

void scenesFromJson(const juce::var& object, SceneGrid& grid)
{
    SceneGrid read;
    readNames(object["rows"], read.rowNames, kMaxGridRows);
    readNames(object["cols"], read.columnNames, kMaxGridColumns);
    read.cells.assign((size_t) read.rows() * (size_t) read.columns(), SceneCell{});
    read.plans.assign((size_t) read.rows(), SongPlan{});

    if (const auto* cells = object["cells"].getArray())
        for (const auto& item : *cells)
            if (isJsonObject(item)) // anything else would land on cell (0, 0) and overwrite it
                readCell(item, read);

    if (const auto* songs = object["songs"].getArray())
        for (const auto& song : *songs)
        {
            const int row = getInt(song, "row", -1);
            if (read.validRow(row))
                read.plans[(size_t) row] = library::parsePlan(song["plan"].toString().toStdString());
        }

    grid = std::move(read);
}

bool isFreshGrid(const SceneGrid& grid)
{
    if (grid.rows() != SceneGrid::kFreshRows || grid.columns() != SceneGrid::kFreshColumns)
        return false;
    const auto named = [](const std::string& n) { return ! n.empty(); };
    if (std::any_of(grid.rowNames.begin(), grid.rowNames.end(), named)
        || std::any_of(grid.columnNames.begin(), grid.columnNames.end(), named))
        return false;
    if (std::any_of(grid.cells.begin(), grid.cells.end(), [](const SceneCell& c) { return c.used; }))
        return false;
    return std::all_of(grid.plans.begin(), grid.plans.end(), [](const SongPlan& p) { return p.empty(); });
}
} // namespace corvel::project
