#include "TempAppData.h"
#include "support/PanelRows.h"
#include "support/WidgetTesting.h"

#include "corvel/io/Diagnostics.h"
#include "corvel/library/WordTables.h"
#include "corvel/ui/ai/AiPanel.h"
#include "corvel/ui/widgets/Theme.h"

#include <gtest/gtest.h>

using namespace corvel;
using corvel::test::rowAt;
using corvel::test::rowWith;
using corvel::ui::AiPanel;

namespace
{
juce::String utf8(const char* text) { return juce::String::fromUTF8(text); }

const juce::Colour kGreen(0xFF5AE3AE), kAmber(0xFFF3AC49);

/** The log's lines (without their time) that begin with `prefix`. */
juce::StringArray logLines(const juce::String& prefix)
{
    juce::StringArray lines, out;
    lines.addLines(diagnostics::readAll());
    for (const auto& line : lines)
        if (const auto text = line.fromFirstOccurrenceOf("  ", false, false); text.startsWith(prefix))
            out.add(text);
    return out;
}

class PanelBands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        theme::setMode(theme::kDark);
        std::vector<library::SampleTags> rows;
        for (int i = 0; i < 10; ++i)
            rows.push_back(rowWith("/lib/k" + std::to_string(i) + ".wav", 0, i < 3 ? "house" : "techno"));
        for (int i = 0; i < 4; ++i)
            rows.push_back(rowWith("/lib/s" + std::to_string(i) + ".wav", 2, "house"));
        library.upsert(rows);
        panel = std::make_unique<AiPanel>(library);
        panel->samples().setSize(1100, 700);
    }

    juce::StringArray captions(int band) const
    {
        juce::StringArray out;
        for (const auto& entry : panel->bands[band].entries)
            out.add(entry.chip->getText());
        return out;
    }

    corvel::test::TempAppData dir;
    ui::TagLibrary library{ dir.appData() };
    std::unique_ptr<AiPanel> panel;
};
} // namespace

TEST_F(PanelBands, CountsSortAndFollowTheOtherBands)
{
    EXPECT_EQ(captions(0), juce::StringArray("KICK 10", "SNARE 4"));
    EXPECT_EQ(captions(1), juce::StringArray("HOUSE 7", "TECHNO 7")) << "a tie keeps the genres' order";

    panel->chipClicked(0, "snare");
    EXPECT_EQ(captions(0), juce::StringArray("SNARE 4", "KICK 10"));
    EXPECT_TRUE(panel->bands[0].entries[0].chip->isLit());
    EXPECT_EQ(panel->tableRows().size(), 4u);
    EXPECT_EQ(captions(1), juce::StringArray("HOUSE 4")) << "genres count the selected instrument's rows";
    panel->chipClicked(0, "snare");

    panel->toggleBandWord("genre", " TECHNO ");
    EXPECT_EQ(captions(0), juce::StringArray("KICK 7")) << "only techno rows";
    EXPECT_EQ(captions(1), juce::StringArray("TECHNO 7", "HOUSE 7")) << "the genre band keeps its counts";
    panel->chipClicked(0, "snare");
    EXPECT_EQ(captions(1), juce::StringArray("TECHNO 0", "HOUSE 4")) << "a selected genre at 0 stays, lit";
    EXPECT_TRUE(panel->bands[1].entries[0].chip->isLit());
    panel->toggleBandWord("Genre", "techno"); // the kind is compared exactly
    EXPECT_TRUE(panel->bands[1].entries[0].selected);
}

TEST_F(PanelBands, OwnWordsStandOutAndTheOverflowListsTheHiddenOnes)
{
    library::UserInstrument bell;
    bell.name = "bell";
    bell.parent = 4;
    ASSERT_EQ(library.vocab.addInstrument(bell), "");
    std::vector<library::SampleTags> styled;
    for (int i = 0; i < 20; ++i)
    {
        auto row = rowAt("/lib/st" + std::to_string(i) + ".wav");
        row.style = library::tagField(std::string(library::kStyleWords[i]), 0.8f, library::TagSource::ai);
        styled.push_back(row);
    }
    library.upsert(styled);
    panel->chipClicked(0, "snare");
    EXPECT_EQ(captions(0), juce::StringArray("SNARE 4", "BELL 0", "KICK 10"));
    const auto& own = panel->bands[0].entries[1];
    EXPECT_TRUE(own.own);
    EXPECT_EQ(own.chip->colour, theme::colours().amber);
    EXPECT_EQ(own.chip->getTooltip(), utf8("bell, a kind of percussion  ·  right-click to remove"));
    const auto remove = panel->removeMenu("bell");
    juce::PopupMenu::MenuItemIterator it(remove);
    ASSERT_TRUE(it.next());
    EXPECT_EQ(it.getItem().text, "Remove BELL");
    panel->chipClicked(0, "snare");

    panel->samples().setSize(700, 700);
    const auto& band = panel->bands[2];
    ASSERT_GT(band.hidden, 0);
    EXPECT_TRUE(band.moreChip->isVisible());
    EXPECT_EQ(band.moreChip->getText(), "+" + juce::String(band.hidden) + utf8(" ▾"));
    std::vector<std::string> names;
    const auto menu = panel->overflowMenu(2, names);
    ASSERT_EQ(int(names.size()), band.hidden);
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(names[i], band.entries[band.entries.size() - names.size() + i].name);
    const std::string picked = names.back();
    panel->chipClicked(2, picked);
    EXPECT_EQ(panel->bands[2].entries[0].name, picked) << "selected words lead";

    // A built-in chip's right click toggles it.
    panel->bands[2].entries[0].chip->onRightClick();
    EXPECT_FALSE(panel->bands[2].entries[0].selected);
}

