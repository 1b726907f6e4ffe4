// The desktop's own message boxes (no seam installed): what Escape answers in each kind of box.
// Escape presses Cancel where there is one and the second button of a box without one, except
// in a box that asks for Escape to answer nothing, which closes without a button.

#include "support/WidgetTesting.h"

#include "AudioTestEnv.h"

#include "corvel/ui/widgets/SystemSeam.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using corvel::ui::SystemSeam;

TEST(MessageBoxes, EscapeAnswersWhatEachBoxSays)
{
    CORVEL_NEEDS_DISPLAY();
    const struct
    {
        juce::StringArray buttons;
        SystemSeam::BoxEscape escape;
        int answer;
    } cases[] = {
        { {}, SystemSeam::BoxEscape::pressesButton, 0 }, // the one "OK"
        { { "Save", "Don't Save", "Cancel" }, SystemSeam::BoxEscape::pressesButton, 2 },
        { { "Download", "Later", "Skip this version" }, SystemSeam::BoxEscape::pressesButton, 1 },
        { { "Open AI settings", "Build by name" }, SystemSeam::BoxEscape::pressesButton, 1 },
        { { "Open AI settings", "Build by name" }, SystemSeam::BoxEscape::answersNothing, -1 },
    };
    for (const auto& c : cases)
    {
        std::optional<int> answered;
        corvel::ui::systemSeam().showMessage(
            juce::MessageBoxIconType::InfoIcon, "A box", "Its text.", c.buttons,
            [&answered](int answer) { answered = answer; }, c.escape);
        auto* box = dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
        ASSERT_NE(box, nullptr) << c.buttons.joinIntoString(", ");
        EXPECT_TRUE(static_cast<juce::Component*>(box)->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
        EXPECT_TRUE(corvel::test::pumpUntil([&] { return answered.has_value(); }));
        EXPECT_EQ(answered.value_or(-2), c.answer) << c.buttons.joinIntoString(", ");
        EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr) << "the box closed";
    }
}
} // namespace
