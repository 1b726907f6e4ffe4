// The top bar on a real transport without a device: play, tempo and the map targets; the
// position text; key, scale and screens; its layout, its repaints and its look.

#include "support/WidgetTesting.h"

#include "corvel/audio/Transport.h"
#include "corvel/ui/mapping/MapRegistry.h"
#include "corvel/ui/master/MasterBar.h"

#include <gtest/gtest.h>

namespace
{
using namespace corvel::ui;
using corvel::test::RepaintCounter;

class MasterBarTest : public ::testing::Test
{
protected:
    void SetUp() override { bar.setSize(1420, MasterBar::kHeight); }

    corvel::Transport transport;
    MasterBar bar{ transport };
};

TEST_F(MasterBarTest, MapTargetsDriveTheTransportInTheirOrder)
{
    MapRegistry registry;
    bar.registerMapTargets(registry);
    std::vector<std::string> ids;
    for (const auto& t : registry.targets())
    {
        ids.push_back(t.id);
        EXPECT_EQ(t.group, "TRANSPORT");
    }
    EXPECT_EQ(ids, (std::vector<std::string>{ "t.play", "t.bpm", "t.key", "t.scale", "t.click", "t.clicklevel",
                                              "t.screena", "t.screenb", "t.screenc", "t.scenes", "t.createsettings",
                                              "t.settings", "t.create" }));
    bar.setSettingsVisible(false);
    EXPECT_NE(registry.find("t.settings"), nullptr); // registered while hidden too

    registry.set("t.play", 0.7f);
    EXPECT_TRUE(transport.isPlaying());
    registry.set("t.play", 0.7f);
    EXPECT_TRUE(transport.isPlaying());
    EXPECT_FLOAT_EQ(registry.value("t.play"), 1.0f);
    registry.set("t.play", 0.2f);
    EXPECT_FALSE(transport.isPlaying());

    registry.set("t.bpm", 0.5f);
    EXPECT_DOUBLE_EQ(transport.pendingBpm.load(), 170.0);
    bar.refresh(); // no block took it yet: the field keeps what was asked for
    EXPECT_FLOAT_EQ(bar.tempoField().getValue(), 170.0f);

    std::vector<bool> clicks;
    bar.onClick = [&](bool on) { clicks.push_back(on); };
    registry.set("t.click", 1.0f);
    EXPECT_TRUE(bar.clickPill().isLit());
    EXPECT_EQ(bar.clickPill().getText(), "ON");
    EXPECT_EQ(clicks, std::vector<bool>{ true });

    std::vector<int> screens;
    bar.onScreen = [&](int s) { screens.push_back(s); };
    registry.set("t.screenc", 1.0f);
    registry.set("t.screenc", 1.0f);
    EXPECT_EQ(screens, std::vector<int>{ 2 });

    int settingsToggles = 0;
    bar.onCreateSettings = [&] {
        ++settingsToggles;
        bar.setCreateSettingsOpen(! bar.createButton().isSettingsOpen());
    };
    registry.set("t.createsettings", 0.9f);
    registry.set("t.createsettings", 0.9f);
    EXPECT_EQ(settingsToggles, 1);
    EXPECT_FLOAT_EQ(registry.value("t.createsettings"), 1.0f);

    std::vector<juce::String> briefs;
    bar.onCreate = [&](const juce::String& brief) { briefs.push_back(brief); };
    bar.setPromptText("dark disco");
    registry.set("t.create", 1.0f);
    EXPECT_EQ(briefs, std::vector<juce::String>{ "dark disco" });
}

TEST_F(MasterBarTest, PositionTextIsBarAndBeat)
{
    const std::pair<std::int64_t, const char*> cases[] = {
        { 0, "001:1" },
        { transport.sampleAtBeat(11 * 4 + 2.5), "012:3" },
        { transport.sampleAtBar(999), "1000:1" },
    };
    for (const auto& [at, text] : cases)
    {
        transport.position = at;
        EXPECT_EQ(bar.positionText(), text);
    }
}

TEST_F(MasterBarTest, KeysScalesAndScreensCallBackOnlyForTheMusiciansChoices)
{
    std::vector<std::pair<int, int>> keyChanges;
    std::vector<int> screens;
    bar.onKeyChange = [&](int from, int to) { keyChanges.push_back({ from, to }); };
    bar.onScreen = [&](int s) { screens.push_back(s); };

    bar.setKey(-1, " Major ");
    EXPECT_EQ(bar.keyRoot(), 11);
    EXPECT_EQ(bar.keyField().getSelected(), 11);
    EXPECT_EQ(bar.scaleName(), "major");
    bar.setKey(14, "lydian");
    EXPECT_EQ(bar.keyRoot(), 2);
    EXPECT_EQ(bar.scaleName(), "major");
    EXPECT_TRUE(keyChanges.empty());

    bar.setKey(0, "minor");
    bar.keyField().setSelected(6); // as the menu does before it reports
    bar.keyField().onChange(6);
    EXPECT_EQ(keyChanges, (std::vector<std::pair<int, int>>{ { 0, 6 } }));
    bar.scaleField().onChange(2);
    EXPECT_EQ(bar.scaleName(), "dorian");
    EXPECT_EQ(keyChanges.size(), 1u);

    corvel::test::clickAt(bar.screenPill(0), { 5.0f, 5.0f }); // the current screen
    bar.setScreen(3);
    bar.setScreen(-1);
    EXPECT_TRUE(screens.empty());
    corvel::test::clickAt(bar.screenPill(1), { 5.0f, 5.0f });
    EXPECT_EQ(screens, std::vector<int>{ 1 });
    EXPECT_TRUE(bar.screenPill(1).isLit());
    EXPECT_FALSE(bar.screenPill(0).isLit());
}

TEST_F(MasterBarTest, LayoutMovesClipsAndSharesTheStatusSpace)
{
    const int tempoWithSetup = bar.tempoField().getX();
    bar.setSettingsVisible(false);
    EXPECT_EQ(bar.tempoField().getX(), tempoWithSetup - 48);
    EXPECT_EQ(bar.screenshotsButton().getBounds(), juce::Rectangle<int>(1380, 16, 30, 30));
    EXPECT_EQ(bar.createButton().getBounds(), juce::Rectangle<int>(1266, 16, 113, 30));

    // Between CLICK's gap and CREATE's gap lies the prompt's and the status's space.
    const int start = bar.clickPill().getX() + 76 + 10;
    const int space = bar.createButton().getX() - 10 - start;
    EXPECT_EQ(bar.promptBar().getBounds(), juce::Rectangle<int>(start, 16, space, 30));
    EXPECT_TRUE(bar.statusArea().isEmpty());

    bar.setStatus("saved", juce::Colours::green);
    EXPECT_EQ(bar.statusArea().getWidth(), 150);
    EXPECT_EQ(bar.statusArea().getRight(), start + space);
    EXPECT_EQ(bar.promptBar().getWidth(), space - 150 - 10);

    bar.setStatus(juce::String::repeatedString("could not write tags.csv ", 20), juce::Colours::red);
    EXPECT_EQ(bar.statusArea().getWidth(), space / 2);

    bar.setSize(960, MasterBar::kHeight); // 200 px to share: the half is below 150 and holds
    bar.setStatus("saved", juce::Colours::green);
    EXPECT_EQ(bar.createButton().getX() - 10 - start, 200);
    EXPECT_EQ(bar.statusArea().getWidth(), 100);

    bar.setSize(200, MasterBar::kHeight); // clipped from the right: what is left, down to nothing
    EXPECT_EQ(bar.scaleField().getRight(), 190);
    EXPECT_EQ(bar.octaveArea().getWidth(), 0);
    EXPECT_EQ(bar.clickLevelKnob().getWidth(), 0);
    EXPECT_EQ(bar.promptBar().getWidth(), 0);
    EXPECT_EQ(bar.createButton().getWidth(), 0);
}

// A message too long for one line takes a second, so the hint at its end still shows.
TEST_F(MasterBarTest, ALongMessageBreaksOntoASecondLineWithItsHintWhole)
{
    const auto message = juce::String::fromUTF8(
        "could not open \"Kick_Deep_Sub_Long_01.txt\" as audio — try a WAV, AIFF, FLAC or Ogg file");
    bar.setStatus(message, juce::Colours::orange);
    const int width = bar.statusArea().getWidth();
    ASSERT_GT(width, 0);
    const auto lines = MasterBar::statusLines(message, width);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.joinIntoString(" "), message);
    EXPECT_TRUE(lines[1].endsWith("or Ogg file"));

