// The system file chooser behind the dialog seam, under a display: a closed chooser answers
// with no file, and a chooser still open when the process shuts down goes with the framework
// (freed later, by a static destructor, it aborted the process on its way out).

#include "AudioTestEnv.h"

#include "corvel/ui/widgets/FileDialogs.h"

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
    for (int i = 0; i < 100 && ! answered; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    ASSERT_TRUE(answered.has_value());
    EXPECT_EQ(*answered, juce::File());

    // Left open on purpose: the process must still end cleanly.
    corvel::ui::dialogs::chooseFileToOpen("Load a sample", start, "*.wav", {});
    EXPECT_NE(openModal(), nullptr);
}
} // namespace
