#include "AudioTestEnv.h"
#include "ToolRun.h"
#include "support/RecordingSystem.h"
#include "support/WidgetTesting.h"

#include "corvel/ai/KeyStore.h"
#include "corvel/io/Diagnostics.h"
#include "corvel/ui/ai/AiPanel.h"

#include <gtest/gtest.h>

using corvel::test::clickAt;
using corvel::test::pumpUntil;
using corvel::ui::AiPanel;
using corvel::ui::Job;

namespace
{
juce::String utf8(const char* text) { return juce::String::fromUTF8(text); }

class AiPanelTest : public ::testing::Test
{
protected:
    AiPanelTest()
    {
        panel->setSize(900, 630);
        panel->samples().setSize(900, 630);
    }

    static void click(juce::Component& c) { clickAt(c, c.getLocalBounds().getCentre().toFloat()); }

    juce::File appData() const { return mode.appData().appData(); }
    juce::File aiJson() const { return appData().getChildFile("ai.json"); }
    juce::String jq(const char* filter) const
    {
        return corvel::test::runTool({ "jq", "-r", filter, aiJson().getFullPathName() }).trim();
    }

    void unlock()
    {
        panel->activate();
        ASSERT_TRUE(pumpUntil([&] { return panel->isUnlocked(); }));
        panel->activate(); // loads the key field
    }

    // Pastes into the key field and leaves it.
    void paste(const juce::String& text)
    {
        panel->keyField.setText(text, false);
        panel->keyEdited();
    }

    std::vector<juce::Component*> visibleChildren() const
    {
        std::vector<juce::Component*> shown;
        for (auto* c : panel->getChildren())
            if (c->isVisible())
                shown.push_back(c);
        return shown;
    }

    struct Mode : corvel::test::ModeScope
    {
        Mode() : ModeScope(theme::kDark) {}
        corvel::test::TempAppData& appData() { return data; }
        const corvel::test::TempAppData& appData() const { return data; }
        corvel::test::TempAppData data;
    } mode;
    corvel::ui::TagLibrary library{ mode.appData().appData() };
    std::unique_ptr<AiPanel> panel = std::make_unique<AiPanel>(library);
};
} // namespace

TEST_F(AiPanelTest, TheTabOpensAfterOneUnlockAndTheSetupFolds)
{
    EXPECT_EQ(visibleChildren(), std::vector<juce::Component*>{ panel->unlockButton.get() });
    EXPECT_EQ(panel->unlockButton->getText(), "UNLOCK AI SETTINGS");
    EXPECT_FALSE(panel->isUnlocked());

    panel->activate();
    EXPECT_TRUE(panel->isUnlockPending()); // the answer comes through the message queue
    EXPECT_TRUE(pumpUntil([&] { return panel->isUnlocked(); }));
    EXPECT_TRUE(panel->isSetupOpen());
    EXPECT_TRUE(panel->isKeyLoaded()); // the successful unlock activates once more
    EXPECT_EQ(panel->setupButton->getText(), utf8("AI SETUP  ▾"));
    EXPECT_FALSE(panel->unlockButton->isVisible());
    EXPECT_TRUE(panel->keyField.isVisible());
    EXPECT_EQ(panel->chooseFolderButton->getBounds(), juce::Rectangle<int>(86, 180, 110, 24));
    EXPECT_FALSE(corvel::diagnostics::readAll().contains("unlock"));

    click(*panel->setupButton);
    EXPECT_FALSE(panel->isSetupOpen());
    EXPECT_EQ(panel->setupButton->getText(), utf8("AI SETUP  ▸"));
    for (juce::Component* c :
         { (juce::Component*) panel->providerButtons[0].get(), (juce::Component*) panel->getKeyButton.get(),
           (juce::Component*) panel->tagModelPick.get(), (juce::Component*) &panel->keyField,
           (juce::Component*) &panel->aiModelField })
        EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(panel->setupSummary(), utf8("OpenAI  ·  gpt-4.1-mini  ·  no key"));
    EXPECT_EQ(panel->chooseFolderButton->getBounds(), juce::Rectangle<int>(86, 48, 110, 24));
}

