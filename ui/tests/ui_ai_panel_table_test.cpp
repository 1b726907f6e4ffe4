#include "JuceLog.h"
#include "TaggerFixture.h"
#include "support/PanelRows.h"

#include "corvel/io/Paths.h"
#include "corvel/library/TagsCsv.h"
#include "corvel/ui/ai/AiPanel.h"
#include "corvel/ui/widgets/Theme.h"

#include <gtest/gtest.h>

using namespace corvel;
using namespace corvel::test;
using corvel::ui::AiPanel;
using corvel::ui::AiTagger;

namespace
{
juce::String utf8(const char* text) { return juce::String::fromUTF8(text); }

const juce::String kDot = utf8(" · ");
const juce::Colour kGreen(0xFF5AE3AE), kAmber(0xFFF3AC49), kRed(0xFFED5A6D), kLabel(0xFF938AAD), kBright(0xFFEDE9F3);

class PanelTable : public TaggerFixture
{
protected:
    void SetUp() override
    {
        TaggerFixture::SetUp();
        theme::setMode(theme::kDark);
        panel->setSize(900, 630);
        panel->samples().setSize(900, 630);
    }

    void unlock()
    {
        panel->activate();
        ASSERT_TRUE(pumpUntil([&] { return panel->isUnlocked(); }));
        panel->activate();
    }

    void fill(std::vector<library::SampleTags> rows)
    {
        library.upsert(rows);
        panel->refreshRows();
    }

    /** Does any pixel of the painted cell come within a few steps of `colour`? */
    bool cellShows(int row, int column, juce::Colour colour)
    {
        juce::Image image(juce::Image::ARGB, 120, 20, true);
        {
            juce::Graphics g(image);
            panel->paintCell(g, row, column, 120, 20, false);
        }
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 120; ++x)
            {
                const auto p = image.getPixelAt(x, y);
                if (p.getAlpha() > 100 && std::abs(p.getRed() - colour.getRed()) < 6
                    && std::abs(p.getGreen() - colour.getGreen()) < 6 && std::abs(p.getBlue() - colour.getBlue()) < 6)
                    return true;
            }
        return false;
    }

    ui::TagLibrary library{ dir.appData() };
    std::unique_ptr<AiPanel> panel = std::make_unique<AiPanel>(library);
};

library::SampleTags keyed(const char* root, const char* scale)
{
    auto row = rowAt("a.wav");
    if (root != nullptr)
        row.root = library::tagField(std::string(root), 0.9f, library::TagSource::filename);
    if (scale != nullptr)
        row.scale = library::tagField(std::string(scale), 0.9f, library::TagSource::filename);
    return row;
}
} // namespace

