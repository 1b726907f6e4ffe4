#pragma once
// The AI producer. For now it holds the forgiving readers of the model's answers that every
// producer call shares; the producer's thread and calls join this class.

#include "corvel/ai/CreateSettings.h"
#include "corvel/library/Brief.h"
#include "corvel/library/Chords.h"
#include "corvel/library/Crates.h"
#include "corvel/library/FolderDigest.h"
#include "corvel/library/Form.h"
#include "corvel/library/Picks.h"
#include "corvel/library/SongBlock.h"
#include "corvel/library/SongSheet.h"
#include "corvel/library/UserVocab.h"
#include "corvel/session/Pattern.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace corvel::ui
{
class AiProducer
{
public:
    /** What a build hands to the producer: a copy of the CREATE settings, and the instrument each
        strip of the shown bank holds (-1 for an empty strip). */
    struct Request
    {
        CreateSettings create;
        std::array<int, library::kCreateStrips> stripInstruments { -1, -1, -1, -1, -1, -1, -1, -1 };
    };

    /** The executive producer's plan, with the musician's settled strips, tempo and key merged
        over it. `slots[i].exact` is set where the request pinned the strip's instrument. */
    struct Sheet
    {
        library::Target target;
        std::array<library::SlotAsk, library::kCreateStrips> slots {};
        std::string genreSheet; // one of the built-in sheets' names, or empty
        library::Progression progression; // at most 8 chords
        int swing = 50;  // 50..66
        int energy = 3;  // 1..5
        int hero = -1;   // the strip that carries the vibe, -1 none
        int hero2 = -1;  // the strip that supports it; never hero
        std::array<int, library::kCreateStrips> roles { -1, -1, -1, -1, -1, -1, -1, -1 };
        std::array<juce::String, library::kCreateStrips> intents;
        std::array<bool, library::kCreateStrips> kept {};      // the request keeps the strip out
        std::array<bool, library::kCreateStrips> notesOnly {}; // the strip keeps its sample, gets a new part
        library::SongSheet song;
        library::Form form;
        bool ok = false; // at least one strip has an instrument

        library::SheetHead band() const { return { target, slots }; }
    };

    // Writer roles: 0 drums, 1 bass, 2 chords, 3 melody, 4 other.
    static int roleOf(int instrument);
    static const char* roleName(int role);
    static std::vector<int> instrumentsOfRole(int role);

    /** The instrument's word in the prompts ("keys_piano"); empty outside 0..17. */
    static juce::String instrumentWord(int instrument);
    /** The eighteen prompt words, then the musician's instruments, joined by ",". */
    static juce::String instrumentList(const library::UserVocab& vocab);
    static juce::String ownInstrumentsBlock(const library::UserVocab& vocab);
    static juce::String ownWordsBlock(const library::UserVocab& vocab);

    /** "prompts/producer.md" below its rule, every placeholder filled. */
    static juce::String masterSystemPrompt(const library::UserVocab& vocab);
    /** "THE STRIPS AS THEY ARE" and the fixed tempo, key and strips; empty when nothing is settled. */
    static juce::String constraintsForPrompt(const Request& request, const library::Target& target);
    /** The SONG block: the asked section kinds, pinned energies and every sheet's form; empty when
        no kind is asked for. */
    static juce::String songAskBlock(const library::SectionSwitches& sections, const library::PinnedEnergies& energies);
    /** The executive producer's user message: the brief, the settled strips, the library digest,
        the folders and, in a song build, the SONG block. */
    static juce::String masterUserMessage(const juce::String& brief, const Request& request,
                                          const library::Target& target, const std::string& libraryDigest,
                                          const std::string& folderDigest);

    /** Reads the executive producer's answer. `request` may be null (nothing merged, no song);
        `instrumentStyles` is null or eighteen lists of the style words the library holds per
        instrument; `folders` is null or the folder digest's entries. */
    static Sheet parseMasterReply(const juce::String& reply, const library::Target& target, const Request* request,
                                  const library::UserVocab* vocab, const std::vector<std::string>* instrumentStyles,
                                  const std::vector<library::LibraryFolder>* folders);

    /** Up to eight chords: "0:m7" degree forms or chord names such as "Fm7" (counted from the key
        root's pitch class, -1 for none), as texts or {"chord", "beats"} objects. */
    static library::Progression readProgression(const juce::String& json, int keyRoot);
    static library::Progression readProgression(const juce::var& value, int keyRoot);
    static library::SongBlock readSongBlock(const juce::var& value, int keyRoot);

    /** An array's texts, trimmed; a text split at blanks, commas and semicolons; else nothing. */
    static std::vector<std::string> wordList(const juce::var& object, const char* key);
    static int instrumentFromWord(const juce::String& word);
    static const library::UserInstrument* matchOwnInstrument(const juce::String& word, const library::UserVocab* vocab);
    static std::optional<std::string> readScale(const juce::String& text);
    static std::optional<std::string> readRoot(const juce::String& text);
    /** Each word as a style word, words without one and repeats dropped, order kept. */
    static std::vector<std::string> canonicalStyles(const std::vector<std::string>& words);
    static std::vector<std::string> keepHeldStyles(const std::vector<std::string>& styles,
                                                   const std::vector<std::string>& held);
    /** The entry named so, else the one entry whose name ends in "/" and the word (case aside). */
    static std::optional<library::LibraryFolder> resolveFolder(const juce::String& word,
                                                               const std::vector<library::LibraryFolder>* folders);
    /** The first built-in sheet, by name, whose app_genre reads as the genre; empty when none. */
    static std::string sheetForGenre(const std::optional<std::string>& genre);

    /** The value under the key when it is a JSON number (integer or real), else the default;
        also the default when the object is not a JSON object. */
    static double numberOf(const juce::var& object, const char* key, double fallback);

    /** numberOf cut toward zero when strictly between -1000000 and 1000000, else the default. */
    static int intOf(const juce::var& object, const char* key, int fallback);

    /** The text under the key, trimmed; nothing when it is missing, not a text, empty, or "null"
        or "unknown" in any case. */
    static std::optional<juce::String> textOf(const juce::var& object, const char* key);

    /** JSON true, or a text that reads "true" in any case once trimmed. */
    static bool flagOf(const juce::var& object, const char* key);

    /** One part object of a writer's or arranger's answer ("bars", "mode", the grid under
        `gridKey`, "notes" when the key is "grid", "strum") into `out` for a strip of this
        instrument and key root (-1 for none). True when the part came out with notes. */
    static bool readPart(const juce::var& part, int instrument, int keyRoot, const juce::String& gridKey, Pattern& out);
};
} // namespace corvel::ui