TEST_F(AiPanelTest, APanelGoneBeforeTheUnlockAnswerIsNeverTouched)
{
    panel->activate();
    panel.reset();
    EXPECT_TRUE(corvel::test::drainMessages()); // the answer finds no panel, and nothing crashes
}

TEST_F(AiPanelTest, KeysAreCleanedRecognisedAndStored)
{
    unlock();
    const auto sep = utf8(" —");

    paste("\"sk-t1\"\n");
    EXPECT_EQ(corvel::ui::readKey("openai"), "sk-t1");
    EXPECT_TRUE(panel->providerButtons[0]->isLit());

    const auto before = aiJson().loadFileAsString();
    paste("sk-t1"); // unchanged: nothing written
    EXPECT_EQ(aiJson().loadFileAsString(), before);

    paste("sk-ant-x1");
    EXPECT_EQ(corvel::ui::readKey("anthropic"), "sk-ant-x1");
    EXPECT_EQ(corvel::ui::readKey("openai"), "sk-t1");
    EXPECT_TRUE(panel->providerButtons[1]->isLit());
    EXPECT_FALSE(panel->providerButtons[0]->isLit());
    EXPECT_EQ(jq(".provider"), "anthropic");
    EXPECT_EQ(panel->tagModelField.getText(), corvel::ui::defaultModel(corvel::ui::AiProvider::anthropic, Job::tagger));
    EXPECT_EQ(panel->aiModelField.getText(),
              corvel::ui::defaultModel(corvel::ui::AiProvider::anthropic, Job::producer));
    EXPECT_EQ(panel->statusText(), "that is a Claude key" + sep + " switched to Claude");
    EXPECT_EQ(panel->statusColourNow(), juce::Colour(0xFFF3AC49));

    panel->selectProvider(0);
    EXPECT_EQ(panel->keyField.getText(), "sk-t1");
    paste(""); // emptied: the key goes
    EXPECT_FALSE(corvel::ui::keyFile("openai").exists());
    EXPECT_TRUE(corvel::ui::keyFile("anthropic").exists());
}

TEST_F(AiPanelTest, AKeyTypedIntoAModelFieldIsRefusedAndReturnInTheKeyFieldStoresIt)
{
    unlock();
    const juce::String gemini = "AIzaSyA1b2C3d4E5f6G7h8I9j0KlMnOpQrStUvW";
    // The editor reports Return through the message queue.
    const auto enter = [](juce::TextEditor& field) {
        field.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        corvel::test::drainMessages();
    };
    panel->tagModelField.setText("gpt-4.1", false);
    enter(panel->tagModelField); // Return stores a model as leaving the field does
    EXPECT_EQ(jq(".openai_tagger_model"), "gpt-4.1");
    const auto stored = aiJson().loadFileAsString();

    struct Case
    {
        juce::TextEditor& field;
        bool byReturn;
        juce::String shownAfter;
    };
    const Case cases[]
        = { { panel->tagModelField, true, "gpt-4.1" },
            { panel->aiModelField, false, corvel::ui::defaultModel(corvel::ui::AiProvider::openAI, Job::producer) } };
    for (const auto& c : cases)
    {
        c.field.setText(" " + gemini + " ", false);
        if (c.byReturn)
            enter(c.field);
        else
            c.field.onFocusLost();
        EXPECT_EQ(panel->statusText(), utf8("that looks like an API key — paste it into the key field"));
        EXPECT_EQ(panel->statusColourNow(), juce::Colour(0xFFED5A6D));
        EXPECT_EQ(c.field.getText(), c.shownAfter) << "the key leaves the field";
    }
    EXPECT_EQ(aiJson().loadFileAsString(), stored);

    // ANALYZE with a key in a model field sends nothing.
    const auto folder = appData().getChildFile("pack");
    ASSERT_TRUE(folder.createDirectory());
    panel->chosenFolder = folder.getFullPathName();
    panel->aiModelField.setText("sk-ant-api03-typed", false);
    panel->startRun(false);
    EXPECT_FALSE(panel->isRunning());
    EXPECT_TRUE(panel->statusText().startsWith("that looks like an API key"));
    for (const auto& file : appData().findChildFiles(juce::File::findFiles, true))
        for (const juce::String& key : { gemini, juce::String("sk-ant-api03-typed") })
            EXPECT_FALSE(file.loadFileAsString().contains(key)) << file.getFullPathName();

    // Return in the key field commits it, as leaving it does.
    panel->keyField.setText("sk-ant-entered", false);
    enter(panel->keyField);
    EXPECT_EQ(corvel::ui::readKey("anthropic"), "sk-ant-entered");
    EXPECT_TRUE(panel->providerButtons[1]->isLit());
}

