// Whose part a strip holds when a build puts a new sample on it without a part of its own: a part
// an earlier build wrote and nothing touched since goes with the old sample; a part the musician
// wrote, changed, launched from a cell or opened from a project stays and plays. And what a
// landing records as served: every candidate of its crates.

#include "StandInWindow.h"

#include "corvel/audio/PlayerState.h"
#include "corvel/io/Diagnostics.h"
#include "corvel/library/ServedHistory.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>

namespace
{
using Sheet = MainComponent::Sheet;

corvel::NoteList at(std::initializer_list<double> starts)
{
    corvel::NoteList notes;
    for (const double start : starts)
        notes.push_back({ start, 0.25, 0, 0.8f });
    return notes;
}

/** Strip 1 is a kick strip: a plan naming a kick with the drums writer on slot 1. */
Sheet kickPlan()
{
    Sheet sheet;
    sheet.slots[0].instrument = 0;
    sheet.roles[0] = 0;
    sheet.ok = true;
    return sheet;
}

corvel::ui::SectionResult drumsWrote(corvel::NoteList notes)
{
    corvel::ui::SectionResult result;
    result.role = 0;
    result.strips[0] = true;
    result.parts[0].notes = std::move(notes);
    result.parts[0].lengthBeats = 16.0;
    return result;
}

struct Owner : public corvel::test::StandInWindow
{
    Owner()
    {
        for (const char* name : { "kick1", "kick2" })
            taggedWav(name, 0, 1);
    }

    /** An earlier build that wrote strip 1's part. */
    void earlierBuildWrites(const corvel::NoteList& notes)
    {
        window.onPlanLanded(kickPlan());
        window.onSectionLanded(drumsWrote(notes));
        ASSERT_TRUE(corvel::notes::sameNotes(window.players()[0].notes, notes));
    }

    void buildByName()
    {
        auto& slot = window.createSettings().slots[0];
        slot.on = true;
        slot.mode = corvel::ui::CreateMode::Ai;
        corvel::library::SheetHead plan;
        plan.target.bpm = 120;
        window.buildByName(plan, {});
        ASSERT_TRUE(settleLoads());
    }

    void writerAnswersEmpty()
    {
        window.onPlanLanded(kickPlan());
        window.onSectionLanded(drumsWrote({}));
    }

    /** Stores the moment with strip 1 playing, then fires it. */
    void storeAndLaunchCell()
    {
        for (int i = 0; i < 1200 && ! running(); ++i)
            render(1);
        ASSERT_TRUE(running());
        window.storeCell(0, 0);
        window.playCell(0, 0, 0, -1);
        for (int i = 0; i < 1200 && rig.engine.launchesApplied.load() == 0; ++i)
        {
            render(1);
            tick();
        }
        ASSERT_GT(rig.engine.launchesApplied.load(), 0);
    }

    void saveAndReopen()
    {
        const auto file = appData.home().getChildFile("song.corvel");
        bool saved = false;
        window.saveProject(file, [&](bool ok) { saved = ok; });
        ASSERT_TRUE(saved);
        window.openProject(file, false);
        ASSERT_TRUE(settleLoads());
    }

