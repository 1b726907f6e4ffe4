#include "AudioTestEnv.h"
#include "TaggerFixture.h"
#include "support/PanelRows.h"

#include "corvel/ui/ai/AiPanel.h"
#include "corvel/ui/strip/InstrumentMenu.h"
#include "corvel/ui/widgets/Theme.h"

#include <gtest/gtest.h>

using namespace corvel;
using namespace corvel::test;
using corvel::ui::AiPanel;

namespace
{
juce::String utf8(const char* text) { return juce::String::fromUTF8(text); }

const juce::String kSaved = utf8(" — saved to tags.csv");
const juce::String kUnknown = utf8("—  (unknown)");
const juce::Colour kGreen(0xFF5AE3AE), kAmber(0xFFF3AC49), kRed(0xFFED5A6D);

struct Item
{
    int id;
    juce::String text;
    bool ticked;
};

std::vector<Item> itemsOf(const juce::PopupMenu& menu)
{
    std::vector<Item> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        if (! item.isSeparator)
            items.push_back({ item.itemID, item.text, item.isTicked });
    }
    return items;
}

const juce::PopupMenu* subMenuOf(const juce::PopupMenu& menu, const juce::String& name)
{
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().text == name)
            return it.getItem().subMenu.get();
    return nullptr;
}

std::vector<int> tickedIds(const std::vector<Item>& items)
{
    std::vector<int> ids;
    for (const auto& item : items)
        if (item.ticked)
            ids.push_back(item.id);
    return ids;
}

class TagMenus : public TaggerFixture
{
protected:
    void SetUp() override
    {
        TaggerFixture::SetUp();
        theme::setMode(theme::kDark);
        panel->samples().setSize(1000, 700);
        auto plain = rowAt("/lib/Pack/plain.wav");
        auto keyed = rowAt("/lib/Pack/keyed.wav");
        keyed.root = library::tagField(std::string("Bb"), 0.9f, library::TagSource::filename);
        keyed.scale = library::tagField(std::string("minor"), 0.9f, library::TagSource::filename);
        keyed.bpm = library::tagField(int32_t(120), 0.9f, library::TagSource::filename);
        keyed.genre = library::tagField(std::string("house"), 0.8f, library::TagSource::ai);
        keyed.style = library::tagField(std::string("warm dark"), 0.8f, library::TagSource::ai);
        library.upsert({ plain, keyed });
        panel->refreshRows();
    }

    const library::SampleTags& row(int r) const
    {
        static const library::SampleTags none;
        const auto* shown = panel->tableRow(r);
        return shown != nullptr ? *shown : none;
    }

    /** The row as tags.csv holds it now. */
    library::SampleTags stored(const std::string& path) const
    {
        const auto index = readTagsCsv(library.tagsFile());
        const auto* found = index.find(path);
        return found != nullptr ? *found : library::SampleTags{};
    }

    ui::TagLibrary library{ dir.appData() };
    std::unique_ptr<AiPanel> panel = std::make_unique<AiPanel>(library);
    const std::string plainPath = "/lib/Pack/plain.wav", keyedPath = "/lib/Pack/keyed.wav";
};
} // namespace

TEST_F(TagMenus, TheMenusListAndTickWhatTheRowHolds)
{
    const auto kind = itemsOf(panel->kindMenu(row(0)));
    ASSERT_EQ(kind.size(), 3u);
    EXPECT_EQ(kind[2].text, kUnknown);
    EXPECT_EQ(tickedIds(kind), std::vector<int>{ 3 });

    const auto key = itemsOf(panel->keyMenu(row(1)));
    ASSERT_EQ(key.size(), 15u);
    EXPECT_EQ(key[10].text, "A#");
    EXPECT_EQ(tickedIds(key), (std::vector<int>{ 11, 101 }));

    const auto genreMenu = panel->genreMenu(row(1));
    const auto genre = itemsOf(genreMenu);
    EXPECT_EQ(tickedIds(genre), std::vector<int>{ 1 });
    EXPECT_EQ(genre[0].text, "house");
    const auto* second = subMenuOf(genreMenu, "SECOND GENRE");
    ASSERT_NE(second, nullptr);
    const auto secondItems = itemsOf(*second);
    ASSERT_EQ(secondItems.size(), 20u);
    EXPECT_EQ(secondItems.front().id, 201);
    EXPECT_EQ(secondItems[18].id, 219);
    EXPECT_EQ(secondItems.back().id, 200);
    EXPECT_EQ(secondItems.back().text, kUnknown);
    EXPECT_EQ(tickedIds(secondItems), std::vector<int>{ 200 });

    const auto styleMenu = panel->styleMenu(row(1));
    std::vector<int> ticked;
    int words = 0;
    for (const char* group : { "CHARACTER", "PROCESSING", "TIMBRE", "VOICE & FEEL" })
    {
        const auto* sub = subMenuOf(styleMenu, group);
        ASSERT_NE(sub, nullptr) << group;
        for (const auto& item : itemsOf(*sub))
        {
            EXPECT_EQ(item.id, ++words) << item.text;
            if (item.ticked)
                ticked.push_back(item.id);
        }
    }
    EXPECT_EQ(words, 138);
    EXPECT_EQ(ticked, (std::vector<int>{ 1, 3 })) << "dark and warm";
    EXPECT_EQ(tickedIds(itemsOf(styleMenu)), std::vector<int>{});
    EXPECT_EQ(itemsOf(styleMenu).back().id, 1000);
}