TEST_F(AiPanelTest, ARefusingKeyStoreIsReportedWithoutTheKey)
{
    ASSERT_TRUE(appData().createDirectory());
    ASSERT_TRUE(appData().getChildFile("keys").replaceWithText("in the way"));
    unlock();
    paste("sk-secret-4711");

    EXPECT_EQ(panel->summaryText(),
              utf8("the key store would not save the key — quit and reopen Corvel, then paste it again"));
    EXPECT_EQ(panel->statusText(), panel->summaryText());
    EXPECT_EQ(panel->statusColourNow(), juce::Colour(0xFFED5A6D));
    const auto log = corvel::diagnostics::readAll();
    int lines = 0;
    for (const auto& line : juce::StringArray::fromLines(log))
        lines += line.endsWith("ai settings: the key store refused the OpenAI key") ? 1 : 0;
    EXPECT_EQ(lines, 1);
    for (const auto& file : appData().findChildFiles(juce::File::findFiles, true))
        EXPECT_FALSE(file.loadFileAsString().contains("sk-secret-4711")) << file.getFullPathName();
}

TEST_F(AiPanelTest, TheModelMenuListsTheCatalogueAndTheDefaultIsStoredEmpty)
{
    unlock();
    const auto sep = utf8("  ·  ");
    juce::StringArray texts;
    juce::Array<bool> ticks;
    const auto menu = panel->modelMenu(Job::tagger);
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        texts.add(it.getItem().text);
        ticks.add(it.getItem().isTicked);
    }
    ASSERT_EQ(texts.size(), 5);
    EXPECT_EQ(texts[0], "gpt-5.4" + sep + "the best writer here" + sep + "needs ID check");
    EXPECT_EQ(texts[4], "gpt-4.1-mini" + sep + "cheapest + fastest");
    EXPECT_EQ(ticks, juce::Array<bool>({ false, false, false, false, true }));

    panel->modelPicked(Job::tagger, 1);
    EXPECT_EQ(jq(".openai_tagger_model"), "gpt-5.4");
    panel->modelPicked(Job::tagger, 0); // dismissed
    panel->modelPicked(Job::tagger, 6);
    EXPECT_EQ(panel->tagModelField.getText(), "gpt-5.4");
    panel->modelPicked(Job::tagger, 5);
    EXPECT_EQ(jq(".openai_tagger_model"), "");
    EXPECT_EQ(panel->tagModelField.getText(), "gpt-4.1-mini");
}

TEST_F(AiPanelTest, GetAKeyOpensTheProvidersPage)
{
    corvel::test::RecordingSystem system;
    corvel::ui::ScopedSystem scope(system);
    unlock();
    click(*panel->getKeyButton);
    panel->selectProvider(2);
    click(*panel->getKeyButton);
    EXPECT_EQ(system.opened, juce::StringArray({ corvel::ui::keyPageUrl(corvel::ui::AiProvider::openAI),
                                                 corvel::ui::keyPageUrl(corvel::ui::AiProvider::gemini) }));
}

TEST_F(AiPanelTest, AvoidRepeatsFlipsTheSettingAndCountsTheHistory)
{
    library.noteServedPaths({ "/s/a.wav", "/s/b.wav", "/s/c.wav" });
    EXPECT_TRUE(panel->repeatsLine().startsWith("off: "));
    click(*panel->avoidRepeatsButton);
    EXPECT_EQ(jq(".avoid_repeats"), "true");
    EXPECT_TRUE(panel->avoidRepeatsButton->isLit());
    EXPECT_TRUE(panel->repeatsLine().endsWith(utf8("rank lower — remembering 3")));
    panel->setAvoidRepeats(true); // already on
    EXPECT_EQ(jq(".avoid_repeats"), "true");
    panel->setAvoidRepeats(false);
    EXPECT_EQ(jq(".avoid_repeats"), "false");
}

