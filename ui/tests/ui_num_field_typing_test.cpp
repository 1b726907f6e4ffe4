#include "support/WidgetTesting.h"

#include "corvel/ui/widgets/NumField.h"

#include <gtest/gtest.h>

namespace
{
using corvel::test::clickAt;
using corvel::test::pumpUntil;
using corvel::ui::NumField;

// Off the desktop, so that no window of a test running beside this one can take the keyboard
// focus away mid-typing; the editor's keys and its focus loss still go through the message loop.
class NumFieldTyping : public ::testing::Test
{
protected:
    void SetUp() override
    {
        field = std::make_unique<NumField>(40.0f, 300.0f, 0.3f, juce::Colour(0xff8b7cff));
        field->setBounds(10, 10, 80, 22);
        field->onChange = [this](float v) { heard.push_back(v); };
    }

    void openEditorOn(float value)
    {
        field->setValue(value, false);
        clickAt(*field, { 40, 11 });
        ASSERT_FALSE(field->isTyping()); // not before 420 ms
        ASSERT_TRUE(pumpUntil([&] { return field->isTyping(); }));
    }

    void type(const juce::String& text, const juce::KeyPress& key)
    {
        field->textEditor().setText(text, false);
        field->textEditor().keyPressed(key);
        pumpUntil([&] { return ! field->isTyping(); }); // the editor posts its keys to the loop
    }

    std::unique_ptr<NumField> field;
    std::vector<float> heard;
};

TEST_F(NumFieldTyping, OneClickOpensTheEditorOnTheValue)
{
    const std::pair<float, const char*> shown[] = { { 124.5f, "124.5" }, { 120.0f, "120" }, { 133.25f, "133.25" } };
    for (const auto& [value, text] : shown)
    {
        openEditorOn(value);
        EXPECT_EQ(field->textEditor().getText(), text);
        EXPECT_EQ(field->textEditor().getHighlightedRegion().getLength(), field->textEditor().getTotalNumChars());
        field->commitTyping(false);
    }
}

TEST_F(NumFieldTyping, ReturnAppliesEscapeKeepsAndFocusLossApplies)
{
    const struct
    {
        const char* text;
        juce::KeyPress key;
        float expected;
    } cases[] = {
        { "133.333", juce::KeyPress(juce::KeyPress::returnKey), 133.333f },
        { "abc", juce::KeyPress(juce::KeyPress::returnKey), 120.0f }, // a word is no number: kept
        { "fast", juce::KeyPress(juce::KeyPress::returnKey), 120.0f },
        { "-", juce::KeyPress(juce::KeyPress::returnKey), 120.0f },
        { "bpm 150", juce::KeyPress(juce::KeyPress::returnKey), 120.0f },
        { "-5", juce::KeyPress(juce::KeyPress::returnKey), 40.0f },
        { " .5", juce::KeyPress(juce::KeyPress::returnKey), 40.0f },
        { "  ", juce::KeyPress(juce::KeyPress::returnKey), 120.0f },
        { "200", juce::KeyPress(juce::KeyPress::escapeKey), 120.0f },
        { "150bpm", juce::KeyPress(juce::KeyPress::returnKey), 150.0f },
        { "9999", juce::KeyPress(juce::KeyPress::returnKey), 300.0f },
        { "1e999", juce::KeyPress(juce::KeyPress::returnKey), 300.0f },
    };
    for (const auto& c : cases)
    {
        openEditorOn(120.0f);
        heard.clear();
        type(c.text, c.key);
        EXPECT_FALSE(field->isTyping()) << c.text;
        EXPECT_FLOAT_EQ(field->getValue(), c.expected) << c.text;
        EXPECT_EQ(heard.size(), c.expected == 120.0f ? 0u : 1u) << c.text;
    }
    field->setValue(133.333f, false);
    EXPECT_EQ(field->shownText(), "133.3");

    openEditorOn(120.0f);
    field->textEditor().setText("180", false);
    field->textEditor().focusLost(juce::Component::focusChangedByMouseClick);
    ASSERT_TRUE(pumpUntil([&] { return ! field->isTyping(); }));
    EXPECT_FLOAT_EQ(field->getValue(), 180.0f);
}

TEST_F(NumFieldTyping, ADoubleClickResetsAndNeverOpensTheEditor)
{
    field->hasReset = true;
    field->resetValue = 124.0f;
    field->setValue(200.0f, false);
    // JUCE's order: down, up, down, up, then the double-click.
    clickAt(*field, { 40, 11 });
    clickAt(*field, { 40, 11 });
    field->mouseDoubleClick(corvel::test::mouseAt(*field, { 40, 11 }, { 40, 11 }, {}, 2));
    EXPECT_FLOAT_EQ(field->getValue(), 124.0f);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(NumField::kTypingDelayMs + 200);
    EXPECT_FALSE(field->isTyping());

    int owned = 0;
    field->onDoubleClick = [&] { ++owned; };
    field->setValue(200.0f, false);
    field->mouseDoubleClick(corvel::test::mouseAt(*field, { 40, 11 }, { 40, 11 }, {}, 2));
    EXPECT_EQ(owned, 1);
    EXPECT_FLOAT_EQ(field->getValue(), 200.0f);
}

TEST_F(NumFieldTyping, AFieldDeletedBeforeItsTimerIsLeftAlone)
{
    clickAt(*field, { 40, 11 });
    field.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(NumField::kTypingDelayMs + 200);
    SUCCEED();
}
} // namespace
