#include "corvel/project/ScenesJson.h"
#include "corvel/session/PlanText.h"

#include <functional>
#include <gtest/gtest.h>

using corvel::SceneGrid;
namespace project = corvel::project;
namespace lib = corvel::library;

namespace
{
SceneGrid read(const char* json)
{
    const auto v = juce::JSON::parse(juce::String::fromUTF8(json));
    EXPECT_TRUE(v.isObject()) << json;
    SceneGrid grid;
    grid.appendRow(); // whatever was there is replaced
    grid.cellAt(0, 0)->used = true;
    project::scenesFromJson(v, grid);
    EXPECT_EQ(grid.cells.size(), (size_t) grid.rows() * (size_t) grid.columns()) << json;
    EXPECT_EQ(grid.plans.size(), (size_t) grid.rows()) << json;
    return grid;
}

int usedCount(const SceneGrid& grid)
{
    return (int) std::count_if(grid.cells.begin(), grid.cells.end(), [](auto& c) { return c.used; });
}
} // namespace

TEST(ScenesJson, FreshGridTest)
{
    SceneGrid grid;
    EXPECT_TRUE(project::isFreshGrid(grid));
    const std::function<void(SceneGrid&)> edits[] = {
        [](auto& g) { g.columnNames[2] = "B"; },
        [](auto& g) { g.rowNames[0] = "A"; },
        [](auto& g) { g.cellAt(4, 4)->used = true; },
        [](auto& g) { g.plans[1] = lib::parsePlan("0:8"); },
        [](auto& g) { g.appendRow(); },
        [](auto& g) { g.addColumn(); },
    };
    for (const auto& edit : edits)
    {
        auto g = grid;
        edit(g);
        EXPECT_FALSE(project::isFreshGrid(g));
    }

    grid.columnNames[2] = "B";
    const auto v = project::scenesToJson(grid);
    EXPECT_TRUE(v["cells"].isArray() && v["cells"].getArray()->isEmpty());
    EXPECT_FALSE(v.hasProperty("songs"));
    EXPECT_EQ(v["cols"][2].toString(), "B");
}

TEST(ScenesJson, WritesUsedCellsWithOptionalKeysOnlyWhenSet)
{
    SceneGrid grid;
    for (int i = 0; i < 3; ++i)
        grid.appendRow();
    auto& cell = *grid.cellAt(7, 1);
    cell.used = true;
    cell.name = "drop";
    cell.running[5] = cell.running[2] = true;
    cell.variant[4] = { { 1.0, 0.5, 2, 0.5f } };
    grid.cellAt(0, 3)->used = true;
    grid.cellAt(0, 3)->silent[1] = true;
    grid.cellAt(0, 3)->knobs = true;
    grid.cellAt(0, 3)->fill = true;
    grid.plans[7] = lib::parsePlan("1:4:2");

    const auto v = project::scenesToJson(grid);
    const auto& cells = *v["cells"].getArray();
    ASSERT_EQ(cells.size(), 2);
    EXPECT_EQ((int) cells[0]["row"], 0);
    EXPECT_EQ((int) cells[0]["col"], 3);
    EXPECT_TRUE((bool) cells[0]["knobs"] && (bool) cells[0]["fill"]);
    EXPECT_EQ(juce::JSON::toString(cells[0]["silent"], true), "[1]");
    EXPECT_EQ(juce::JSON::toString(cells[1]["running"], true), "[2, 5]");
    for (const char* key : { "silent", "knobs", "fill", "fills" })
        EXPECT_FALSE(cells[1].hasProperty(key)) << key;
    EXPECT_EQ((int) cells[1]["variant"][0]["player"], 4);
    EXPECT_EQ(cells[1].getDynamicObject()->getProperties().getName(5).toString(), "session");

    ASSERT_EQ(v["songs"].getArray()->size(), 1);
    EXPECT_EQ((int) v["songs"][0]["row"], 7);
    EXPECT_EQ(v["songs"][0]["plan"].toString(), "1:4:2");

    SceneGrid back;
    project::scenesFromJson(v, back);
    EXPECT_EQ(back.rows(), 8);
    EXPECT_EQ(lib::formatPlan(back.plans[7]), "1:4:2");
    for (int r = 0; r < 7; ++r)
        EXPECT_TRUE(back.plans[(size_t) r].empty());
    EXPECT_EQ(back.cellAt(7, 1)->name, "drop");
    EXPECT_EQ(back.cellAt(7, 1)->session.version, 1);
}

