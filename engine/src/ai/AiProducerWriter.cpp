// The writer's prompts (its system prompt, the session sheet, the user prompt of a wave) and the
// reader of its answer.

#include "corvel/ai/AiProducer.h"

#include "corvel/io/Utf8Text.h"
#include "corvel/library/BuiltInDocs.h"
#include "corvel/library/CanonicalWords.h"
#include "corvel/library/PartTexts.h"
#include "corvel/project/JsonReading.h"

#include <algorithm>
#include <cmath>

namespace corvel::ui
{
namespace
{
constexpr const char* kUnreadable = "a reply came back in a shape this build could not read";

juce::String utf8(const std::string& text) { return corvel::io::decodeUtf8(text); }
std::string std8(const juce::String& text) { return text.toStdString(); }

int rootPitchOf(const AiProducer::Sheet& sheet)
{
    return sheet.target.root ? library::pitchClass(*sheet.target.root) : -1;
}

int barsOf(const Pattern& part) { return std::max(1, int(std::lround(part.lengthBeats / 4.0))); }
} // namespace

juce::String AiProducer::writerSystemPrompt(int role, const std::string& genreSheetName,
                                            const library::UserVocab& vocab)
{
    const std::string roleText = library::promptBody(library::roleFile(roleName(std::clamp(role, 0, kRoleCount - 1))));
    std::string phrase = roleText;
    std::string rules;
    if (const size_t feed = roleText.find('\n'); feed != std::string::npos)
    {
        phrase = roleText.substr(0, feed);
        if (! phrase.empty() && phrase.back() == '\r')
            phrase.pop_back();
        rules = roleText.substr(roleText.find_first_not_of("\r\n", feed) == std::string::npos
                                    ? roleText.size()
                                    : roleText.find_first_not_of("\r\n", feed));
    }

    const std::string_view sheetText
        = genreSheetName.empty() ? std::string_view() : library::genreSheet(genreSheetName);
    const std::string genre = sheetText.data() != nullptr
                                  ? std::string(sheetText)
                                  : std::string("(no genre sheet for this build — write from the session sheet "
                                                "and your role's rules and tools)");

    std::string styles;
    for (const std::string_view word : library::kStyleWords)
        styles += (styles.empty() ? "" : ",") + std::string(word);

    const library::TemplateFields fields = {
        { "role", phrase },
        { "role_rules", rules },
        { "genre_sheet", genre },
        { "octave_policy",
          "TODAY 12 IS FOLDED TO 0: the app plays a written 12 as the root for now — the octave question is "
          "the musician's and is not decided yet — so a line that only works with the octave jump does not "
          "work yet. Write the 12 where the genre wants it (the sheet keeps the intent) and make sure the line still "
          "stands when it lands on 0." },
        { "max_style", std::to_string(library::kMaxSlotStyleTags) },
        { "styles", styles },
        { "own_words", std8(ownWordsBlock(vocab)) },
    };
    return utf8(library::fillTemplate(library::promptBody(library::findDoc("prompts/writer.md")), fields));
}

juce::String AiProducer::sessionSheet() const
{
    std::string out = "THE SESSION SHEET\n";
    if (sheet.target.bpm)
        out += "tempo: " + std::to_string(*sheet.target.bpm) + " BPM\n";
    if (sheet.target.root)
        out += "key: " + *sheet.target.root + " " + sheet.target.scale.value_or("minor") + "\n";
    if (! sheet.genreSheet.empty())
        out += "genre sheet: " + sheet.genreSheet + "\n";
    if (sheet.target.genre)
    {
        out += "genre: " + *sheet.target.genre;
        if (sheet.target.genre2)
            out += " / " + *sheet.target.genre2;
        out += "\n";
    }
    if (! sheet.progression.empty())
    {
        out += "chord progression (semitones from the root, beats):";
        for (const library::Chord& chord : sheet.progression)
            out += " " + library::chordText(chord) + "(" + std::to_string(chord.beats) + ")";
        if (const int root = rootPitchOf(sheet); root >= 0)
        {
            out += "  =";
            for (const library::Chord& chord : sheet.progression)
                out += " " + library::chordName(chord, root);
        }
        out += "\n";
    }
    out += "swing: " + std::to_string(sheet.swing)
           + " (the producer's feel for the whole band; write a straight grid)\n";
    out += "energy: " + std::to_string(sheet.energy) + "\n";
    return utf8(out);
}

juce::String AiProducer::stripLine(int strip) const
{
    if (strip < 0 || strip >= kStrips)
        return {};
    juce::String line = "slot " + juce::String(strip) + ": " + instrumentWord(sheet.slots[size_t(strip)].instrument);
    if (sheet.intents[size_t(strip)].isNotEmpty())
        line += juce::String::fromUTF8(" — ") + sheet.intents[size_t(strip)];
    return line;
}

juce::String AiProducer::sectionPrompt(int role, int wave) const
{
    const juce::String dash = juce::String::fromUTF8(" — ");
    juce::String out = sessionSheet();
    if (sheet.hero >= 0)
    {
        out += "\nTHE HERO (carries the vibe): " + stripLine(sheet.hero) + "\n";
        if (sheet.hero2 >= 0)
            out += "THE SECOND HERO (supports it, 60/40 at most): " + stripLine(sheet.hero2) + "\n";
    }

    out += "\nYOUR STRIPS\n";
    std::vector<int> digestList = instrumentsOfRole(role);
    for (int n = 0; n < kStrips; ++n)
    {
        if (sheet.roles[size_t(n)] != role)
            continue;
        const library::SlotAsk& slot = sheet.slots[size_t(n)];
        out += "slot " + juce::String(n) + ": " + instrumentWord(slot.instrument);
        if (! slot.userInstrument.empty())
            out += " (the musician's " + utf8(slot.userInstrument) + ")";
        if (! slot.styleWords.empty())
        {
            out += juce::String::fromUTF8(" —");
            for (const std::string& word : slot.styleWords)
                out += " " + utf8(word);
        }
        if (sheet.intents[size_t(n)].isNotEmpty())
            out += dash + sheet.intents[size_t(n)];
        if (n == sheet.hero)
            out += dash + "THE HERO: this part carries the vibe; the band will be written to fit it";
        else if (n == sheet.hero2)
            out += dash + "THE SECOND HERO: support the hero's part, 60/40 at most; leave it the spotlight";
        if (sheet.notesOnly[size_t(n)])
            out += dash + "the sample on this strip STAYS; write a new sequenced part for it";
        out += "\n";
        if (std::find(digestList.begin(), digestList.end(), slot.instrument) == digestList.end()
            && slot.instrument >= 0)
            digestList.push_back(slot.instrument);
    }

    juce::String alsoPlaying;
    for (int n = 0; n < kStrips; ++n)
        if (sheet.kept[size_t(n)] && request.stripInstruments[size_t(n)] >= 0)
            alsoPlaying
                += "slot " + juce::String(n) + ": " + instrumentWord(request.stripInstruments[size_t(n)]) + "\n";
    if (alsoPlaying.isNotEmpty())
        out += "\nALSO PLAYING, NOT YOURS TO CHANGE\n" + alsoPlaying;

    if (wave == 2 && sheet.hero >= 0)
    {
        const std::lock_guard<std::mutex> hold(partsLock);
        out += juce::String::fromUTF8("\nALREADY WRITTEN — THE HERO PARTS. Write to fit these: fill the gaps "
                                      "they leave, answer their rhythm, stay out of their register, never double "
                                      "their notes.\n");
        const int root = rootPitchOf(sheet);
        for (const int strip : { sheet.hero, sheet.hero2 })
        {
            if (strip < 0 || strip >= kStrips)
                continue;
            const Pattern& part = heroParts[size_t(strip)];
            const int instrument = sheet.slots[size_t(strip)].instrument;
            const int bars = barsOf(part);
            out += "slot " + juce::String(strip) + ": " + instrumentWord(instrument)
                   + (strip == sheet.hero ? " (the hero" : " (the second hero") + ", " + juce::String(bars)
                   + (bars == 1 ? " bar): " : " bars): ");
            if (part.notes.empty())
                out += juce::String::fromUTF8("no grid — a groove (the sample plays itself), or its writer "
                                              "did not answer\n");
            else if (instrument >= 0 && instrument <= 9)
                out += utf8(library::formatDrumGrid(part.notes, bars)) + "\n";
            else
                out += utf8(library::formatNoteList(part.notes, bars, root)) + "\n";
        }
        out += "(semitones from the root as you write them; `-` holds, `+` joins notes that sound together)\n";
    }

    out += "\nWHAT THE LIBRARY HOLDS FOR YOUR INSTRUMENTS\n";
    for (const int instrument : digestList)
        out += crateSheets[size_t(instrument)] + "\n";
    return out;
}

SectionResult AiProducer::parseSectionReply(
    int role, const juce::String& reply, const Sheet& sheet,
    const std::array<std::vector<std::string>, library::kInstrumentCount>& instrumentStyles)
{
    SectionResult result;
    result.role = role;
    for (int n = 0; n < kStrips; ++n)
        result.strips[size_t(n)] = sheet.roles[size_t(n)] == role;

    const juce::var answer = project::parseReplyJson(reply);
    const juce::Array<juce::var>* slots = answer.isObject() ? answer["slots"].getArray() : nullptr;
    if (slots == nullptr)
    {
        result.error = kUnreadable;
        return result;
    }

    const int root = rootPitchOf(sheet);
    for (const juce::var& element : *slots)
    {
        const double slot = numberOf(element, "slot", -1);
        if (! (slot > -1000000.0 && slot < 1000000.0))
            continue;
        const int n = int(std::trunc(slot));
        if (n < 0 || n >= kStrips || sheet.roles[size_t(n)] != role)
            continue;
        const int instrument = sheet.slots[size_t(n)].instrument;
        if (instrument < 0 || instrument >= kInstruments)
            continue;
        std::vector<std::string> styles
            = keepHeldStyles(canonicalStyles(wordList(element, "style")), instrumentStyles[size_t(instrument)]);
        if (styles.size() > size_t(library::kMaxSlotStyleTags))
            styles.resize(size_t(library::kMaxSlotStyleTags));
        if (! styles.empty())
            result.styles[size_t(n)] = std::move(styles);
        readPart(element, instrument, root, "grid", result.parts[size_t(n)]);
    }
    return result;
}
} // namespace corvel::ui
