#pragma once
// The AI producer: one build at a time turns a brief into a plan and written parts through a
// chain of model calls, on its own thread and on a pool of five writers. Every result reaches the
// message thread as an async call holding copies of the callbacks and the result, never a pointer
// to the producer. Also the forgiving readers of the model's answers that every call shares.

#include "corvel/ai/ModelCall.h"
#include "corvel/ai/ProducerResults.h"
#include "corvel/ai/ProducerSheet.h"
#include "corvel/library/FolderDigest.h"
#include "corvel/library/UserVocab.h"
#include "corvel/library/WordTables.h"
#include "corvel/session/Pattern.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

namespace corvel::ui
{
class AiSettings;
class TagLibrary;

/** Everything a build reads, copied or computed on the message thread before it starts, so the
    workers never touch the live library. */
struct ProducerInputs
{
    using FolderEntry = library::LibraryFolder;

    juce::String brief;
    juce::String libraryDigest;
    juce::String apiKey; // empty with a fake model
    juce::String model;
    std::array<juce::String, library::kInstrumentCount> crateSheets;
    std::array<std::vector<std::string>, library::kInstrumentCount> instrumentStyles;
    std::vector<FolderEntry> folders;
    juce::String folderDigest;
    AiProvider provider = AiProvider::openAI;
    library::Target target;
    ProducerRequest request;
    library::UserVocab vocab;
};

class AiProducer : public juce::Thread, public ProducerInputs
{
public:
    using Inputs = ProducerInputs;
    using Sheet = ProducerSheet;
    using Request = ProducerRequest;
    using Callbacks = ProducerCallbacks;
    using SectionResult = corvel::ui::SectionResult;
    using SectionParts = corvel::ui::SectionParts;
    using SongResult = corvel::ui::SongResult;
    using FillsResult = corvel::ui::FillsResult;
    using TransResult = corvel::ui::TransResult;
    using ModelFunction = std::function<bool(const juce::String& label, const juce::String& system,
                                             const juce::String& user, juce::String& reply, juce::String& error)>;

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

    /** One model call of the build under the retry policy, or one call of the fake model. */
    bool callModelWithRetry(const juce::String& label, const juce::String& system, const juce::String& user,
                            juce::String& reply, juce::String& error);

    // ---- roles and words --------------------------------------------------------------------------

    /** "drums", "bass", "chords", "melody", "other"; "?" for any other value. */
    static juce::String roleName(int role);
    /** The writer role of one of the eighteen instruments, -1 for anything else. */
    static int roleOf(int instrument);
    /** The instruments of a role in ascending order. */
    static std::vector<int> instrumentsOfRole(int role);
    /** The instrument's name with "/" and "-" written "_"; empty outside 0..17. */
    static juce::String instrumentWord(int instrument);
    /** An array's text items trimmed, or one text split at blanks, commas and semicolons. */
    static std::vector<std::string> wordList(const juce::var& object, const char* key);
    /** Each word as one of the style words, or dropped; repeats dropped, order kept. */
    static std::vector<std::string> canonicalStyles(const std::vector<std::string>& words);
    /** Only the words the library holds for the instrument, at most the first three. */
    static std::vector<std::string> keepHeldStyles(const std::vector<std::string>& words,
                                                   const std::vector<std::string>& held);
    /** The musician's concept words as the prompts list them, or empty. */
    static juce::String ownWordsBlock(const library::UserVocab& vocab);

    // ---- the producer's prompt and answer ----------------------------------------------------------

    static juce::String masterSystemPrompt(const library::UserVocab& vocab);
    /** The executive producer's user message for the current build. */
    juce::String producerUserMessage() const;
    /** The producer's answer as a plan; `request` may be null (nothing merged, no song read). */
    static Sheet parseMasterReply(const juce::String& reply, const library::Target& target, const Request* request,
                                  const library::UserVocab* vocab, const std::vector<std::string> instrumentStyles[18],
                                  const std::vector<FolderEntry>* folders);

    // ---- the writer prompt and answer -----------------------------------------------------------

    static juce::String writerSystemPrompt(int role, const std::string& genreSheetName, const library::UserVocab& vocab);
    juce::String sessionSheet() const;
    juce::String stripLine(int strip) const;
    juce::String sectionPrompt(int role, int wave) const;
    static SectionResult parseSectionReply(int role, const juce::String& reply, const Sheet& sheet,
                                           const std::array<std::vector<std::string>, library::kInstrumentCount>& instrumentStyles);

    /** The roles of the sheet's hero and second hero, in that order, each once. */
    std::vector<int> heroRoles() const;

    /** The picker's request for the strips one writer job wrote. */
    static library::BandAsk slotsForSection(const Sheet& sheet, const SectionResult& result);

    // ---- answer values ---------------------------------------------------------------------------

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
    library::StripFlags fillBand {};
    mutable std::mutex partsLock;
    StripParts heroParts {};
    StripParts writtenParts {};

private:
    void run() override;

    void launchWave(int wave, std::vector<int> roles);
    void runSection(int role, int wave);
    void finishOne(int wave);
    /** Starts the song wave's jobs, or ends the build when it has none. */
    void launchSongWave();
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
    AiCancel calls;            // closes the build's connections on cancel
    juce::WaitableEvent wakeWaits { true }; // ends retry pauses on cancel
    juce::ThreadPool pool;
    std::atomic<bool> busy { false };
    std::atomic<bool> cancelled { false };
    std::atomic<int> pendingJobs { 0 };
};
} // namespace corvel::ui
