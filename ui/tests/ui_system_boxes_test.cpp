// The desktop's own message boxes behind the system seam, under a display: which button a
// stray Escape or a Return picks.

#include "AudioTestEnv.h"

#include "corvel/ui/widgets/SystemSeam.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
juce::Component* openModal()
{
    for (int i = 0; i < 100; ++i)
    {
        if (auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent(0))
            return modal;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    }
    return nullptr;
}

// Escape never picks a button that lets work go: Cancel where there is one ("Don't Save" is
// button 1 of the save question), else the second button ("Later", never "Skip this version").
TEST(SystemBoxes, EscapePicksCancelWhereThereIsOneAndReturnTheFirstButton)
{
    if (! corvel::test::displayIsAvailable())
        GTEST_SKIP() << "needs a display (tools/test.sh runs the tests under xvfb-run)";
    struct Case
    {
        juce::StringArray buttons;
        int key;
        int picked;
    };
    const Case cases[] = {
        { { "Save", "Don't Save", "Cancel" }, juce::KeyPress::escapeKey, 2 },
        { { "Save", "Don't Save", "Cancel" }, juce::KeyPress::returnKey, 0 },
        { { "Download", "Later", "Skip this version" }, juce::KeyPress::escapeKey, 1 },
        { { "OK" }, juce::KeyPress::escapeKey, 0 },
    };
    for (const auto& c : cases)
    {
        std::optional<int> answered;
        corvel::ui::systemSeam().showMessage(juce::MessageBoxIconType::QuestionIcon, "Exit", "Save the current project first?",
                                             c.buttons, [&answered](int button) { answered = button; });
        auto* box = openModal();
        ASSERT_NE(box, nullptr);
        box->keyPressed(juce::KeyPress(c.key));
        for (int i = 0; i < 100 && ! answered; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        ASSERT_TRUE(answered.has_value()) << c.buttons.joinIntoString("/");
        EXPECT_EQ(*answered, c.picked) << c.buttons.joinIntoString("/") << " key " << c.key;
    }
}
} // namespace
