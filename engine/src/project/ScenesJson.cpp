#include "corvel/project/ScenesJson.h"

#include "corvel/project/JsonGetters.h"
#include "corvel/project/NoteJson.h"
#include "corvel/project/SessionJson.h"
#include "corvel/session/PlanText.h"

#include <algorithm>

namespace corvel::project
{
namespace
{
juce::var textArray(const std::vector<std::string>& names)
{
    juce::Array<juce::var> array;
    for (const auto& n : names)
        array.add(juce::String::fromUTF8(n.c_str()));
    return array;
}

juce::var playerIndices(const PlayerFlags& flags)
{
    juce::Array<juce::var> array;
    for (int i = 0; i < kPlayerCount; ++i)
        if (flags[(size_t) i])
            array.add(i);
    return array;
}

bool anyNotes(const PlayerNoteLists& lists)
{
    return std::any_of(lists.begin(), lists.end(), [](const NoteList& l) { return !l.empty(); });
}

juce::var playerLists(const PlayerNoteLists& lists)
{
    juce::Array<juce::var> array;
    for (int i = 0; i < kPlayerCount; ++i)
    {
        if (lists[(size_t) i].empty())
            continue;
        auto* obj = new juce::DynamicObject();
        obj->setProperty("player", i);
        obj->setProperty("notes", notesToJson(lists[(size_t) i]));
        array.add(juce::var(obj));
    }
    return array;
}

juce::var cellToJson(const SceneCell& cell, int row, int column)
{
    auto* obj = new juce::DynamicObject();
    obj->setProperty("row", row);
    obj->setProperty("col", column);
    obj->setProperty("name", juce::String::fromUTF8(cell.name.c_str()));
    obj->setProperty("running", playerIndices(cell.running));
    if (std::find(cell.silent.begin(), cell.silent.end(), true) != cell.silent.end())
        obj->setProperty("silent", playerIndices(cell.silent));
    if (cell.knobs)
        obj->setProperty("knobs", true);
    if (cell.fill)
        obj->setProperty("fill", true);
    if (anyNotes(cell.variant))
        obj->setProperty("variant", playerLists(cell.variant));
    if (anyNotes(cell.fills))
        obj->setProperty("fills", playerLists(cell.fills));
    obj->setProperty("session", sessionToJson(cell.session));
    return juce::var(obj);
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
    if (!sessionFromJson(item["session"], cell.session, ignored))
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

juce::var scenesToJson(const SceneGrid& grid)
{
    auto* obj = new juce::DynamicObject();
    obj->setProperty("rows", textArray(grid.rowNames));
    obj->setProperty("cols", textArray(grid.columnNames));

    juce::Array<juce::var> cells;
    for (int r = 0; r < grid.rows(); ++r)
        for (int c = 0; c < grid.columns(); ++c)
            if (const auto* cell = grid.cellAt(r, c); cell->used)
                cells.add(cellToJson(*cell, r, c));
    obj->setProperty("cells", cells);

    juce::Array<juce::var> songs;
    for (int r = 0; r < grid.rows(); ++r)
    {
        if (grid.plans[(size_t) r].empty())
            continue;
        auto* song = new juce::DynamicObject();
        song->setProperty("row", r);
        song->setProperty("plan", juce::String::fromUTF8(library::formatPlan(grid.plans[(size_t) r]).c_str()));
        songs.add(juce::var(song));
    }
    if (!songs.isEmpty())
        obj->setProperty("songs", songs);
    return juce::var(obj);
}

void scenesFromJson(const juce::var& object, SceneGrid& grid)
{
    SceneGrid read;
    readNames(object["rows"], read.rowNames, kMaxGridRows);
    readNames(object["cols"], read.columnNames, kMaxGridColumns);
    read.cells.assign((size_t) read.rows() * (size_t) read.columns(), SceneCell {});
    read.plans.assign((size_t) read.rows(), SongPlan {});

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
    const auto named = [](const std::string& n) { return !n.empty(); };
    if (std::any_of(grid.rowNames.begin(), grid.rowNames.end(), named)
        || std::any_of(grid.columnNames.begin(), grid.columnNames.end(), named))
        return false;
    if (std::any_of(grid.cells.begin(), grid.cells.end(), [](const SceneCell& c) { return c.used; }))
        return false;
    return std::all_of(grid.plans.begin(), grid.plans.end(), [](const SongPlan& p) { return p.empty(); });
}
} // namespace corvel::project
