// The desktop's own dialogs behind the seams, under a display: a closed file chooser answers with
// no file, and a chooser still open when the process shuts down goes with the framework (freed
// later, by a static destructor, it aborted the process on its way out); a message box gives
// Escape and Return to the buttons they belong to.

#include "AudioTestEnv.h"
#include "WaitUntil.h"

#include "corvel/ui/widgets/FileDialogs.h"
#include "corvel/ui/widgets/SystemSeam.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
juce::Component* openModal()
{
    const auto modal = [] { return juce::ModalComponentManager::getInstance()->getModalComponent(0); };
    corvel::test::pumpUntil([&] { return modal() != nullptr; });
    return modal();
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
        corvel::ui::systemSeam().showMessage(juce::MessageBoxIconType::QuestionIcon, "Exit",
                                             "Save the current project first?", c.buttons,
                                             [&answered](int button) { answered = button; });
        auto* box = openModal();
        ASSERT_NE(box, nullptr);
        box->keyPressed(juce::KeyPress(c.key));
        corvel::test::pumpUntil([&] { return answered.has_value(); });
        ASSERT_TRUE(answered.has_value()) << c.buttons.joinIntoString("/");
        EXPECT_EQ(*answered, c.picked) << c.buttons.joinIntoString("/") << " key " << c.key;
    }
}
TEST(SystemFileChooser, AClosedChooserAnswersNoFileAndOneLeftOpenGoesAtShutdown)
{
    if (! corvel::test::displayIsAvailable())
        GTEST_SKIP() << "needs a display (tools/test.sh runs the tests under xvfb-run)";
    const auto start = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("take.wav");
    std::optional<juce::File> answered;
    corvel::ui::dialogs::chooseFileToSave("Save the recording", start, "*.wav",
                                          [&answered](const juce::File& chosen) { answered = chosen; });
    auto* modal = openModal();
    if (modal == nullptr)
        GTEST_SKIP() << "the desktop's own chooser ran instead of the framework's";
    modal->exitModalState(0);
    corvel::test::pumpUntil([&] { return answered.has_value(); });
    ASSERT_TRUE(answered.has_value());
    EXPECT_EQ(*answered, juce::File());

    // Left open on purpose: the process must still end cleanly.
    corvel::ui::dialogs::chooseFileToOpen("Load a sample", start, "*.wav", {});
    EXPECT_NE(openModal(), nullptr);
}
} // namespace
