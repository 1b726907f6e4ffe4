// The main window's side of a sample's tags: the row of a strip's sample, the metadata dialog
// opened for it, and storing an edited row.

#include "MainComponent.h"

#include "corvel/library/Paths.h"
#include "corvel/ui/SampleMetaEditor.h"
#include "corvel/ui/Theme.h"

const corvel::library::SampleTags* MainComponent::libraryRowOf(int stripIndex) const
{
    const int player = stripIndex + kStrips * bank;
    if (player < 0 || player >= kStrips * kBanks)
        return nullptr;
    const auto& path = stripPlayers[player].samplePath;
    if (path.isEmpty())
        return nullptr;
    return library.find(corvel::library::pathKey(path));
}

void MainComponent::editSampleMeta(int stripIndex, const juce::String& genre)
{
    const auto* row = libraryRowOf(stripIndex);
    if (row == nullptr)
        return;
    const int player = playerOfStrip(stripIndex);
    juce::Component::SafePointer<MainComponent> self(this);
    auto* editor = corvel::ui::SampleMetaEditor::show(
        *row,
        [self, stripIndex, player](const corvel::library::SampleTags& tags) {
            if (self == nullptr)
                return;
            self->storeSampleTags(tags, "saved tags for " + juce::String::fromUTF8(tags.fileName().c_str()));
            // The bank may have changed while the dialog was open: only the strip still showing the
            // player takes the tempo.
            if (tags.bpm.value && self->playerOfStrip(stripIndex) == player)
                self->strip(stripIndex).controls.tempo.resetValue = (float) *tags.bpm.value;
        },
        &strip(stripIndex), &library.vocab);
    if (genre.isNotEmpty())
    {
        editor->setGenreByName(genre);
        editor->save();
    }
}

bool MainComponent::storeSampleTags(const corvel::library::SampleTags& row, const juce::String& okText)
{
    library.upsert({ row });
    const bool ok = library.saveTags();
    if (ok)
        setStatus(okText, theme::colours().green);
    else
        setStatus("could not write tags.csv", theme::colours().red);
    return ok;
}
