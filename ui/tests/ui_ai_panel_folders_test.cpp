#include "TaggerFixture.h"
#include "support/PanelRows.h"
#include "support/RecordingSystem.h"

#include "corvel/io/Paths.h"
#include "corvel/ui/ai/AiPanel.h"
#include "corvel/ui/widgets/FileDialogs.h"
#include "corvel/ui/widgets/Theme.h"

#include <gtest/gtest.h>

using namespace corvel;
using namespace corvel::test;
using corvel::ui::AiPanel;

namespace
{
juce::String utf8(const char* text) { return juce::String::fromUTF8(text); }

const juce::Colour kGreen(0xFF5AE3AE), kAmber(0xFFF3AC49), kRed(0xFFED5A6D);

std::string keyOf(const juce::File& f) { return library::pathKey(f.getFullPathName()); }

/** A 40-row library: 12 under Loops (present), 3 under Old (gone), 5 under the sibling Loops2, 20 elsewhere. */
class PanelFolders : public TaggerFixture
{
protected:
    void SetUp() override
    {
        TaggerFixture::SetUp();
        theme::setMode(theme::kDark);
        root = dir.home().getChildFile("Samples");
        loops = root.getChildFile("Loops");
        old = root.getChildFile("Old");
        loops.createDirectory();
        root.getChildFile("Loops2").createDirectory();
        std::vector<library::SampleTags> rows;
        const auto add = [&rows](const juce::File& folder, int n) {
            for (int i = 0; i < n; ++i)
                rows.push_back(rowAt(keyOf(folder) + "/s" + std::to_string(i) + ".wav"));
        };
        add(loops, 12);
        add(old, 3);
        add(root.getChildFile("Loops2"), 5);
        add(root.getChildFile("Else"), 20);
        library.upsert(rows);
        library.folders = { loops, old };
        panel = std::make_unique<AiPanel>(library);
        panel->setSize(900, 630);
        panel->samples().setSize(1100, 700);
    }

    juce::StringArray chipCaptions() const
    {
        juce::StringArray captions(panel->allChip->getText());
        for (const auto& chip : panel->folderChips)
            captions.add(chip->getText());
        return captions;
    }

    juce::File root, loops, old;
    ui::TagLibrary library{ dir.appData() };
    std::unique_ptr<AiPanel> panel;
    RecordingSystem system;
    ui::ScopedSystem seam{ system };
};

/** Answers the folder and file choosers as told and records what they were asked. */
struct Choosers
{
    Choosers()
    {
        ui::dialogs::setOpenHandler([this](const juce::String& title, const juce::File&, const juce::String& patterns,
                                           ui::dialogs::FileCallback done) {
            asked.add(title + " | " + patterns);
            done(answer);
        });
        ui::dialogs::setFolderHandler(
            [this](const juce::String& title, const juce::File&, const juce::String&, ui::dialogs::FileCallback done) {
                asked.add(title);
                done(answer);
            });
    }
    ~Choosers()
    {
        ui::dialogs::setOpenHandler({});
        ui::dialogs::setFolderHandler({});
    }
    juce::File answer;
    juce::StringArray asked;
};
} // namespace

TEST_F(PanelFolders, ChipsNameTheFoldersAndNarrowTheTable)
{
    EXPECT_EQ(chipCaptions(), juce::StringArray("ALL 40", "LOOPS 12", utf8("OLD 3 · AWAY")));
    EXPECT_FALSE(panel->folderChips[0]->outlined);
    EXPECT_TRUE(panel->folderChips[1]->outlined);
    EXPECT_EQ(panel->folderChips[1]->getTooltip(), old.getFullPathName() + "  (not on this computer right now)");
    EXPECT_EQ(panel->folderChips[0]->getTooltip(), loops.getFullPathName());
    EXPECT_EQ(panel->allChip->getTooltip(), "every folder");
    EXPECT_TRUE(panel->allChip->isLit());

    panel->folderChips[0]->onClick();
    EXPECT_TRUE(panel->folderChips[0]->isLit());
    EXPECT_FALSE(panel->folderChips[1]->isLit() || panel->allChip->isLit());
    EXPECT_EQ(panel->tableRows().size(), 12u) << "the sibling Loops2 stays out";
    EXPECT_TRUE(panel->pageForgetButton->enabled);

    panel->allChip->onClick();
    EXPECT_TRUE(panel->allChip->isLit());
    EXPECT_EQ(panel->tableRows().size(), 40u);
    panel->showFolderAt(2);
    EXPECT_EQ(panel->tableRows().size(), 3u);
    for (const int n : { 0, 3 })
    {
        panel->showFolderAt(n);
        EXPECT_TRUE(panel->allChip->isLit()) << n;
    }
}

