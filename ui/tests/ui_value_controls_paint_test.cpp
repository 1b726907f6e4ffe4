#include "support/WidgetTesting.h"

#include "corvel/ui/strip/Stepper.h"
#include "corvel/ui/widgets/Fader.h"
#include "corvel/ui/widgets/HFader.h"
#include "corvel/ui/widgets/Knob.h"
#include "corvel/ui/widgets/LengthLabels.h"
#include "corvel/ui/widgets/NumField.h"
#include "corvel/ui/widgets/Painters.h"
#include "corvel/ui/widgets/SelectField.h"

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

juce::Colour playerColour() { return theme::darkPalette().players[2]; }

class ValueLooks : public ::testing::TestWithParam<theme::Mode>
{
protected:
    corvel::test::ModeScope scope{ GetParam() };
    const theme::Palette& p = theme::colours();
    const juce::Colour c = theme::adapt(playerColour());
};

TEST_P(ValueLooks, KnobTrackAndValueArc)
{
    // 40 × 50 with the label below: a 40-px square centred at (20, 20), radius 18.4. Half way
    // the value arc runs from the lower left through nine o'clock to twelve.
    Knob knob("CUT", 0.0f, 1.0f, 0.5f, playerColour());
    knob.setSize(40, 50);
    const auto image = paintOnWindow(knob);
    expectPixel(image, 1, 20, blend(p.window, alpha(c, 217)), "value arc at nine o'clock",
                4); // the arc's edge is smoothed
    expectPixel(image, 38, 20, p.track, "track at three o'clock");
    expectPixel(image, 20, 40, p.window, "nothing at the bottom gap");

    knob.setValue(0.0f, false);
    const auto empty = paintOnWindow(knob);
    expectPixel(empty, 1, 20, p.track, "track where the arc was");
}

TEST_P(ValueLooks, FaderWellFillThumbAndMeter)
{
    Fader fader(playerColour());
    fader.setSize(22, 100);
    fader.setValue(0.5f, false);
    const struct
    {
        float level;
        juce::Colour bar;
        juce::Colour peakLine;
    } meters[] = {
        { 0.5f, p.green, blend(p.green, alpha(p.text, 0xB2)) },
        { 0.8f, p.amber, blend(p.amber, alpha(p.text, 0xB2)) },
        { 0.9f, p.red, p.red },
    };
    for (const auto& m : meters)
    {
        fader.setMeter(0.0f);
        fader.setMeter(m.level);
        const auto image = paintOnWindow(fader);
        const int top = static_cast<int>(100 - 100 * m.level);
        expectPixel(image, 5, 10, p.window, "fader well");
        expectPixel(image, 5, 80, c.withMultipliedBrightness(0.51f), "value fill");
        expectPixel(image, 7, 50, p.text, "thumb");
        expectPixel(image, 0, 50, blend(p.text, alpha(p.backdrop, 0x59)), "thumb outline");
        expectPixel(image, 18, top + 3, m.bar, "meter bar");
        expectPixel(image, 18, top, m.peakLine, "peak line");
        expectPixel(image, 18, top - 3, p.window, "meter well above the level");
        expectPixel(image, 16, top - 3, blend(p.window, p.line), "meter outline");
    }
}

TEST_P(ValueLooks, HFaderFillTicksAndCentre)
{
    HFader fader("VOL", playerColour());
    fader.setSize(100, 16);
    fader.setValue(0.6f, false);
    auto image = paintOnWindow(fader);
    expectPixel(image, 5, 2, blend(p.field, alpha(c, 0x4C)), "fill");
    expectPixel(image, 80, 2, p.field, "beyond the value");
    expectPixel(image, 50, 0, blend(blend(p.field, alpha(c, 0x4C)), p.line), "outline over the fill");

    fader.setValue(0.0f, false); // no fill to see: end ticks at the left
    image = paintOnWindow(fader);
    expectPixel(image, 2, 2, blend(p.field, alpha(p.text, 0x80)), "top end tick");
    expectPixel(image, 2, 13, blend(p.field, alpha(p.text, 0x80)), "bottom end tick");
    expectPixel(image, 6, 2, p.field, "beside the tick");

    // The centre line lies at w / 2 - 0.5: on a whole pixel for an odd width.
    fader.setSize(101, 16);
    fader.bipolar = 1;
    fader.setValue(0.5f, false);
    image = paintOnWindow(fader);
    expectPixel(image, 50, 8, blend(p.field, p.lineStrong), "centre line between the end ticks");
    fader.compact = 1; // short ticks at both ends of the centre instead of a line
    image = paintOnWindow(fader);
    expectPixel(image, 50, 8, p.field, "compact centre gap");
}

TEST_P(ValueLooks, NumFieldOutlineWithAndWithoutHighlight)
{
    NumField field(40.0f, 300.0f, 0.3f, playerColour());
    field.setSize(60, 20);
    auto image = paintOnWindow(field);
    expectPixel(image, 0, 10, blend(p.field, p.line), "outline");
    expectPixel(image, 3, 3, p.field, "inside");

    field.highlightColour = theme::darkPalette().amber;
    image = paintOnWindow(field);
    const auto hc = theme::adapt(field.highlightColour);
    const auto tinted = blend(p.field, alpha(hc, 0x1A));
    expectPixel(image, 4, 4, tinted, "highlight fill");
    expectPixel(image, 0, 10, hc, "highlight outline");

    field.locked = true;
    image = paintOnWindow(field);
    expectPixel(image, 4, 4, corvel::test::faded(p.window, tinted), "locked");
}

