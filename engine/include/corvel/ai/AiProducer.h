#pragma once
// The AI producer: one build at a time turns a brief into a plan and written parts through a
// chain of model calls, on its own thread and on a pool of five writers. Every result reaches the
// message thread as an async call holding copies of the callbacks and the result, never a pointer
// to the producer. Also the prompts and the forgiving readers of the model's answers.

#include "corvel/ai/CreateSettings.h"
#include "corvel/ai/ModelCall.h"
#include "corvel/library/Brief.h"
#include "corvel/library/Chords.h"
#include "corvel/library/Crates.h"
#include "corvel/library/Fill.h"
#include "corvel/library/FolderDigest.h"
#include "corvel/library/Form.h"
#include "corvel/library/Picks.h"
#include "corvel/library/SongSheet.h"
#include "corvel/library/UserVocab.h"
#include "corvel/library/WordTables.h"
#include "corvel/session/Pattern.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

namespace corvel::ui
{
class AiSettings;
class TagLibrary;

// What a build posts to the message thread. Every result is a deep value: it is moved into the
// posted call and never points back at the producer.

/** One part per CREATE slot; a fresh one is empty and 16.0 beats long, as every build starts. */
using StripParts = std::array<Pattern, library::kCreateStrips>;

/** The eight default patterns of a build. */
inline StripParts defaultBuildPatterns() { return {}; }

/** What one writer job delivers. */
struct SectionResult
{
    int role = -1;
    int wave = 1;
    StripParts parts{};
    std::array<std::vector<std::string>, library::kCreateStrips> styles; // at most three each
    library::StripFlags strips{};                                        // the role's strips
    juce::String error;                                                  // empty on success
};

/** The parts of one song section for the eight strips. */
struct SectionParts
{
    StripParts parts{};
    library::StripFlags written{};
};

/** What one arranger job delivers. */
struct SongResult
{
    int role = -1;
    std::vector<SectionParts> parts;    // one per section, sheet order
    std::vector<SectionParts> variants; // the second-visit variants, same shape
    library::StripFlags strips{};
    juce::String error;
};

/** What the fills job delivers. */
struct FillsResult
{
    int role = -1;
    std::vector<library::Fill> fills;
    bool fromProducer = false; // from the model's answer rather than the genre sheet
    juce::String error;
};

/** What the transitions job delivers. */
struct TransResult
{
    int role = -1;
    std::vector<library::Transition> transitions; // at most one per section
    juce::String error;
};

/** What a build hands to the producer: a copy of the CREATE settings, and the instrument each
    strip of the shown bank holds (-1 for an empty strip). */
struct ProducerRequest
{
    CreateSettings create;
    std::array<int, library::kCreateStrips> stripInstruments{ -1, -1, -1, -1, -1, -1, -1, -1 };
};

/** Everything a build reads, copied or computed on the message thread before it starts, so the
    workers never touch the live library. */
struct ProducerInputs
{
    juce::String brief;
    juce::String libraryDigest;
    juce::String apiKey; // empty with a fake model
    juce::String model;
    std::array<juce::String, library::kInstrumentCount> crateSheets;
    std::array<std::vector<std::string>, library::kInstrumentCount> instrumentStyles;
    std::vector<library::LibraryFolder> folders;
    juce::String folderDigest;
    AiProvider provider = AiProvider::openAI;
    library::Target target;
    ProducerRequest request;
    library::UserVocab vocab;
};

class AiProducer : public juce::Thread, public ProducerInputs
{
public:
    /** What a build hands to the producer: a copy of the CREATE settings, and the instrument each
        strip of the shown bank holds (-1 for an empty strip). */
    using Request = ProducerRequest;