    EXPECT_EQ(MasterBar::statusLines("saved", width), juce::StringArray("saved"));
    // Only what two lines cannot hold is cut, at the end of the second.
    const auto cut = MasterBar::statusLines(juce::String::repeatedString("could not write tags.csv ", 20), width);
    ASSERT_EQ(cut.size(), 2);
    EXPECT_TRUE(cut[0].startsWith("could not write"));
    EXPECT_TRUE(cut[1].endsWith(juce::String::fromUTF8("…")));
}

// A long path gives up its middle, so the hint after it stays readable.
TEST_F(MasterBarTest, ALongPathIsShortenedInTheMiddleSoTheHintAfterItStays)
{
    const juce::String path = "/home/musician/Music/Sample Packs Vol 3/Drums/Kick_Hard_01.wav";
    const juce::String folder = "/home/musician/Music/Packs/Deep_House_Essentials/Drums/Kick_01.wav"; // 58 + 8
    const auto hint = juce::String::fromUTF8(": the file is gone — pick it again from its folder");
    // The main window's bar on a 1280 and a 1920 px wide screen.
    for (const int barWidth : { 1278, 1918 })
        for (const auto& file : { folder, path })
        {
            SCOPED_TRACE(juce::String(barWidth) + " " + file);
            bar.setSize(barWidth, MasterBar::kHeight);
            const auto message = "could not decode " + file + hint;
            bar.setStatus(message, juce::Colours::orange);
            const int width = bar.statusArea().getWidth();
            const auto lines = MasterBar::statusLines(message, width);
            ASSERT_EQ(lines.size(), 2);
            const auto& font = theme::monoFont(10.0f, juce::Font::plain);
            for (const auto& line : lines)
                EXPECT_LE(font.getStringWidthFloat(line), (float) width) << line;
            const auto shown = lines.joinIntoString(" ");
            EXPECT_TRUE(shown.startsWith("could not decode /home")) << shown;
            EXPECT_TRUE(shown.endsWith(hint.substring(2))) << shown; // the hint whole, at the end
            if (file == folder)
                corvel::test::savePng(corvel::test::paintOnWindow(bar),
                                      "master_bar_long_path_" + juce::String(barWidth));
            if (barWidth < 1900) // too long for two lines there: the path gives up its middle
            {
                EXPECT_TRUE(shown.contains(juce::String::fromUTF8("…")) && shown.contains("_01.wav: the")) << shown;
            }
            else
            {
                EXPECT_EQ(shown, message);
            }
        }
}

