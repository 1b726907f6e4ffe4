#include "corvel/ai/AiProducer.h"

#include "corvel/ai/TaggerTexts.h"
#include "corvel/io/Utf8Text.h"
#include "corvel/library/BuiltInDocs.h"
#include "corvel/library/Families.h"
#include "corvel/library/WordTables.h"

namespace corvel::ui
{
namespace
{
using namespace corvel::library;

constexpr int kKeysPiano = 12;
constexpr int kChords = 13;

juce::String utf8(std::string_view text) { return corvel::io::decodeUtf8(text); }

template <typename List>
std::string joinedWords(const List& words)
{
    std::string out;
    for (const auto& w : words)
        out.append(out.empty() ? "" : ",").append(w);
    return out;
}
} // namespace

int AiProducer::roleOf(int instrument)
{
    if (instrument < 0 || instrument > 17)
        return -1;
    if (instrument <= 9)
        return 0;
    return (instrument - 10) / 2 + 1; // 10-11 bass, 12-13 chords, 14-15 melody, 16-17 other
}

const char* AiProducer::roleName(int role)
{
    static const char* const names[] = { "drums", "bass", "chords", "melody", "other" };
    return role >= 0 && role < 5 ? names[role] : "?";
}

std::vector<int> AiProducer::instrumentsOfRole(int role)
{
    std::vector<int> out;
    for (int i = 0; i < kInstrumentCount; ++i)
        if (roleOf(i) == role)
            out.push_back(i);
    return out;
}

juce::String AiProducer::instrumentWord(int instrument)
{
    return taggerInstrumentName(instrument); // the tagger answers in the same words
}

juce::String AiProducer::instrumentList(const UserVocab& vocab) { return taggerInstrumentList(vocab); }

juce::String AiProducer::ownInstrumentsBlock(const UserVocab& vocab)
{
    if (vocab.instruments.empty())
        return {};
    juce::String out
        = "THE MUSICIAN'S OWN INSTRUMENTS, each a kind of one of the eighteen and answered by its own name:";
    for (const UserInstrument& own : vocab.instruments)
    {
        out << " " << utf8(own.name) << " = a kind of " << instrumentWord(own.parent);
        if (own.parent == kKeysPiano)
            out << " (mono)";
        else if (own.parent == kChords)
            out << " (poly)";
        out << ";";
    }
    return out;
}

juce::String AiProducer::ownWordsBlock(const UserVocab& vocab)
{
    if (vocab.words.empty())
        return {};
    juce::String out = "THE MUSICIAN'S OWN WORDS, each a bundle of the genres and style words above; a brief that says "
                       "one means its parts, so answer the parts:";
    for (const UserWord& word : vocab.words)
        out << " " << utf8(word.name) << " = " << utf8(word.describe()) << ";";
    return out;
}

juce::String AiProducer::masterSystemPrompt(const UserVocab& vocab)
{
    const std::string body = promptBody(findDoc("prompts/producer.md"));
    const std::string filled = fillTemplate(body, {
                                                      { "instruments", instrumentList(vocab).toStdString() },
                                                      { "own_instruments", ownInstrumentsBlock(vocab).toStdString() },
                                                      { "genres", joinedWords(kGenres) },
                                                      { "styles", joinedWords(kStyleWords) },
                                                      { "own_words", ownWordsBlock(vocab).toStdString() },
                                                      { "scales", joinedWords(kScales) },
                                                      { "max_slot_style", std::to_string(kMaxSlotStyleTags) },
                                                  });
    return utf8(filled);
}

juce::String AiProducer::constraintsForPrompt(const Request& request, const Target& target)
{
    juce::String lines;
    const CreateSettings& create = request.create;
    if (create.keepBpm && target.bpm)
        lines << "tempo: FIXED at " << *target.bpm << " BPM\n";
    if (create.keepKey && target.root)
        lines << "key: FIXED at " << utf8(*target.root) << " " << utf8(target.scale ? *target.scale : "minor") << "\n";
    for (int i = 0; i < kCreateStrips; ++i)
    {
        const CreateSettings::Slot& slot = create.slots[size_t(i)];
        const int held = request.stripInstruments[size_t(i)];
        const juce::String name = held < 0 ? juce::String("empty") : instrumentWord(held);
        juce::String text;
        if (! slot.on)
            text = "KEEP (" + name + ", stays exactly as it is)";
        else if (slot.mode == CreateMode::Rnd)
            text = "KEEP (" + name + ", the musician chose the sample)";
        else if (slot.mode == CreateMode::Midi)
            text = held < 0 ? juce::String("KEEP (empty)") : "NOTES ONLY (" + name + " stays, write a new part for it)";
        else if (slot.instrument >= 0)
            text = "MUST BE "
                   + (slot.userInstrument.empty() ? instrumentWord(slot.instrument) : utf8(slot.userInstrument));
        else if (slot.family >= 0 && slot.family < kFamilyCount)
            text = juce::String("MUST BE one of the ") + kFamilies[slot.family].name + " instruments";
        if (text.isNotEmpty())
            lines << "slot " << i << ": " << text << "\n";
    }
    return lines.isEmpty() ? juce::String() : "THE STRIPS AS THEY ARE\n" + lines;
}

juce::String AiProducer::songAskBlock(const SectionSwitches& sections, const PinnedEnergies& energies)
{
    if (! wantsSong(sections))
        return {};
    juce::StringArray types, pinned;
    for (int k = 0; k < kSectionKindCount; ++k)
    {
        if (! sections[size_t(k)])
            continue;
        types.add(sectionKindName(k));
        if (energies[size_t(k)] > 0)
            pinned.add(juce::String(sectionKindName(k)) + " " + juce::String(energies[size_t(k)]));
    }
    juce::String out
        = "SONG: the musician wants a whole song, not a loop. Answer the \"song\" object. The section TYPES "
          "asked for (you decide the order from the sheet's form): "
          + types.joinIntoString(", ") + ".\n";
    if (! pinned.isEmpty())
        out << "Energy the musician pinned (keep these exactly): " << pinned.joinIntoString(", ") << ".\n";
    out << "THE SHEETS' FORMS (follow the one you pick; every word is one of intro, verse, build-up, chorus, "
           "post-chorus, bridge):\n";
    for (const std::string& name : genreSheetNames())
    {
        const Form form = parseFormBlock(genreSheet(name));
        if (form.sections.empty())
            continue;
        out << utf8(name) << ":\n" << utf8(formatFormBlock(form)) << "\n";
    }
    return out;
}

juce::String AiProducer::masterUserMessage(const juce::String& brief, const Request& request, const Target& target,
                                           const std::string& libraryDigest, const std::string& folderDigest)
{
    juce::String out = "BRIEF: " + brief + "\n\n";
    if (const juce::String strips = constraintsForPrompt(request, target); strips.isNotEmpty())
        out << strips << "\n";
    out << "WHAT THE LIBRARY HOLDS:\n" << utf8(libraryDigest);
    if (! folderDigest.empty())
        out << "\nYOUR FOLDERS:\n" << utf8(folderDigest);
    if (request.create.song)
        if (const juce::String song = songAskBlock(request.create.sections, request.create.energies); song.isNotEmpty())
            out << "\n" << song;
    return out;
}
} // namespace corvel::ui