TEST(SampleCells, CellTextsFollowTheColumns)
{
    for (const auto& [path, text] :
         std::vector<std::pair<std::string, const char*>>{ { "a.wav", "a.wav" },
                                                           { "Pack/a.wav", "a.wav" },
                                                           { "D:/Drums/Pack/Kicks/k1.wav", "Kicks/k1.wav" },
                                                           { "/home/m/Pack/Kicks/k1.wav", "Kicks/k1.wav" } })
        EXPECT_EQ(ui::sampleFileText(path), text) << path;

    struct Case
    {
        library::SampleTags row;
        int column;
        const char* text;
    };
    auto genre2Only = rowAt("a.wav");
    genre2Only.genre2 = library::tagField(std::string("house"), 0.8f, library::TagSource::ai);
    auto both = genre2Only;
    both.genre = library::tagField(std::string("techno"), 0.8f, library::TagSource::ai);
    auto loop = rowAt("a.wav");
    loop.kind = library::tagField(int32_t(0), 0.9f, library::TagSource::filename);
    auto shot = rowAt("a.wav");
    shot.kind = library::tagField(int32_t(3), 0.9f, library::TagSource::filename);
    const std::vector<Case> cases = {
        { keyed("A", "minor"), ui::kColumnKey, "Am" },
        { keyed("A", "major"), ui::kColumnKey, "A maj" },
        { keyed("A", "dorian"), ui::kColumnKey, "A dorian" },
        { keyed("A", nullptr), ui::kColumnKey, "A" },
        { keyed(nullptr, "minor"), ui::kColumnKey, "" },
        { rowAt("a.wav"), ui::kColumnInstrument, "unknown" },
        { rowWith("a.wav", 17), ui::kColumnInstrument, "fx" },
        { rowWith("a.wav", 18), ui::kColumnInstrument, "unknown" },
        { genre2Only, ui::kColumnGenre, "" },
        { both, ui::kColumnGenre, "techno+house" },
        { loop, ui::kColumnKind, "LOOP" },
        { shot, ui::kColumnKind, "ONE-SHOT" },
        { rowAt("a.wav"), ui::kColumnKind, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::sampleCellText(c.row, c.column), c.text) << c.text;

    EXPECT_EQ(ui::columnOfWord(" BPM "), ui::kColumnBpm);
    EXPECT_EQ(ui::columnOfWord("name"), ui::kColumnFile);
    EXPECT_EQ(ui::columnOfWord("tempo"), 0);
}

TEST_F(PanelTable, HandSetCellsPaintAmberAndAnUnknownInstrumentBright)
{
    auto typed = rowAt("/s/typed.wav");
    typed.bpm.setByUser(int32_t(128));
    auto cleared = rowAt("/s/cleared.wav");
    cleared.kind = library::tagField(int32_t(0), 0.9f, library::TagSource::filename);
    cleared.kind.setByUser(std::nullopt);
    fill({ typed, cleared });

    EXPECT_TRUE(cellShows(0, ui::kColumnBpm, kAmber));
    EXPECT_TRUE(cellShows(1, ui::kColumnKind, kAmber)) << "a dash the musician left is amber";
    EXPECT_FALSE(cellShows(1, ui::kColumnBpm, kAmber));
    EXPECT_TRUE(cellShows(1, ui::kColumnBpm, kLabel));
    EXPECT_TRUE(cellShows(0, ui::kColumnInstrument, kBright));
    EXPECT_FALSE(cellShows(5, ui::kColumnBpm, kLabel)) << "rows outside the table paint nothing";
}

TEST_F(PanelTable, TheSummaryCountsTheWholeLibraryAndAnEditKeepsTheSortOrder)
{
    EXPECT_EQ(panel->librarySummary().text, "no samples indexed");
    EXPECT_EQ(panel->librarySummary().colour, kAmber);

    std::vector<library::SampleTags> rows;
    for (int i = 0; i < 1240; ++i)
    {
        auto row = rowAt((i < 12 ? "/lib/Few/" : "/lib/Many/") + std::to_string(i) + ".wav");
        row.kind = library::tagField(int32_t(i % 3 == 0 ? 0 : 1), 0.9f, library::TagSource::filename);
        rows.push_back(row);
    }
    fill(rows);
    panel->setFolderFilter("/lib/Few");
    EXPECT_EQ(panel->tableRows().size(), 12u);
    EXPECT_EQ(panel->librarySummary().text, "1240 samples indexed");
    EXPECT_EQ(panel->librarySummary().colour, kGreen);

    const auto sortedByKind = [this] {
        bool shot = false;
        for (const auto& row : panel->tableRows())
        {
            const bool loop = ui::sampleCellText(row, ui::kColumnKind) == "LOOP";
            if (loop && shot)
                return false;
            shot = shot || ! loop;
        }
        return true;
    };
    EXPECT_FALSE(sortedByKind());
    panel->sortByWord("kind", true);
    EXPECT_TRUE(sortedByKind());

    auto edited = panel->tableRows()[0];
    edited.kind.setByUser(int32_t(1));
    panel->metaEdited(edited);
    EXPECT_EQ(panel->statusText(), "saved to tags.csv");
    EXPECT_EQ(panel->statusColourNow(), kGreen);
    EXPECT_TRUE(sortedByKind());
    EXPECT_EQ(panel->tableRows()[0].kind.value, 0) << "the edited row moved among the one-shots";
    const auto stored = readTagsCsv(library.tagsFile());
    ASSERT_NE(stored.find(edited.path), nullptr);
    EXPECT_EQ(stored.find(edited.path)->kind.value, 1);
}

TEST_F(PanelTable, WhileTheStartUpLoadReadsTheTableThePanelSaysSoAndShowsTheRowsOnceIn)
{
    std::vector<library::SampleTags> rows;
    for (int i = 0; i < 20000; ++i)
        rows.push_back(rowAt("/lib/Pack/" + std::to_string(i) + ".wav"));
    const std::string text = library::writeTagsFile(rows);
    ASSERT_TRUE(library.tagsFile().replaceWithData(text.data(), text.size()));
    ASSERT_TRUE(library.vocabFile().replaceWithText("instrument juno parent=chords\r\n"));

    ui::TagLibrary starting{ dir.appData() };
    std::unique_ptr<AiPanel> shown;
    starting.startLoad([&] {
        if (shown != nullptr)
            shown->libraryArrived();
    });
    shown = std::make_unique<AiPanel>(starting); // as the settings window opened at start builds it
    EXPECT_FALSE(starting.rowsIn()) << "the panel did not wait for the rows";
    EXPECT_TRUE(shown->tableRows().empty());
    EXPECT_EQ(shown->librarySummary().text, utf8("loading the library…"));
    EXPECT_EQ(shown->librarySummary().colour, kLabel);
    EXPECT_EQ(shown->allChip->getText(), "ALL");
    const auto& own = shown->bands[AiPanel::instrumentBand].entries;
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].chip->getText(), "JUNO") << "no count yet, rather than one of 0";

    ASSERT_TRUE(pumpUntil([&] { return shown->tableRows().size() == rows.size(); }));
    EXPECT_EQ(shown->librarySummary().text, "20000 samples indexed");
    EXPECT_EQ(shown->allChip->getText(), "ALL 20000");
    EXPECT_EQ(shown->bands[AiPanel::instrumentBand].entries[0].chip->getText(), "JUNO 0");
}

