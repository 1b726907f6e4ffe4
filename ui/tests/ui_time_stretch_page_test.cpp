// The TIME-STRETCH page: every control writes all 24 players, the fields show player 1, the
// PIPELINE line is where the sound comes out, and every field that is live changes what a
// transposed player sounds like while the others are shown disabled and change nothing.

#include "support/WidgetTesting.h"

#include "corvel/audio/Engine.h"
#include "corvel/audio/StretcherFactory.h"
#include "corvel/audio/Transport.h"
#include "corvel/render/PlayerRender.h"
#include "corvel/ui/settings/TimeStretchPage.h"

#include <gtest/gtest.h>

#include <cmath>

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
        { p.tonality, "0", "OFF" },  { p.tonality, "0.5", "0.50" },    { p.base, "0.5", "AUTO" },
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

/** Where a click pushed through a stretcher built from player 1's settings (as the page builds
    it: 120 BPM, 48 kHz) first sounds, in output frames: what PIPELINE promises, measured. */
int measuredDelay(const corvel::PlayerState& first)
{
    auto params = first.stretchParams(120.0, 48000, 48000, 0.0f);
    params.engine = first.engine.load();
    auto s = corvel::makeStretcher(48000, params);
    std::vector<float> l(4096), r(4096);
    corvel::primeStretcher(*s, l.data(), r.data(), 4096);
    std::vector<float> heard, in(4096);
    long long fed = 0;
    while (heard.size() < 48000)
    {
        while (s->outputAvailable() < 256)
        {
            const int m = s->inputWanted();
            for (int i = 0; i < m; ++i)
                in[size_t(i)] = fed + i < 16 ? 1.0f : 0.0f;
            fed += s->push(in.data(), in.data(), m);
        }
        s->pull(l.data(), r.data(), 256);
        heard.insert(heard.end(), l.begin(), l.begin() + 256);
    }
    size_t loudest = 0;
    for (size_t i = 0; i < heard.size(); ++i)
        if (std::abs(heard[i]) > std::abs(heard[loudest]))
            loudest = i;
    return (int) loudest;
}

TEST_F(TimeStretch, ThePipelineLineIsWhereTheSoundComesOutAndFollowsWindow)
{
    EXPECT_EQ(TimeStretchPage::pipelineText(2048), juce::String::fromUTF8("2048 frames  ·  42.7 ms"));

    auto& p = build();
    int shown[2] = {};
    const char* windows[2] = { "4096", "16384" };
    for (int i = 0; i < 2; ++i)
    {
        type(p.window, windows[i]);
        shown[i] = p.pipeline().getIntValue();
        EXPECT_NEAR(shown[i], measuredDelay(engine.player(0)), 64) << "WINDOW " << windows[i];
    }
    EXPECT_GT(shown[1], shown[0] + 3000); // the long window

    p.window.mouseDoubleClick(corvel::test::mouseAt(p.window, { 5.0f, 5.0f }, { 5.0f, 5.0f }, {}, 2));
    EXPECT_EQ(p.window.getValue(), 4096.0f);
    expectAll([](auto& s) { return s.sigBlock.load(); }, 4096, "double-click");
    EXPECT_EQ(p.pipeline().getIntValue(), shown[0]);
}

TEST_F(TimeStretch, BuildingWritesNothingAndTheFieldsFollowAnOpenedProject)
{
    engine.player(5).engine.store(corvel::kPitch);
    auto& p = build();
    EXPECT_EQ(engine.player(0).engine.load(), corvel::kRubberBand); // not rewritten unasked
    EXPECT_EQ(engine.player(5).engine.load(), corvel::kPitch);
    ASSERT_EQ(p.enginePills().size(), 1u);
    const auto& stretch = *p.enginePills()[0].pill;
    EXPECT_EQ(stretch.getText(), "RUBBER BAND");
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
/** Player 1 as a bar of a 100 BPM saw loop (rich in harmonics, so formants show) played at
    120 BPM, seven semitones up, rendered offline from what the page wrote into the players,
    with the PIPELINE line the page shows for it. */
struct Heard
{
    std::vector<float> left;
    juce::String pipeline;
};

void makeTransposedLoop(corvel::PlayerState& first)
{
    first.mode = corvel::kLoop;
    first.sampleBpm.set(100.0f);
    first.pitchSemitones.set(7.0f);
    first.loopLengthBarsX100 = 100;
    first.volume.set(1.0f);
}

Heard renderTransposed(corvel::Engine& engine, const TimeStretchPage& page)
{
    corvel::Transport transport;
    transport.setTempo(120.0);
    corvel::SessionData session;
    corvel::Engine::snapshot(session, engine, transport);

    std::vector<float> saw(115200);
    for (size_t i = 0; i < saw.size(); ++i)
        saw[i] = 0.4f * (2.0f * (float) std::fmod(double(i) * 150.0 / 48000.0, 1.0) - 1.0f);
    const auto sample = std::make_shared<const corvel::SampleData>("saw", "/saw.wav", saw, saw, 48000.0f);
    const auto r = corvel::renderPlayerAudio(session, 0, sample);
    EXPECT_TRUE(r.ok) << r.error;
    return { r.left, page.pipeline() };
}

/** The difference of two renders against the first one's level, 0 when identical. */
double difference(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return 1.0;
    double d = 0.0, e = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        d += double(a[i] - b[i]) * double(a[i] - b[i]);
        e += double(a[i]) * double(a[i]);
    }
    return e > 0.0 ? std::sqrt(d / e) : 1.0;
}

TEST_F(TimeStretch, EveryLiveFieldChangesATransposedPlayerAndTheOthersChangeNothing)
{
    makeTransposedLoop(engine.player(0));
    auto& p = build();
    const auto before = renderTransposed(engine, p);
    ASSERT_FALSE(before.left.empty());
    EXPECT_EQ(difference(before.left, renderTransposed(engine, p).left), 0.0); // the render is repeatable

    // WINDOW moves both the sound and PIPELINE; COMPENSATE keeps the formants, so only the sound.
    type(p.window, "16384");
    const auto longWindow = renderTransposed(engine, p);
    EXPECT_NE(longWindow.pipeline, before.pipeline);
    EXPECT_GT(difference(before.left, longWindow.left), 0.05);
    type(p.window, "4096");
    p.compensate.onClick();
    const auto compensated = renderTransposed(engine, p);
    EXPECT_GT(difference(before.left, compensated.left), 0.05);
    p.compensate.onClick();

    // The fields without a counterpart are shown disabled, and indeed change nothing.
    struct Unused
    {
        corvel::ui::NumField& field;
        const char* typed;
    };
    const Unused unused[] = { { p.hop, "256" }, { p.tonality, "0.5" }, { p.formant, "5" }, { p.base, "300" } };
    ASSERT_EQ(p.unusedFields().size(), std::size(unused));
    for (const auto& u : unused)
    {
        EXPECT_FALSE(u.field.isEnabled()) << u.typed;
        const float was = u.field.getValue();
        type(u.field, u.typed);
        const auto after = renderTransposed(engine, p);
        EXPECT_EQ(difference(before.left, after.left), 0.0) << u.typed;
        EXPECT_EQ(after.pipeline, before.pipeline) << u.typed;
        u.field.setValue(was, true);
    }
    EXPECT_TRUE(p.window.isEnabled());
    EXPECT_TRUE(p.compensate.isEnabled());
}
} // namespace