TEST_F(TagMenus, AnswersAreStoredAsTheMusiciansAndAnUnchangedPickWritesNothing)
{
    panel->kindPicked(row(0), 1);
    EXPECT_EQ(panel->statusText(), "LOOP" + kSaved);
    EXPECT_EQ(panel->statusColourNow(), kGreen);
    const auto loop = stored(plainPath).kind;
    EXPECT_EQ(loop.value, 0);
    EXPECT_EQ(loop.confidence, 1.0f);
    EXPECT_EQ(loop.source, library::TagSource::user);

    panel->setStatus("before", kAmber, false);
    const auto bytes = library.tagsFile().loadFileAsString();
    ASSERT_TRUE(library.tagsFile().setLastModificationTime(juce::Time(2000, 1, 1, 0, 0)));
    const auto& keyed = *library.find(keyedPath);
    panel->keyPicked(keyed, 11);                    // A# on Bb
    panel->kindPicked(*library.find(plainPath), 1); // LOOP again
    panel->genrePicked(keyed, 1);                   // house again
    panel->keyPicked(keyed, 101);                   // MINOR again
    EXPECT_EQ(panel->statusText(), "before");
    EXPECT_EQ(library.tagsFile().getLastModificationTime(), juce::Time(2000, 1, 1, 0, 0)) << "nothing written";
    EXPECT_EQ(library.tagsFile().loadFileAsString(), bytes);

    panel->keyPicked(*library.find(keyedPath), 200);
    EXPECT_EQ(panel->statusText(), "KEY cleared" + kSaved);
    EXPECT_FALSE(stored(keyedPath).root.value);
    EXPECT_EQ(stored(keyedPath).root.source, library::TagSource::user);
    EXPECT_EQ(stored(keyedPath).scale.source, library::TagSource::user);
    EXPECT_TRUE(library.tagsFile().loadFileAsString().contains("root:user")) << "the sources column";

    panel->genrePicked(*library.find(keyedPath), 201); // house as the second genre of a house row
    EXPECT_EQ(panel->statusText(), "SECOND GENRE cleared" + kSaved);
    EXPECT_FALSE(stored(keyedPath).genre2.value);
    panel->genrePicked(*library.find(keyedPath), 4);
    EXPECT_EQ(panel->statusText(), "DRUM-AND-BASS" + kSaved);
    EXPECT_EQ(stored(keyedPath).genre.value, "drum-and-bass");
}

TEST_F(TagMenus, StyleWordsStopAtFiveAndAnInstrumentShowsItsLabel)
{
    auto five = *library.find(keyedPath);
    five.style = library::tagField(std::string("dark bright warm cold hard"), 0.8f, library::TagSource::ai);
    library.upsert({ five });
    panel->setStatus("before", kGreen, false);
    panel->stylePicked(five, 6); // soft
    EXPECT_EQ(panel->statusText(), "up to 5 style words on one sample");
    EXPECT_EQ(panel->statusColourNow(), kAmber);
    EXPECT_EQ(library.find(keyedPath)->style.value, "dark bright warm cold hard");

    panel->stylePicked(*library.find(keyedPath), 2); // bright off
    EXPECT_EQ(panel->statusText(), "BRIGHT off" + kSaved);
    panel->stylePicked(*library.find(keyedPath), 6);
    EXPECT_EQ(panel->statusText(), "SOFT on" + kSaved);
    EXPECT_EQ(stored(keyedPath).style.value, "dark warm cold hard soft");
    panel->stylePicked(*library.find(keyedPath), 1000);
    EXPECT_EQ(panel->statusText(), "STYLE cleared" + kSaved);
    EXPECT_FALSE(stored(keyedPath).style.value);

    panel->instrumentPicked(*library.find(plainPath), 12, "");
    EXPECT_EQ(panel->statusText(), ui::instrumentLabel(12, "").toUpperCase() + kSaved);
    EXPECT_EQ(stored(plainPath).instrument.value, 12);
    EXPECT_EQ(stored(plainPath).instrument.source, library::TagSource::user);
}