TEST_F(PanelTable, ABlockedWriteSaysSoAndTheTableShowsTheEditAllTheSame)
{
    fill({ rowAt("/s/a.wav") });
    ASSERT_TRUE(library.tagsFile().getSiblingFile("tags.csv.writing").createDirectory());
    auto edited = panel->tableRows()[0];
    edited.bpm.setByUser(int32_t(99));
    panel->metaEdited(edited);
    EXPECT_EQ(panel->statusText(), "could not write tags.csv");
    EXPECT_EQ(panel->statusColourNow(), kRed);
    EXPECT_EQ(panel->tableRows()[0].bpm.value, 99);
}

TEST(RunTexts, PercentAndProgress)
{
    EXPECT_EQ(AiPanel::percentText(1, 3), "33%");
    EXPECT_EQ(AiPanel::percentText(2, 3), "67%");
    EXPECT_EQ(AiPanel::percentText(0, 0), "0%");

    const auto progress = [](int done, int total, double seconds, int kept = 0, int waiting = 0) {
        AiTagger::Progress p;
        p.answered = done * 60;
        p.total = total * 60;
        p.kept = kept;
        p.inFlight = 2;
        p.waitingOutLimit = waiting;
        p.batchesDone = done;
        p.batchesTotal = total;
        p.elapsedSeconds = seconds;
        return AiPanel::progressText(p);
    };
    EXPECT_EQ(progress(3, 10, 30), "model: 180 of 600" + kDot + "2 in flight" + kDot + "~70 s left");
    EXPECT_EQ(progress(1, 10, 20), "model: 60 of 600" + kDot + "2 in flight" + kDot + "~3 min left");
    EXPECT_EQ(progress(0, 10, 0, 5),
              "model: 0 of 600 (5 already answered, kept)" + kDot + "2 in flight" + kDot + "first batch out");
    EXPECT_EQ(progress(10, 10, 50), "model: 600 of 600" + kDot + "2 in flight");
    EXPECT_EQ(progress(3, 10, 30, 0, 1),
              "model: 180 of 600" + kDot + "2 in flight" + kDot + "1 waiting out the rate limit" + kDot + "~70 s left");
}