    /** The executive producer's plan, with the musician's settled strips, tempo and key merged
        over it. `slots[i].exact` is set where the request pinned the strip's instrument. */
    struct Sheet
    {
        library::Target target;
        std::array<library::SlotAsk, library::kCreateStrips> slots{};
        std::string genreSheet;           // one of the built-in sheets' names, or empty
        library::Progression progression; // at most 8 chords
        int swing = 50;                   // 50..66
        int energy = 3;                   // 1..5
        int hero = -1;                    // the strip that carries the vibe, -1 none
        int hero2 = -1;                   // the strip that supports it; never hero
        std::array<int, library::kCreateStrips> roles{ -1, -1, -1, -1, -1, -1, -1, -1 };
        std::array<juce::String, library::kCreateStrips> intents;
        std::array<bool, library::kCreateStrips> kept{};      // the request keeps the strip out
        std::array<bool, library::kCreateStrips> notesOnly{}; // the strip keeps its sample, gets a new part
        library::SongSheet song;
        library::Form form;
        bool ok = false; // at least one strip has an instrument

        library::SheetHead band() const { return { target, slots }; }
    };

    using Inputs = ProducerInputs;
    using SectionResult = corvel::ui::SectionResult;
    using SectionParts = corvel::ui::SectionParts;
    using SongResult = corvel::ui::SongResult;
    using FillsResult = corvel::ui::FillsResult;
    using TransResult = corvel::ui::TransResult;
    using ModelFunction = std::function<bool(const juce::String& label, const juce::String& system,
                                             const juce::String& user, juce::String& reply, juce::String& error)>;

    /** The seven result callbacks of a build, all run on the message thread; empty ones are skipped. */
    struct Callbacks
    {
        std::function<void(const Sheet&)> plan;
        std::function<void(const SectionResult&)> section;
        std::function<void(const SongResult&)> song;
        std::function<void(const FillsResult&)> fills;
        std::function<void(const TransResult&)> transitions;
        std::function<void(juce::String)> failed;
        std::function<void()> done;
    };

    static constexpr int kRoleCount = 5;
    static constexpr int kStrips = library::kCreateStrips;
    static constexpr int kInstruments = library::kInstrumentCount;

    AiProducer();
    /** Cancels the build, closes its connections and waits for the thread and the pool. */
    ~AiProducer() override;

    /** Message thread only. False, and nothing else, while a build runs; otherwise copies what
        the build reads (the library's digests, crate sheets, style lists and folders, the key and
        model of the settings' provider) and starts the producer thread. Defined with the library,
        in the user-interface target. */
    bool start(const juce::String& brief, const TagLibrary& library, AiSettings& settings,
               const library::Target& target, const Request& request, const library::UserVocab& vocab,
               const std::vector<std::string>& folderPaths, Callbacks callbacks);

    /** `start` with the inputs already gathered (the dry run and tests gather their own). */
    bool begin(Inputs inputs, Callbacks callbacks);

    /** Any thread: the running build stops between steps and its calls in flight end at once. */
    void cancel();

    /** Message thread: cancels, then waits for the thread and the pool's jobs; afterwards no
        job runs on this producer any more. The destructor does this; an owner whose members
        the model hook uses calls it first. */
    void shutDown();

    bool isBusy() const { return busy.load(); }

    /** Set before `begin`: every model call of a build goes to it instead of the web client. */
    ModelFunction fakeModel;

    /** Tests replace the retry pause; it returns false when the build was cancelled meanwhile. */
    std::function<bool(int milliseconds)> retryWait;

    /** The bounds of each model call of a build. Tests shorten them. */
    AiCallLimits callLimits;

    /** One model call of the build under the retry policy, or one call of the fake model. */
    bool callModelWithRetry(const juce::String& label, const juce::String& system, const juce::String& user,
                            juce::String& reply, juce::String& error);

    // ---- the writer prompt and answer -----------------------------------------------------------

    static juce::String writerSystemPrompt(int role, const std::string& genreSheetName,
                                           const library::UserVocab& vocab);
    juce::String sessionSheet() const;
    juce::String stripLine(int strip) const;
    juce::String sectionPrompt(int role, int wave) const;
    static SectionResult parseSectionReply(
        int role, const juce::String& reply, const Sheet& sheet,
        const std::array<std::vector<std::string>, library::kInstrumentCount>& instrumentStyles);

