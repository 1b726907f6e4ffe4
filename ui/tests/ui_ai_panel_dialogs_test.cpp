#include "AudioTestEnv.h"
#include "support/PanelRows.h"
#include "support/WidgetTesting.h"

#include "TempAppData.h"
#include "corvel/ui/ai/AiPanel.h"
#include "corvel/ui/ai/VocabEditor.h"
#include "corvel/ui/widgets/Theme.h"

#include <gtest/gtest.h>

using namespace corvel;
using corvel::test::rowAt;
using corvel::ui::AiPanel;
using corvel::ui::VocabEditor;

namespace
{
class PanelDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        theme::setMode(theme::kDark);
        auto row = rowAt("/lib/a.wav");
        row.bpm = library::tagField(int32_t(100), 0.9f, library::TagSource::filename);
        library.upsert({ row });
        panel = std::make_unique<AiPanel>(library);
        panel->setSize(900, 630);
        panel->samples().setSize(1100, 700);
        panel->addToDesktop(0);
        panel->setVisible(true);
    }

    void TearDown() override
    {
        if (auto* editor = panel->lastVocabEditor.getComponent())
            editor->close();
        corvel::test::drainMessages();
    }

    corvel::test::TempAppData dir;
    ui::TagLibrary library{ dir.appData() };
    std::unique_ptr<AiPanel> panel;
};
} // namespace

TEST_F(PanelDialogs, TheMetadataDialogSavesATypedTempoAtOnce)
{
    CORVEL_NEEDS_DISPLAY();
    panel->editRowAt(0, "120");
    EXPECT_EQ(library.find("/lib/a.wav")->bpm.value, 120);
    EXPECT_EQ(library.find("/lib/a.wav")->bpm.source, library::TagSource::user);
    EXPECT_EQ(panel->statusText(), "saved to tags.csv");
    EXPECT_EQ(corvel::test::readTagsCsv(library.tagsFile()).find("/lib/a.wav")->bpm.value, 120);
    panel->editRowAt(5, "130"); // no such row
    EXPECT_EQ(library.find("/lib/a.wav")->bpm.value, 120);
    corvel::test::drainMessages();
}

TEST_F(PanelDialogs, TheVocabularyEditorOpensForItsBandAndTakesAPrefill)
{
    CORVEL_NEEDS_DISPLAY();
    panel->addVocabByKind(" Style ", {}, false);
    ASSERT_NE(panel->lastVocabEditor.getComponent(), nullptr);
    EXPECT_EQ(panel->lastVocabEditor->kind(), VocabEditor::styleWord);
    panel->lastVocabEditor->close();
    panel->addVocabByKind("mood", {}, false);
    ASSERT_NE(panel->lastVocabEditor.getComponent(), nullptr);
    EXPECT_EQ(panel->lastVocabEditor->kind(), VocabEditor::genreWord);
    panel->lastVocabEditor->close();

    panel->addVocabByKind("style", "name=dusty;bpm=90-110;style=warm, vintage", false);
    auto* editor = panel->lastVocabEditor.getComponent();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->nameField.getText(), "dusty");
    EXPECT_EQ(editor->bpmFromField.getText(), "90");
    EXPECT_EQ(editor->bpmToField.getText(), "110");
    editor->close();

    panel->addVocabByKind("style", "name=hazy;bpm=90-110;style=warm, vintage", true);
    EXPECT_EQ(panel->statusText(), "HAZY is yours");
    ASSERT_NE(library.vocab.findWord("hazy"), nullptr);
    EXPECT_EQ(library.vocab.findWord("hazy")->style, (std::vector<std::string>{ "warm", "vintage" }));
    EXPECT_EQ(library.vocab.findWord("hazy")->bpmLow, 90);
}

TEST_F(PanelDialogs, AClickOnAnotherTempoCellOnScreenOpensThatCell)
{
    CORVEL_NEEDS_DISPLAY();
    // On screen the field's focus loss arrives through the message queue, after the click that
    // caused it has already opened the next cell.
    auto keep = corvel::test::rowAt("/lib/b.wav");
    keep.bpm = library::tagField(int32_t(130), 0.9f, library::TagSource::filename);
    library.upsert({ keep });
    panel->refreshRows();
    panel->sortByWord("bpm", true);
    auto& page = panel->samples();
    page.addToDesktop(0);
    page.setVisible(true);
    ASSERT_EQ(panel->tableRows()[0].path, "/lib/a.wav");
    panel->beginBpmEdit(0);
    ASSERT_TRUE(corvel::test::pumpUntil([&] { return panel->bpmEditor.hasKeyboardFocus(true); }));
    panel->bpmEditor.setText("150", false); // a.wav moves below b.wav once saved

    panel->table.grabKeyboardFocus(); // the mouse goes down on b.wav's row
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), { 10, 10 }, juce::ModifierKeys(), 1.0f,
                             0, 0, 0, 0, &panel->table, &panel->table, now, { 10, 10 }, now, 1, false);
    panel->cellClicked(1, ui::kColumnBpm, e);
    EXPECT_TRUE(corvel::test::pumpUntil([&] { return library.find("/lib/a.wav")->bpm.value == 150; }));
    corvel::test::drainMessages();
    ASSERT_GE(panel->bpmEditingRow(), 0) << "the field is open on the cell that was clicked";
    EXPECT_EQ(panel->tableRows()[size_t(panel->bpmEditingRow())].path, "/lib/b.wav");
    EXPECT_TRUE(panel->bpmEditor.isVisible());
    EXPECT_TRUE(panel->table.isRowSelected(panel->bpmEditingRow())) << "the row typed in is the lit one";
    EXPECT_EQ(panel->bpmEditor.getText(), "130");
    panel->finishBpmEdit(false);
    page.removeFromDesktop();
}
