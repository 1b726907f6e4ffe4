#include "AudioTestEnv.h"
#include "support/RecordingSystem.h"
#include "support/WidgetTesting.h"

#include "corvel/audio/PlayerState.h"
#include "corvel/ui/strip/CopyableName.h"
#include "corvel/ui/strip/EqPopup.h"
#include "corvel/ui/strip/StripHelpers.h"
#include "corvel/ui/widgets/SystemSeam.h"

#include <gtest/gtest.h>

namespace
{
using namespace corvel::ui;
using corvel::test::pumpUntil;
const juce::Colour kColour(0xff8b7cff);

TEST(StripMaps, GainFilterAndFrequencyMaps)
{
    const std::pair<float, float> gains[] = { { 0.25f, -20.0f }, { 0.75f, 3.0f },   { 0.5f, 0.0f }, { 0.0f, -40.0f },
                                              { 1.0f, 6.0f },    { -3.0f, -40.0f }, { 9.0f, 6.0f } };
    for (const auto& [position, dB] : gains)
        EXPECT_NEAR(eqGainDb(position), dB, 1.0e-5f) << position;
    const std::pair<float, float> positions[]
        = { { -20.0f, 0.25f }, { 3.0f, 0.75f }, { 0.0f, 0.5f }, { -90.0f, 0.0f }, { 12.0f, 1.0f } };
    for (const auto& [dB, position] : positions)
        EXPECT_NEAR(eqGainPosition(dB), position, 1.0e-6f) << dB;

    const auto low = filterShape(-0.5f, 0.3f);
    EXPECT_NEAR(low.lpFreq, 1264.9f, 0.1f);
    EXPECT_FLOAT_EQ(low.lpRes, 0.3f);
    EXPECT_FLOAT_EQ(low.hpFreq, 20.0f);
    const auto high = filterShape(0.5f, 2.0f);
    EXPECT_NEAR(high.hpFreq, 400.0f, 1.0e-3f);
    EXPECT_FLOAT_EQ(high.hpRes, 1.0f);
    EXPECT_FLOAT_EQ(high.lpFreq, 20000.0f);
    EXPECT_NEAR(filterShape(-1.0f, 0.0f).lpFreq, 80.0f, 1.0e-3f);
    EXPECT_NEAR(filterShape(7.0f, 0.0f).hpFreq, 8000.0f, 0.1f);
    const auto neutral = filterShape(0.0f, 0.9f);
    EXPECT_EQ(neutral.hpRes, 0.0f);
    EXPECT_EQ(neutral.lpFreq, 20000.0f);

    corvel::PlayerState player;
    applyFilter(player, low);
    EXPECT_NEAR(player.eqLpFreq.target(), 1264.9f, 0.1f);
    EXPECT_FLOAT_EQ(player.eqLpRes.target(), 0.3f);

    const struct
    {
        float min, max, value, position;
    } logs[] = { { 80, 8000, 800, 0.5f }, { 80, 8000, 40, 0.0f }, { 80, 8000, 80000, 1.0f },
                 { 0, 8000, 800, 0.0f },  { 80, 80, 80, 0.0f },   { 80, 8000, -5, 0.0f } };
    for (const auto& l : logs)
        EXPECT_NEAR(logPosition(l.min, l.max, l.value), l.position, 1.0e-6f) << l.value;

    const std::pair<float, const char*> texts[]
        = { { 1265.0f, "1.3k" }, { 8000.0f, "8.0k" }, { 999.0f, "999" }, { 80.0f, "80" }, { 1000.0f, "1.0k" } };
    for (const auto& [hz, text] : texts)
        EXPECT_EQ(frequencyText(hz), text) << hz;
}

TEST(StripMaps, EffectiveTempoAndTheFilesAStripTakes)
{
    const struct
    {
        int mode;
        bool pitch, poly, manual;
        double bpm;
    } cases[] = {
        { corvel::kLoop, true, true, true, 100.0 },      { corvel::kOneShot, false, false, false, 124.0 },
        { corvel::kOneShot, false, false, true, 100.0 }, { corvel::kSlice, false, false, false, 100.0 },
        { corvel::kSlice, true, false, true, 124.0 },    { corvel::kSlice, false, true, true, 124.0 },
    };
    for (const auto& c : cases)
    {
        corvel::PlayerState player;
        player.mode = c.mode;
        player.pitchMode = c.pitch;
        player.poly = c.poly;
        player.bpmManual = c.manual;
        player.sampleBpm.set(100.0f);
        EXPECT_EQ(player.effectiveBpm(124.0), c.bpm) << c.mode << c.pitch << c.poly << c.manual;
    }
    corvel::PlayerState slow;
    slow.sampleBpm.set(5.0f);
    EXPECT_EQ(slow.effectiveBpm(124.0), 20.0);

    const std::pair<const char*, bool> files[] = {
        { "/music/kick.wav", true },   { "/music/KICK.WAV", true },  { "/music/pad.aiff", true },
        { "/music/pad.Aif", true },    { "/music/loop.flac", true }, { "/music/loop.OGG", true },
        { "/music/notes.txt", false }, { "/music/wav", false },      { "/music/kick.wav.txt", false },
    };
    for (const auto& [path, taken] : files)
        EXPECT_EQ(isAudioFileName(path), taken) << path;
    EXPECT_TRUE(audioFileWildcard().contains("*.wav"));
}

TEST(StripMaps, EqPopupOpensOnThePlayerAndWritesItsSettings)
{
    corvel::PlayerState player;
    player.eqHpRes.set(0.2f);
    player.eqLpRes.set(0.6f);
    player.eqMidFreq.set(800.0f);
    EqPopup popup(player, kColour);
    EXPECT_EQ(popup.getWidth(), 154);
    EXPECT_EQ(popup.getHeight(), 62);
    const auto& knobs = popup.knobs();
    ASSERT_EQ(knobs.size(), 3u);
    EXPECT_EQ(knobs[0]->label, "HP Q");
    EXPECT_EQ(knobs[1]->label, "MID");
    EXPECT_EQ(knobs[2]->label, "LP Q");
    EXPECT_FLOAT_EQ(knobs[0]->getValue(), 0.2f);
    EXPECT_NEAR(knobs[1]->getValue(), 0.5f, 1.0e-6f);
    EXPECT_FLOAT_EQ(knobs[2]->getValue(), 0.6f);
    EXPECT_EQ(knobs[1]->getBounds(), juce::Rectangle<int>(54, 6, 46, 50));

    knobs[1]->setValue(0.0f, true);
    EXPECT_NEAR(player.eqMidFreq.target(), 80.0f, 1.0e-3f);
    knobs[1]->setValue(1.0f, true);
    EXPECT_NEAR(player.eqMidFreq.target(), 8000.0f, 0.05f);
    EXPECT_EQ(knobs[1]->valueText(1.0f), "8.0k");
    knobs[0]->setValue(0.75f, true);
    knobs[2]->setValue(0.1f, true);
    EXPECT_FLOAT_EQ(player.eqHpRes.target(), 0.75f);
    EXPECT_FLOAT_EQ(player.eqLpRes.target(), 0.1f);
    EXPECT_EQ(knobs[0]->valueText(0.75f), "75%");
}

TEST(CopyableName, DisplayTexts)
{
    const struct
    {
        const char* name;
        bool warning;
        const char* shown;
    } cases[] = {
        { "Deep House Kick 04A.wav", false, "Deep House…" }, // 19 characters and ".wav"
        { ".wav", false, ".wav" },
        { "", false, "—" },
        { "kick.wav", false, "kick" },
        { "kick", false, "kick" },
        { "my.loop.take.wav", false, "my.loop.ta…" },
        { "could not decode kick.wav", true, "could not decode kick.wav" },
    };
    for (const auto& c : cases)
    {
        CopyableName name(kColour);
        name.setName(juce::String::fromUTF8(c.name), c.warning);
        EXPECT_EQ(name.displayText(), juce::String::fromUTF8(c.shown)) << c.name;
        EXPECT_EQ(name.isClickable(), ! c.warning && juce::String(c.name).isNotEmpty()) << c.name;
        EXPECT_EQ(name.getTooltip(), c.warning ? juce::String() : juce::String::fromUTF8(c.name));
    }
    EXPECT_EQ(juce::String("Deep House Kick 04A.wav").length(), 23);
}

TEST(CopyableName, FlashesEndOnTheirOwnTimerOnly)
{
    const auto since = [](double start) { return juce::Time::getMillisecondCounterHiRes() - start; };
    CopyableName name(kColour);
    name.setName("kick.wav", false);
    const auto first = juce::Time::getMillisecondCounterHiRes();
    name.flash("saved 124 BPM", 1800);
    EXPECT_EQ(name.flashText(), "saved 124 BPM");
    pumpUntil([&] { return since(first) >= 1000.0; });
    name.setName("snare.wav", false);
    EXPECT_TRUE(name.flashText().isEmpty());
    const auto second = juce::Time::getMillisecondCounterHiRes();
    name.flash("could not write tags.csv", 1800);
    // The first flash's timer comes and goes (at 1800 ms) without ending the second's, unless
    // a busy machine kept the loop away until the second's own time was up too.
    pumpUntil([&] { return since(first) >= 2000.0; });
    EXPECT_TRUE(name.flashText() == "could not write tags.csv" || since(second) >= 1800.0) << name.flashText();
    name.flash("saved 90 BPM", 1800);
    const auto started = juce::Time::getMillisecondCounter();
    ASSERT_TRUE(pumpUntil([&] { return name.flashText().isEmpty(); }));
    const auto lasted = juce::Time::getMillisecondCounter() - started;
    EXPECT_GE(lasted, 1790u);

    auto gone = std::make_unique<CopyableName>(kColour);
    gone->flash("soon gone", 50);
    gone.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(150);
}

TEST(CopyableName, TheCallOutCopiesTheFullName)
{
    const std::pair<const char*, int> widths[] = { { "a.wav", 230 }, { "", 230 } };
    for (const auto& [text, width] : widths)
        EXPECT_EQ(CopyableName::Popup(text, kColour).getWidth(), width);
    EXPECT_EQ(CopyableName::Popup(juce::String::repeatedString("x", 200), kColour).getWidth(), 560);
    const auto mid = juce::String::repeatedString("x", 30);
    const int measured = static_cast<int>(std::ceil(theme::monoFont(11.0f, 0).getStringWidthFloat(mid))) + 100;
    EXPECT_EQ(CopyableName::Popup(mid, kColour).getWidth(), juce::jlimit(230, 560, measured));

    if (! corvel::test::displayIsAvailable())
        GTEST_SKIP() << "needs a display (tools/test.sh runs the tests under xvfb-run)";
    corvel::test::RecordingSystem recorded;
    ScopedSystem seam(recorded);
    CopyableName name(kColour);
    name.setSize(120, 18);
    const juce::String full("Deep House Kick 04 A.wav");
    name.setName(full, false);
    corvel::test::DesktopHost host(name);

    const auto findPopup = []() -> CopyableName::Popup* {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::CallOutBox*>(desktop.getComponent(i)))
                for (auto* child : box->getChildren())
                    if (auto* popup = dynamic_cast<CopyableName::Popup*>(child))
                        return popup;
        return nullptr;
    };
    name.setName("could not decode kick.wav", true); // a warning opens nothing
    corvel::test::clickAt(name, { 10, 9 });
    ASSERT_TRUE(corvel::test::drainMessages());
    EXPECT_EQ(findPopup(), nullptr);

    name.setName(full, false);
    corvel::test::clickAt(name, { 10, 9 });
    ASSERT_TRUE(pumpUntil([&] { return findPopup() != nullptr; }));
    auto* popup = findPopup();
    EXPECT_EQ(popup->editor().getText(), full);
    EXPECT_EQ(popup->getHeight(), 32);
    corvel::test::clickAt(popup->copyPill(), { 5, 5 });
    EXPECT_EQ(recorded.clipboard, full);
    EXPECT_EQ(popup->copyPill().getText(), "COPIED");
    EXPECT_TRUE(popup->copyPill().isLit());
    for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        if (auto* box = dynamic_cast<juce::CallOutBox*>(juce::Desktop::getInstance().getComponent(i)))
            box->dismiss();
    ASSERT_TRUE(pumpUntil([&] { return findPopup() == nullptr; }));
}
} // namespace
