// The TIME-STRETCH page: every control writes all 24 players, the fields show player 1, and the
// PIPELINE line is the stretcher's own latency.

#include "support/WidgetTesting.h"

#include "corvel/audio/Engine.h"
#include "corvel/audio/StretcherFactory.h"
#include "corvel/ui/settings/TimeStretchPage.h"

#include <gtest/gtest.h>

using corvel::ui::TimeStretchPage;

namespace
{
struct TimeStretch : public ::testing::Test
{
    corvel::Engine engine;
    std::unique_ptr<TimeStretchPage> page;

    TimeStretch() { engine.player(0).engine.store(corvel::kRubberBand); }

    TimeStretchPage& build()
    {
        page = std::make_unique<TimeStretchPage>(engine);
        page->setSize(900, 600);
        return *page;
    }

    static void type(corvel::ui::NumField& field, const juce::String& text)
    {
        field.beginTyping();
        field.textEditor().setText(text);
        field.commitTyping(true);
    }

    template <typename Read>
    void expectAll(Read read, double expected, const char* what)
    {
        for (int i = 0; i < corvel::Engine::kPlayers; ++i)
            EXPECT_DOUBLE_EQ((double) read(engine.player(i)), expected) << what << " player " << i;
    }
};

TEST_F(TimeStretch, FieldsWriteEveryPlayerAndShowTheirOwnText)
{
    auto& p = build();
    type(p.window, "1000");
    expectAll([](auto& s) { return s.sigBlock.load(); }, 1024, "window 1000");
    EXPECT_EQ(p.window.shownText(), "1000");
    type(p.window, "1088"); // 8.5 x 128: a half goes up
    expectAll([](auto& s) { return s.sigBlock.load(); }, 1152, "window 1088");
    type(p.hop, "200");
    expectAll([](auto& s) { return s.sigInterval.load(); }, 256, "hop 200");

    const struct
    {
        corvel::ui::NumField& field;
        const char* typed;
        const char* shown;
    } shown[] = {
        { p.tonality, "0", "OFF" }, { p.tonality, "0.5", "0.50" }, { p.base, "0.5", "AUTO" },
        { p.base, "440", "440 Hz" }, { p.formant, "-2.5", "-2.5 st" },
    };
    for (const auto& c : shown)
    {
        type(c.field, c.typed);
        EXPECT_EQ(c.field.shownText(), c.shown) << c.typed;
    }
    expectAll([](auto& s) { return s.sigTonality.load(); }, 0.5, "tonality");
    expectAll([](auto& s) { return s.sigFormantBase.load(); }, 440.0, "base");
    expectAll([](auto& s) { return s.sigFormant.load(); }, -2.5, "formant");

    p.compensate.onClick();
    EXPECT_TRUE(p.compensate.isLit());
    expectAll([](auto& s) { return s.sigFormantComp.load(); }, 1.0, "compensate");
}

TEST_F(TimeStretch, ThePipelineLineIsTheStretchersLatency)
{
    EXPECT_EQ(TimeStretchPage::pipelineText(2048), juce::String::fromUTF8("2048 frames  \xc2\xb7  42.7 ms"));

    auto& p = build();
    type(p.window, "1024");
    p.window.mouseDoubleClick(corvel::test::mouseAt(p.window, { 5.0f, 5.0f }, { 5.0f, 5.0f }, {}, 2));
    EXPECT_EQ(p.window.getValue(), 4096.0f);
    expectAll([](auto& s) { return s.sigBlock.load(); }, 4096, "double-click");

    auto params = engine.player(0).stretchParams(120.0, 48000, 48000, 0.0f);
    params.engine = engine.player(0).engine.load();
    EXPECT_EQ(p.pipeline(), TimeStretchPage::pipelineText(corvel::makeStretcher(48000, params)->totalLatency()));
}

TEST_F(TimeStretch, BuildingWritesNothingAndTheFieldsFollowAnOpenedProject)
{
    engine.player(5).engine.store(corvel::kPitch);
    auto& p = build();
    EXPECT_EQ(engine.player(0).engine.load(), corvel::kRubberBand); // not rewritten unasked
    EXPECT_EQ(engine.player(5).engine.load(), corvel::kPitch);
    ASSERT_EQ(p.enginePills().size(), 1u);
    const auto& stretch = *p.enginePills()[0].pill;
    EXPECT_EQ(stretch.getText(), "STRETCH");
    EXPECT_TRUE(stretch.isLit()); // the factory stretches for every engine but Pitch

    p.enginePills()[0].pill->onClick();
    expectAll([](auto& s) { return s.engine.load(); }, corvel::kSignalsmith, "choose");

    // A project opened while the page was hidden: it shows player 1's values when shown again.
    p.setVisible(false);
    engine.player(0).sigBlock.store(2048);
    engine.player(0).sigFormantComp.store(true);
    engine.player(0).engine.store(corvel::kPitch);
    p.setVisible(true);
    EXPECT_EQ(p.window.getValue(), 2048.0f);
    EXPECT_TRUE(p.compensate.isLit());
    EXPECT_FALSE(stretch.isLit());
}
} // namespace