TEST_P(ValueLooks, SelectFieldPlainAndChipAndStepper)
{
    SelectField field(playerColour());
    field.setSize(60, 20);
    field.setItems(gridChoices());
    auto image = paintOnWindow(field);
    expectPixel(image, 3, 3, p.field, "plain");
    expectPixel(image, 0, 10, blend(p.field, p.line), "plain outline");
    field.chipStyle = true;
    image = paintOnWindow(field);
    const auto chip = blend(p.window, alpha(p.backdrop, 140));
    expectPixel(image, 3, 3, chip, "chip");
    expectPixel(image, 0, 10, blend(chip, p.line), "chip outline");

    Stepper stepper(playerColour());
    stepper.setSize(45, 26);
    image = paintOnWindow(stepper);
    expectPixel(image, 22, 13, c, "divider");
    expectPixel(image, 0, 13, c, "outline");
    expectPixel(image, 3, 3, p.panel, "cell");
}

INSTANTIATE_TEST_SUITE_P(BothModes, ValueLooks, ::testing::Values(theme::kDark, theme::kLight), corvel::test::modeName);

// One sheet per mode of every value control, for a person to look at.
class Sheet : public juce::Component
{
public:
    Sheet()
    {
        const auto c = playerColour();
        auto& knob = add<Knob>(20, 20, 44, 54, "CUT", 0.0f, 1.0f, 0.5f, c);
        knob.setValue(0.7f, false);
        add<Knob>(80, 20, 44, 54, "RES", 0.0f, 1.0f, 0.0f, theme::darkPalette().fxFilter);
        auto& full = add<Knob>(140, 20, 44, 54, "DRIVE", 0.0f, 1.0f, 1.0f, theme::darkPalette().fxDrive);
        full.labelBelow = false;

        const float levels[] = { 0.5f, 0.8f, 0.95f };
        for (int i = 0; i < 3; ++i)
        {
            auto& fader = add<Fader>(220 + i * 40, 20, 22, 110, theme::darkPalette().players[i * 3]);
            fader.setValue(0.4f + 0.2f * i, false);
            fader.setMeter(1.0f);
            for (int k = 0; k < 3; ++k)
                fader.setMeter(levels[i]);
        }

        auto& vol = add<HFader>(360, 20, 160, 16, "VOL", c);
        vol.setValue(0.72f, false);
        auto& pan = add<HFader>(360, 44, 160, 16, "PAN", c);
        pan.bipolar = 1;
        pan.setValue(0.3f, false);
        auto& eq = add<HFader>(360, 68, 160, 16, "LOW", theme::darkPalette().green);
        eq.bipolar = 1;
        eq.compact = 1;
        eq.setValue(0.5f, false);
        add<HFader>(360, 92, 160, 16, "SEND", c);

        auto& tempo = add<NumField>(20, 150, 70, 22, 40.0f, 300.0f, 0.3f, c);
        tempo.setValue(124.5f, false);
        auto& marked = add<NumField>(100, 150, 70, 22, 40.0f, 300.0f, 0.3f, c);
        marked.setValue(90.0f, false);
        marked.highlightColour = theme::darkPalette().amber;
        auto& locked = add<NumField>(180, 150, 70, 22, -24.0f, 24.0f, 0.1f, c);
        locked.setValue(-3.0f, false);
        locked.locked = true;
        add<Stepper>(270, 148, 45, 26, c);

        auto& length = add<SelectField>(20, 200, 90, 22, c);
        length.setItems(lengthChoices());
        length.setSelected(3);
        auto& grid = add<SelectField>(120, 200, 60, 18, c);
        grid.setItems(gridChoices());
        grid.setSelected(2);
        grid.chipStyle = true;
        auto& none = add<SelectField>(190, 200, 60, 22, c);
        none.setSelected(4);
        auto& step = add<SelectField>(260, 200, 60, 22, c);
        step.setItems(stepChoices());
        step.setSelected(9);
        setSize(560, 260);
    }

    void paint(juce::Graphics& g) override
    {
        const auto& p = theme::colours();
        g.fillAll(p.window);
        g.setColour(p.textFaint);
        g.setFont(theme::monoFont(9.0f, juce::Font::plain));
        g.drawText("knobs: 0.7, 0, full (label above)", 20, 80, 190, 12, juce::Justification::centredLeft);
        g.drawText("meters 0.5 / 0.8 / 0.95", 210, 134, 150, 12, juce::Justification::centredLeft);
        g.drawText("hfaders: value, bipolar, compact, zero", 360, 112, 190, 12, juce::Justification::centredLeft);
        g.drawText("tempo, highlighted, locked, crate stepper", 20, 178, 300, 12, juce::Justification::centredLeft);
        g.drawText(juce::String::fromUTF8("length, grid chip, outside the list (—), step"), 20, 226, 330, 12,
                   juce::Justification::centredLeft);
    }

private:
    juce::OwnedArray<juce::Component> owned;

    template <typename W, typename... Args>
    W& add(int x, int y, int w, int h, Args... args)
    {
        auto* widget = new W(args...);
        owned.add(widget);
        widget->setBounds(x, y, w, h);
        addAndMakeVisible(*widget);
        return *widget;
    }
};

TEST_P(ValueLooks, SheetOfEveryValueControl)
{
    Sheet sheet;
    const auto image = sheet.createComponentSnapshot(sheet.getLocalBounds(), true, 2.0f);
    const auto file = corvel::test::savePng(image, juce::String("value-controls-") + theme::modeWord(GetParam()));
    EXPECT_GT(file.getSize(), 1000) << file.getFullPathName();
}
} // namespace
