#include "support/WidgetTesting.h"

#include "corvel/audio/PlayerState.h"
#include "corvel/ui/strip/CopyableName.h"
#include "corvel/ui/strip/EqPopup.h"
#include "corvel/ui/strip/StripHelpers.h"
#include "corvel/ui/strip/WaveformView.h"
#include "corvel/ui/widgets/Painters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace corvel::ui;
using corvel::test::alpha;
using corvel::test::blend;
using corvel::test::colourNear;
using corvel::test::expectPixel;
using corvel::test::paintOnWindow;

std::shared_ptr<const corvel::SampleData> sine(float seconds = 2.0f)
{
    const float rate = 48000.0f;
    const auto n = static_cast<size_t>(seconds * rate);
    std::vector<float> left(n), right(n);
    for (size_t i = 0; i < n; ++i)
    {
        const float envelope = std::exp(-3.0f * static_cast<float>(i % 24000) / 24000.0f);
        left[i] = right[i] = 0.8f * envelope * std::sin(2.0f * juce::MathConstants<float>::pi * 110.0f * i / rate);
    }
    return std::make_shared<const corvel::SampleData>("sine", "/tmp/sine.wav", std::move(left), std::move(right), rate);
}

juce::Colour playerColour() { return theme::darkPalette().players[4]; }

class WaveformLooks : public ::testing::TestWithParam<theme::Mode>
{
protected:
    WaveformLooks()
    {
        view.setSize(480, 80);
        view.setSample(sample);
        player.mode = corvel::kOneShot;
        player.markerS.set(0.25f); // x 120
        player.markerE.set(0.75f); // x 360
    }

    corvel::test::ModeScope scope{ GetParam() };
    const theme::Palette& p = theme::colours();
    const juce::Colour c = theme::adapt(playerColour());
    corvel::PlayerState player;
    std::shared_ptr<const corvel::SampleData> sample = sine();
    WaveformView view{ &player, playerColour() };
};

TEST_P(WaveformLooks, MasksRangePlayheadAndFades)
{
    player.sounding = true;
    view.setPlayhead(60000);     // x 300
    player.fadeInMs.set(250.0f); // 12000 frames: 60 px from the start
    const auto image = paintOnWindow(view);
    const auto wave = blend(p.field, alpha(c, 230));
    expectPixel(image, 60, 40, blend(wave, alpha(p.field, 184)), "mask over the wave left of the range");
    expectPixel(image, 420, 40, blend(wave, alpha(p.field, 184)), "mask right of the range");
    expectPixel(image, 60, 3, blend(p.field, alpha(p.field, 184)), "mask above the wave");
    expectPixel(image, 250, 3, blend(p.field, alpha(c, 18)), "range fill above the wave");
    expectPixel(image, 121, 40, c, "start edge");
    expectPixel(image, 300, 40, p.orange, "playhead");
    expectPixel(image, 124, 2, blend(blend(p.field, alpha(c, 18)), alpha(p.field, 158)), "fade-in's silent side");

    player.sounding = false;
    const auto quiet = paintOnWindow(view);
    EXPECT_FALSE(colourNear(quiet.getPixelAt(300, 40), p.orange));
}

TEST_P(WaveformLooks, SliceLabelsSitAtTheMarkersTops)
{
    player.mode = corvel::kSlice;
    view.setGrid(false, 0.25f);
    view.setSlices({ 0.4f, 0.6f }, true); // x 192 and 288
    const auto image = paintOnWindow(view);
    const auto strong = theme::stronger(c, 0.6f);
    for (const int x : { 192, 288 })
    {
        expectPixel(image, x, 60, strong, "slice line");
        expectPixel(image, x + 9, 1, strong, "label box");
        EXPECT_FALSE(colourNear(image.getPixelAt(x + 9, 14), strong)) << "below the label";
    }
    view.setSlices({ 0.4f, 0.6f }, false); // not editable: the lines are translucent
    const auto plain = paintOnWindow(view);
    EXPECT_FALSE(colourNear(plain.getPixelAt(192, 60), strong));
}

TEST_P(WaveformLooks, ASliceNumberThatWouldOverlapTheOneBeforeIsLeftOut)
{
    player.mode = corvel::kSlice;
    view.setGrid(false, 0.25f);
    // Markers at x 192, 198 and 210: each number's box is 11 px wide.
    view.setSlices({ 192.0f / 480.0f, 198.5f / 480.0f, 210.5f / 480.0f }, true);
    const auto strong = theme::stronger(c, 0.6f);
    const auto background
        = [&](const juce::Image& image, int x) { return ! colourNear(image.getPixelAt(x, 1), strong); };
    auto image = paintOnWindow(view);
    corvel::test::savePng(image, juce::String("waveform_close_slices_") + theme::modeWord(GetParam()));
    expectPixel(image, 193, 1, strong, "the first number's box");
    EXPECT_TRUE(background(image, 206)) << "the second number, over the first, is left out";
    expectPixel(image, 198, 60, strong, "the second slice's line stays");
    expectPixel(image, 211, 1, strong, "the third number, clear of the first");

    // The slice under the mouse shows its number, and the one it would overlap gives way.
    view.mouseMove(corvel::test::mouseAt(view, { 198.0f, 40.0f }, { 198.0f, 40.0f }));
    image = paintOnWindow(view);
    expectPixel(image, 200, 1, p.contrast, "the hovered slice's number");
    EXPECT_TRUE(background(image, 194)) << "the number before it gives way";
    expectPixel(image, 211, 1, strong, "the third number still shows");
}

