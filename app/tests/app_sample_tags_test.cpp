// The window's side of a sample's tags: the row of a strip's sample, the metadata dialog's answer
// and storing a row into "tags.csv".

#include "AudioTestEnv.h"
#include "StandInWindow.h"

#include "corvel/io/Diagnostics.h"
#include "corvel/io/Paths.h"
#include "corvel/ui/ai/AiPanel.h"
#include "corvel/ui/ai/SampleMetaEditor.h"
#include "corvel/ui/settings/SettingsWindow.h"
#include "corvel/ui/widgets/Theme.h"

#include "../../ui/tests/support/WidgetTesting.h"

namespace
{
using corvel::library::SampleTags;
using corvel::library::TagSource;

struct SampleTagsWindow : public corvel::test::StandInWindow
{
    /** Loads a generated sample on strip `strip` of bank `bankShown` and gives it a library row. */
    SampleTags place(int bankShown, int strip, const juce::String& name)
    {
        const auto file = wav(name);
        window.switchBank(bankShown);
        window.loadSample(strip, file);
        SampleTags row;
        row.path = corvel::library::pathKey(file.getFullPathName());
        row.bpm = corvel::library::tagField<int32_t>(120, 0.8f, TagSource::filename);
        window.tagLibrary().upsert({ row });
        return row;
    }

    juce::File tagsFile() const { return appData.appData().getChildFile("tags.csv"); }
};

TEST_F(SampleTagsWindow, AStripsRowIsThatOfThePlayerItShows)
{
    const auto row = place(2, 3, "kick");
    ASSERT_NE(window.libraryRowOf(3), nullptr);
    EXPECT_EQ(window.libraryRowOf(3)->path, row.path);
    EXPECT_EQ(window.players()[19].samplePath, juce::String(window.libraryRowOf(3)->path));
    EXPECT_EQ(window.libraryRowOf(4), nullptr) << "no sample";
    EXPECT_EQ(window.libraryRowOf(-1), nullptr);
    window.switchBank(0);
    EXPECT_EQ(window.libraryRowOf(3), nullptr);
}

TEST_F(SampleTagsWindow, TheDialogsAnswerIsStoredAndTheTempoGoesOnlyToTheSameStrip)
{
    CORVEL_NEEDS_DISPLAY();
    place(0, 1, "kick");
    window.editSampleMeta(1, "house");
    const auto* stored = window.libraryRowOf(1);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->genre.value, std::optional<std::string>("house"));
    EXPECT_EQ(stored->genre.source, TagSource::user);
    EXPECT_EQ(stored->bpm.source, TagSource::filename) << "an untouched tempo keeps its source";
    EXPECT_EQ(window.statusText(), "saved tags for kick.wav");
    EXPECT_EQ(window.masterBar().statusTone(), theme::colours().green);
    EXPECT_TRUE(tagsFile().loadFileAsString().contains("house"));
    EXPECT_EQ(window.strip(1).controls.tempo.doubleClickValue, std::optional<float>(120.0f));

    // The answer after a bank switch: the library takes it, the strip now showing another player does not.
    window.strip(1).controls.tempo.doubleClickValue.reset();
    juce::Component::SafePointer<corvel::ui::SampleMetaEditor> editor;
    window.strip(1).gearMenuPicked(corvel::ui::StripComponent::kEditMetaItem);
    if (auto* dialog = dynamic_cast<juce::DialogWindow*>(juce::Component::getCurrentlyModalComponent()))
        editor = dynamic_cast<corvel::ui::SampleMetaEditor*>(dialog->getContentComponent());
    ASSERT_NE(editor, nullptr);
    window.switchBank(1);
    editor->setBpmText("128");
    editor->save();
    window.switchBank(0);
    EXPECT_EQ(window.libraryRowOf(1)->bpm.value, std::optional<int32_t>(128));
    EXPECT_FALSE(window.strip(1).controls.tempo.doubleClickValue.has_value());
    EXPECT_TRUE(corvel::test::pumpUntil([&] { return editor == nullptr; }));
}

