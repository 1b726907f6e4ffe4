#include "FakeModelServer.h"
#include "support/RecordingSystem.h"
#include "support/WidgetTesting.h"

#include "corvel/ai/ModelCall.h"
#include "corvel/io/Diagnostics.h"
#include "corvel/ui/settings/AboutPage.h"
#include "corvel/ui/settings/UpdateCheck.h"

#include <gtest/gtest.h>

using corvel::test::clickAt;
using corvel::ui::AboutPage;

namespace
{
class AboutPageTest : public ::testing::Test
{
protected:
    AboutPageTest() { page.setSize(900, 600); }

    static void click(juce::Component& c) { clickAt(c, c.getLocalBounds().getCentre().toFloat()); }

    corvel::test::ModeScope mode{ theme::kDark };
    corvel::test::RecordingSystem system;
    corvel::ui::ScopedSystem seam{ system };
    AboutPage page;
};
} // namespace

TEST_F(AboutPageTest, CopyDiagnosticsPutsTheWholeLogOnTheClipboard)
{
    click(page.copyButton);
    EXPECT_EQ(system.clipboard, ""); // emptied, not left as it was
    EXPECT_EQ(page.getDiagnosticsNote(), "nothing logged yet");

    corvel::diagnostics::log("first line");
    corvel::diagnostics::log("second line");
    click(page.copyButton);
    EXPECT_EQ(system.clipboard, corvel::diagnostics::readAll());
    EXPECT_TRUE(system.clipboard.contains("second line"));
    const auto support = corvel::ui::UpdateCheck::supportAddress();
    EXPECT_EQ(page.getDiagnosticsNote(),
              support.isEmpty() ? juce::String("copied") : "copied - paste it into an email to " + support);
}

TEST_F(AboutPageTest, ARefusedKeyNeverReachesTheCopiedLog)
{
    const juce::String key = "sk-proj-Q7wErTyUiOpAsDfGhJkLzXcVbNm1234567890";
    corvel::test::FakeModelServer server([](const corvel::test::RecordedRequest&, int) {
        corvel::test::ScriptedReply r;
        r.status = 401;
        r.body
            = R"({"error":{"code":"invalid_api_key","message":"Incorrect API key provided: sk-proj-Q7wErTyUiOpAsDfGhJkLzXcVbNm1234567890"}})";
        return r;
    });
    corvel::test::ModelCallHooks hooks(
        juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("about-dump.txt"));
    ASSERT_TRUE(hooks.pointAt(server.baseAddress()));
    juce::String reply, error;
    corvel::ui::AiCallResult result;
    EXPECT_FALSE(
        corvel::ui::callModel(corvel::ui::AiProvider::openAI, key, "gpt-4.1", "S", "U", reply, error, result, nullptr));
    EXPECT_TRUE(result.keyRejected);

    click(page.copyButton);
    EXPECT_TRUE(system.clipboard.isNotEmpty());
    EXPECT_FALSE(system.clipboard.contains(key));
    EXPECT_FALSE(system.clipboard.contains(key.substring(10, 18)));
}

TEST_F(AboutPageTest, ShowLogFileRevealsTheLogOrItsFolder)
{
    click(page.logButton);
    ASSERT_EQ(system.revealed.size(), 1u);
    EXPECT_EQ(system.revealed[0], corvel::diagnostics::logFile().getParentDirectory());

    corvel::diagnostics::log("something");
    click(page.logButton);
    ASSERT_EQ(system.revealed.size(), 2u);
    EXPECT_EQ(system.revealed[1], corvel::diagnostics::logFile());
}

TEST_F(AboutPageTest, CheckForUpdatesIsShownOnlyWithALauncherAndRunsOneAtATime)
{
    EXPECT_FALSE(page.checkButton.isVisible());
    std::vector<std::function<void()>> started;
    page.setCheckForUpdates([&](std::function<void()> done) { started.push_back(std::move(done)); });
    EXPECT_TRUE(page.checkButton.isVisible());

    click(page.checkButton);
    EXPECT_EQ(page.checkButton.getText(), "CHECKING...");
    click(page.checkButton);
    EXPECT_EQ(started.size(), 1u);
    started[0]();
    EXPECT_EQ(page.checkButton.getText(), "CHECK FOR UPDATES");
    EXPECT_FALSE(page.isChecking());

    auto doomed = std::make_unique<AboutPage>();
    doomed->setCheckForUpdates([&](std::function<void()> done) { started.push_back(std::move(done)); });
    doomed->checkButton.onClick();
    doomed.reset();
    started.back()(); // touches nothing

    page.setCheckForUpdates(nullptr);
    EXPECT_FALSE(page.checkButton.isVisible());
}

TEST_F(AboutPageTest, TheNoticesNameThisBuildsSoftwareAndThePrivacyPromise)
{
    const auto text = page.aboutText.getText();
    EXPECT_EQ(text, AboutPage::noticesText());
    EXPECT_TRUE(text.startsWith("CORVEL\n  Copyright (c) the Corvel authors."));
    for (const char* part :
         { "JUCE 7.0.5", "GNU General Public License, version 3", "RUBBER BAND LIBRARY", "LAME  --  the MP3 encoder",
           "GNU Library General Public License, version 2 or later", "LIBSODIUM", "libcurl",
           "YOUR SAMPLES AND YOUR MUSIC ARE YOURS.", "Licence agreement, privacy policy and how to reach us:" })
        EXPECT_TRUE(text.contains(part)) << part;
    for (const char* absent : { "JUCE 8", "SIGNALSMITH", "APPLE", "SPARKLE", "Bungee", ".dylib", ".dll" })
        EXPECT_FALSE(text.contains(absent)) << absent;
    EXPECT_TRUE(page.aboutText.isReadOnly());
}

TEST_F(AboutPageTest, TheLayoutAndTheLook)
{
    page.setCheckForUpdates([](std::function<void()>) {});
    EXPECT_EQ(page.checkButton.getBounds(), juce::Rectangle<int>(16 + 868 - 388, 22, 190, 30));
    EXPECT_EQ(page.logButton.getBounds(), juce::Rectangle<int>(16 + 868 - 170, 90, 170, 26));
    EXPECT_EQ(page.copyButton.getBounds(), juce::Rectangle<int>(16 + 868 - 170 - 8 - 170, 90, 170, 26));
    EXPECT_EQ(page.aboutText.getBounds(), juce::Rectangle<int>(16, 144, 868, 600 - 14 - 144));

    corvel::diagnostics::log("x");
    click(page.copyButton);
    const auto image = corvel::test::paintOnWindow(page);
    corvel::test::savePng(image, "about_page");
    EXPECT_TRUE(corvel::test::colourNear(image.getPixelAt(4, 4), theme::colours().window));
    EXPECT_TRUE(corvel::test::colourNear(image.getPixelAt(20, 300), theme::colours().field));

    // Narrow: no room for the explanation, both buttons kept.
    page.setSize(380, 400);
    EXPECT_GT(page.copyButton.getWidth(), 0);
    EXPECT_GT(page.logButton.getWidth(), 0);
}
