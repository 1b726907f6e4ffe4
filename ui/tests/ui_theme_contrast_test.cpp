// Every page of the settings window reads in both modes, before and after live switches made
// while the pages wait on hidden tabs: the text of the framework's parts (labels, combo boxes,
// text editors, list and table rows, buttons, table headers) stands out at least 4.5 : 1 from
// what it is painted on. The Look's own pairs (menus, tooltips, alert windows, the file
// chooser) hold the same, as colours and as painted.

#include "support/FakeDeviceType.h"
#include "support/SettingsRig.h"
#include "support/WidgetTesting.h"

#include "AudioTestEnv.h"
#include "TempAppData.h"

#include "corvel/ui/ai/AiPanel.h"
#include "corvel/ui/settings/SettingsWindow.h"
#include "corvel/ui/widgets/Look.h"
#include "corvel/ui/widgets/Theme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

using corvel::ui::SettingsWindow;

namespace
{
constexpr double kBodyText = 4.5;

/** The contrast ratio of two opaque colours, 1 to 21. */
double contrast(juce::Colour a, juce::Colour b) { return corvel::test::contrastRatio(a, b); }

/** The text of an area against its background: the colour most of its pixels have is what the
    text is painted on; the pixel that stands out most from it is the text's ink. */
double textContrast(const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection(image.getBounds());
    std::map<juce::uint32, int> counts;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ++counts[image.getPixelAt(x, y).withAlpha(1.0f).getARGB()];
    if (counts.empty())
        return 0.0;
    auto background = counts.begin()->first;
    for (const auto& [argb, n] : counts)
        if (n > counts[background])
            background = argb;
    double best = 1.0;
    for (const auto& entry : counts)
        best = std::max(best, contrast(juce::Colour(entry.first), juce::Colour(background)));
    return best;
}

/** The part of `c` that shows inside `top`, in top's coordinates (empty when scrolled away). */
juce::Rectangle<int> shownArea(juce::Component& top, juce::Component& c)
{
    auto area = c.getLocalBounds();
    juce::Component* at = &c;
    while (at != &top && at->getParentComponent() != nullptr)
    {
        area = at->getParentComponent()->getLocalArea(at, area).getIntersection(
            at->getParentComponent()->getLocalBounds());
        at = at->getParentComponent();
    }
    return at == &top ? area : juce::Rectangle<int>();
}

struct Probe
{
    juce::String what;
    juce::Rectangle<int> area;
};

/** The framework's parts on the page that show text, each with the area its text lies in. */
std::vector<Probe> textParts(juce::Component& top, juce::Component& page)
{
    std::vector<Probe> probes;
    const auto add = [&](juce::Component& c, const juce::String& what) {
        const auto area = shownArea(top, c);
        if (c.isShowing() && area.getHeight() >= 8 && area.getWidth() >= 8)
            probes.push_back({ what, area });
    };
    std::function<void(juce::Component&)> walk = [&](juce::Component& c) {
        if (auto* label = dynamic_cast<juce::Label*>(&c); label != nullptr && label->getText().isNotEmpty())
            add(c, "label \"" + label->getText() + "\"");
        else if (auto* editor = dynamic_cast<juce::TextEditor*>(&c);
                 editor != nullptr && editor->getText().isNotEmpty())
            add(c, "editor \"" + editor->getText().substring(0, 40) + "\"");
        else if (auto* button = dynamic_cast<juce::Button*>(&c);
                 button != nullptr && button->getButtonText().isNotEmpty())
            add(c, "button \"" + button->getButtonText() + "\"");
        else if (dynamic_cast<juce::TableHeaderComponent*>(&c) != nullptr)
            add(c, "table header");
        if (auto* list = dynamic_cast<juce::ListBox*>(&c); list != nullptr && list->getModel() != nullptr)
            for (int row = 0; row < list->getModel()->getNumRows(); ++row)
                if (auto* rowComponent = list->getComponentForRowNumber(row))
                    add(*rowComponent, "row " + juce::String(row) + " of " + c.getName());
        for (auto* child : c.getChildren())
            walk(*child);
    };
    walk(page);
    return probes;
}

corvel::library::SampleTags row(const char* path, int instrument, int kind, bool userBpm)
{
    corvel::library::SampleTags r;
    r.path = path;
    r.instrument.value = instrument;
    r.kind.value = kind;
    r.root.value = "A";
    r.scale.value = "minor";
    r.genre.value = "house";
    r.style.value = "warm dusty";
    if (userBpm)
        r.bpm.setByUser(124);
    else
        r.bpm.value = 120;
    return r;
}

class PagesInBothModes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! corvel::test::displayIsAvailable())
            GTEST_SKIP() << "needs a display (tools/test.sh runs the tests under xvfb-run)";
        theme::setMode(theme::kLight);
        rig.library.upsert({ row("/samples/drums/kick.wav", 0, 1, false), row("/samples/drums/snare.wav", 1, 1, true),
                             row("/samples/bass/line.wav", 9, 0, false), row("/samples/keys/pad.wav", 12, 0, true) });
        corvel::test::openFakeDevice(devices, { "Mic", "2" });
        window = rig.window(&devices);
        window->showPage(SettingsWindow::kAi);
        ASSERT_TRUE(corvel::test::pumpUntil([&] { return window->aiPanel()->isUnlocked(); }));
        window->aiPanel()->refreshRows();
    }

    void TearDown() override
    {
        window.reset();
        theme::setMode(theme::kDark);
    }

    /** Shows each page and checks every text part on it; names the mode and page of a failure. */
    void expectEveryPageReads(const char* when)
    {
        auto& tabs = window->tabbed();
        for (int tab = 0; tab < tabs.getNumTabs(); ++tab)
        {
            tabs.setCurrentTabIndex(tab);
            ASSERT_TRUE(corvel::test::pumpUntil([&] { return tabs.getCurrentContentComponent()->isShowing(); }));
            const auto image = tabs.createComponentSnapshot(tabs.getLocalBounds());
            const auto name = tabs.getTabNames()[tab];
            corvel::test::savePng(image,
                                  "contrast_" + juce::String(when).replace(" ", "_") + "_" + name.replace("/", ""));
            const auto probes = textParts(tabs, *tabs.getCurrentContentComponent());
            for (const auto& probe : probes)
            {
                EXPECT_GE(textContrast(image, probe.area), kBodyText)
                    << probe.what << " on " << name << ", " << when << " (" << theme::modeWord(theme::mode()) << ")";
            }
            if (name == "I/O" || name == "SAMPLES" || name == "AI")
            {
                EXPECT_FALSE(probes.empty()) << name << " shows the framework's parts";
            }
        }
    }

    corvel::test::TempAppData appData;
    corvel::test::SettingsRig rig;
    juce::AudioDeviceManager devices;
    std::unique_ptr<SettingsWindow> window;
};

