// The dry run's fake model: canned answers in the five answer shapes, built from the run's
// request and from what each call's own user prompt lists.

#include "corvel/ai/AiDryRun.h"

#include "DryRunText.h"

#include "corvel/io/Utf8Text.h"
#include "corvel/library/BuiltInDocs.h"
#include "corvel/library/CanonicalWords.h"
#include "corvel/library/FencedBlocks.h"
#include "corvel/library/Form.h"
#include "corvel/library/SongSheet.h"

#include <algorithm>

namespace corvel::ui
{
namespace
{
using namespace dryrun;

struct CannedSlot
{
    const char* instrument;
    std::vector<const char*> style;
    const char* intent;
};

const CannedSlot kCannedSlots[8] = {
    { "kick", { "punchy", "dark" }, "four on the floor, the pulse the bass locks to" },
    { "claps", { "dry" }, "backbeat on 2 and 4, nothing else" },
    { "hihat", { "tight", "vintage" }, "open hat on the offbeat, the disco sizzle" },
    { "bass", { "dark", "deep", "analog" }, "the hero: octave bass that leads the track, roots under every kick" },
    { "keys_piano", { "rhodes", "warm" }, "held sevenths, one voicing per change, under the bass" },
    { "leads", { "strings", "dark" }, "one string hook, two bars, answers the bass" },
    { "ambient", { "dark", "wide" }, "a pad on the changing root, high and thin" },
    { "percussion", { "latin" }, "a conga answering the hats, sparse" },
};

/** The chosen genre sheet's name: the last sheet whose block names the target's genre, else house. */
std::string chosenSheet(const library::Target& target)
{
    std::string chosen = "house";
    if (target.genre)
        for (const std::string& name : library::genreSheetNames())
            if (library::canonicalGenre(library::parseSheetBlock(library::genreSheet(name)).appGenre) == *target.genre)
                chosen = name;
    return chosen;
}

juce::String stripsAnswer(const juce::String& user)
{
    juce::StringArray entries;
    bool inStrips = false;
    for (const juce::String& line : linesOf(user))
    {
        if (! inStrips)
        {
            inStrips = line == "YOUR STRIPS";
            continue;
        }
        if (line.isEmpty())
            break;
        if (! line.startsWith("slot "))
            continue;
        const int slot = leadingInt(line.substring(5));
        const juce::String word
            = line.fromFirstOccurrenceOf(": ", false, false).upToFirstOccurrenceOf(" ", false, false);
        const juce::String grid = AiDryRun::defaultGrid(word);
        juce::String entry = "  {\"slot\": " + juce::String(slot)
                             + ", \"style\": [\"dark\"], \"bars\": " + (grid.isEmpty() ? "1" : "2") + ", \"mode\": "
                             + (grid.isEmpty() ? "\"groove\"" : "\"sequenced\"") + ", \"grid\": " + jsonText(grid);
        if (word == "keys_piano")
            entry += ", \"strum\": true";
        entries.add(entry + "}");
    }
    return "{\"slots\": [\n" + entries.joinIntoString(",\n") + "\n]}";
}

juce::String producerAnswer(const AiDryRun::FakeRequest& request, const juce::String& user)
{
    const std::string sheetName = chosenSheet(request.target);
    const library::SheetBlock block = library::parseSheetBlock(library::genreSheet(sheetName));

    juce::StringArray words;
    if (request.target.genre)
        words.add(juce::String::fromUTF8(request.target.genre->c_str()));
    if (request.target.genre2)
        words.add(juce::String::fromUTF8(request.target.genre2->c_str()));
    const juce::StringArray folders = AiDryRun::promptFolders(user);
    const juce::String trackFolder = AiDryRun::pickFolder(request.brief, words, folders, 0);
    const juce::String kickFolder = AiDryRun::pickFolder(request.brief, words, folders, 1);

    const juce::String root = corvel::io::decodeUtf8(request.target.root.value_or("F"));
    juce::String out;
    out << "{\"genre_sheet\": " << jsonText(juce::String(sheetName)) << ",\n"
        << " \"tempo\": " << block.tempo << ", \"root\": " << jsonText(root) << ", \"scale\": \"minor\",\n"
        << " \"genre\": " << jsonText(corvel::io::decodeUtf8(block.appGenre)) << ", \"genre2\": null,\n"
        << " \"folder\": " << (trackFolder.isEmpty() ? juce::String("null") : jsonText(trackFolder)) << ",\n"
        << " \"progression\": [{\"chord\": \"0:m7\", \"beats\": 4}, {\"chord\": \"5:m7\", \"beats\": 4}, "
           "{\"chord\": \"10:M7\", \"beats\": 4}, {\"chord\": \"3:M7\", \"beats\": 4}],\n"
        << " \"swing\": " << block.swing << ", \"energy\": 3,\n"
        << " \"hero\": 3, \"hero2\": null,\n"
        << " \"slots\": [\n";
    juce::StringArray slots;
    for (int i = 0; i < 8; ++i)
    {
        const CannedSlot& c = kCannedSlots[i];
        juce::StringArray style;
        for (const char* word : c.style)
            style.add(jsonText(word));
        juce::String entry = "  {\"slot\": " + juce::String(i) + ", \"instrument\": " + jsonText(c.instrument)
                             + ", \"style\": [" + style.joinIntoString(", ") + "], \"intent\": " + jsonText(c.intent);
        if (i == 0 && kickFolder.isNotEmpty())
            entry += ", \"folder\": " + jsonText(kickFolder);
        slots.add(entry + "}");
    }
    out << slots.joinIntoString(",\n") << "\n ]";
    if (library::wantsSong(request.song.sections))
        out << ",\n \"song\": " << AiDryRun::cannedSong(request, sheetName);
    out << "\n}";
    return out;
}
} // namespace

juce::String AiDryRun::jsonQuote(const juce::String& text)
{
    return "\"" + text.replace("\\", "\\\\").replace("\"", "\\\"") + "\"";
}

juce::StringArray AiDryRun::promptFolders(const juce::String& user)
{
    juce::StringArray folders;
    bool inList = false;
    for (const juce::String& line : linesOf(user))
    {
        if (! inList)
        {
            inList = line == "YOUR FOLDERS:";
            continue;
        }
        if (! line.startsWith("  "))
            break;
        const int colon = line.lastIndexOfChar(':');
        if (colon > 2)
            folders.add(line.substring(2, colon));
    }
    return folders;
}

juce::String AiDryRun::pickFolder(const juce::String& brief, const juce::StringArray& words,
                                  const juce::StringArray& folders, int n)
{
    juce::StringArray tokens;
    tokens.addTokens(brief.toLowerCase(), " ,.;:-_/\"'", "");
    tokens.removeEmptyStrings();
    std::vector<std::pair<int, int>> scored; // score, index
    for (int i = 0; i < folders.size(); ++i)
    {
        const juce::String f = folders[i].toLowerCase().replaceCharacter('-', ' ');
        int score = 0;
        for (const juce::String& word : words)
            if (word.isNotEmpty() && f.contains(word.toLowerCase().replaceCharacter('-', ' ')))
                score += 2;
        for (const juce::String& token : tokens)
            if (token.length() >= 4 && token != "with" && token != "that" && token != "this" && f.contains(token))
                score += 1;
        if (score >= 1)
            scored.emplace_back(score, i);
    }
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    return n >= 0 && size_t(n) < scored.size() ? folders[scored[size_t(n)].second] : juce::String();
}

juce::String AiDryRun::defaultGrid(const juce::String& word)
{
    static const std::pair<const char*, const char*> kGrids[] = {
        { "kick", "x...x...x...x..." },
        { "toms", "..............xx" },
        { "snare", "....X.......X..." },
        { "claps", "....x.......x..." },
        { "percussion", "..x...x.x...x..." },
        { "hihat", "x.x.x.x.x.x.x.x." },
        { "shakers", "xgxgxgxgxgxgxgxg" },
        { "cymbals", "x..............." },
        { "808", "0 . 12 . 0 . 12 . 0 . 12 . 0 . 12 . | 5 . 12 . 5 . 12 . 7 . 12 . 10 . 12 ." },
        { "bass", "0 . 12 . 0 . 12 . 0 . 12 . 0 . 12 . | 5 . 12 . 5 . 12 . 7 . 12 . 10 . 12 ." },
        { "keys_piano", "0:m7 - - - - - - - 5:m7 - - - - - - - | 10:M7 - - - - - - - 3:M7 - - - - - - -" },
        { "chords", "0 - - - - - - - 5 - - - - - - - | 10 - - - - - - - 3 - - - - - - -" },
        { "leads", ". . 7 - . . 7 - . . 9 - . 7 . 4 | . . 7 - . . 7 - . . 10 - 7 - - ." },
        { "ambient", "0 - - - - - - - - - - - - - - - | 5 - - - - - - - - - - - - - - -" },
    };
    for (const auto& [name, grid] : kGrids)
        if (word == name)
            return grid;
    return {};
}

juce::String AiDryRun::gridForEnergy(const juce::String& word, int energy)
{
    juce::String part = defaultGrid(word);
    if (part.isEmpty() || energy == 3)
        return part;
    const bool drum = ! part.containsChar(' ');
    if (energy >= 4)
        return drum ? "X" + part.substring(1) : part;
    if (! drum)
        return part.replace(" 12 ", " - ");
    juce::String thinned;
    int hits = 0;
    for (const juce::juce_wchar c : part)
    {
        const bool hit = c == 'x' || c == 'X' || c == 'g';
        thinned += hit && (hits++ % 2 == 1) ? juce::juce_wchar('.') : c;
    }
    return thinned;
}

juce::String AiDryRun::variantGrid(const juce::String& part)
{
    if (part.isEmpty())
        return part;
    if (! part.containsChar(' '))
        return part.dropLastCharacters(4) + "....";
    juce::StringArray pieces;
    pieces.addTokens(part, " ", "");
    pieces.removeEmptyStrings();
    for (int i = std::max(0, pieces.size() - 4); i < pieces.size(); ++i)
        if (pieces[i] != "|")
            pieces.set(i, ".");
    return pieces.joinIntoString(" ");
}

juce::String AiDryRun::cannedAnswer(const FakeRequest& request, const juce::String& label, const juce::String& user)
{
    if (label == "producer")
        return producerAnswer(request, user);
    if (label.endsWith("wave 3"))
        return cannedArrangement(user);
    if (label.endsWith("fills"))
        return cannedFills(user);
    if (label.endsWith("transitions"))
        return cannedTransitions(user);
    return stripsAnswer(user);
}

bool AiDryRun::fakeCall(const juce::String& label, const juce::String& system, const juce::String& user,
                        juce::String& reply, juce::String& error)
{
    print("\n===== " + label + dot() + "system prompt =====\n" + system + "\n\n===== " + label + dot()
          + "user prompt =====\n" + user);
    reply = cannedAnswer(*fakeRequest, label, user);
    print("\n===== " + label + dot() + "reply (fake model) =====\n" + reply + "\n");
    error.clear();
    return true;
}
} // namespace corvel::ui
