#include "AudioTestEnv.h"
#include "corvel/ui/ai/SampleMetaEditor.h"
#include "corvel/ui/ai/TagChoices.h"

#include "support/WidgetTesting.h"

#include <gtest/gtest.h>

namespace
{
using namespace corvel::test;
using corvel::library::SampleTags;
using corvel::library::TagSource;
using corvel::library::tagField;
using corvel::ui::SampleMetaEditor;

SampleTags storedRow()
{
    SampleTags row;
    row.path = "/lib/drums/kick.wav";
    row.kind = tagField<int32_t>(0, 0.8f, TagSource::filename);
    row.bpm = tagField<int32_t>(120, 0.9f, TagSource::filename);
    row.root = tagField<std::string>("Db", 0.8f, TagSource::ai);
    row.scale = tagField<std::string>("dorian", 0.8f, TagSource::ai);
    row.instrument = tagField<int32_t>(12, 0.8f, TagSource::filename);
    row.userInstrument = tagField<std::string>("rhodes", 0.8f, TagSource::filename);
    row.genre = tagField<std::string>("house", 0.8f, TagSource::ai);
    row.genre2 = tagField<std::string>("techno", 0.8f, TagSource::ai);
    row.style = tagField<std::string>("dark warm", 0.8f, TagSource::ai);
    row.asked = 1;
    return row;
}

template <typename T>
corvel::library::TagField<T> byUser(std::optional<T> value)
{
    corvel::library::TagField<T> f;
    f.value = std::move(value);
    f.confidence = f.value ? 1.0f : 0.0f;
    f.source = TagSource::user;
    return f;
}

TEST(SampleMetaEditor, OnlyTheControlsTheMusicianChangedBecomeTheirs)
{
    struct Case
    {
        const char* what;
        std::function<void(SampleMetaEditor&)> change;
        std::function<void(SampleTags&)> expect; // applied to the stored row
        const char* message = "";
    };
    const Case cases[] = {
        { "no change keeps every field, a dorian scale and a flat root too", [](auto&) {}, [](auto&) {} },
        { "D chosen", [](auto& e) { e.root.setSelected(corvel::ui::rootIndex("D")); },
          [](auto& r) { r.root = byUser<std::string>("D"); } },
        { "C# chosen away and back",
          [](auto& e) {
              e.root.setSelected(3);
              e.root.setSelected(2);
          },
          [](auto&) {} },
        { "KIND cleared", [](auto& e) { e.kind.setSelected(0); }, [](auto& r) { r.kind = byUser<int32_t>({}); } },
        { "ONE-SHOT", [](auto& e) { e.kind.setSelected(2); }, [](auto& r) { r.kind = byUser<int32_t>(1); } },
        { "only the tempo touched", [](auto& e) { e.setBpmText("128"); },
          [](auto& r) { r.bpm = byUser<int32_t>(128); } },
        { "BPM emptied", [](auto& e) { e.setBpmText(""); }, [](auto& r) { r.bpm = byUser<int32_t>({}); } },
        { "BPM 39", [](auto& e) { e.setBpmText("39"); }, {}, "BPM is 40 to 300" },
        { "BPM 301", [](auto& e) { e.setBpmText("301"); }, {}, "BPM is 40 to 300" },
        { "BPM 40", [](auto& e) { e.setBpmText("40"); }, [](auto& r) { r.bpm = byUser<int32_t>(40); } },
        { "BPM 300", [](auto& e) { e.setBpmText("300"); }, [](auto& r) { r.bpm = byUser<int32_t>(300); } },
        { "scale major", [](auto& e) { e.scale.setSelected(2); },
          [](auto& r) { r.scale = byUser<std::string>("major"); } },
        { "GENRE and GENRE 2 both house", [](auto& e) { e.genre2.setSelected(corvel::ui::genreIndex("house")); },
          [](auto& r) { r.genre2 = byUser<std::string>({}); } },
        { "GENRE by name", [](auto& e) { e.setGenreByName("disco"); },
          [](auto& r) { r.genre = byUser<std::string>("disco"); } },
        { "instrument cleared", [](auto& e) { e.clearButton.onClick(); },
          [](auto& r) {
              r.instrument = byUser<int32_t>({});
              r.userInstrument = byUser<std::string>({});
          } },
        { "the plain instrument picked", [](auto& e) { e.takeMenuPick(12, ""); },
          [](auto& r) { r.userInstrument = byUser<std::string>({}); } },
        { "a whole family picked", [](auto& e) { e.takeMenuPick(-1, ""); }, [](auto&) {} },
        { "a style word added", [](auto& e) { e.picker.toggle("dreamy"); },
          [](auto& r) { r.style = byUser<std::string>("dark warm dreamy"); } },
        { "every style word removed", [](auto& e) { e.picker.setSelected({}); },
          [](auto& r) { r.style = byUser<std::string>({}); } },
    };
    for (const auto& c : cases)
    {
        SampleMetaEditor editor(storedRow(), {}, nullptr);
        c.change(editor);
        SampleTags out;
        juce::String message;
        const bool ok = editor.readTags(out, message);
        EXPECT_EQ(message, c.message) << c.what;
        EXPECT_EQ(ok, juce::String(c.message).isEmpty()) << c.what;
        if (! ok)
            continue;
        auto expected = storedRow();
        c.expect(expected);
        EXPECT_TRUE(out == expected) << c.what;
    }
}

TEST(SampleMetaEditor, AMusiciansInstrumentNameNeverStaysWithoutItsInstrument)
{
    auto row = storedRow();
    row.instrument = {};
    SampleMetaEditor editor(row, {}, nullptr);
    EXPECT_EQ(editor.instrumentButton.getText(), juce::String::fromUTF8("—  pick…"));
    SampleTags out;
    juce::String message;
    ASSERT_TRUE(editor.readTags(out, message));
    EXPECT_TRUE(out.userInstrument == byUser<std::string>({}));
}

TEST(SampleMetaEditor, ChoicesShowTheStoredRow)
{
    EXPECT_EQ(corvel::ui::sharpRoot("Db"), "C#");
    EXPECT_EQ(corvel::ui::sharpRoot("Cb"), "Cb");
    EXPECT_EQ(corvel::ui::sharpRoot("db"), "db");
    SampleMetaEditor editor(storedRow(), {}, nullptr);
    EXPECT_EQ(editor.bpmField.getText(), "120");
    EXPECT_EQ(editor.kind.shownText(), "LOOP");
    EXPECT_EQ(editor.root.shownText(), "C#");
    EXPECT_EQ(editor.scale.shownText(), "minor");
    EXPECT_EQ(editor.genre2.shownText(), "techno");
    EXPECT_EQ(editor.instrumentButton.getText(), "rhodes - mono");
    EXPECT_EQ(editor.picker.selected, (std::vector<std::string>{ "dark", "warm" }));
}

TEST(SampleMetaEditor, TheDialogSavesOnReturnAndEscapeOrCancelGiveNoAnswer)
{
    CORVEL_NEEDS_DISPLAY();
    theme::setMode(theme::kDark);
    std::vector<SampleTags> answers;
    auto open = [&] {
        auto* editor = SampleMetaEditor::show(
            storedRow(), [&](const SampleTags& r) { answers.push_back(r); }, nullptr, nullptr);
        return juce::Component::SafePointer<SampleMetaEditor>(editor);
    };

    auto editor = open();
    auto* dialog = editor->findParentComponentOfClass<juce::DialogWindow>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getName(), "Sample metadata");
    EXPECT_EQ(editor->getBounds().getBottomRight(), juce::Point<int>(560, 540));
    editor->picker.setSelected({ "dark", "warm", "punchy", "dry", "wet" });
    editor->picker.toggle("vinyl");
    EXPECT_EQ(editor->message(), "up to 5 style words");
    savePng(editor->createComponentSnapshot(editor->getLocalBounds()), "sample_meta_editor");
    editor->setBpmText("301");
    editor->bpmField.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)); // Return reaches the field's owner later
    EXPECT_TRUE(pumpUntil([&] { return editor->message() == "BPM is 40 to 300"; }));
    editor->setBpmText("126");
    editor->bpmField.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(pumpUntil([&] { return answers.size() == 1u; }));
    EXPECT_EQ(answers[0].bpm.value, std::optional<int32_t>(126));
    EXPECT_TRUE(pumpUntil([&] { return editor == nullptr; }));

    editor = open();
    // Escape while the BPM field has the keys (a text field would otherwise keep the key).
    editor->bpmField.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_TRUE(pumpUntil([&] { return editor == nullptr; }));
    editor = open();
    static_cast<juce::Component*>(editor->findParentComponentOfClass<juce::DialogWindow>())
        ->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_TRUE(pumpUntil([&] { return editor == nullptr; }));
    editor = open();
    editor->cancelButton.onClick();
    EXPECT_TRUE(pumpUntil([&] { return editor == nullptr; }));
    EXPECT_EQ(answers.size(), 1u);
}
} // namespace