TEST_F(PagesInBothModes, EveryPageReadsAsBuiltAndAfterEachLiveSwitch)
{
    expectEveryPageReads("built in LIGHT");
    // Switched while GENERAL is in front: every other page waits on a hidden tab.
    window->showPage(SettingsWindow::kGeneral);
    theme::setMode(theme::kDark);
    expectEveryPageReads("switched to DARK");
    window->showPage(SettingsWindow::kSamples);
    theme::setMode(theme::kLight);
    expectEveryPageReads("switched back to LIGHT");
}

TEST_F(PagesInBothModes, TheSamplesTableAndTheAiFieldsTakeTheNewPalette)
{
    window->showPage(SettingsWindow::kGeneral);
    theme::setMode(theme::kDark);
    const auto& dark = theme::darkPalette();
    auto* panel = window->aiPanel();
    std::function<void(juce::Component&)> walk = [&](juce::Component& c) {
        if (auto* editor = dynamic_cast<juce::TextEditor*>(&c))
        {
            EXPECT_EQ(editor->findColour(juce::TextEditor::backgroundColourId), dark.field) << editor->getText();
            EXPECT_EQ(editor->findColour(juce::TextEditor::textColourId), dark.text) << editor->getText();
        }
        if (auto* table = dynamic_cast<juce::TableListBox*>(&c))
        {
            EXPECT_EQ(table->findColour(juce::ListBox::backgroundColourId), dark.field);
            EXPECT_EQ(table->getHeader().findColour(juce::TableHeaderComponent::backgroundColourId), dark.raised);
        }
        for (auto* child : c.getChildren())
            walk(*child);
    };
    walk(*panel);
    walk(panel->samples());
}

/** What the Look paints `text` in, on `background` (blended onto `under` when translucent). */
struct Pair
{
    const char* what;
    int text, background;
    int under = -1;
};

class LookPairs : public ::testing::TestWithParam<theme::Mode>
{
};