TEST_F(TagMenus, TheTempoFieldChecksItsRangeAndSitsOverTheCell)
{
    CORVEL_NEEDS_DISPLAY();
    struct Case
    {
        const char* typed;
        bool keep;
        std::optional<int> bpm;
        const char* status;
    };
    const Case cases[] = {
        { "35", true, 120, "BPM is 40 to 300" },
        { "40", true, 40, "40 BPM" },
        { "300", true, 300, "300 BPM" },
        { "", true, std::nullopt, "BPM cleared" },
        { "99", false, std::nullopt, "BPM cleared" }, // Escape: the old text stays
    };
    for (const auto& c : cases)
    {
        const int r = 1;
        panel->beginBpmEdit(r);
        ASSERT_EQ(panel->bpmEditingRow(), r);
        ASSERT_TRUE(panel->bpmEditor.isVisible());
        const auto cell
            = panel->samples().getLocalArea(&panel->table, panel->table.getCellPosition(ui::kColumnBpm, r, true));
        EXPECT_EQ(panel->bpmEditor.getBounds(), cell.reduced(1));
        panel->bpmEditor.setText(c.typed, false);
        panel->finishBpmEdit(c.keep);
        EXPECT_EQ(panel->bpmEditingRow(), -1);
        EXPECT_FALSE(panel->bpmEditor.isVisible());
        EXPECT_EQ(library.find(keyedPath)->bpm.value, c.bpm) << c.typed;
        const juce::String expected
            = juce::String(c.status) + (juce::String(c.status).startsWith("BPM is") ? "" : kSaved);
        EXPECT_EQ(panel->statusText(), expected) << c.typed;
    }
    panel->bpmEditor.setText("", false);
    panel->bpmEditor.insertTextAtCaret("12345x");
    EXPECT_EQ(panel->bpmEditor.getText(), "123");

    // A scroll and a click on another cell both keep the edit; the field follows a new layout.
    panel->beginBpmEdit(1);
    panel->samples().setSize(1000, 600);
    EXPECT_EQ(
        panel->bpmEditor.getBounds(),
        panel->samples().getLocalArea(&panel->table, panel->table.getCellPosition(ui::kColumnBpm, 1, true)).reduced(1));
    panel->bpmEditor.setText("128", false);
    panel->openCell(0, ui::kColumnGenre);
    EXPECT_EQ(library.find(keyedPath)->bpm.value, 128);
    std::vector<library::SampleTags> more;
    for (int i = 0; i < 60; ++i)
        more.push_back(rowAt("/lib/Zed/" + std::to_string(i) + ".wav"));
    library.upsert(more);
    panel->refreshRows(); // enough rows to scroll
    panel->beginBpmEdit(1);
    panel->bpmEditor.setText("129", false);
    panel->table.getVerticalScrollBar().setCurrentRangeStart(1.0, juce::sendNotificationSync);
    EXPECT_EQ(library.find(keyedPath)->bpm.value, 129);

    // The cell under the field paints nothing.
    panel->beginBpmEdit(1);
    juce::Image image(juce::Image::ARGB, 52, 20, true);
    {
        juce::Graphics g(image);
        panel->paintCell(g, 1, ui::kColumnBpm, 52, 20, false);
    }
    for (int x = 0; x < 52; ++x)
        for (int y = 0; y < 20; ++y)
            ASSERT_EQ(image.getPixelAt(x, y).getAlpha(), 0);
    panel->finishBpmEdit(false);
}

TEST_F(TagMenus, ABlockedWriteIsRedAndTheTableShowsTheChange)
{
    ASSERT_TRUE(library.tagsFile().getSiblingFile("tags.csv.writing").createDirectory());
    panel->kindPicked(row(0), 2);
    EXPECT_EQ(panel->statusText(), "could not write tags.csv");
    EXPECT_EQ(panel->statusColourNow(), kRed);
    EXPECT_EQ(ui::sampleCellText(panel->tableRows()[0], ui::kColumnKind), "ONE-SHOT");
}