TEST_F(PanelFolders, ForgetAsksFirstAndKeepsTheSiblingFolder)
{
    panel->askForget(false, true);
    EXPECT_EQ(panel->statusText(), "pick a folder chip, or choose a folder, to forget it");
    EXPECT_EQ(panel->statusColourNow(), kAmber);
    panel->askForget(false, false);
    EXPECT_EQ(panel->statusText(), "choose a folder first, then forget it");
    EXPECT_TRUE(system.boxes.empty());

    panel->setFolderFilter(loops.getFullPathName());
    panel->askForget(false, true);
    ASSERT_EQ(system.boxes.size(), 1u);
    EXPECT_EQ(system.boxes[0].title, "Forget these tags?");
    EXPECT_EQ(system.boxes[0].message,
              utf8("This deletes 12 rows under Loops.\n\nThe samples themselves are untouched — only what "
                   "this app worked out about them. Re-analysing costs another run."));
    EXPECT_EQ(system.boxes[0].buttons, juce::StringArray("OK", "Cancel"));
    system.answer(1);
    EXPECT_EQ(library.index().count(), 40u);

    panel->askForget(false, true);
    system.answer(0);
    EXPECT_EQ(library.index().count(), 28u);
    EXPECT_EQ(panel->statusText(), "12 forgotten, 28 left");
    EXPECT_EQ(panel->statusColourNow(), kGreen);
    EXPECT_EQ(readTagsCsv(library.tagsFile()).count(), 28u);
    EXPECT_NE(library.find(keyOf(root) + "/Loops2/s0.wav"), nullptr);
    EXPECT_EQ(chipCaptions(), juce::StringArray("ALL 28", utf8("OLD 3 · AWAY")));
    EXPECT_TRUE(panel->allChip->isLit());

    // With the table's file blocked the counts still stand, in red.
    ASSERT_TRUE(library.tagsFile().getSiblingFile("tags.csv.writing").createDirectory());
    panel->forgetFolder(old.getFullPathName());
    EXPECT_EQ(panel->statusText(), utf8("3 forgotten, 25 left — could not write tags.csv"));
    EXPECT_EQ(panel->statusColourNow(), kRed);
    ASSERT_TRUE(library.tagsFile().getSiblingFile("tags.csv.writing").deleteRecursively());

    panel->askForget(true, false);
    ASSERT_EQ(system.boxes.size(), 3u);
    EXPECT_TRUE(system.boxes[2].message.startsWith("This deletes every one of the 25 rows in the library."));
    system.answer(0);
    EXPECT_EQ(library.index().count(), 0u);
    EXPECT_TRUE(library.folders.empty());
    panel->askForget(true, true);
    EXPECT_EQ(panel->statusText(), "nothing indexed there");
    EXPECT_EQ(system.boxes.size(), 3u);
}

TEST_F(PanelFolders, ChoosingAFolderAndImportingATable)
{
    Choosers choosers;
    choosers.answer = loops;
    panel->chooseFolderButton->onClick();
    EXPECT_EQ(panel->chosenFolder, loops.getFullPathName());
    choosers.answer = loops.getChildFile("missing");
    panel->chooseFolderButton->onClick();
    EXPECT_EQ(panel->chosenFolder, loops.getFullPathName()) << "no folder, no change";

    library::SampleIndex other;
    for (int i = 0; i < 5; ++i)
        other.upsert({ rowAt("/elsewhere/n" + std::to_string(i) + ".wav") });
    other.upsert({ rowAt(keyOf(loops) + "/s0.wav") });
    const juce::File csv = dir.home().getChildFile("other.csv");
    ASSERT_TRUE(csv.replaceWithText(juce::String::fromUTF8(other.toCsv().c_str())));
    panel->setFolderFilter(loops.getFullPathName());
    choosers.answer = csv;
    panel->importButton->onClick();
    EXPECT_EQ(choosers.asked,
              juce::StringArray("A folder of samples", "A folder of samples", "A tags.csv from another build | *.csv"));
    EXPECT_EQ(panel->statusText(), "5 new, 45 in total");
    EXPECT_EQ(panel->statusColourNow(), kGreen);
    EXPECT_TRUE(panel->allChip->isLit());
    EXPECT_EQ(panel->tableRows().size(), 45u);

    // Larger than any table Corvel writes: refused unread.
    const juce::File huge = dir.home().getChildFile("huge.csv");
    ASSERT_TRUE(huge.create());
    ASSERT_EQ(truncate(huge.getFullPathName().toRawUTF8(), ui::kMaxTagsBytes + 1), 0);
    panel->importFrom(huge);
    EXPECT_EQ(panel->statusText(), "could not read huge.csv");
    EXPECT_EQ(panel->statusColourNow(), kRed);
    EXPECT_EQ(library.index().count(), 45u);

    panel->analyzeFolder("/no/such/folder", false);
    EXPECT_EQ(panel->statusText(), "not a folder: /no/such/folder");
}

TEST_F(PanelFolders, AFolderWithItsSeparatorOrTheRootIsTheSameFolder)
{
    const juce::String slashed = loops.getFullPathName() + "/";
    panel->setFolderFilter(slashed);
    EXPECT_EQ(panel->tableRows().size(), 12u);
    EXPECT_TRUE(panel->folderChips[0]->isLit());

    // An analysis handed the folder with its separator shows and lights that folder.
    std::vector<library::SampleTags> fresh{ rowAt(keyOf(loops) + "/new.wav") };
    panel->takeParsedRows(slashed, fresh, {});
    EXPECT_EQ(panel->tableRows().size(), 13u);
    EXPECT_EQ(library.folders.size(), 2u) << "no second entry for the same folder";
    EXPECT_TRUE(panel->folderChips[0]->isLit());

    panel->askForget(false, true);
    ASSERT_EQ(system.boxes.size(), 1u);
    EXPECT_TRUE(system.boxes[0].message.startsWith("This deletes 13 rows under Loops.")) << system.boxes[0].message;
    system.answer(0);
    EXPECT_EQ(library.index().count(), 28u);
    EXPECT_EQ(library.folders.size(), 1u);

    // The root holds every row.
    library.folders.push_back(juce::File("/"));
    panel->rebuildChips();
    EXPECT_EQ(panel->folderChips.back()->getText(), "/ 28");
    panel->setFolderFilter("/");
    EXPECT_EQ(panel->tableRows().size(), 28u);
    EXPECT_TRUE(panel->folderChips.back()->isLit());
    EXPECT_EQ(panel->forgetFolder("/"), 28);
    EXPECT_EQ(library.index().count(), 0u);
}
