#include "AudioTestEnv.h"
#include "TempAppData.h"
#include "support/WidgetTesting.h"

#include "corvel/ui/settings/SettingsWindow.h"
#include "corvel/ui/widgets/Look.h"
#include "corvel/ui/widgets/Theme.h"
#include "support/SettingsRig.h"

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

namespace
{
/** The ink of what an editor shows: of its pixels, the one farthest from `background`. */
juce::Colour ink(const juce::Image& image, juce::Colour background)
{
    const auto distance = [&](juce::Colour c) {
        return std::abs(c.getRed() - background.getRed()) + std::abs(c.getGreen() - background.getGreen())
               + std::abs(c.getBlue() - background.getBlue());
    };
    auto farthest = background;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (distance(image.getPixelAt(x, y)) > distance(farthest))
                farthest = image.getPixelAt(x, y);
    return farthest;
}

TEST(ThemeSwitch, AnEditorsTextAndHintTakeTheNewMode)
{
    corvel::test::TempAppData appData;
    theme::setMode(theme::kDark);
    const auto& dark = theme::darkPalette();
    const auto& light = theme::lightPalette();
    // One editor with a hint and nothing typed, one typed into with the Look's own text colour.
    juce::TextEditor hinted, typed;
    theme::showWhenEmpty(hinted, "describe the track you want", dark.textFaint);
    hinted.setColour(juce::TextEditor::backgroundColourId, dark.field);
    theme::Look look;
    typed.setLookAndFeel(&look);
    typed.setText("gpt-4.1");
    for (auto* editor : { &hinted, &typed })
        editor->setBounds(0, 0, 220, 24);
    const auto snapshot
        = [](juce::TextEditor& editor) { return editor.createComponentSnapshot(editor.getLocalBounds().reduced(2)); };
    EXPECT_TRUE(corvel::test::colourNear(ink(snapshot(hinted), dark.field), dark.textFaint, 10));

    theme::setMode(theme::kLight);
    for (auto* editor : { &hinted, &typed })
        theme::recolourTree(*editor);
    EXPECT_TRUE(corvel::test::colourNear(ink(snapshot(hinted), light.field), light.textFaint, 10)) << "the hint";
    EXPECT_TRUE(corvel::test::colourNear(ink(snapshot(typed), light.field), light.text, 10))
        << "text typed in DARK, shown in LIGHT";
    typed.setLookAndFeel(nullptr);
    theme::setMode(theme::kDark);
}
} // namespace