TEST_P(WaveformLooks, WithoutASampleOnlyTheHintShows)
{
    view.setSample(nullptr);
    const auto image = paintOnWindow(view);
    int inked = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 480; ++x)
        {
            const bool hint = std::abs(x - 240) < 60 && std::abs(y - 40) < 10;
            const bool plain = image.getPixelAt(x, y) == p.field;
            if (! hint)
                ASSERT_TRUE(plain) << x << "," << y;
            else if (! plain)
                ++inked;
        }
    EXPECT_GT(inked, 20);
}

INSTANTIATE_TEST_SUITE_P(BothModes, WaveformLooks, ::testing::Values(theme::kDark, theme::kLight),
                         corvel::test::modeName);

// One sheet per mode: four views, the name states, the EQ pop-up and number badges.
class Sheet : public juce::Component
{
public:
    Sheet()
    {
        const auto c = playerColour();
        loop.mode = corvel::kLoop;
        loop.markerL.set(0.1f);
        loop.markerE.set(0.6f);
        shot.mode = corvel::kOneShot;
        shot.markerS.set(0.2f);
        shot.markerE.set(0.9f);
        shot.fadeInMs.set(120.0f);
        shot.fadeOutMs.set(300.0f);
        shot.sounding = true;
        slice.mode = corvel::kSlice;
        slice.fadeOutMs.set(40.0f);
        for (auto* state : { &loop, &shot, &slice, &empty })
            views.add(new WaveformView(state, c));
        const auto s = sine();
        for (int i = 0; i < 3; ++i)
            views[i]->setSample(s);
        views[1]->setPlayhead(60000);
        views[2]->setSlices({ 0.0f, 0.125f, 0.25f, 0.5f, 0.625f, 0.75f }, true);
        views[2]->setView(1.5f, 0.1f);
        for (int i = 0; i < views.size(); ++i)
        {
            views[i]->setBounds(110, 16 + i * 92, 440, 80);
            addAndMakeVisible(views[i]);
        }

        const char* texts[] = { "Deep House Kick 04A.wav", "", "could not decode kick.wav", "kick.wav" };
        for (int i = 0; i < 4; ++i)
        {
            auto* name = names.add(new CopyableName(c));
            name->setName(texts[i], i == 2);
            name->setBounds(110 + i * 110, 390, 100, 16);
            addAndMakeVisible(name);
        }
        names.getLast()->flash("saved 124 BPM", 60000);
        slice.eqMidFreq.set(2500.0f);
        slice.eqHpRes.set(0.4f);
        eq = std::make_unique<EqPopup>(slice, c);
        eq->setTopLeftPosition(110, 420);
        addAndMakeVisible(*eq);
        setSize(560, 500);
    }

    void paint(juce::Graphics& g) override
    {
        const auto& p = theme::colours();
        g.fillAll(p.window);
        const char* captions[] = { "loop 0.1..0.6", "one-shot, fades, playhead", "slices, zoom 1.5", "no sample" };
        for (int i = 0; i < 4; ++i)
            theme::drawLabel(g, captions[i], { 8, 16 + i * 92, 100, 12 }, p.textDim, juce::Justification::centredLeft);
        theme::drawLabel(g, "NAMES", { 8, 392, 100, 12 }, p.textDim, juce::Justification::centredLeft);
        theme::drawLabel(g, "EQ, BADGES", { 8, 424, 100, 12 }, p.textDim, juce::Justification::centredLeft);
        for (int i = 0; i < 4; ++i)
            drawNumberBadge(g, { 290 + i * 34, 430, 26, 18 }, p.players[i * 2], i * 6 + 1, i % 2 == 0, 10.0f);
    }

private:
    corvel::PlayerState loop, shot, slice, empty;
    juce::OwnedArray<WaveformView> views;
    juce::OwnedArray<CopyableName> names;
    std::unique_ptr<EqPopup> eq;
};

TEST_P(WaveformLooks, SheetOfTheViews)
{
    Sheet sheet;
    const auto image = sheet.createComponentSnapshot(sheet.getLocalBounds(), true, 2.0f);
    const auto file = corvel::test::savePng(image, juce::String("waveform-") + theme::modeWord(GetParam()));
    EXPECT_GT(file.getSize(), 1000) << file.getFullPathName();
}
} // namespace
