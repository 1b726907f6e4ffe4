// A disabled control paints faded, as a disabled pill does: every pixel lies at the dimmed
// opacity between the backdrop and what it shows enabled, whether the control itself or a
// parent was disabled; enabling it again brings the live look back, and each change repaints.

#include "support/WidgetTesting.h"

#include "corvel/ui/master/TransportButton.h"
#include "corvel/ui/strip/InstrumentButton.h"
#include "corvel/ui/strip/Stepper.h"
#include "corvel/ui/strip/ViewSwitch.h"
#include "corvel/ui/widgets/Fader.h"
#include "corvel/ui/widgets/HFader.h"
#include "corvel/ui/widgets/IconButton.h"
#include "corvel/ui/widgets/Knob.h"
#include "corvel/ui/widgets/NumField.h"
#include "corvel/ui/widgets/Painters.h"
#include "corvel/ui/widgets/Pill.h"
#include "corvel/ui/widgets/RecordButton.h"
#include "corvel/ui/widgets/SelectField.h"
#include "corvel/ui/widgets/ViewChip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace
{
using namespace corvel::ui;

struct Control
{
    const char* name;
    std::function<std::unique_ptr<juce::Component>()> make;
    int width, height;
};

std::vector<Control> controls()
{
    static const juce::Colour kColour = theme::darkPalette().players[1];
    return {
        { "select field",
          [] {
              auto f = std::make_unique<SelectField>(kColour);
              f->setItems({ "Toggle", "Momentary" });
              return f;
          },
          90, 22 },
        { "knob", [] { return std::make_unique<Knob>("CUT", 0.0f, 1.0f, 0.7f, kColour); }, 40, 50 },
        { "fader",
          [] {
              auto f = std::make_unique<Fader>(kColour);
              f->setValue(0.6f, false);
              return f;
          },
          22, 90 },
        { "horizontal fader",
          [] {
              auto f = std::make_unique<HFader>("VOL", kColour);
              f->setValue(0.6f, false);
              return f;
          },
          120, 16 },
        { "number field",
          [] {
              auto f = std::make_unique<NumField>(40.0f, 300.0f, 0.3f, kColour);
              f->setValue(124.0f, false);
              return f;
          },
          80, 24 },
        { "stepper", [] { return std::make_unique<Stepper>(kColour); }, 45, 26 },
        { "view chip", [] { return std::make_unique<ViewChip>("G", kColour); }, 24, 16 },
        { "icon button", [] { return std::make_unique<IconButton>("M", 12.0f, kColour); }, 24, 24 },
        { "pill",
          [] {
              auto p = std::make_unique<Pill>("INVERT", kColour);
              p->setLit(true);
              return p;
          },
          80, 22 },
        { "record button", [] { return std::make_unique<RecordButton>(); }, 24, 24 },
        { "view switch", [] { return std::make_unique<ViewSwitch>(); }, 60, 18 },
        { "instrument button",
          [] {
              auto b = std::make_unique<InstrumentButton>();
              b->colour = kColour;
              return b;
          },
          90, 22 },
        { "transport button", [] { return std::make_unique<TransportButton>(); }, 44, 30 },
    };
}

/** How far `image` is from `live` faded onto the backdrop: the largest channel difference. */
int offFaded(const juce::Image& image, const juce::Image& live, juce::Colour backdrop)
{
    int worst = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto want = corvel::test::faded(backdrop, live.getPixelAt(x, y), theme::kFadedOpacity);
            const auto got = image.getPixelAt(x, y);
            worst = std::max({ worst, std::abs(got.getRed() - want.getRed()),
                               std::abs(got.getGreen() - want.getGreen()), std::abs(got.getBlue() - want.getBlue()) });
        }
    return worst;
}

/** Whether the control shows anything at all besides the backdrop. */
bool showsSomething(const juce::Image& image, juce::Colour backdrop)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (! corvel::test::colourNear(image.getPixelAt(x, y), backdrop, 8))
                return true;
    return false;
}

class DisabledLook : public ::testing::TestWithParam<theme::Mode>
{
protected:
    corvel::test::ModeScope scope{ GetParam() };
};

TEST_P(DisabledLook, EveryValueControlFadesWhenItOrItsParentIsDisabled)
{
    const auto backdrop = theme::colours().window;
    for (const auto& control : controls())
    {
        juce::Component parent;
        auto c = control.make();
        parent.setSize(control.width, control.height);
        parent.addAndMakeVisible(*c);
        c->setBounds(parent.getLocalBounds());

        const auto live = corvel::test::paintOnWindow(*c);
        ASSERT_TRUE(showsSomething(live, backdrop)) << control.name;

        c->setEnabled(false);
        const auto disabled = corvel::test::paintOnWindow(*c);
        EXPECT_LE(offFaded(disabled, live, backdrop), 3) << control.name << " disabled";

        c->setEnabled(true);
        parent.setEnabled(false);
        EXPECT_LE(offFaded(corvel::test::paintOnWindow(*c), live, backdrop), 3)
            << control.name << " in a disabled parent";

        parent.setEnabled(true);
        const auto again = corvel::test::paintOnWindow(*c);
        int changed = 0;
        for (int y = 0; y < again.getHeight(); ++y)
            for (int x = 0; x < again.getWidth(); ++x)
                changed += again.getPixelAt(x, y) != live.getPixelAt(x, y) ? 1 : 0;
        EXPECT_EQ(changed, 0) << control.name << " enabled again";
    }
}

TEST_P(DisabledLook, EnablingOrDisablingRepaints)
{
    for (const auto& control : controls())
    {
        auto c = control.make();
        c->setSize(control.width, control.height);
        corvel::test::RepaintCounter repaints(*c);
        c->setEnabled(false);
        EXPECT_GE(repaints.count(), 1) << control.name;
        const int before = repaints.count();
        c->setEnabled(true);
        EXPECT_GT(repaints.count(), before) << control.name;
    }
}

INSTANTIATE_TEST_SUITE_P(BothModes, DisabledLook, ::testing::Values(theme::kDark, theme::kLight),
                         corvel::test::modeName);
} // namespace