TEST_P(LookPairs, TheFrameworksTextReadsOnWhatItIsDrawnOn)
{
    corvel::test::ModeScope scope(GetParam());
    theme::Look look;
    const Pair pairs[] = {
        { "menu item", juce::PopupMenu::textColourId, juce::PopupMenu::backgroundColourId },
        { "highlighted menu item", juce::PopupMenu::highlightedTextColourId,
          juce::PopupMenu::highlightedBackgroundColourId, juce::PopupMenu::backgroundColourId },
        { "menu header", juce::PopupMenu::headerTextColourId, juce::PopupMenu::backgroundColourId },
        { "tooltip", juce::TooltipWindow::textColourId, juce::TooltipWindow::backgroundColourId },
        { "alert window", juce::AlertWindow::textColourId, juce::AlertWindow::backgroundColourId },
        { "combo box", juce::ComboBox::textColourId, juce::ComboBox::backgroundColourId },
        { "label on a window", juce::Label::textColourId, juce::ResizableWindow::backgroundColourId },
        { "text editor", juce::TextEditor::textColourId, juce::TextEditor::backgroundColourId },
        { "selected text", juce::TextEditor::highlightedTextColourId, juce::TextEditor::highlightColourId,
          juce::TextEditor::backgroundColourId },
        { "list box", juce::ListBox::textColourId, juce::ListBox::backgroundColourId },
        { "button", juce::TextButton::textColourOffId, juce::TextButton::buttonColourId },
        { "button on", juce::TextButton::textColourOnId, juce::TextButton::buttonOnColourId,
          juce::TextButton::buttonColourId },
        { "toggle button", juce::ToggleButton::textColourId, juce::ResizableWindow::backgroundColourId },
        { "table header", juce::TableHeaderComponent::textColourId, juce::TableHeaderComponent::backgroundColourId },
        { "file list", juce::DirectoryContentsDisplayComponent::textColourId, juce::ListBox::backgroundColourId },
        { "chosen file", juce::DirectoryContentsDisplayComponent::highlightedTextColourId,
          juce::DirectoryContentsDisplayComponent::highlightColourId, juce::ListBox::backgroundColourId },
        { "folder box", juce::FileBrowserComponent::currentPathBoxTextColourId,
          juce::FileBrowserComponent::currentPathBoxBackgroundColourId },
        { "file name box", juce::FileBrowserComponent::filenameBoxTextColourId,
          juce::FileBrowserComponent::filenameBoxBackgroundColourId },
        { "link", juce::HyperlinkButton::textColourId, juce::ResizableWindow::backgroundColourId },
    };
    const auto window = look.findColour(juce::ResizableWindow::backgroundColourId);
    for (const auto& pair : pairs)
    {
        const auto base = pair.under >= 0 ? window.overlaidWith(look.findColour(pair.under)) : window;
        const auto background = base.overlaidWith(look.findColour(pair.background));
        EXPECT_GE(contrast(background.overlaidWith(look.findColour(pair.text)), background), kBodyText)
            << pair.what << " in " << theme::modeWord(GetParam());
    }
}

