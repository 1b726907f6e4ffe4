#pragma once
// The headless dry run: the real producer pipeline against a fake model, on the musician's own
// library, with every prompt, canned answer and parsed result printed to one plain-text report.
// No window, no audio device, no network.

#include "corvel/ai/AiProducer.h"
#include "corvel/library/Brief.h"
#include "corvel/library/TagLibrary.h"

#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace corvel::ui
{
class AiDryRun
{
public:
    struct SongAsk
    {
        std::array<bool, library::kSectionKindCount> sections{};
        std::array<int, library::kSectionKindCount> energies{};
    };

    /** What the fake model answers from; fixed before the producer starts. */
    struct FakeRequest
    {
        juce::String brief;
        library::Target target;
        SongAsk song;
    };

    /** One section of an arranger prompt as the fake arranger reads it. */
    struct FakeSection
    {
        juce::String name;
        juce::String type;
        int energy = 3;
        juce::StringArray slots;       // slot numbers as text
        juce::StringArray instruments; // one word per slot
        bool anchor = false;           // the section made for the anchor's own parts
    };

    /** `libraryFolder` holds the library's files; by default the app-data folder. */
    explicit AiDryRun(juce::File libraryFolder = {});
    ~AiDryRun();

    /** Message thread, once: opens the report, loads the library, prints the header and starts
        the producer. `dryValue` "1" reports to standard output, anything else names the file
        (relative to the current folder), emptied first. `done` runs once the producer reports
        the run complete. False, with nothing started and reportProblem() saying why, when the
        report file cannot be written; a folder at its path is left as it is. */
    bool start(const juce::String& brief, const juce::String& dryValue, std::function<void()> done);

    /** One line: why the report file could not be written; empty when it could. */
    const juce::String& reportProblem() const { return problem; }

    /** Appends one text to the report; any thread. */
    void print(const juce::String& text);

    /** The producer's model hook: prints the call, answers it from the canned answers. */
    bool fakeCall(const juce::String& label, const juce::String& system, const juce::String& user, juce::String& reply,
                  juce::String& error);

    static juce::String cannedAnswer(const FakeRequest& request, const juce::String& label, const juce::String& user);
    static juce::String cannedSong(const FakeRequest& request, const std::string& sheetName);
    static juce::String cannedArrangement(const juce::String& user);
    static juce::String cannedFills(const juce::String& user);
    static juce::String cannedTransitions(const juce::String& user);
    static juce::String defaultGrid(const juce::String& word);
    static juce::String gridForEnergy(const juce::String& word, int energy);
    static juce::String variantGrid(const juce::String& part);
    static juce::String pickFolder(const juce::String& brief, const juce::StringArray& words,
                                   const juce::StringArray& folders, int n);
    static juce::StringArray promptFolders(const juce::String& user);
    static juce::String jsonQuote(const juce::String& text);

    juce::String sheetText() const;
    juce::String songText() const;
    juce::String sectionText(const SectionResult& result) const;
    juce::String crateText(const SectionResult& result) const;
    juce::String arrangerText(const SongResult& result) const;
    juce::String arrangerPartText(const SectionParts& record, size_t section, const juce::String& suffix) const;
    juce::String fillsText(const FillsResult& result) const;
    juce::String transitionsText(const TransResult& result) const;
    /** The scene row the song would land as; empty without a song. */
    juce::String rowText() const;

    TagLibrary library;
    AiProducer producer;
    juce::File reportFile;
    bool toConsole = false;
    juce::String problem;
    juce::CriticalSection reportLock;
    juce::String brief;
    library::Target target;
    AiProducer::Sheet sheet;
    std::unique_ptr<FakeRequest> fakeRequest;
    std::vector<SongResult> songResults;
    int32_t crateSeed = 20260916;
    const library::ServedHistory* servedRing = nullptr;
    SongAsk songAsk;

private:
    AiProducer::Callbacks makeCallbacks(std::function<void()> done);

    // The callbacks hold this weakly: a result posted before the run was deleted finds it gone.
    std::shared_ptr<AiDryRun*> alive = std::make_shared<AiDryRun*>(this);
};
} // namespace corvel::ui
