// The main window's side of the metadata dialog: opened for a strip's sample, its answer stored.

#include "MainComponent.h"

#include "corvel/io/Diagnostics.h"
#include "corvel/io/Utf8Text.h"
#include "corvel/library/WordTables.h"
#include "corvel/ui/ai/SampleMetaEditor.h"

#include <algorithm>

namespace
{
constexpr juce::int64 kSampleMetaWaitMs = 10000;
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
        [self, stripIndex, player, opened = *row](const corvel::library::SampleTags& edited) {
            if (self == nullptr)
                return;
            // The kind pass or the tagger may have answered for the row while the dialog was open:
            // only what the musician changed goes onto the row as it is now.
            const auto* current = self->library.find(edited.path);
            auto tags = current != nullptr ? *current : opened;
            tags.takeEdits(opened, edited);
            self->storeSampleTags(tags, "saved tags for " + corvel::io::decodeUtf8(tags.fileName()));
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

void MainComponent::sampleMetaAtStart(const juce::String& hookValue)
{
    const auto text = hookValue.trim();
    const auto number = text.upToFirstOccurrenceOf(":", false, false).trim();
    const int strip = number.containsOnly("0123456789") && number.isNotEmpty() ? number.getIntValue() : 0;
    if (strip < 1 || strip > kStrips)
    {
        corvel::diagnostics::log("metadata hook: \"" + text + "\" names no strip 1 to 8");
        return;
    }
    sampleMetaHook.strip = strip - 1;
    sampleMetaHook.genre = text.fromFirstOccurrenceOf(":", false, false).trim();
    sampleMetaHook.until = juce::Time::currentTimeMillis() + kSampleMetaWaitMs;
}

void MainComponent::tickSampleMetaHook()
{
    if (sampleMetaHook.strip < 0)
        return;
    const int stripIndex = sampleMetaHook.strip;
    const auto* row = libraryRowOf(stripIndex);
    if (row == nullptr)
    {
        if (juce::Time::currentTimeMillis() < sampleMetaHook.until)
            return;
        sampleMetaHook.strip = -1;
        corvel::diagnostics::log("metadata hook: strip " + juce::String(stripIndex + 1)
                                 + " holds no sample of the library");
        return;
    }
    sampleMetaHook.strip = -1;
    const auto name = corvel::io::decodeUtf8(row->fileName());
    const auto genre = sampleMetaHook.genre;
    editSampleMeta(stripIndex, genre);
    const auto& genres = corvel::library::kGenres;
    const bool known = std::find(std::begin(genres), std::end(genres), genre.toStdString()) != std::end(genres);
    juce::String what;
    if (genre.isNotEmpty())
        what = known ? ", genre " + genre + " preset and saved"
                     : ", \"" + genre + "\" is none of its genres: saved without one";
    corvel::diagnostics::log("metadata hook: opened the dialog for " + name + " on strip "
                             + juce::String(stripIndex + 1) + what);
}
