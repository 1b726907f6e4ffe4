// The main window's side of the metadata dialog: opened for a strip's sample, its answer stored.

#include "MainComponent.h"

#include "corvel/ui/ai/SampleMetaEditor.h"

void MainComponent::editSampleMeta(int stripIndex, const juce::String& genre)
{
    const auto* row = libraryRowOf(stripIndex);
    if (row == nullptr)
        return;
    const int player = playerOfStrip(stripIndex);
    juce::Component::SafePointer<MainComponent> self(this);
    auto* editor = corvel::ui::SampleMetaEditor::show(
        *row,
        [self, stripIndex, player, opened = *row](const corvel::library::SampleTags& edited) {
            if (self == nullptr)
                return;
            // The kind pass or the tagger may have answered for the row while the dialog was open:
            // only what the musician changed goes onto the row as it is now.
            const auto* current = self->library.find(edited.path);
            auto tags = current != nullptr ? *current : opened;
            tags.takeEdits(opened, edited);
            self->storeSampleTags(tags, "saved tags for " + juce::String::fromUTF8(tags.fileName().c_str()));
            // The bank may have changed while the dialog was open: only the strip still showing the
            // player takes the tempo.
            if (tags.bpm.value && self->playerOfStrip(stripIndex) == player)
                self->strip(stripIndex).controls.tempo.doubleClickValue = (float) *tags.bpm.value;
        },
        &strip(stripIndex), &library.vocab);
    if (genre.isNotEmpty())
    {
        editor->setGenreByName(genre);
        editor->save();
    }
}
