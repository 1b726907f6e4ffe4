#include "AudioTestEnv.h"
#include "support/WidgetTesting.h"

#include "corvel/ui/strip/Stepper.h"
#include "corvel/ui/widgets/LengthLabels.h"
#include "corvel/ui/widgets/SelectField.h"

#include <gtest/gtest.h>

namespace
{
using namespace corvel::ui;
using corvel::test::mouseAt;
using corvel::test::pressDragRelease;
const juce::Colour kColour(0xff8b7cff);
const auto kLeft = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);

TEST(Stepper, CellsSplitAroundADividerAndStepByOne)
{
    const struct
    {
        int width, left, rightX, rightWidth;
    } layouts[] = { { 45, 22, 23, 22 }, { 60, 22, 23, 37 }, { 22, 22, 23, 0 }, { 10, 10, 11, 0 } };
    for (const auto& l : layouts)
    {
        Stepper stepper(kColour);
        stepper.setSize(l.width, 26);
        EXPECT_EQ(stepper.previousCell().getBounds(), juce::Rectangle<int>(0, 0, l.left, 26)) << l.width;
        EXPECT_EQ(stepper.nextCell().getBounds(), juce::Rectangle<int>(l.rightX, 0, l.rightWidth, 26)) << l.width;
    }

    Stepper stepper(kColour);
    stepper.setSize(45, 26);
    std::vector<int> steps;
    stepper.onStep = [&](int step) { steps.push_back(step); };
    pressDragRelease(stepper.previousCell(), { 10, 13 }, { 10, 13 });
    pressDragRelease(stepper.nextCell(), { 10, 13 }, { 10, 13 });
    pressDragRelease(stepper.nextCell(), { 10, 13 }, { 10, 40 }); // released outside
    EXPECT_EQ(steps, (std::vector<int>{ -1, +1 }));
}

TEST(SelectField, DragRangeAndDragSteps)
{
    const struct
    {
        int items, dragMin, dragMax, lo, hi;
    } ranges[] = {
        { 0, 0, -1, 0, 0 }, { 1, 0, -1, 0, 0 }, { 10, 0, -1, 0, 9 },  { 10, 0, 5, 0, 5 },
        { 10, 3, 5, 3, 5 }, { 10, 7, 5, 7, 7 }, { 10, 20, -1, 9, 9 }, { 4, -2, 40, 0, 3 },
    };
    for (const auto& r : ranges)
    {
        SelectField field(kColour);
        juce::StringArray items;
        for (int i = 0; i < r.items; ++i)
            items.add(juce::String(i));
        field.setItems(items);
        field.dragMin = r.dragMin;
        field.dragMax = r.dragMax;
        EXPECT_EQ(field.dragRange(), std::make_pair(r.lo, r.hi)) << r.items << " " << r.dragMin << " " << r.dragMax;
    }

    SelectField field(kColour);
    field.setSize(60, 20);
    auto ten = lengthChoices();
    ten.addArray(juce::StringArray{ "x", "y" });
    field.setItems(ten);
    field.dragSelect = true;
    field.dragMax = 5;
    std::vector<int> heard;
    field.onChange = [&](int i) { heard.push_back(i); };
    field.setSelected(1);
    field.mouseDown(mouseAt(field, { 30, 10 }, { 30, 10 }, kLeft));
    const std::pair<float, int> moves[] = { { -8, 1 }, { -9, 2 }, { -26, 3 }, { -200, 5 }, { 9, 0 }, { 100, 0 } };
    for (const auto& [dy, index] : moves)
    {
        field.mouseDrag(mouseAt(field, { 30, 10 + dy }, { 30, 10 }, kLeft, 1, true));
        EXPECT_EQ(field.getSelected(), index) << dy;
    }
    EXPECT_EQ(heard, (std::vector<int>{ 2, 3, 5, 0 }));

    field.dragMin = 2;
    field.setSelected(0);
    field.mouseDown(mouseAt(field, { 30, 10 }, { 30, 10 }, kLeft));
    field.mouseDrag(mouseAt(field, { 30, 19 }, { 30, 10 }, kLeft, 1, true));
    EXPECT_EQ(field.getSelected(), 2); // below dragMin the drag starts at dragMin
    field.dragSelect = false;
    field.mouseDrag(mouseAt(field, { 30, -80 }, { 30, 10 }, kLeft, 1, true));
    EXPECT_EQ(field.getSelected(), 2);
}