TEST(ScenesJson, LenientReads)
{
    using Check = std::function<void(const SceneGrid&)>;
    const std::pair<const char*, Check> cases[] = {
        { "{}", [](auto& g) { EXPECT_TRUE(project::isFreshGrid(g)); } },
        { R"({"rows": [], "cols": ["a", 2]})",
          [](auto& g) {
              EXPECT_EQ(g.rows(), 1);
              EXPECT_EQ(g.rowNames[0], "");
              EXPECT_EQ(g.columnNames, (std::vector<std::string>{ "a", "2" }));
          } },
        { R"({"rows": "x", "cols": 3})",
          [](auto& g) {
              EXPECT_EQ(g.rows(), 5);
              EXPECT_EQ(g.columns(), 5);
          } },
        { R"({"cells": [{"row": 9, "col": -2, "name": "edge"}]})",
          [](auto& g) {
              EXPECT_EQ(g.cellAt(4, 0)->name, "edge");
              EXPECT_EQ(g.cellAt(4, 0)->session.version, 0);
              EXPECT_EQ(usedCount(g), 1);
          } },
        { R"({"cells": [{"row": 1, "session": {"version": 2}}, {"row": 2, "session": {"bpm": 99}}]})",
          [](auto& g) {
              EXPECT_FALSE(g.cellAt(1, 0)->used);
              EXPECT_TRUE(g.cellAt(2, 0)->used);
              EXPECT_EQ(g.cellAt(2, 0)->session.bpm, 99.0);
          } },
        { R"({"cells": [{"name": "first", "knobs": true}, 5, "x", [1]]})",
          [](auto& g) {
              EXPECT_EQ(g.cellAt(0, 0)->name, "first"); // non-objects do not overwrite it
              EXPECT_TRUE(g.cellAt(0, 0)->knobs);
              EXPECT_EQ(usedCount(g), 1);
          } },
        { R"({"cells": [{"running": [3, 3, 24, -1, "7"], "silent": 4}]})",
          [](auto& g) {
              const auto& c = *g.cellAt(0, 0);
              for (int i = 0; i < 24; ++i)
                  EXPECT_EQ(c.running[(size_t) i], i == 3 || i == 7) << i;
              EXPECT_FALSE(std::any_of(c.silent.begin(), c.silent.end(), [](bool b) { return b; }));
          } },
        { R"({"cells": [{"name": "a", "knobs": true, "running": [1], "silent": [2],
                         "variant": [{"player": 5, "notes": [{}]}, {"player": 6, "notes": [{}]}], "session": {"bpm": 80}},
                        {"name": "b", "running": [4], "variant": [{"player": 5}, {"player": 30, "notes": [{}]}],
                         "session": {"bpm": 90}}]})",
          [](auto& g) {
              const auto& c = *g.cellAt(0, 0);
              EXPECT_EQ(c.name, "b");
              EXPECT_FALSE(c.knobs);
              EXPECT_EQ(c.session.bpm, 90.0);
              EXPECT_TRUE(c.running[1] && c.running[4] && c.silent[2]);
              EXPECT_TRUE(c.variant[5].empty());
              EXPECT_EQ(c.variant[6].size(), 1u);
              EXPECT_TRUE(corvel::notes::sameNotes(c.variant[6], { { 0.0, 0.25, 0, 0.8f } }));
          } },
        { R"({"cells": [{"fills": [{"player": 0, "notes": [{"start": 1}]}]}]})",
          [](auto& g) { EXPECT_EQ(g.cellAt(0, 0)->fills[0][0].start, 1.0); } },
        { R"({"songs": [{"row": 4, "plan": "2:4 x 1:8"}, {"row": 5, "plan": "0:8"}, {"row": -1, "plan": "0:8"}, {"plan": "1:1"}]})",
          [](auto& g) {
              EXPECT_EQ(lib::formatPlan(g.plans[4]), "2:4 1:8");
              for (int r = 0; r < 4; ++r)
                  EXPECT_TRUE(g.plans[(size_t) r].empty()) << r;
          } },
    };
    for (const auto& [json, check] : cases)
    {
        SCOPED_TRACE(json);
        check(read(json));
    }
}

TEST(ScenesJson, HugeGridsAreCut)
{
    juce::Array<juce::var> names;
    for (int i = 0; i < 100000; ++i)
        names.add(juce::String(i));
    auto* obj = new juce::DynamicObject();
    obj->setProperty("rows", names);
    obj->setProperty("cols", names);
    SceneGrid grid;
    project::scenesFromJson(juce::var(obj), grid);
    EXPECT_EQ(grid.rows(), project::kMaxGridRows);
    EXPECT_EQ(grid.columns(), project::kMaxGridColumns);
    EXPECT_EQ(grid.rowNames.back(), std::to_string(project::kMaxGridRows - 1));
    EXPECT_EQ(grid.cells.size(), (size_t) (project::kMaxGridRows * project::kMaxGridColumns));
}
