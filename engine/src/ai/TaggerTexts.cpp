#include "corvel/ai/TaggerTexts.h"

#include "corvel/io/Diagnostics.h"
#include "corvel/io/FolderEntries.h"
#include "corvel/io/Utf8Text.h"
#include "corvel/library/BatchListing.h"
#include "corvel/library/Tokens.h"
#include "corvel/library/WordTables.h"
#include "corvel/platform/Platform.h"

#include <algorithm>

namespace corvel::ui
{
namespace
{
using namespace corvel::library;

constexpr const char* kAudioExtensions[] = { ".wav", ".aif", ".aiff", ".flac", ".mp3", ".ogg", ".m4a" };

// The prompt's cap on style words; it is said twice.
constexpr const char* kMaxStyleWords = "5";

juce::String utf8(std::string_view text) { return corvel::io::decodeUtf8(text); }

std::string bytes(const juce::String& text) { return text.toStdString(); }

juce::String withoutTrailingSeparators(juce::String path)
{
    while (path.length() > 1 && (path.endsWithChar('/') || path.endsWithChar('\\')))
        path = path.dropLastCharacters(1);
    return path;
}

juce::String homeFolder()
{
    const juce::File home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    return home == juce::File() ? juce::String() : home.getFullPathName();
}

bool samePath(const juce::String& a, const juce::String& b)
{
    return a.isNotEmpty() && withoutTrailingSeparators(a).equalsIgnoreCase(withoutTrailingSeparators(b));
}

// The path below `base` as "a/b/c": both are taken as written, so no file-system lookup
// resolves links on the way.
juce::String relativeTo(const juce::String& path, const juce::String& base)
{
    const juce::String b = withoutTrailingSeparators(base);
    if (path.length() > b.length() && path.startsWithIgnoreCase(b)
        && (path[b.length()] == '/' || path[b.length()] == '\\'))
        return path.substring(b.length() + 1);
    return path;
}

juce::String parentOf(const juce::String& path)
{
    const int cut = std::max(path.lastIndexOfChar('/'), path.lastIndexOfChar('\\'));
    return cut <= 0 ? path.substring(0, cut < 0 ? 0 : 1) : path.substring(0, cut);
}

juce::String joined(const std::vector<juce::String>& parts, const char* separator)
{
    juce::String out;
    for (size_t i = 0; i < parts.size(); ++i)
        out << (i == 0 ? "" : separator) << parts[i];
    return out;
}
} // namespace

juce::StringArray listAudioFiles(const juce::String& folder, const std::function<bool()>& shouldStop)
{
    juce::StringArray out;
    const juce::File dir(folder);
    if (! juce::File::isAbsolutePath(folder) || ! dir.isDirectory())
        return out;
    // The system's own walk: JUCE's folder iterator overflows the heap on a name that is not
    // UTF-8, and such a name could not be opened through JUCE anyway.
    int leftOut = 0;
    for (const juce::File& file : corvel::platform::filesUnder(dir, leftOut, shouldStop))
    {
        const juce::String ext = file.getFileExtension().toLowerCase();
        if (std::any_of(std::begin(kAudioExtensions), std::end(kAudioExtensions),
                        [&](const char* e) { return ext == e; }))
            out.add(file.getFullPathName());
    }
    if (leftOut > 0)
        corvel::diagnostics::log("analyze: " + juce::String(leftOut) + (leftOut == 1 ? " name" : " names") + " under "
                                 + folder + " left out: not valid UTF-8");
    // compareIgnoreCase's order, from each path's upper-cased form made once: it compares the
    // upper-cased characters' code points, and UTF-8 bytes keep code point order. Paths equal but
    // for case keep the order the walk found them in.
    std::vector<std::pair<std::string, int>> keys;
    keys.reserve(size_t(out.size()));
    for (int i = 0; i < out.size(); ++i)
        keys.emplace_back(out[i].toUpperCase().toStdString(), i);
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    juce::StringArray sorted;
    sorted.ensureStorageAllocated(out.size());
    for (const auto& key : keys)
        sorted.add(out[key.second]);
    return sorted;
}

juce::String fileWords(const juce::String& path)
{
    juce::String name = corvel::platform::fileNameOf(path);
    const int dot = name.lastIndexOfChar('.');
    if (dot > 0)
        name = name.substring(0, dot);
    return utf8(pathWords(bytes(name)));
}

juce::String folderWords(const juce::String& folder, const juce::String& root)
{
    const juce::String home = homeFolder();
    if (samePath(folder, home))
        return {};
    if (samePath(root, home))
        return utf8(pathWords(bytes(relativeTo(folder, home))));
    if (! samePath(folder, root))
        return utf8(pathWordsUnder(bytes(root), bytes(folder)));
    return utf8(pathWords(bytes(corvel::platform::fileNameOf(withoutTrailingSeparators(root)))));
}

juce::String wordsSentFor(const juce::String& path, const juce::String& root)
{
    const juce::String home = homeFolder();
    if (samePath(root, home))
        return utf8(pathWords(bytes(relativeTo(path, home))));
    return utf8(pathWordsUnder(bytes(root), bytes(path)));
}

juce::String taggerBatchText(const std::vector<juce::String>& paths, const std::vector<SampleTags>& rows,
                             const juce::String& root)
{
    std::vector<BatchLine> lines;
    for (size_t i = 0; i < paths.size() && i < rows.size(); ++i)
    {
        auto [known, draft] = factBraces(rows[i]);
        lines.push_back({ bytes(folderWords(parentOf(paths[i]), root)), bytes(fileWords(paths[i])), std::move(known),
                          std::move(draft) });
    }
    return utf8(batchListing(lines));
}

juce::String taggerInstrumentName(int index)
{
    if (index < 0 || index >= kInstrumentCount)
        return {};
    return utf8(kInstruments[index].name).replaceCharacter('-', '_').replaceCharacter('/', '_');
}

juce::String taggerInstrumentList(const UserVocab& vocab)
{
    std::vector<juce::String> names;
    for (int i = 0; i < kInstrumentCount; ++i)
        names.push_back(taggerInstrumentName(i));
    for (const UserInstrument& own : vocab.instruments)
        names.push_back(utf8(own.name));
    return joined(names, ",");
}

juce::String taggerStyleList()
{
    std::vector<juce::String> words;
    for (std::string_view w : kStyleWords)
        words.push_back(utf8(w));
    return joined(words, ",");
}

juce::String taggerInstrumentLines(const UserVocab& vocab)
{
    juce::String out;
    for (int i = 0; i < kInstrumentCount; ++i)
    {
        std::vector<juce::String> words;
        for (const InstrumentWord& w : kInstrumentWords)
            if (w.instrument == i)
                words.push_back(utf8(w.word));
        for (const InstrumentPhrase& p : kInstrumentPhrases)
            if (p.instrument == i)
                words.push_back(utf8(p.first) + " " + utf8(p.second));
        for (const InstrumentWord& w : kMelodicWords)
            if (w.instrument == i)
                words.push_back(utf8(w.word) + " (usually)");

        const juce::String name = taggerInstrumentName(i);
        out << "\n- " << name << ": " << utf8(kInstruments[i].description);
        if (! words.empty())
            out << ". Also written: " << joined(words, ", ");

        for (const UserInstrument* own : vocab.instrumentsUnder(i))
        {
            out << "\n- " << utf8(own->name) << ": the musician's own word for a kind of " << name << " (answer \""
                << utf8(own->name) << "\" for it)";
            if (! own->aliases.empty())
            {
                std::vector<juce::String> aliases;
                for (const std::string& alias : own->aliases)
                    aliases.push_back(utf8(alias));
                out << ". Also written: " << joined(aliases, ", ");
            }
        }
    }
    if (! vocab.words.empty())
    {
        out << "\n- the musician's own words, each a bundle of the genres and style words below; when the words "
               "say one, answer its parts, never the word itself:";
        for (const UserWord& word : vocab.words)
        {
            out << "\n  " << utf8(word.name);
            for (const std::string& alias : word.aliases)
                out << " / " << utf8(alias);
            out << " = " << utf8(word.describe());
        }
    }
    return out;
}

juce::String taggerSystemPrompt(const UserVocab& vocab)
{
    std::vector<juce::String> genres;
    for (std::string_view g : kGenres)
        genres.push_back(utf8(g));

    // Built as UTF-8 bytes: the fixed texts hold dashes that a juce::String would take as Latin-1.
    std::string p;
    p += "You are a music sample librarian. You get each sample as the words of its folder path and its file "
         "name, never the audio, and you must infer its attributes FROM THE WORDS ALONE. Folder words are strong "
         "evidence: a file under a folder of one-shot kicks is a kick one-shot, and a pack named after a genre "
         "gives that genre to every file inside it.\n"
         "\n"
         "THE INSTRUMENTS. Commit to exactly one instrument per sample, never a blend (a conga is percussion). "
         "Use the two catch-alls, percussion for any odd mid-range hit and cymbals for any other high metal, rather than "
         "forcing an odd sound into a bucket where it does not belong.";
    p += bytes(taggerInstrumentLines(vocab));
    p += "\n"
         "\n"
         "VOICING decides between the three melodic buckets. keys_piano and leads are single-note (mono) sounds, "
         "and the sequencer writes the chords on them; chords is a sound that is already several notes at once "
         "(poly), whatever instrument made it. So \"Piano Chord Cmaj\" is chords, \"Piano C3\" is keys_piano, "
         "\"Guitar Strum Am\" is chords and \"Guitar Riff 120\" is leads. Choose the instrument by that rule; "
         "voicing follows it.\n"
         "\n"
         "STYLE is the sample's character: up to ";
    p += kMaxStyleWords;
    p += " words, each EXACTLY one of the list below. The list holds four kinds of word: the specific INSTRUMENT "
         "inside the bucket (rhodes, organ, guitar, sax, supersaw, 909), the PROCESSING (filtered, reversed, "
         "sidechained, tape, vinyl, distorted), the CHARACTER (dark, warm, punchy, dreamy, gritty) and the VOICE "
         "or FEEL (female, male, spoken, swing, halftime, latin). Instrument and processing words come FIRST "
         "when the name carries them; character words only where the words support them. The list: [";
    p += bytes(taggerStyleList());
    p += "]\n"
         "\n"
         "INPUT. A batch is files grouped under their folders. A line starting with \"# \" is a folder: its words "
         "apply to every file under it until the next such line. Every other line is one file: its NUMBER, the "
         "words of its file name, and up to two groups in the answer's short keys (k kind, b bpm, key root+scale, "
         "in instrument, g genre, s style):\n"
         "  {...} groups are FACTS stated outright by the words: never answer them.\n"
         "  ?{...} groups are GUESSES of a crude word-matcher: answer them only where the words disagree (a bare "
         "number read as a tempo, an instrument taken from a folder name and any style word are all guesses).\n"
         "  Anything in NEITHER group is unknown and open to you.\n"
         "\n"
         "OUTPUT. Reply with ONLY one JSON object keyed by file number: "
         "{\"1\":{...},\"2\":{...}}. For each file give:\n"
         "\"g\": the genre, the primary scene, exactly one of [";
    p += bytes(joined(genres, ","));
    p += "] — give it for EVERY file that does not already have it as a FACT, because the parser cannot "
         "read a genre and the pack, the folder and the sound almost always imply one. Leave it out only when the "
         "path genuinely suggests nothing;\n"
         "\"g2\": a SECOND genre from that same list only when the sample is a hybrid (afro house is house + "
         "afrobeat) — most files have none;\n"
         "\"s\": an array of style words to ADD from the list above, so that draft plus yours is at most ";
    p += kMaxStyleWords;
    p += " — never a word already shown for that file, never a word not on the list. Every file wants "
         "at least one style word;\n"
         "\"t\": one or two free words for anything distinctive the style list has no word for — drop "
         "pack names, producer names, catalogue codes and any number the draft already holds; leave it out "
         "otherwise;\n"
         "and, for any key that is NOT a fact for that file, your own answer where the words support one — "
         "a correction of a ?guess, or a value nobody has: \"k\": loop or oneshot, \"b\": an integer 50-200, "
         "\"key\": written like Am, F# or Bbmaj, \"in\": exactly one of [";
    p += bytes(taggerInstrumentList(vocab));
    p += "].\n"
         "\n"
         "NEVER answer a key shown as a FACT. NEVER repeat a guess you agree with. NEVER write null — "
         "leave the key out.\n"
         "Every file number of the input must appear in the reply, almost every one with a genre, a style word or "
         "both; an empty {} is only for a file whose path says nothing, and should be rare. Do not skip files to "
         "be brief: answer all of them. No prose, no code fence, nothing but the object.";
    return utf8(p);
}
} // namespace corvel::ui