TEST(AiPanelChips, BandChipsFitTheRoomAndChipsKeepTheirWidths)
{
    struct Case
    {
        const char* what;
        std::vector<int> widths;
        int room, fitting;
    };
    const Case cases[] = {
        { "all fit", { 56, 56, 56 }, 400, 3 },
        { "three hidden", { 100, 100, 100, 100, 100 }, 300, 2 },
        { "the last needs no overflow room", { 100, 100 }, 206, 2 },
        { "a middle chip does need it", { 100, 100, 10 }, 206, 1 },
        { "nothing fits", { 300 }, 200, 0 },
        { "no chips", {}, 100, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(corvel::ui::fittingBandChips(c.widths, c.room), c.fitting) << c.what;
    EXPECT_EQ(corvel::ui::overflowCaption(3), utf8("+3 ▾"));
    EXPECT_EQ(AiPanel::chipWidth("A"), 56);
    EXPECT_EQ(AiPanel::chipWidth(juce::String::repeatedString("very long folder name ", 8)), 260);
}

TEST_F(AiPanelTest, OnScreenClosingTheSetupCommitsTheKeyBeingTyped)
{
    CORVEL_NEEDS_DISPLAY();
    corvel::test::DesktopHost host(*panel);
    unlock();
    panel->keyField.grabKeyboardFocus();
    ASSERT_TRUE(pumpUntil([&] { return panel->keyField.hasKeyboardFocus(true); }));
    panel->keyField.setText("sk-typed2", false);
    click(*panel->setupButton);
    EXPECT_EQ(corvel::ui::readKey("openai"), "sk-typed2");
    EXPECT_EQ(panel->setupSummary(), utf8("OpenAI  ·  gpt-4.1-mini  ·  key set"));
}

TEST_F(AiPanelTest, TheUnlockedTabShowsTheLitProviderAndAHiddenKey)
{
    corvel::test::DesktopHost host(*panel);
    unlock();
    paste("sk-shown3");
    panel->setStatus("ready to analyse", theme::colours().textDim, true);
    juce::Image shot = host.component().createComponentSnapshot(panel->getBounds(), true);
    corvel::test::savePng(shot, "ai_panel_unlocked");
    const auto pill = panel->providerButtons[0]->getBounds();
    corvel::test::expectPixel(
        shot, pill.getX() + 3, pill.getY() + 3,
        corvel::test::blend(theme::colours().window, corvel::test::alpha(theme::colours().accent, 0x4C)),
        "lit OpenAI pill", 4);
    EXPECT_EQ(panel->keyField.getPasswordCharacter(), (juce::juce_wchar) 0x2022);
}

TEST_F(AiPanelTest, TheSamplesPageHidesTheBandChipsThatDoNotFit)
{
    auto& band = panel->bands[0];
    for (const char* word : { "kick", "snare", "hat", "clap", "percussion loops", "shaker", "tambourine", "vocal chops",
                              "bass", "lead synth", "pads", "field recordings", "risers and impacts", "foley" })
    {
        band.entries.push_back({ word, 1, false, false, std::make_unique<AiPanel::Chip>(word, theme::colours().blue) });
        panel->samples().addAndMakeVisible(*band.entries.back().chip);
    }
    panel->layoutSamplesPage();
    int shown = 0;
    for (auto& entry : band.entries)
        shown += entry.chip->isVisible() ? 1 : 0;
    ASSERT_GT(shown, 0);
    ASSERT_LT(shown, 14);
    EXPECT_TRUE(band.moreChip->isVisible());
    EXPECT_EQ(band.moreChip->getText(), corvel::ui::overflowCaption(14 - shown));
    EXPECT_LE(band.moreChip->getRight(), band.addChip->getX() - 6);
    EXPECT_FALSE(panel->bands[1].moreChip->isVisible());
    corvel::test::savePng(corvel::test::paintOnWindow(panel->samples()), "ai_samples_page");
}