    // ---- the song calls ----------------------------------------------------------------------------

    /** The arranger's user prompt for the role, appended to `prompt`. */
    juce::String& songPrompt(juce::String& prompt, int role) const;
    static SongResult parseSongReply(int role, const juce::String& reply, const Sheet& sheet);
    juce::String& fillsPrompt(juce::String& prompt) const;
    /** At most `count` (at least 1) fills with notes on the band's strips. */
    static FillsResult parseFillsReply(const bool band[8], const juce::String& reply, const Sheet& sheet, int count);
    juce::String& transPrompt(juce::String& prompt) const;
    /** At most one transition per section, each with notes on the band's strips. */
    static TransResult parseTransReply(const bool band[8], const juce::String& reply, const Sheet& sheet);
    /** "CUT", "CRASH" or "MOVE": the form's seam out of the section where the order first leaves it. */
    static std::string defaultTransitionName(const Sheet& sheet, int section);

    /** The roles of the sheet's hero and second hero, in that order, each once. */
    std::vector<int> heroRoles() const;
    static std::vector<int> heroRolesOf(const Sheet& sheet);

    /** Who writes when, decided once the sheet is read. */
    struct WavePlan
    {
        std::vector<int> waveOne, waveTwo; // the writer roles of each wave, in slot order of first appearance
        std::vector<int> songRoles;     // the roles that get an arranger job: all, for a song of two sections or more
        int fillRole = -1;              // the fills' and transitions' writer, -1 for none
        int fillCount = 0;              // the fills a song build writes, 1..6; 0 without a song
        library::StripFlags fillBand{}; // the strips that play the fills
    };
    /** Wave 1 holds the hero roles (every role without a hero), wave 2 the rest. A song build
        (a song asked for, an anchor and sections in the answer) writes the asked number of fills,
        clamped to 1..6, on the answer's fill band; without a usable band, on the strips of the
        fill role: drums when any strip is a drum instrument, else the first role. A band
        without drums has the role of its lowest strip write them. No roles: an empty plan. */
    static WavePlan planWaves(const Sheet& sheet, const Request& request);

    /** The picker's request for the strips one writer job wrote. */
    static library::SheetHead slotsForSection(const Sheet& sheet, const SectionResult& result);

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

    // ---- the build's state (read by the jobs; written before they start) -------------------------
    // The build's inputs are the members inherited from ProducerInputs.

    Sheet sheet;
    Callbacks callbacks;
    std::vector<int> waveTwoRoles;
    std::vector<int> songRoles;
    int fillRole = -1;
    int fillCount = 0;
    library::StripFlags fillBand{};
    mutable std::mutex partsLock;
    StripParts heroParts{};
    StripParts writtenParts{};

private:
    void run() override;

    void launchWave(int wave, std::vector<int> roles);
    void runSection(int role, int wave);
    void finishOne(int wave);
    /** Starts the song wave: an arranger job per song role, the fills job and the transitions job. */
    void launchSongWave();
    void runArranger(int role);
    void runFills(int role);
    void runTrans(int role);
    /** Clears busy, then posts done with a copy of the callbacks. */
    void endBuild();
    /** Adds a pool job that runs `work` on this producer for as long as it lives. */
    void addJob(std::function<void(AiProducer&)> work);

    /** What pool jobs hold instead of a plain pointer: teardown takes it exclusively before the
        producer goes, so a job either runs on a live producer or not at all. */
    struct JobGate
    {
        std::shared_mutex lock;
        AiProducer* owner = nullptr;
    };

    std::shared_ptr<JobGate> gate;
    AiCancel calls;                        // closes the build's connections on cancel
    juce::WaitableEvent wakeWaits{ true }; // ends retry pauses on cancel
    juce::ThreadPool pool;
    std::atomic<bool> busy{ false };
    std::atomic<bool> cancelled{ false };
    std::atomic<int> pendingJobs{ 0 };
};
} // namespace corvel::ui
