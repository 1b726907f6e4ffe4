// A plain first form of the executive producer's prompt and of its answer's reader: the brief
// as the user message, the prompt document unfilled, and a reader that takes the tempo, key,
// genre sheet, swing, energy, progression, strips and heroes with the musician's CREATE slots
// merged over them. The full prompt texts and reader replace this file.

#include "corvel/ai/AiProducer.h"

#include "corvel/library/BuiltInDocs.h"
#include "corvel/library/CanonicalWords.h"

#include <cmath>

namespace corvel::ui
{
juce::String AiProducer::masterSystemPrompt(const library::UserVocab&)
{
    return juce::String::fromUTF8(library::promptBody(library::findDoc("prompts/producer.md")).c_str());
}

juce::String AiProducer::producerUserMessage() const
{
    return "THE BRIEF: " + brief + "\n\nWHAT THE LIBRARY HOLDS:\n" + libraryDigest + "\n\nYOUR FOLDERS:\n" + folderDigest;
}

AiProducer::Sheet AiProducer::parseMasterReply(const juce::String& reply, const library::Target& given,
                                               const Request* request, const library::UserVocab*,
                                               const std::vector<std::string> instrumentStyles[18],
                                               const std::vector<FolderEntry>*)
{
    Sheet sheet;
    sheet.target = given;
    const juce::var v = juce::JSON::parse(reply);
    if (!v.isObject())
        return sheet;

    const double tempo = numberOf(v, "tempo", numberOf(v, "bpm", 0));
    if (tempo >= 50 && tempo <= 200)
        sheet.target.bpm = int(std::round(tempo));
    if (const auto root = textOf(v, "root"); root && library::pitchClass(root->trim().toStdString()) >= 0)
        sheet.target.root = root->trim().toStdString();
    if (const auto scale = textOf(v, "scale"))
        for (const char* known : { "minor", "major", "dorian", "phrygian", "mixolydian" })
            if (scale->toLowerCase() == known)
                sheet.target.scale = std::string(known);
    if (const auto name = textOf(v, "genre_sheet"))
        for (const std::string& known : library::genreSheetNames())
            if (name->toLowerCase().toStdString() == known)
                sheet.genreSheet = known;
    sheet.swing = std::clamp(intOf(v, "swing", 50), 50, 66);
    sheet.energy = std::clamp(intOf(v, "energy", 3), 1, 5);

    if (const juce::Array<juce::var>* chords = v["progression"].getArray())
        for (const juce::var& item : *chords)
        {
            if (sheet.progression.size() >= 8)
                break;
            const juce::String text = item.isString() ? item.toString() : textOf(item, "chord").value_or("");
            const int beats = item.isString() ? 4 : std::clamp(intOf(item, "beats", 4), 1, 32);
            if (auto chord = library::parseChord(text.toStdString(), beats))
                sheet.progression.push_back(*chord);
        }

    const juce::Array<juce::var>* slots = v["slots"].getArray();
    if (slots == nullptr)
        return sheet;
    int planned = 0;
    for (int k = 0; k < std::min(slots->size(), kStrips); ++k)
    {
        const juce::var& item = slots->getReference(k);
        const auto word = textOf(item, "instrument");
        if (!word)
            continue;
        int strip = intOf(item, "slot", k);
        if (strip < 0 || strip >= kStrips)
            strip = k;
        library::SlotAsk& slot = sheet.slots[size_t(strip)];
        if (slot.instrument >= 0)
            continue;
        int instrument = -1;
        for (int i = 0; i < kInstruments; ++i)
            if (word->toLowerCase().replaceCharacters("/-", "__") == instrumentWord(i))
                instrument = i;
        if (instrument < 0)
            continue;
        slot.instrument = instrument;
        slot.styleWords = keepHeldStyles(canonicalStyles(wordList(item, "style")), instrumentStyles[instrument]);
        sheet.roles[size_t(strip)] = roleOf(instrument);
        sheet.intents[size_t(strip)] = textOf(item, "intent").value_or(textOf(item, "brief").value_or("")).substring(0, 200);
        ++planned;
    }
    sheet.hero = intOf(v, "hero", -1);
    sheet.hero2 = intOf(v, "hero2", -1);

    if (request != nullptr)
    {
        planned = 0;
        for (int i = 0; i < kStrips; ++i)
        {
            const CreateSettings::Slot& s = request->create.slots[size_t(i)];
            const int current = request->stripInstruments[size_t(i)];
            library::SlotAsk& slot = sheet.slots[size_t(i)];
            if (!s.on || s.mode == CreateMode::Rnd || (s.mode == CreateMode::Midi && current < 0))
            {
                slot.instrument = -1;
                sheet.roles[size_t(i)] = -1;
                sheet.kept[size_t(i)] = true;
            }
            else if (s.mode == CreateMode::Midi)
            {
                slot.instrument = current;
                sheet.notesOnly[size_t(i)] = true;
                if (sheet.roles[size_t(i)] < 0)
                    sheet.roles[size_t(i)] = roleOf(current);
            }
            else if (s.instrument >= 0)
            {
                slot.fixed = true;
                slot.instrument = s.instrument;
                slot.userInstrument = s.userInstrument;
                sheet.roles[size_t(i)] = roleOf(s.instrument);
            }
            planned += slot.instrument >= 0 ? 1 : 0;
        }
    }

    const auto planned_at = [&](int strip) { return strip >= 0 && strip < kStrips && sheet.slots[size_t(strip)].instrument >= 0; };
    if (!planned_at(sheet.hero))
        sheet.hero = -1;
    if (!planned_at(sheet.hero2) || sheet.hero2 == sheet.hero)
        sheet.hero2 = -1;
    if (sheet.hero < 0 && sheet.hero2 >= 0)
        std::swap(sheet.hero, sheet.hero2);
    sheet.ok = planned > 0;
    return sheet;
}
} // namespace corvel::ui