TEST(RunTexts, TheFinishSummaryNamesHowTheRunEnded)
{
    const auto rows = [](int n, int withGenre, int withStyle) {
        std::vector<library::SampleTags> list(size_t(n), rowAt("x.wav"));
        for (int i = 0; i < withGenre; ++i)
            list[size_t(i)].genre = library::tagField(std::string("house"), 0.8f, library::TagSource::ai);
        for (int i = 0; i < withStyle; ++i)
            list[size_t(i)].style = library::tagField(std::string("warm"), 0.8f, library::TagSource::ai);
        return list;
    };
    AiTagger::Result noKey;
    noKey.rows = rows(3, 0, 0);
    AiTagger::Result noKeyWithGenres = noKey;
    noKeyWithGenres.rows = rows(3, 1, 0);
    AiTagger::Result noKeyWithStyles = noKey;
    noKeyWithStyles.rows = rows(3, 0, 2);
    AiTagger::Result allKnown = noKey;
    allKnown.usedModel = true;
    AiTagger::Result refused = allKnown;
    refused.asked = 3;
    refused.accountRefused = true;
    refused.lastError = "the provider refused the key\nsecond line";
    AiTagger::Result failed = refused;
    failed.accountRefused = false;
    failed.answered = 60;
    failed.asked = 120;
    failed.batchesFailed = 1;
    failed.lastError = "  timed out \nmore";
    AiTagger::Result cancelled = failed;
    cancelled.batchesFailed = 0;
    cancelled.cancelled = true;
    cancelled.stoppedAt = 60;
    AiTagger::Result gaveUp = cancelled;
    gaveUp.cancelled = false;
    gaveUp.gaveUp = true;
    gaveUp.answered = 0;
    gaveUp.stoppedAt = 180;
    AiTagger::Result done;
    done.rows = rows(240, 180, 120);
    done.usedModel = true;
    done.asked = 240;
    done.answered = 240;
    done.seconds = 83.4;
    AiTagger::Result doneSome = done;
    doneSome.answered = 230;
    doneSome.keptFromBefore = 4;

    const std::vector<std::tuple<AiTagger::Result, juce::String, juce::Colour>> cases = {
        { noKey, "3 tagged" + kDot + "no key: name parser only, no genre or style", kAmber },
        { noKeyWithGenres, "3 tagged" + kDot + "no key: name parser only", kAmber },
        { noKeyWithStyles, "3 tagged" + kDot + "no key: name parser only", kAmber },
        { allKnown,
          "3 tagged" + kDot + "every row already has the model's word" + kDot
              + "hold Alt and press ANALYZE to send them again",
          kGreen },
        { refused, "the provider refused the key", kRed },
        { failed, "answered 60 of 120 by the model" + kDot + "1 batch failed: timed out", kAmber },
        { cancelled,
          "answered 60 of 120 by the model" + kDot + "cancelled at 60" + kDot
              + "press ANALYZE to continue with the rest",
          kAmber },
        { gaveUp, "answered 0 of 120 by the model" + kDot + "gave up at 180 after 3 failures in a row", kRed },
        { done, "PACK ANALYZED SUCCESSFULLY" + kDot + "240 tagged in 83 s" + kDot + "genre 75%" + kDot + "style 50%",
          kGreen },
        { doneSome,
          "PACK ANALYZED SUCCESSFULLY" + kDot + "240 tagged in 83 s" + kDot + "genre 75%" + kDot + "style 50%" + kDot
              + "10 needed nothing" + kDot + "4 kept from before",
          kGreen },
    };
    for (const auto& [result, text, colour] : cases)
    {
        const auto summary = AiPanel::finishSummary(result);
        EXPECT_EQ(summary.text, text);
        EXPECT_EQ(summary.colour, colour) << text;
    }
}

TEST_F(PanelTable, TagsCsvFollowsTheRunParsedRowsAtOnceBatchesEveryFourth)
{
    const juce::File folder = wavFolder("Fed", 1).getParentDirectory().getChildFile("FedRun");
    folder.createDirectory();
    const std::string base = library::pathKey(folder.getFullPathName()) + "/";
    std::vector<library::SampleTags> parsed;
    for (int i = 0; i < 7; ++i)
        parsed.push_back(rowAt(base + std::to_string(i) + ".wav"));
    AiTagger::Progress p;
    p.total = 7;
    panel->takeParsedRows(folder.getFullPathName(), parsed, p);
    EXPECT_EQ(readTagsCsv(library.tagsFile()).count(), 7u);
    EXPECT_EQ(panel->shownFolder(), folder.getFullPathName());
    EXPECT_EQ(panel->statusColourNow(), juce::Colour(0xFF559EF1));

    const auto genreOf = [this](int i, const std::string& b) {
        const auto stored = readTagsCsv(library.tagsFile());
        const auto* row = stored.find(b + std::to_string(i) + ".wav");
        return row != nullptr && row->genre.value ? *row->genre.value : std::string();
    };
    for (int b = 0; b < 6; ++b)
    {
        auto row = parsed[size_t(b)];
        row.genre = library::tagField(std::string("house"), 0.8f, library::TagSource::ai);
        panel->takeBatch({ row }, p);
        EXPECT_EQ(genreOf(0, base), b >= 3 ? "house" : "") << "after batch " << b + 1;
        if (b == 5)
        {
            EXPECT_EQ(genreOf(5, base), "") << "batch 6 waits for the finish";
        }
    }
    AiTagger::Result result;
    result.rows = parsed;
    result.rows[6].genre = library::tagField(std::string("funk"), 0.8f, library::TagSource::ai);
    panel->takeResult(result);
    EXPECT_EQ(genreOf(6, base), "funk");

    panel->takeParsedRows(folder.getFullPathName(), parsed, p);
    auto lines = juce::StringArray::fromLines(library.foldersFile().loadFileAsString().trim());
    EXPECT_EQ(lines, juce::StringArray(folder.getFullPathName()));
    // Linux paths are case-sensitive: another spelling is another folder.
    const auto other = folder.getSiblingFile("FEDRUN").getFullPathName();
    panel->takeParsedRows(other, {}, p);
    lines = juce::StringArray::fromLines(library.foldersFile().loadFileAsString().trim());
    EXPECT_EQ(lines, juce::StringArray(folder.getFullPathName(), other));
}