TEST_F(SampleTagsWindow, TheStartUpHookSavesAPresetGenreOnceTheStripHasItsRow)
{
    CORVEL_NEEDS_DISPLAY();
    // The hook is read before a project has loaded: it waits for the strip's row, then saves.
    window.sampleMetaAtStart(" 2 : house ");
    tick();
    EXPECT_FALSE(tagsFile().exists());
    place(0, 1, "kick");
    tick();
    ASSERT_NE(window.libraryRowOf(1), nullptr);
    EXPECT_EQ(window.libraryRowOf(1)->genre.value, std::optional<std::string>("house"));
    EXPECT_EQ(window.libraryRowOf(1)->genre.source, TagSource::user);
    EXPECT_TRUE(tagsFile().loadFileAsString().contains("house"));
    tick(); // once only
    const auto log = corvel::diagnostics::readAll();
    EXPECT_EQ(log.indexOf("metadata hook: opened the dialog for kick.wav on strip 2, genre house preset and saved"),
              log.lastIndexOf("metadata hook: opened the dialog"))
        << log;

    struct Case
    {
        const char* value;
        const char* logged;
    };
    const Case refused[] = { { "9:house", "metadata hook: \"9:house\" names no strip 1 to 8" },
                             { "x", "metadata hook: \"x\" names no strip 1 to 8" },
                             { "0", "metadata hook: \"0\" names no strip 1 to 8" } };
    for (const auto& c : refused)
    {
        window.sampleMetaAtStart(c.value);
        EXPECT_TRUE(corvel::diagnostics::readAll().contains(c.logged)) << c.value;
    }
    window.sampleMetaAtStart("2:House"); // genres are matched exactly, as the dialog's list has them
    tick();
    EXPECT_FALSE(window.libraryRowOf(1)->genre.value.has_value());
    EXPECT_TRUE(corvel::diagnostics::readAll().contains("\"House\" is none of its genres: saved without one"));
}

TEST_F(SampleTagsWindow, SaveKeepsWhatArrivedForTheRowWhileTheDialogWasOpen)
{
    CORVEL_NEEDS_DISPLAY();
    const auto row = place(0, 2, "hat");
    window.ensureSettings();
    juce::Component::SafePointer<corvel::ui::SampleMetaEditor> editor;
    window.editSampleMeta(2, {});
    if (auto* dialog = dynamic_cast<juce::DialogWindow*>(juce::Component::getCurrentlyModalComponent()))
        editor = dynamic_cast<corvel::ui::SampleMetaEditor*>(dialog->getContentComponent());
    ASSERT_NE(editor, nullptr);

    // The kind pass and a tagger answer land while the musician is still in the dialog.
    auto arrived = *window.libraryRowOf(2);
    arrived.kind = corvel::library::tagField<int32_t>(1, 0.65f, TagSource::duration);
    arrived.style = corvel::library::tagField<std::string>("crisp", 0.8f, TagSource::ai);
    window.tagLibrary().upsert({ arrived });

    editor->setGenreByName("disco");
    editor->save();
    const auto* stored = window.libraryRowOf(2);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->genre.value, std::optional<std::string>("disco"));
    EXPECT_EQ(stored->kind, arrived.kind);
    EXPECT_EQ(stored->style, arrived.style);
    EXPECT_EQ(stored->bpm, row.bpm);
    EXPECT_TRUE(corvel::test::pumpUntil([&] { return editor == nullptr; }));

    // The same from the SAMPLES table's dialog.
    auto* panel = window.settingsWindow()->aiPanel();
    panel->refreshRows();
    panel->editRow(0);
    if (auto* dialog = dynamic_cast<juce::DialogWindow*>(juce::Component::getCurrentlyModalComponent()))
        editor = dynamic_cast<corvel::ui::SampleMetaEditor*>(dialog->getContentComponent());
    ASSERT_NE(editor, nullptr);
    arrived = *window.libraryRowOf(2);
    arrived.root = corvel::library::tagField<std::string>("F", 0.8f, TagSource::ai);
    window.tagLibrary().upsert({ arrived });
    editor->setBpmText("97");
    editor->save();
    EXPECT_EQ(window.libraryRowOf(2)->bpm.value, std::optional<int32_t>(97));
    EXPECT_EQ(window.libraryRowOf(2)->root, arrived.root);
    EXPECT_EQ(window.libraryRowOf(2)->genre.value, std::optional<std::string>("disco"));
    EXPECT_TRUE(corvel::test::pumpUntil([&] { return editor == nullptr; }));
}

TEST_F(SampleTagsWindow, AFailedWriteIsSaidInRedWhileTheRowInMemoryChanged)
{
    CORVEL_NEEDS_DISPLAY();
    auto row = place(0, 0, "snare");
    window.ensureSettings(); // its sample table follows the stored row
    ASSERT_TRUE(appData.appData().getChildFile("tags.csv.writing").createDirectory());
    row.genre = corvel::library::tagField<std::string>("funk", 1.0f, TagSource::user);
    EXPECT_FALSE(window.storeSampleTags(row, "saved tags for snare.wav"));
    EXPECT_EQ(window.statusText(), "could not write tags.csv");
    EXPECT_EQ(window.masterBar().statusTone(), theme::colours().red);
    EXPECT_EQ(window.libraryRowOf(0)->genre.value, std::optional<std::string>("funk"));
    const auto& shown = window.settingsWindow()->aiPanel()->tableRows();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].genre.value, std::optional<std::string>("funk"));
}
} // namespace
