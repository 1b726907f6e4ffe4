#include "AudioTestEnv.h"
#include "TempAppData.h"
#include "support/WidgetTesting.h"

#include "corvel/ui/widgets/Look.h"
#include "support/SettingsRig.h"
#include "corvel/ui/settings/SettingsWindow.h"
#include "corvel/ui/widgets/Theme.h"

#include <gtest/gtest.h>

namespace
{
struct Content : public juce::Component
{
    Content()
    {
        editor.setColour(juce::TextEditor::textColourId, theme::darkPalette().text);
        editor.setColour(juce::TextEditor::backgroundColourId, theme::darkPalette().field);
        editor.setText("120");
        addAndMakeVisible(editor);
        addAndMakeVisible(label);
        editor.setBounds(10, 10, 100, 24);
        label.setBounds(10, 40, 100, 24);
        setSize(200, 100);
    }
    juce::TextEditor editor;
    juce::Label label{ {}, "VOL" };
};

TEST(ThemeSwitch, RecoloursTheWindowsOnTheDesktop)
{
    if (! corvel::test::displayIsAvailable())
        GTEST_SKIP() << "needs a display (tools/test.sh runs the tests under xvfb-run)";
    corvel::test::TempAppData appData;
    theme::setMode(theme::kDark);

    theme::Look look;
    juce::DocumentWindow window("theme", theme::colours().window, 0, true);
    auto* content = new Content();
    window.setContentOwned(content, true);
    window.setVisible(true);
    corvel::test::SettingsRig rig;
    auto owned = rig.window();
    auto& settings = *owned;
    settings.showPage(corvel::ui::SettingsWindow::kGeneral);
    ASSERT_TRUE(corvel::test::pumpUntil([&] { return window.isShowing() && settings.isShowing(); }));

    theme::setMode(theme::kLight);
    const auto& light = theme::lightPalette();
    EXPECT_EQ(content->editor.findColour(juce::TextEditor::textColourId).getARGB(), 0xff14111cu);
    EXPECT_EQ(content->editor.findColour(juce::TextEditor::backgroundColourId), light.field);
    for (const int id : { juce::Label::textColourId, juce::Label::backgroundColourId, juce::Label::outlineColourId })
        EXPECT_FALSE(content->label.isColourSpecified(id)) << std::hex << id;
    EXPECT_EQ(window.findColour(juce::ResizableWindow::backgroundColourId), light.window);
    EXPECT_EQ(settings.findColour(juce::ResizableWindow::backgroundColourId), light.window);
    EXPECT_TRUE(settings.isOpaque());
    auto* tabs = dynamic_cast<juce::TabbedComponent*>(settings.getContentComponent());
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->getTabBackgroundColour(0), light.window);
    EXPECT_EQ(look.findColour(juce::PopupMenu::backgroundColourId), light.raised);

    theme::setMode(theme::kDark);
    EXPECT_EQ(settings.findColour(juce::ResizableWindow::backgroundColourId), theme::darkPalette().window);
    EXPECT_EQ(content->editor.findColour(juce::TextEditor::textColourId), theme::darkPalette().text);
    EXPECT_EQ(tabs->getTabBackgroundColour(3), theme::darkPalette().window);
}
} // namespace