TEST_F(PanelBands, RemovingAnOwnInstrumentLeavesItsRowsWithTheParent)
{
    library::UserInstrument bell;
    bell.name = "bell";
    bell.parent = 4;
    ASSERT_EQ(library.vocab.addInstrument(bell), "");
    std::vector<library::SampleTags> rows;
    for (int i = 0; i < 7; ++i)
    {
        auto row = rowWith("/lib/bells/bell" + std::to_string(i) + ".wav", 4);
        row.userInstrument = library::tagField(std::string("bell"), 0.9f, library::TagSource::filename);
        rows.push_back(row);
    }
    library.upsert(rows);
    ASSERT_TRUE(library.saveVocab());
    panel->chipClicked(0, "bell");
    ASSERT_EQ(panel->tableRows().size(), 7u);

    EXPECT_EQ(panel->removeVocab(std::string("bell")), 7);
    EXPECT_EQ(panel->statusText(), utf8("BELL removed — 7 rows are a plain parent again"));
    EXPECT_EQ(panel->statusColourNow(), kGreen);
    EXPECT_EQ(logLines("vocab:"), juce::StringArray("vocab: removed bell, 7 rows moved"));
    EXPECT_FALSE(library.vocabFile().existsAsFile()) << "an empty vocabulary has no file";
    const auto stored = corvel::test::readTagsCsv(library.tagsFile());
    ASSERT_NE(stored.find("/lib/bells/bell0.wav"), nullptr);
    EXPECT_EQ(stored.find("/lib/bells/bell0.wav")->instrument.value, 4);
    EXPECT_FALSE(stored.find("/lib/bells/bell0.wav")->userInstrument.value);
    EXPECT_EQ(panel->tableRows().size(), 21u) << "the removed word is no longer selected";

    panel->setStatus("before", kAmber, false);
    EXPECT_EQ(panel->removeVocab(juce::String("Gong-9")), -1);
    EXPECT_EQ(panel->statusText(), "before");
    EXPECT_EQ(logLines("vocab:").size(), 1);
}

TEST_F(PanelBands, APrefillFillsTheEditorAndANewWordIsReported)
{
    const auto p = AiPanel::parsePrefill("name=dusty;bpm=90-110;style=warm, vintage;=x;junk;family=12");
    EXPECT_EQ(p.name, juce::String("dusty"));
    EXPECT_EQ(p.bpmFrom, juce::String("90"));
    EXPECT_EQ(p.bpmTo, juce::String("110"));
    EXPECT_EQ(p.style, (std::vector<std::string>{ "warm", "vintage" }));
    EXPECT_EQ(p.family, 7);
    EXPECT_EQ(AiPanel::parsePrefill("bpm=95").bpmTo, juce::String());

    // "dusty" itself is refused: the parser reads it as the style word lo-fi.
    library::UserWord word;
    word.name = "dusty";
    panel->addOwnWord(nullptr, &word);
    EXPECT_EQ(panel->statusText(), "that is already a style word");
    EXPECT_EQ(panel->statusColourNow(), kAmber);
    EXPECT_TRUE(library.vocab.words.empty());

    word.name = "hazy";
    word.band = 1;
    word.style = { "warm", "vintage" };
    word.bpmLow = 90;
    word.bpmHigh = 110;
    panel->addOwnWord(nullptr, &word);
    EXPECT_EQ(panel->statusText(), "HAZY is yours");
    EXPECT_EQ(panel->statusColourNow(), kGreen);
    EXPECT_TRUE(library.vocabFile().loadFileAsString().contains("hazy"));
    ASSERT_FALSE(panel->bands[2].entries.empty());
    EXPECT_EQ(panel->bands[2].entries[0].name, "hazy");

    panel->addOwnWord(nullptr, &word);
    EXPECT_EQ(panel->statusText(), "that word is already yours");
    EXPECT_EQ(panel->statusColourNow(), kAmber);
    EXPECT_EQ(library.vocab.words.size(), 1u);
}

TEST_F(PanelBands, TheSamplesPageShowsChipsBandsAndTable)
{
    library::UserInstrument bell;
    bell.name = "bell";
    bell.parent = 4;
    ASSERT_EQ(library.vocab.addInstrument(bell), "");
    const juce::File loops = dir.home().getChildFile("Loops");
    loops.createDirectory();
    library.folders = { loops, dir.home().getChildFile("Old") };
    panel->rebuildChips();
    panel->refreshRows();
    const auto image = corvel::test::paintOnWindow(panel->samples());
    corvel::test::savePng(image, "ai_samples_table");
    EXPECT_TRUE(panel->allChip->isLit());
    EXPECT_TRUE(panel->folderChips[1]->outlined);
    ASSERT_EQ(panel->bands[0].entries[0].name, "bell");
    // Lit ALL, an outlined OLD and an amber own chip, by their pixels.
    const auto shows = [&image](juce::Rectangle<int> area, juce::Colour colour) {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = image.getPixelAt(x, y);
                if (std::abs(p.getRed() - colour.getRed()) < 12 && std::abs(p.getGreen() - colour.getGreen()) < 12
                    && std::abs(p.getBlue() - colour.getBlue()) < 12)
                    return true;
            }
        return false;
    };
    EXPECT_TRUE(shows(panel->bands[0].entries[0].chip->getBounds(), theme::colours().amber));
    EXPECT_FALSE(shows(panel->bands[0].entries[1].chip->getBounds(), theme::colours().amber));
    EXPECT_TRUE(shows(panel->folderChips[1]->getBounds(), theme::colours().blue));
    EXPECT_FALSE(shows(panel->folderChips[0]->getBounds(), theme::colours().blue));
}