TEST_P(LookPairs, AMenuATooltipAndAnAlertWindowArePaintedInThePalette)
{
    CORVEL_NEEDS_DISPLAY();
    corvel::test::ModeScope scope(GetParam());
    theme::Look look;
    const auto& p = theme::colours();

    juce::Image menu(juce::Image::ARGB, 200, 60, true);
    {
        juce::Graphics g(menu);
        look.drawPopupMenuBackground(g, 200, 60);
        look.drawPopupMenuItem(g, { 0, 4, 200, 24 }, false, true, false, false, false, "Load sample", {}, nullptr,
                               nullptr);
        look.drawPopupMenuItem(g, { 0, 32, 200, 24 }, false, true, true, false, false, "Clear strip", {}, nullptr,
                               nullptr);
    }
    EXPECT_TRUE(corvel::test::colourNear(menu.getPixelAt(100, 2), p.raised));
    EXPECT_GE(textContrast(menu, { 0, 4, 200, 24 }), kBodyText) << "menu item";
    EXPECT_GE(textContrast(menu, { 2, 33, 196, 22 }), kBodyText) << "highlighted menu item";

    juce::Image tip(juce::Image::ARGB, 200, 24, true);
    {
        juce::Graphics g(tip);
        look.drawTooltip(g, "Strip settings", 200, 24);
    }
    EXPECT_TRUE(corvel::test::colourNear(tip.getPixelAt(100, 3), p.raised, 3));
    EXPECT_GE(textContrast(tip, tip.getBounds()), kBodyText) << "tooltip";

    // An alert window takes the process's default look, as the main window makes it.
    juce::LookAndFeel::setDefaultLookAndFeel(&look);
    {
        juce::AlertWindow box("Forget this folder?", "Its rows leave the library; the files stay on disk.",
                              juce::MessageBoxIconType::NoIcon);
        box.addButton("FORGET", 1);
        box.addButton("CANCEL", 0); // each button lays the box out again
        const auto image = box.createComponentSnapshot(box.getLocalBounds());
        corvel::test::savePng(image, juce::String("alert_") + theme::modeWord(GetParam()));
        EXPECT_TRUE(
            corvel::test::colourNear(image.getPixelAt(image.getWidth() / 2, image.getHeight() / 2 - 4), p.panel, 3));
        EXPECT_GE(textContrast(image, image.getBounds().reduced(4)), kBodyText) << "alert window";
    }
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

TEST_P(LookPairs, TheFileChoosersSizeAndDateColumnsRead)
{
    corvel::test::ModeScope scope(GetParam());
    theme::Look look;
    juce::TimeSliceThread thread("file list");
    juce::DirectoryContentsList contents(nullptr, thread);
    juce::FileListComponent list(contents);
    list.setLookAndFeel(&look);
    constexpr int kWidth = 600, kHeight = 22;
    for (const bool selected : { false, true })
    {
        juce::Image row(juce::Image::ARGB, kWidth, kHeight, true);
        {
            juce::Graphics g(row);
            g.fillAll(list.findColour(juce::ListBox::backgroundColourId));
            look.drawFileBrowserRow(g, kWidth, kHeight, juce::File("/samples/kick.wav"), "kick.wav", nullptr, "75.0 KB",
                                    "29 Dec '26 17:46", false, selected, 0, list);
        }
        corvel::test::savePng(row,
                              juce::String("file_row_") + (selected ? "chosen_" : "") + theme::modeWord(GetParam()));
        const char* how = selected ? "chosen" : "unchosen";
        EXPECT_GE(textContrast(row, { 420, 0, 60, kHeight }), kBodyText) << "size column, " << how;
        EXPECT_GE(textContrast(row, { 480, 0, 112, kHeight }), kBodyText) << "date column, " << how;
        EXPECT_GE(textContrast(row, { 32, 0, 100, kHeight }), kBodyText) << "file name, " << how;
    }
    list.setLookAndFeel(nullptr);
}

TEST_P(LookPairs, ABoxIsPaintedWholeWithItsIconInsideIt)
{
    CORVEL_NEEDS_DISPLAY();
    corvel::test::ModeScope scope(GetParam());
    theme::Look look;
    const auto& p = theme::colours();
    juce::LookAndFeel::setDefaultLookAndFeel(&look);
    const std::pair<juce::MessageBoxIconType, juce::Colour> icons[] = {
        { juce::MessageBoxIconType::InfoIcon, p.blue },
        { juce::MessageBoxIconType::WarningIcon, p.amber },
        { juce::MessageBoxIconType::QuestionIcon, p.accent },
    };
    for (const auto& [type, colour] : icons)
    {
        juce::AlertWindow box("The producer needs an AI key",
                              "CREATE picks samples by name on its own, but writing the patterns takes a model.", type);
        box.addButton("Open AI settings", 1);
        box.addButton("Build by name", 2);
        const auto image = box.createComponentSnapshot(box.getLocalBounds());
        corvel::test::savePng(image, "alert_icon_" + juce::String((int) type) + "_" + theme::modeWord(GetParam()));
        // Every pixel painted: no corner is left to show the desktop (black without a compositor).
        int clear = 0;
        juce::Rectangle<int> ink;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt(x, y);
                clear += c.getAlpha() < 255 ? 1 : 0;
                if (x < 80 && corvel::test::colourNear(c, colour, 8))
                    ink = ink.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : ink.getUnion({ x, y, 1, 1 });
            }
        EXPECT_EQ(clear, 0) << (int) type;
        // The icon's stroke lies wholly inside the box, clear of its edges.
        EXPECT_FALSE(ink.isEmpty()) << (int) type;
        EXPECT_TRUE(image.getBounds().reduced(8).contains(ink)) << (int) type << " icon at " << ink.toString();
        EXPECT_GE(textContrast(image, image.getBounds().withTrimmedLeft(80).reduced(4)), kBodyText) << "box text";
    }
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

TEST_P(LookPairs, APopUpWithoutACompositorIsAPlainPanelWithNoClearCorner)
{
    if (juce::Desktop::canUseSemiTransparentWindows())
        GTEST_SKIP() << "this desktop shows the pop-up's transparent surround";
    corvel::test::ModeScope scope(GetParam());
    theme::Look look;
    juce::Component parent, content;
    parent.setSize(400, 300);
    content.setSize(154, 62); // the EQ pop-up's size
    parent.setLookAndFeel(&look);
    juce::CallOutBox box(content, { 100, 10, 20, 20 }, &parent);
    const auto image = box.createComponentSnapshot(box.getLocalBounds());
    corvel::test::savePng(image, juce::String("call_out_box_") + theme::modeWord(GetParam()));
    int clear = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            clear += image.getPixelAt(x, y).getAlpha() < 255 ? 1 : 0;
    EXPECT_EQ(clear, 0);
    const auto& p = theme::colours();
    EXPECT_TRUE(corvel::test::colourNear(image.getPixelAt(3, 3), p.panel)) << "corner";
    EXPECT_TRUE(corvel::test::colourNear(image.getPixelAt(image.getWidth() - 4, image.getHeight() - 4), p.panel));
    parent.removeChildComponent(&box);
    parent.setLookAndFeel(nullptr);
}

INSTANTIATE_TEST_SUITE_P(BothModes, LookPairs, ::testing::Values(theme::kDark, theme::kLight), corvel::test::modeName);
} // namespace
