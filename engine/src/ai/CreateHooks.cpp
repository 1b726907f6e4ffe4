#include "corvel/ai/CreateHooks.h"

#include "corvel/io/Utf8Text.h"
#include "corvel/library/Families.h"
#include "corvel/library/Form.h"
#include "corvel/library/UserVocab.h"
#include "corvel/library/WordTables.h"

#include <cstdlib>

namespace corvel::ui
{
namespace
{
juce::String environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? corvel::io::decodeUtf8(value) : juce::String();
}

juce::StringArray commaList(const juce::String& value)
{
    juce::StringArray pieces;
    pieces.addTokens(value, ",", "");
    return pieces;
}

/** Pins the slot's instrument, family or own instrument named `word`; false when none is. */
bool pinInstrument(CreateSettings::Slot& slot, const juce::String& word, const library::UserVocab* vocab)
{
    for (int i = 0; i < library::kInstrumentCount; ++i)
        if (word.equalsIgnoreCase(
                juce::String(library::kInstruments[i].name.data(), library::kInstruments[i].name.size())))
        {
            slot.family = library::familyOf(i);
            slot.instrument = i;
            slot.userInstrument.clear();
            return true;
        }
    for (int f = 0; f < library::kFamilyCount; ++f)
        if (word.equalsIgnoreCase(library::kFamilies[f].name))
        {
            slot.family = f;
            slot.instrument = -1;
            slot.userInstrument.clear();
            return true;
        }
    if (vocab != nullptr)
        if (const auto* own = vocab->matchInstrument(library::wordKey(word.toStdString()));
            own != nullptr && own->parent >= 0 && own->parent < library::kInstrumentCount)
        {
            slot.family = library::familyOf(own->parent);
            slot.instrument = own->parent;
            slot.userInstrument = own->name;
            return true;
        }
    return false;
}
} // namespace

void readKeepHook(CreateSettings& settings, const juce::String& value)
{
    settings.keepBpm = value.containsIgnoreCase("bpm");
    settings.keepKey = value.containsIgnoreCase("key");
}

void readSongHooks(CreateSettings& settings, const juce::String& song, const juce::String& energy)
{
    if (song.isEmpty())
        return;
    settings.song = true;
    if (song != "1")
    {
        settings.sections = {};
        for (const auto& piece : commaList(song))
            if (const auto kind = library::parseSectionKind(piece.trim().toStdString()))
                settings.sections[(size_t) *kind] = true;
    }
    if (energy.isEmpty())
        return;
    const auto pieces = commaList(energy);
    int next = 0;
    for (int kind = 0; kind < library::kSectionKindCount && next < pieces.size(); ++kind)
        if (settings.sections[(size_t) kind])
            settings.energies[(size_t) kind] = juce::jlimit(0, 5, pieces[next++].trimStart().getIntValue());
}

void readFillsHook(CreateSettings& settings, const juce::String& value)
{
    if (value.trim().isNotEmpty())
        settings.fills = juce::jlimit(1, 6, value.trim().getIntValue());
}

void readSlotsHook(CreateSettings& settings, const juce::String& value, const library::UserVocab* vocab)
{
    const auto words = commaList(value);
    for (int k = 0; k < juce::jmin(words.size(), (int) settings.slots.size()); ++k)
    {
        const auto word = words[k].trim();
        const auto mode = word.upToFirstOccurrenceOf(":", false, false).trim().toLowerCase();
        auto& slot = settings.slots[(size_t) k];
        if (mode == "off")
        {
            slot.on = false;
            continue;
        }
        if (mode != "ai" && mode != "midi" && mode != "rnd")
            continue;
        slot.on = true;
        slot.mode = mode == "ai" ? CreateMode::Ai : mode == "midi" ? CreateMode::Midi : CreateMode::Rnd;
        slot.family = -1;
        slot.instrument = -1;
        slot.userInstrument.clear();
        slot.anyInstrument = false;
        if (word.containsChar(':'))
            pinInstrument(slot, word.fromFirstOccurrenceOf(":", false, false).trim(), vocab);
    }
}

void readCreateHooks(CreateSettings& settings, const library::UserVocab* vocab)
{
    if (std::getenv("CORVEL_KEEP") != nullptr)
        readKeepHook(settings, environment("CORVEL_KEEP"));
    readSongHooks(settings, environment("CORVEL_CREATE_SONG"), environment("CORVEL_SONG_ENERGY"));
    readFillsHook(settings, environment("CORVEL_CREATE_FILLS"));
    readSlotsHook(settings, environment("CORVEL_CREATE_SET"), vocab);
}
} // namespace corvel::ui