TEST_F(TagMenus, RightClicksStaleRowsAndAGonePanelDoNothing)
{
    CORVEL_NEEDS_DISPLAY();
    panel->setStatus("before", kGreen, false);
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), { 10, 30 },
                             juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier), 1.0f, 0, 0, 0, 0,
                             &panel->table, &panel->table, now, { 10, 30 }, now, 1, false);
    panel->cellClicked(1, ui::kColumnBpm, e);
    EXPECT_EQ(panel->bpmEditingRow(), -1) << "a right click opens nothing";
    panel->openCell(7, ui::kColumnBpm);
    EXPECT_EQ(panel->bpmEditingRow(), -1);

    // A row forgotten while its menu was open is not brought back.
    const auto copy = row(0);
    library.removeUnder("/lib/Pack/plain");
    panel->kindPicked(copy, 1);
    EXPECT_EQ(library.find(plainPath), nullptr);
    EXPECT_EQ(panel->statusText(), "before");

    panel->openCell(1, ui::kColumnKind); // a real menu, shown asynchronously
    panel.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE(corvel::test::drainMessages()); // the menu's answer finds no panel, and nothing crashes
}

TEST_F(TagMenus, TheScriptedHooksOpenSortAndType)
{
    panel->openCellByWord(1, " BPM ", "128");
    EXPECT_EQ(library.find(keyedPath)->bpm.value, 128);
    EXPECT_EQ(panel->statusText(), "128 BPM" + kSaved);
    panel->openCellByWord(1, "tempo", "90");
    EXPECT_EQ(library.find(keyedPath)->bpm.value, 128);
    panel->sortByWord("kind", true);
    panel->kindPicked(*library.find(plainPath), 1);
    EXPECT_EQ(panel->tableRows()[0].path, plainPath) << "a loop before a row without kind";
}

TEST_F(TagMenus, TheTempoFieldFollowsItsSampleThroughARefresh)
{
    // Sorted by FILE: keyed.wav, plain.wav. The musician types 150 over plain.wav's tempo.
    panel->sortByWord("file", true);
    ASSERT_EQ(row(1).path, plainPath);
    panel->beginBpmEdit(1);
    panel->bpmEditor.setText("150", false);

    // An analysis run delivers a.wav, which sorts in front of the row being edited.
    library.upsert({ rowAt("/lib/Pack/a.wav") });
    panel->refreshRows();
    ASSERT_EQ(row(2).path, plainPath);
    EXPECT_EQ(panel->bpmEditingRow(), 2) << "the field stays on plain.wav";
    EXPECT_EQ(
        panel->bpmEditor.getBounds(),
        panel->samples().getLocalArea(&panel->table, panel->table.getCellPosition(ui::kColumnBpm, 2, true)).reduced(1));
    panel->finishBpmEdit(true);
    EXPECT_EQ(library.find(plainPath)->bpm.value, 150);
    EXPECT_FALSE(library.find("/lib/Pack/a.wav")->bpm.value.has_value());
    EXPECT_EQ(library.find(keyedPath)->bpm.value, 120);

    // A filter that hides the sample keeps the typed tempo for that sample, and for no other.
    panel->beginBpmEdit(0);
    ASSERT_EQ(row(0).path, "/lib/Pack/a.wav");
    panel->bpmEditor.setText("99", false);
    library.upsert({ rowAt("/lib/Zed/z.wav") });
    panel->setFolderFilter("/lib/Zed");
    EXPECT_EQ(panel->bpmEditingRow(), -1);
    EXPECT_FALSE(panel->bpmEditor.isVisible());
    EXPECT_EQ(library.find("/lib/Pack/a.wav")->bpm.value, 99);
    EXPECT_FALSE(library.find("/lib/Zed/z.wav")->bpm.value.has_value());
}

TEST_F(TagMenus, AClickOnAnotherRowOpensTheCellThatWasClicked)
{
    // Sorted by BPM: keyed (120), third (130), plain (none). keyed's new 150 moves it below third.
    auto third = rowAt("/lib/Pack/third.wav");
    third.bpm = library::tagField(int32_t(130), 0.9f, library::TagSource::filename);
    library.upsert({ third });
    panel->refreshRows();
    panel->sortByWord("bpm", true);
    ASSERT_EQ(row(0).path, keyedPath);
    ASSERT_EQ(row(1).path, third.path);
    panel->beginBpmEdit(0);
    panel->bpmEditor.setText("150", false);
    panel->openCell(1, ui::kColumnBpm);
    EXPECT_EQ(library.find(keyedPath)->bpm.value, 150);
    ASSERT_GE(panel->bpmEditingRow(), 0);
    EXPECT_EQ(row(panel->bpmEditingRow()).path, third.path);
    EXPECT_EQ(panel->bpmEditor.getText(), "130");
    panel->finishBpmEdit(false);
    EXPECT_EQ(library.find(third.path)->bpm.value, 130);
}