TEST(SelectField, MenuTicksTheSelectionAndReportsEveryChoice)
{
    auto field = std::make_unique<SelectField>(kColour);
    field->setItems(stepChoices());
    field->setSelected(3);
    auto menu = field->buildMenu();
    juce::PopupMenu::MenuItemIterator it(menu);
    int count = 0;
    while (it.next())
    {
        const auto& item = it.getItem();
        EXPECT_EQ(item.itemID, count + 1);
        EXPECT_EQ(item.text, stepChoices()[count]);
        EXPECT_EQ(item.isTicked, count == 3);
        ++count;
    }
    EXPECT_EQ(count, 11);

    std::vector<int> heard;
    field->onChange = [&](int i) { heard.push_back(i); };
    auto handler = field->menuResultHandler();
    handler(4);
    handler(4);
    handler(0);
    EXPECT_EQ(heard, (std::vector<int>{ 3, 3 }));
    EXPECT_EQ(field->getSelected(), 3);
    handler(8);
    EXPECT_EQ(field->getSelected(), 7);
    EXPECT_EQ(field->shownText(), "1/4");

    field->setSelected(40);
    EXPECT_EQ(field->shownText(), juce::String::fromUTF8("—"));
    {
        // Its owner sets the text on every refresh: only a new text is painted.
        corvel::test::RepaintCounter repaints(*field);
        field->setText("3/4");
        field->setText("3/4");
        EXPECT_EQ(field->shownText(), "3/4");
        EXPECT_EQ(repaints.count(), 1);
    }

    field.reset();
    handler(2); // the field is gone: dropped
    EXPECT_EQ(heard.size(), 3u);
}

TEST(SelectField, AReleaseOpensTheMenuOnScreen)
{
    if (! corvel::test::displayIsAvailable())
        GTEST_SKIP() << "needs a display (tools/test.sh runs the tests under xvfb-run)";
    SelectField field(kColour);
    field.setSize(80, 20);
    field.setItems(gridChoices());
    int changes = 0;
    field.onChange = [&](int) { ++changes; };
    corvel::test::DesktopHost host(field);

    pressDragRelease(field, { 30, 10 }, { 34, 10 }, juce::Point<float>(34, 14)); // a drag opens nothing
    EXPECT_FALSE(field.isMenuOpen());
    corvel::test::clickAt(field, { 30, 10 });
    EXPECT_TRUE(field.isMenuOpen());
    ASSERT_TRUE(corvel::test::pumpUntil([] { return juce::PopupMenu::dismissAllActiveMenus(); }));
    ASSERT_TRUE(corvel::test::pumpUntil([&] { return ! field.isMenuOpen(); }));
    EXPECT_EQ(changes, 0);
}

TEST(LengthLabels, TextsOfLengthsStepsAndTheChoiceLists)
{
    const std::pair<int, const char*> lengths[]
        = { { 100, "1 bar" }, { 200, "2 bars" }, { 150, "1.50 bar" }, { 25, "0.25 bar" }, { 0, "Free" },
            { -1, "All" },    { -400, "All" },   { 800, "8 bars" },   { 1, "0.01 bar" } };
    for (const auto& [v, text] : lengths)
        EXPECT_EQ(lengthLabel(v), text) << v;

    const std::pair<int, const char*> shorts[] = { { 75, "3/4" }, { 400, "4" },  { 150, "1.5" }, { 25, "1/4" },
                                                   { 50, "1/2" }, { 0, "FREE" }, { -1, "ALL" },  { 130, "1.3" } };
    for (const auto& [v, text] : shorts)
        EXPECT_EQ(lengthShort(v), text) << v;

    const std::pair<int, const char*> steps[]
        = { { 2, "1/16" }, { 32, "1 bar" }, { 64, "2 bars" },   { 1, "1/32" },       { 16, "1/2" },     { 3, "1/10" },
            { 0, "1/32" }, { -5, "1/32" },  { 48, "1.50 bar" }, { 1024, "32 bars" }, { 33, "1.03 bar" } };
    for (const auto& [v, text] : steps)
        EXPECT_EQ(stepLabel(v), text) << v;
    EXPECT_TRUE(stepLabel(std::numeric_limits<int>::max()).endsWith("bar"));

    EXPECT_EQ(gridChoices(), (juce::StringArray{ "1/4", "1/8", "1/16", "1/3", "1/6", "1 bar" }));
    EXPECT_EQ(lengthChoices(),
              (juce::StringArray{ "0.25 bar", "0.50 bar", "1 bar", "2 bars", "4 bars", "8 bars", "All", "Free" }));
    EXPECT_EQ(stepChoices(), (juce::StringArray{ "32 bars", "16 bars", "8 bars", "4 bars", "2 bars", "1 bar", "1/2",
                                                 "1/4", "1/8", "1/16", "1/32" }));
    EXPECT_EQ(lengthValues().size(), lengthChoices().size());
    EXPECT_EQ(stepValues().size(), stepChoices().size());
}
} // namespace
