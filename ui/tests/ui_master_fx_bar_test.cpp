// The master effects bar on a real master state: its map targets, value texts, knobs, pills,
// fader and meters, its repaints, the record controls and its look.

#include "support/WidgetTesting.h"

#include "corvel/audio/MasterState.h"
#include "corvel/ui/mapping/MapRegistry.h"
#include "corvel/ui/master/MasterFxBar.h"
#include "corvel/ui/master/MasterFxTexts.h"

#include <gtest/gtest.h>

namespace
{
using namespace corvel::ui;
using corvel::test::RepaintCounter;

class FxBar : public ::testing::Test
{
protected:
    void SetUp() override { bar.setSize(1400, MasterFxBar::kHeight); }

    corvel::MasterState state;
    MasterFxBar bar{ state };
};

TEST_F(FxBar, MapTargetsComeSectionBySectionThenTheMasterColumn)
{
    const std::vector<std::string> sectionIds{ "m.sc.on",       "m.sc.thr",        "m.sc.ratio",     "m.sc.atk",
                                               "m.sc.rel",      "m.filter.cutoff", "m.filter.res",   "m.delay.sync",
                                               "m.delay.feel",  "m.delay.ping",    "m.delay.time",   "m.delay.fdbk",
                                               "m.delay.rtn",   "m.reverb.size",   "m.reverb.decay", "m.reverb.damp",
                                               "m.reverb.mix",  "m.clip.on",       "m.clip.drive",   "m.clip.ceil",
                                               "m.clip.soft",   "m.comp.on",       "m.comp.thresh",  "m.comp.ratio",
                                               "m.comp.attack", "m.comp.release",  "m.comp.makeup",  "m.comp.mix",
                                               "m.limit.on",    "m.limit.ceil",    "m.limit.rel",    "m.volume" };
    const auto idsOf = [](const MapRegistry& r) {
        std::vector<std::string> ids;
        for (const auto& t : r.targets())
            ids.push_back(t.id);
        return ids;
    };
    {
        MapRegistry plain;
        bar.registerMapTargets(plain);
        EXPECT_EQ(idsOf(plain), sectionIds);
        EXPECT_EQ(plain.find("m.record"), nullptr);
        EXPECT_EQ(plain.find("m.format"), nullptr);
    }
    bar.showRecordControls();
    MapRegistry registry;
    bar.registerMapTargets(registry);
    auto all = sectionIds;
    all.push_back("m.record");
    all.push_back("m.format");
    ASSERT_EQ(idsOf(registry), all);

    const auto dot = juce::String::fromUTF8("·").toStdString();
    const struct
    {
        const char* id;
        const char* name;
        std::string group;
        MapTargetKind kind;
    } rows[] = {
        { "m.sc.on", "ON", "MASTER " + dot + " SIDECHAIN", MapTargetKind::Toggle },
        { "m.delay.feel", "FEEL", "MASTER " + dot + " DELAY", MapTargetKind::Press },
        { "m.delay.ping", "PING", "MASTER " + dot + " DELAY", MapTargetKind::Toggle },
        { "m.reverb.mix", "MIX", "MASTER " + dot + " REVERB", MapTargetKind::Continuous },
        { "m.limit.rel", "REL", "MASTER " + dot + " LIMITER", MapTargetKind::Continuous },
        { "m.volume", "MASTER VOLUME", "MASTER", MapTargetKind::Continuous },
        { "m.record", "MASTER RECORD", "MASTER", MapTargetKind::Press },
        { "m.format", "WAV / MP3", "MASTER", MapTargetKind::Press },
    };
    for (const auto& row : rows)
    {
        const auto* t = registry.find(row.id);
        ASSERT_NE(t, nullptr) << row.id;
        EXPECT_EQ(t->name, row.name) << row.id;
        EXPECT_EQ(t->group, row.group) << row.id;
        EXPECT_EQ(t->kind, row.kind) << row.id;
    }
}

TEST(FxTexts, ValueTextsAsTheKnobsShowThem)
{
    const std::pair<juce::String, juce::String> cases[] = {
        { fxtext::decibels(-20.0f), "-20.0dB" },       { fxtext::ratio(6.0f), "6.0:1" },
        { fxtext::milliseconds(180.7f), "180ms" },     { fxtext::percent(0.35f), "35%" },
        { fxtext::twoDecimals(1.0f), "1.00" },         { fxtext::filterPosition(0.01f), "off" },
        { fxtext::filterPosition(-0.5f), "LP0.50" },   { fxtext::filterPosition(0.25f), "HP0.25" },
        { fxtext::decaySeconds(0.0f), "0.20s" },       { fxtext::decaySeconds(0.4f), "0.87s" },
        { fxtext::decaySeconds(1.0f), "8.00s" },       { fxtext::delayTime(0.0f, false, 0), "1ms" },
        { fxtext::delayTime(0.5f, false, 2), "63ms" }, { fxtext::delayTime(1.0f, false, 0), "4000ms" },
        { fxtext::delayTime(0.5f, true, 0), "1/4" },   { fxtext::delayTime(0.5f, true, 1), "1/4T" },
        { fxtext::delayTime(0.5f, true, 2), "1/4." },  { fxtext::delayTime(1.0f, true, 0), "2 bars" },
        { fxtext::elapsed(3725, true), "1:02:05" },    { fxtext::elapsed(59, true), "0:59" },
        { fxtext::elapsed(750, true), "12:30" },       { fxtext::elapsed(59, false), "REC" },
    };
    for (const auto& [shown, expected] : cases)
        EXPECT_EQ(shown, expected);
}

TEST_F(FxBar, KnobsPillsAndTheFaderWriteTheMasterStateAndRefreshReadsItBack)
{
    auto& thr = bar.knob("m.sc.thr");
    int heard = 0;
    const auto write = thr.onChange;
    thr.onChange = [&](float v) {
        ++heard;
        write(v);
    };
    thr.setValue(-30.0f, true);
    EXPECT_FLOAT_EQ(state.scThresholdDb.target(), -30.0f);
    state.scThresholdDb.set(-42.0f);
    bar.refresh();
    EXPECT_FLOAT_EQ(thr.getValue(), -42.0f);
    EXPECT_EQ(heard, 1); // refresh does not notify

    auto& feel = bar.pill("m.delay.feel");
    auto& time = bar.knob("m.delay.time");
    state.delaySync = true;
    time.setValue(0.5f, true);
    const char* feels[] = { "TRIPLET", "DOTTED", "STRAIGHT" };
    const char* times[] = { "1/4T", "1/4.", "1/4" };
    for (int i = 0; i < 3; ++i)
    {
        feel.onClick();
        EXPECT_EQ(feel.getText(), feels[i]);
        EXPECT_EQ(feel.isLit(), i < 2);
        EXPECT_EQ(time.valueText(time.getValue()), times[i]);
    }
    EXPECT_EQ(state.delayFeel.load(), 0);

    state.clipOn = true;
    state.limitOn = false;
    bar.refresh();
    EXPECT_TRUE(bar.pill("m.clip.on").isLit());
    EXPECT_EQ(bar.pill("m.clip.on").getText(), "ON");
    EXPECT_FALSE(bar.pill("m.limit.on").isLit());
    EXPECT_EQ(bar.pill("m.limit.on").getText(), "OFF");
    bar.pill("m.limit.on").onClick();
    EXPECT_TRUE(state.limitOn.load());
    EXPECT_EQ(bar.pill("m.limit.on").getText(), "ON");

    bar.masterFader().setValue(1.0f, true);
    EXPECT_FLOAT_EQ(state.masterVolume.target(), 1.5f);
    state.masterVolume.set(2.0f);
    bar.refresh();
    EXPECT_FLOAT_EQ(bar.masterFader().getValue(), 1.0f);
    state.masterVolume.set(0.85f);
    bar.refresh();
    EXPECT_NEAR(bar.masterFader().getValue(), 0.567f, 0.001f);
}

TEST_F(FxBar, MetersFillByTheirModeAndRepaintOnlyWhenTheyMove)
{
    EXPECT_FLOAT_EQ(MasterFxBar::meterHeight(MasterFxBar::MeterMode::decibels, -6.0f), 0.5f);
    EXPECT_GE(MasterFxBar::meterHeight(MasterFxBar::MeterMode::decibels, -15.0f), 1.0f);
    EXPECT_LT(MasterFxBar::meterHeight(MasterFxBar::MeterMode::decibels, 3.0f), 0.0f);
    EXPECT_FLOAT_EQ(MasterFxBar::meterHeight(MasterFxBar::MeterMode::gain, 0.25f), 0.75f);

    const auto& comp = bar.section("COMPRESSOR");
    const auto fillOf = [&](float reductionDb) {
        state.chainMeters[0] = reductionDb;
        bar.tick();
        const auto image = bar.createComponentSnapshot(bar.getLocalBounds());
        const auto area = comp.meters[0].area;
        const int x = area.getCentreX();
        int filled = 0, well = 0;
        for (int y = area.getY() + 1; y < area.getBottom() - 11; ++y)
        {
            ++well;
            if (corvel::test::colourNear(image.getPixelAt(x, y), theme::adapt(comp.colour), 8))
                ++filled;
        }
        return static_cast<float>(filled) / static_cast<float>(well);
    };
    EXPECT_NEAR(fillOf(-6.0f), 0.5f, 0.06f);
    EXPECT_NEAR(fillOf(-15.0f), 1.0f, 0.06f);
    EXPECT_EQ(fillOf(2.0f), 0.0f);

    state.chainMeters[0] = 0.0f;
    bar.tick();
    RepaintCounter counter(bar);
    state.chainMeters[0] = -0.2f; // 0.017 of the well: not worth a repaint
    bar.tick();
    EXPECT_EQ(counter.count(), 0);
    state.chainMeters[0] = -0.3f;
    bar.tick();
    EXPECT_EQ(counter.count(), 1);

    double seconds = 0.4;
    bar.elapsed = [&] { return seconds; };
    bar.showRecordControls();
    bar.setRecording(true);
    const int afterStart = counter.count();
    bar.setRecording(true);
    EXPECT_EQ(counter.count(), afterStart);
    bar.tick(); // the first second is painted once
    EXPECT_EQ(bar.elapsedText(), "0:00");
    const int shown = counter.count();
    seconds = 0.9;
    bar.tick();
    EXPECT_EQ(counter.count(), shown);
    seconds = 62.0;
    bar.tick();
    EXPECT_EQ(counter.count(), shown + 1);
    EXPECT_EQ(bar.elapsedText(), "1:02");
    bar.setRecording(false);
    EXPECT_EQ(bar.elapsedText(), "REC");
}

TEST_F(FxBar, WithoutMp3ThePillStaysWavAndItsTargetSaysSo)
{
    std::vector<bool> formats;
    bar.onFormat = [&](bool mp3) { formats.push_back(mp3); };
    bar.showRecordControls();
    MapRegistry registry;
    bar.registerMapTargets(registry);

    bar.setMp3(true);
    EXPECT_EQ(bar.formatPill().getText(), "MP3");
    registry.set("m.format", 1.0f);
    EXPECT_EQ(bar.formatPill().getText(), "WAV");

    bar.setMp3Available(false);
    EXPECT_FALSE(bar.formatPill().enabled);
    bar.setMp3(true);
    EXPECT_EQ(bar.formatPill().getText(), "WAV");
    corvel::test::clickAt(bar.formatPill(), { 4.0f, 4.0f }); // a disabled pill ignores the mouse
    registry.set("m.format", 1.0f);
    EXPECT_EQ(bar.formatPill().getText(), "WAV");
    EXPECT_EQ(formats, (std::vector<bool>{ false, false }));

    int records = 0;
    bar.onRecord = [&] { ++records; };
    registry.set("m.record", 1.0f);
    EXPECT_EQ(records, 1);
    EXPECT_FALSE(bar.isRecording()); // the owner decides
}

TEST_F(FxBar, LayoutSharesTheWidthByWeightBesideTheMasterColumn)
{
    EXPECT_EQ(bar.masterArea(), juce::Rectangle<int>(1348, 0, 52, 80));
    EXPECT_EQ(bar.masterFader().getBounds(), juce::Rectangle<int>(1348 + 9 + (34 - 21) / 2, 21, 21, 52));
    bar.showRecordControls();
    EXPECT_EQ(bar.masterArea(), juce::Rectangle<int>(1314, 0, 86, 80));
    EXPECT_EQ(bar.formatPill().getBounds(), juce::Rectangle<int>(1314 + 68 - 23, 7, 32, 13));
    EXPECT_EQ(bar.masterFader().getBounds(), juce::Rectangle<int>(1314 + 9 + 68 - 21, 23, 21, 50));
    EXPECT_EQ(bar.elapsedArea(), juce::Rectangle<int>(1323, 63, 32, 10));
    EXPECT_EQ(bar.recordButton().getBounds(), juce::Rectangle<int>(1325, 29, 28, 28));

    const int usable = 1314 - 1 - 6; // less the gaps between the seven sections
    int x = 0;
    for (const auto& d : bar.sections())
    {
        EXPECT_EQ(d->bounds.getX(), x) << d->name;
        if (d->name != "LIMITER")
        {
            EXPECT_EQ(d->bounds.getWidth(), usable * d->weight / 30) << d->name;
        }
        x = d->bounds.getRight() + 1;
    }
    EXPECT_EQ(bar.sections().back()->bounds.getRight(), 1313);
}

/** How many pixels wide the symbol colour is along the button's middle row. */
float symbolWidth(const juce::Image& image, juce::Colour face, juce::Colour symbol)
{
    const int y = image.getHeight() / 2;
    float width = 0.0f;
    const float span = static_cast<float>(symbol.getGreen() - face.getGreen());
    for (int x = 3; x < image.getWidth() - 3; ++x)
        width
            += juce::jlimit(0.0f, 1.0f, static_cast<float>(image.getPixelAt(x, y).getGreen() - face.getGreen()) / span);
    return width;
}

TEST(RecordButton, ShowsItsStateAndClicksOnlyOnAReleaseInside)
{
    corvel::test::ModeScope dark(theme::kDark);
    const auto& p = theme::colours();
    RecordButton button;
    button.setSize(28, 28);
    const struct
    {
        const char* name;
        bool armed, recording;
        int count;
        juce::Colour face, symbol;
        float width;
    } looks[] = {
        { "idle", false, false, 0, p.raised, p.red, 9.0f },
        { "recording", false, true, 0, p.red, p.onAccent, 8.0f },
        { "armed", true, false, 0, p.raised, p.amber, 9.0f },
        { "armed and recording", true, true, 0, p.red, p.onAccent, 8.0f },
    };
    for (const auto& look : looks)
    {
        button.armed = look.armed;
        button.recording = look.recording;
        button.count = look.count;
        const auto image = button.createComponentSnapshot(button.getLocalBounds());
        corvel::test::savePng(image, juce::String("record_button_") + juce::String(look.name).replace(" ", "_"));
        EXPECT_TRUE(corvel::test::colourNear(image.getPixelAt(6, 14), look.face, 3)) << look.name;
        EXPECT_NEAR(symbolWidth(image, look.face, look.symbol), look.width, 0.6f) << look.name;
    }
    button.armed = false;
    button.recording = false;
    button.count = 1;
    const auto counting = button.createComponentSnapshot(button.getLocalBounds());
    EXPECT_TRUE(corvel::test::colourNear(counting.getPixelAt(6, 14), p.amber, 3));
    bool dark_ink = false;
    for (int x = 10; x < 18; ++x)
        dark_ink = dark_ink || corvel::test::colourNear(counting.getPixelAt(x, 14), p.onAccent, 40);
    EXPECT_TRUE(dark_ink); // the "1"

    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    corvel::test::pressDragRelease(button, { 10.0f, 10.0f }, { 40.0f, 10.0f });
    EXPECT_EQ(clicks, 0);
    corvel::test::clickAt(button, { 10.0f, 10.0f });
    EXPECT_EQ(clicks, 1);
}

TEST_F(FxBar, SnapshotShowsEverySectionInItsColour)
{
    corvel::test::ModeScope dark(theme::kDark);
    const auto& p = theme::colours();
    bar.showRecordControls();
    bar.refresh();
    const auto image = bar.createComponentSnapshot(bar.getLocalBounds());
    corvel::test::savePng(image, "master_fx_bar");

    const auto hasInk = [&](juce::Rectangle<int> r, juce::Colour ink) {
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                if (corvel::test::colourNear(image.getPixelAt(x, y), ink, 16))
                    return true;
        return false;
    };
    for (const auto& d : bar.sections())
    {
        const juce::Rectangle<int> title(d->bounds.getX() + 9, 7, 40, 12);
        EXPECT_TRUE(hasInk(title, theme::adapt(d->colour))) << d->name;
        EXPECT_TRUE(corvel::test::colourNear(image.getPixelAt(d->bounds.getX() + 3, 40), p.panel)) << d->name;
    }
    const auto limiterOn = bar.pill("m.limit.on").getBounds(); // on at start: a green box
    EXPECT_TRUE(corvel::test::colourNear(image.getPixelAt(limiterOn.getX() + 2, limiterOn.getY() + 2),
                                         p.panel.overlaidWith(p.green.withAlpha(0.3f)), 6));
    EXPECT_TRUE(hasInk(bar.masterTitleArea(), p.text));
    EXPECT_TRUE(hasInk(bar.elapsedArea(), p.textFaint));
    EXPECT_TRUE(corvel::test::colourNear(image.getPixelAt(bar.masterArea().getX() + 2, 40), p.panel));
}
} // namespace