TEST_F(PanelTable, TheIdleLineAdvisesWhatToDoNext)
{
    EXPECT_EQ(panel->statusText(), "choose a folder of samples") << "before the key is loaded";
    unlock();
    EXPECT_EQ(panel->statusText(), "choose a folder of samples");
    EXPECT_EQ(panel->statusColourNow(), kLabel);
    panel->chosenFolder = wavFolder("Idle", 1).getFullPathName();
    panel->updateRunState();
    EXPECT_EQ(panel->statusText(), "no key: the name parser will run on its own");
    EXPECT_EQ(panel->statusColourNow(), kAmber);
    EXPECT_TRUE(panel->analyzeButton->enabled);
    EXPECT_FALSE(panel->cancelButton->enabled);

    panel->keyField.setText("sk-abc...xyz", false);
    panel->keyEdited();
    EXPECT_EQ(panel->statusColourNow(), kRed);
    EXPECT_TRUE(panel->statusText().isNotEmpty());

    panel->keyField.setText(kTaggerKey, false);
    panel->keyEdited();
    EXPECT_EQ(panel->statusText(), "ready");
    EXPECT_EQ(panel->statusColourNow(), kGreen);

    panel->chosenFolder = "/no/such/folder";
    panel->updateRunState();
    EXPECT_FALSE(panel->analyzeButton->enabled);
    EXPECT_EQ(panel->statusText(), "choose a folder of samples");
}

TEST_F(PanelTable, ARunWithoutAKeyParsesNamesAndNarrowsTheTable)
{
    fill({ rowAt("/elsewhere/x.wav") });
    unlock();
    const juce::File folder = wavFolder("NoKeyRun", 3);
    panel->chosenFolder = folder.getFullPathName();
    panel->updateRunState();
    panel->analyzeButton->onClick();
    EXPECT_TRUE(pumpUntil([&] { return panel->summaryText().isNotEmpty(); }));
    EXPECT_EQ(panel->statusText(), "3 tagged" + kDot + "no key: name parser only, no genre or style");
    EXPECT_EQ(panel->statusColourNow(), kAmber);
    EXPECT_EQ(panel->tableRows().size(), 3u) << "only the run's folder";
    EXPECT_EQ(library.index().count(), 4u);
    EXPECT_TRUE(panel->analyzeButton->enabled);

    // Names that tell a genre: the run does not say there was none.
    panel->chosenFolder = wavFolder("Deep House", 2).getFullPathName();
    panel->updateRunState();
    panel->analyzeButton->onClick();
    EXPECT_TRUE(pumpUntil([&] { return panel->summaryText().startsWith("2 tagged"); }));
    EXPECT_EQ(panel->statusText(), "2 tagged" + kDot + "no key: name parser only");
    EXPECT_EQ(panel->statusColourNow(), kAmber);
}

TEST_F(PanelTable, ARunWithAKeyEndsAnalyzedAndAltSendsAnsweredRowsAgain)
{
    serve([](const RecordedRequest&, int) { return genreAnswers(3); });
    unlock();
    panel->keyField.setText(kTaggerKey, false);
    panel->keyEdited();
    const juce::File folder = wavFolder("KeyRun", 3);
    panel->chosenFolder = folder.getFullPathName();
    panel->updateRunState();
    panel->taggerPacing().waitScale = 0.01;

    const auto run = [&](bool alt) {
        juce::ModifierKeys::currentModifiers
            = alt ? juce::ModifierKeys(juce::ModifierKeys::altModifier) : juce::ModifierKeys();
        panel->analyzeButton->onClick();
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
        EXPECT_FALSE(panel->analyzeButton->enabled);
        EXPECT_TRUE(panel->cancelButton->enabled);
        EXPECT_TRUE(pumpUntil([&] { return panel->summaryText().isNotEmpty() && ! panel->isRunning(); }));
        return panel->statusText();
    };
    EXPECT_TRUE(run(false).startsWith("PACK ANALYZED SUCCESSFULLY" + kDot + "3 tagged in ")) << panel->statusText();
    EXPECT_EQ(panel->statusColourNow(), kGreen);
    EXPECT_TRUE(run(false).contains("every row already has the model's word"));
    EXPECT_EQ(server->requests().size(), 1u);
    EXPECT_TRUE(run(true).startsWith("PACK ANALYZED SUCCESSFULLY")) << "Alt sends them again";
    EXPECT_EQ(server->requests().size(), 2u);
}