TEST_F(MasterBarTest, DroppedBlocksShowBeforeTheMessageWhoseColourStays)
{
    bar.setStatus("saved a.corvel", juce::Colours::green);
    bar.setDropped(3);
    EXPECT_EQ(bar.statusLine(), "DROPPED 3  " + juce::String::fromUTF8("·") + "  saved a.corvel");
    bar.setStatus({}, juce::Colours::green);
    EXPECT_EQ(bar.statusLine(), "DROPPED 3");
    EXPECT_FALSE(bar.statusArea().isEmpty()); // shown with no message at all
}

TEST_F(MasterBarTest, RepaintsOnlyWhatChanged)
{
    bar.setStatus("saved", juce::Colours::green);
    bar.refresh();
    juce::Image sink(juce::Image::ARGB, bar.getWidth(), bar.getHeight(), true);
    {
        juce::Graphics g(sink);
        bar.paintEntireComponent(g, true); // paint stores the shown position
    }
    RepaintCounter counter(bar);
    bar.setStatus("saved", juce::Colours::green);
    bar.refresh();
    EXPECT_EQ(counter.count(), 0);

    struct Areas : public juce::CachedComponentImage
    {
        std::vector<juce::Rectangle<int>> asked;
        void paint(juce::Graphics&) override {}
        bool invalidateAll() override
        {
            asked.push_back({ 0, 0, 100000, 100000 });
            return false;
        }
        bool invalidate(const juce::Rectangle<int>& r) override
        {
            asked.push_back(r);
            return false;
        }
        void releaseResources() override {}
    };
    auto* areas = new Areas;
    bar.setCachedComponentImage(areas);
    areas->asked.clear(); // taking the image repaints once
    transport.position = transport.sampleAtBeat(5.0);
    bar.refresh();
    ASSERT_EQ(areas->asked.size(), 1u);
    EXPECT_EQ(areas->asked[0], bar.positionArea());
    bar.setStatus("saved", juce::Colours::orange); // same text, another colour
    EXPECT_EQ(areas->asked.size(), 2u);
    bar.setCachedComponentImage(nullptr);
}

TEST_F(MasterBarTest, SnapshotShowsTheLitScreenTheAmberPositionAndTheGreenStatus)
{
    corvel::test::ModeScope dark(theme::kDark);
    const auto& p = theme::colours();
    bar.setSettingsVisible(false);
    bar.setStatus("saved a.corvel", p.green);
    const auto image = bar.createComponentSnapshot(bar.getLocalBounds());
    corvel::test::savePng(image, "master_bar");

    const auto a = bar.screenPill(0).getBounds();
    EXPECT_TRUE(corvel::test::colourNear(image.getPixelAt(a.getX() + 2, a.getY() + 2),
                                         p.panelHover.overlaidWith(p.blue.withAlpha(0.3f)), 6));
    const auto hasInk = [&](juce::Rectangle<int> r, juce::Colour ink) {
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                if (corvel::test::colourNear(image.getPixelAt(x, y), ink, 12))
                    return true;
        return false;
    };
    EXPECT_TRUE(hasInk(bar.positionArea(), p.amber));
    EXPECT_TRUE(hasInk(bar.statusArea(), p.green));
    EXPECT_FALSE(hasInk(bar.statusArea(), p.red));
    EXPECT_TRUE(corvel::test::colourNear(image.getPixelAt(3, 3), p.panelHover));
}
} // namespace
