#include "AudioTestEnv.h"
#include "corvel/ui/ai/VocabEditor.h"

#include "support/WidgetTesting.h"

#include <gtest/gtest.h>

namespace
{
using namespace corvel::test;
using corvel::ui::VocabEditor;

struct Built
{
    bool ok = false;
    juce::String message;
    VocabEditor::Entry entry;
};

Built build(VocabEditor& editor)
{
    Built b;
    b.ok = editor.buildEntry(b.entry, b.message);
    return b;
}

TEST(VocabEditor, AnInstrumentIsFiledUnderAKindOfAFamily)
{
    corvel::library::UserVocab vocab;
    std::vector<int> parents;
    VocabEditor editor(VocabEditor::instrument, vocab, [&](const VocabEditor::Entry& e) {
        ASSERT_NE(e.instrument, nullptr);
        EXPECT_EQ(e.word, nullptr);
        parents.push_back(e.instrument->parent);
    });
    EXPECT_EQ(editor.family.shownText(), "Harmony");
    EXPECT_EQ(editor.kindOf.shownText(), juce::String::fromUTF8("MONO — one note, like keys/piano"));
    EXPECT_EQ(editor.nameField.getTextToShowWhenEmpty(), "bell");
    editor.setName("bell");
    editor.confirm();
    EXPECT_EQ(parents, std::vector<int>{ 12 });

    editor.setFamily(4);
    EXPECT_EQ(editor.kindOf.getItems(), juce::StringArray({ "a kind of 808", "a kind of bass" }));
    EXPECT_EQ(editor.kindOf.getSelected(), 0);
    editor.selectInstrument(11);
    EXPECT_EQ(build(editor).entry.instrument->parent, 11);
    editor.setFamily(99); // clamped to the last family
    EXPECT_EQ(editor.family.shownText(), "Others");

    editor.kindOf.setSelected(5);
    EXPECT_EQ(build(editor).message, "pick MONO or POLY");
    vocab.instruments.push_back({ "bell", 12, {} });
    EXPECT_EQ(build(editor).message, "that word is already yours");
}

TEST(VocabEditor, AWordNeedsAGenreAStyleOrATempoInRange)
{
    corvel::library::UserVocab vocab;
    VocabEditor editor(VocabEditor::genreWord, vocab, {});
    EXPECT_EQ(editor.nameField.getTextToShowWhenEmpty(), "triphop");
    editor.setName("triphop");
    EXPECT_EQ(build(editor).message, "a word is made of at least one genre, style word or tempo");

    struct Case
    {
        const char *from, *to;
        const char* message;
        std::optional<int> low, high;
    };
    const Case cases[] = {
        { "90", "", "", 90, std::nullopt },        { "120", "90", "", 120, 90 },
        { "", "301", "BPM is 40 to 300", {}, {} }, { "40", "300", "", 40, 300 },
        { "39", "", "BPM is 40 to 300", {}, {} },
    };
    for (const auto& c : cases)
    {
        editor.setBpmRange(c.from, c.to);
        auto b = build(editor);
        EXPECT_EQ(b.message, c.message) << c.from << "-" << c.to;
        EXPECT_EQ(b.ok, juce::String(c.message).isEmpty());
        if (b.ok)
        {
            EXPECT_EQ(b.entry.word->bpmLow, c.low);
            EXPECT_EQ(b.entry.word->bpmHigh, c.high);
        }
    }

    editor.setBpmRange("", "");
    editor.setGenre("house");
    editor.setGenre2("House");
    editor.setAliases("dnb; d&b ,, jungle");
    auto b = build(editor);
    ASSERT_TRUE(b.ok) << b.message;
    EXPECT_EQ(b.entry.word->band, 0);
    EXPECT_EQ(b.entry.word->genre, std::optional<std::string>("house"));
    EXPECT_EQ(b.entry.word->genre2, std::optional<std::string>("house"));
    EXPECT_EQ(b.entry.word->aliases, (std::vector<std::string>{ "dnb", "d&b", "jungle" }));
    editor.setGenre("dnb");
    EXPECT_EQ(editor.genre.shownText(), "drum-and-bass");
}

TEST(VocabEditor, AStyleWordTakesAnyNumberOfStyleWords)
{
    corvel::library::UserVocab vocab;
    VocabEditor editor(VocabEditor::styleWord, vocab, {});
    editor.setName("glowy");
    for (int row = 1; row <= 8; ++row)
        editor.picker.toggle(corvel::ui::StylePicker::wordAtRow(row));
    editor.setStyleWords({ "dark", "nonsense", "Warm" });
    auto b = build(editor);
    ASSERT_TRUE(b.ok) << b.message;
    EXPECT_EQ(b.entry.word->band, 1);
    EXPECT_EQ(b.entry.word->style, (std::vector<std::string>{ "dark", "warm" }));
}

TEST(VocabEditor, DialogsOpenAtTheirSizesAndCancelGivesNoAnswer)
{
    CORVEL_NEEDS_DISPLAY();
    theme::setMode(theme::kDark);
    corvel::library::UserVocab vocab;
    int answers = 0;
    const std::tuple<VocabEditor::Kind, int, const char*, const char*> kinds[] = {
        { VocabEditor::instrument, 250, "Your instrument", "vocab_editor_instrument" },
        { VocabEditor::genreWord, 520, "Your word", "vocab_editor_word" },
    };
    for (const auto& [kind, height, title, snapshot] : kinds)
    {
        auto* editor = VocabEditor::show(
            kind, vocab, [&](const VocabEditor::Entry&) { ++answers; }, nullptr);
        juce::Component::SafePointer<VocabEditor> alive(editor);
        auto* dialog = editor->findParentComponentOfClass<juce::DialogWindow>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getName(), title);
        EXPECT_EQ(editor->getWidth(), 560);
        EXPECT_EQ(editor->getHeight(), height);
        editor->confirm(); // a failed OK keeps it open with the message
        EXPECT_EQ(editor->message(), "a word needs at least one letter or digit");
        if (kind != VocabEditor::instrument)
        {
            editor->setName("triphop");
            editor->setGenre("trip");
            editor->setStyleWords({ "dark", "dreamy", "vinyl" });
            editor->setBpmRange("80", "100");
        }
        savePng(editor->createComponentSnapshot(editor->getLocalBounds()), snapshot);
        editor->cancelButton.onClick();
        EXPECT_TRUE(pumpUntil([&] { return alive == nullptr; }));
    }
    EXPECT_EQ(answers, 0);
}
} // namespace