TEST_F(PanelTable, DestroyingThePanelMidRunCancelsItAndNothingReachesIt)
{
    serve([](const RecordedRequest&, int) {
        ScriptedReply hang;
        hang.silent = true;
        return hang;
    });
    unlock();
    panel->keyField.setText(kTaggerKey, false);
    panel->keyEdited();
    panel->chosenFolder = wavFolder("Gone", 3).getFullPathName();
    panel->startRun(false);
    ASSERT_TRUE(pumpUntil([&] { return server->requests().size() == 1; }));
    {
        // The call hangs up rather than being waited out, and no thread is killed.
        const JuceLog juceLog;
        panel.reset();
        EXPECT_FALSE(juceLog.killedAThread()) << juceLog.text();
    }
    EXPECT_TRUE(waitUntil([&] { return server->hangUps() == 1; }));
    EXPECT_TRUE(drainMessages()); // queued posts find no panel
}

TEST_F(PanelTable, AnswersInHandAreWrittenWhenThePanelGoesMidRun)
{
    // Three batches answered, the fourth never: the panel goes before the run ends.
    serve([](const RecordedRequest& request, int) {
        if (batchOf(request) < 3)
            return genreAnswers(60);
        ScriptedReply hang;
        hang.silent = true;
        return hang;
    });
    const juce::File folder = wavFolder("Quit240", 240);
    const auto housed = [this] {
        int n = 0;
        for (const auto& row : readTagsCsv(library.tagsFile()).rows)
            n += row.genre.value.value_or("") == "house" ? 1 : 0;
        return n;
    };
    for (const bool delivered : { true, false })
    {
        SCOPED_TRACE(delivered ? "batches delivered to the panel" : "batches still on their way");
        library.clear();
        library.saveTags();
        panel = std::make_unique<AiPanel>(library);
        unlock();
        panel->keyField.setText(kTaggerKey, false);
        panel->keyEdited();
        panel->chosenFolder = folder.getFullPathName();
        const auto answeredBefore = logLines("analyze: batch at").size();
        panel->startRun(false);
        if (delivered)
            ASSERT_TRUE(pumpUntil([&] { return panel->doneCount() == 180; }));
        else
            EXPECT_TRUE(waitUntil([&] { return logLines("analyze: batch at").size() >= answeredBefore + 3; }));
        panel.reset();
        EXPECT_EQ(housed(), 180);
    }
}

TEST_F(PanelTable, AResendKeepsTheEarlierAnswersThroughAQuit)
{
    serve([](const RecordedRequest&, int) {
        ScriptedReply hang;
        hang.silent = true;
        return hang;
    });
    const juce::File folder = wavFolder("Resent", 3);
    std::vector<library::SampleTags> before;
    for (int i = 0; i < 3; ++i)
    {
        auto row = rowAt(library::pathKey(folder.getChildFile("f000" + juce::String(i) + ".wav").getFullPathName()));
        row.genre = library::tagField(std::string("techno"), 0.8f, library::TagSource::ai);
        row.asked = 2;
        before.push_back(row);
    }
    library.upsert(before);
    library.saveTags();
    unlock();
    panel->keyField.setText(kTaggerKey, false);
    panel->keyEdited();
    panel->chosenFolder = folder.getFullPathName();
    panel->startRun(true);
    ASSERT_TRUE(pumpUntil([&] { return server->requests().size() == 1 && panel->totalCount() == 3; }));
    for (const auto& row : before)
    {
        EXPECT_EQ(library.find(row.path)->genre.value.value_or(""), "techno");
        EXPECT_EQ(readTagsCsv(library.tagsFile()).find(row.path)->genre.value.value_or(""), "techno");
    }
    panel.reset();
    for (const auto& row : before)
        EXPECT_EQ(readTagsCsv(library.tagsFile()).find(row.path)->genre.value.value_or(""), "techno");
}