    bool running() { return rig.engine.player(0).runState.load() == corvel::PlayerState::kRunning; }
};

struct History
{
    const char* what;
    std::function<void(Owner&)> leave; // what happened to strip 1's part before the build
    bool kept;
};

enum class Road
{
    byName,
    emptyWriter
};

void PrintTo(const History& history, std::ostream* out) { *out << history.what; }
void PrintTo(Road road, std::ostream* out) { *out << (road == Road::byName ? "build by name" : "empty writer answer"); }

const corvel::NoteList kPart = at({ 0.0, 1.0, 2.5 });

const History kHistories[] = {
    { "a part written by hand", [](Owner& t) { t.window.setPlayerNotes(0, kPart, 1); }, true },
    { "an earlier build's part, untouched", [](Owner& t) { t.earlierBuildWrites(kPart); }, false },
    { "an earlier build's part landed while the edit window showed it",
      [](Owner& t) {
          t.window.openEditWindow(0, corvel::ui::EditWindow::rollView);
          t.earlierBuildWrites(kPart);
          t.window.closeEditWindow();
      },
      false },
    { "an earlier build's part after one edit",
      [](Owner& t) {
          t.earlierBuildWrites(kPart);
          t.window.openEditWindow(0, corvel::ui::EditWindow::rollView);
          t.window.editor().selectAll();
          t.window.editor().nudgeSelection(1, false);
          t.window.closeEditWindow();
      },
      true },
    { "an earlier build's part after a cell launch",
      [](Owner& t) {
          t.earlierBuildWrites(kPart);
          t.storeAndLaunchCell();
      },
      true },
    { "an earlier build's part after the project was reopened",
      [](Owner& t) {
          t.earlierBuildWrites(kPart);
          t.saveAndReopen();
      },
      true },
};

class PartOwner : public Owner, public ::testing::WithParamInterface<std::tuple<History, Road>>
{
};

TEST_P(PartOwner, ABuildWithoutAPartClearsOnlyAPartABuildWroteAndNothingChanged)
{
    const auto& [history, road] = GetParam();
    history.leave(*this);
    if (HasFatalFailure())
        return;
    const auto before = window.players()[0].notes;
    ASSERT_FALSE(before.empty());
    const auto sampleBefore = window.players()[0].samplePath;

    if (road == Road::byName)
        buildByName();
    else
        writerAnswersEmpty();
    if (HasFatalFailure())
        return;
    ASSERT_FALSE(window.players()[0].samplePath.isEmpty()) << "the build placed a sample";

    if (! history.kept)
    {
        EXPECT_TRUE(window.players()[0].notes.empty()) << "no earlier build's part under the new sample";
        return;
    }
    EXPECT_TRUE(corvel::notes::sameNotes(window.players()[0].notes, before));
    if (road == Road::emptyWriter)
    {
        const auto log = corvel::diagnostics::logFile().loadFileAsString();
        EXPECT_TRUE(log.contains("strip 1: 0 notes (1-shot, playing)")) << "a kept part is the strip's part";
        EXPECT_FALSE(log.fromLastOccurrenceOf("build: drums", false, false).contains("silent"));
    }
    // The strip starts as it would with a written part.
    rig.transport.setTempo(120.0);
    for (int i = 0; i < 96000 / corvel::test::StandInRig::kBlock + 8 && ! running(); ++i)
        render(1);
    EXPECT_TRUE(running());
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<History, Road>>& param)
{
    std::string out;
    for (const char c : std::string(std::get<0>(param.param).what))
        if (std::isalnum((unsigned char) c))
            out += c;
    return out + (std::get<1>(param.param) == Road::byName ? "_byName" : "_emptyWriter");
}

INSTANTIATE_TEST_SUITE_P(Histories, PartOwner,
                         ::testing::Combine(::testing::ValuesIn(kHistories),
                                            ::testing::Values(Road::byName, Road::emptyWriter)),
                         caseName);

TEST_F(Owner, RandomFillClearsNoPart)
{
    earlierBuildWrites(kPart);
    auto& slot = window.createSettings().slots[0];
    slot.on = true;
    slot.mode = corvel::ui::CreateMode::Rnd;
    ASSERT_TRUE(window.randomizeStrip(0));
    EXPECT_TRUE(corvel::notes::sameNotes(window.players()[0].notes, kPart));
}

using Served = corvel::test::StandInWindow;

TEST_F(Served, ALandingRecordsEveryCandidateOfItsCratesInSlotThenCrateOrder)
{
    // Eight instruments of twelve rows each (one a real file) fill eight crates; instrument 11
    // has three rows only, so its crate holds all three, one of them served before.
    const int instruments[8] = { 0, 2, 4, 9, 11, 13, 14, 16 };
    corvel::library::ServedHistory earlier;
    for (int i = 0; i < 40; ++i)
        earlier.push_back(samples().getChildFile("old" + juce::String(i) + ".wav").getFullPathName().toStdString());
    Sheet sheet;
    for (int k = 0; k < 8; ++k)
    {
        const int instrument = instruments[k];
        sheet.slots[(size_t) k].instrument = instrument;
        sheet.roles[(size_t) k] = 4;
        taggedWav("real" + juce::String(k), instrument, 1);
        std::vector<corvel::library::SampleTags> rows;
        for (int r = 0; r < (instrument == 11 ? 2 : 11); ++r)
        {
            corvel::library::SampleTags row;
            row.path = samples()
                           .getChildFile("gone" + juce::String(k) + "_" + juce::String(r) + ".wav")
                           .getFullPathName()
                           .toStdString();
            row.instrument.value = instrument;
            row.kind.value = 1;
            rows.push_back(row);
        }
        if (instrument == 11)
            earlier.push_back(rows[0].path);
        window.tagLibrary().upsert(rows);
    }
    window.tagLibrary().served = earlier;
    sheet.ok = true;
    window.onPlanLanded(sheet);

    corvel::ui::SectionResult result;
    result.role = 4;
    result.strips.fill(true);
    window.onSectionLanded(result);

    auto expected = earlier;
    size_t entries = 0;
    bool repeats = false;
    for (int p = 0; p < 8; ++p)
        for (const auto& entry : window.crateOf(p))
        {
            repeats = repeats || corvel::library::wasServed(expected, entry.path.toStdString());
            corvel::library::noteServed(expected, entry.path.toStdString());
            ++entries;
        }
    ASSERT_GT(entries, 60u) << "full crates";
    ASSERT_TRUE(repeats) << "a candidate served before moves to the back";
    ASSERT_GT(earlier.size() + entries, corvel::library::kServedHistoryLimit) << "the oldest drop out";
    EXPECT_EQ(window.tagLibrary().served, expected);
    const auto onDisk = corvel::library::parseServed(window.tagLibrary().servedFile().loadFileAsString().toStdString());
    EXPECT_EQ(onDisk, expected);
    EXPECT_EQ(onDisk.size(), corvel::library::kServedHistoryLimit);
}
} // namespace
