#pragma once
// Decodes sample files on a thread of its own ("Corvel sample loader"), so the window never
// waits for a decode: the strips' samples of a project being opened, the eight picks of a build,
// and the scene cells' samples ahead of the moment a launch or a song step needs them. The
// decoder may hand back more work on the sample (the window's onset analysis, which the engine
// knows nothing of); the loader runs it for the paths asked to be analysed, once the decodes that
// are wanted now are done, and keeps its result beside the sample. The message thread asks for
// paths and looks up what is done; each result stays until `clear`.

#include "corvel/audio/SampleData.h"

#include <juce_core/juce_core.h>

#include <any>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace corvel
{
class SampleLoader
{
public:
    /** What a decode gives: the sample, or null with the reason for the musician; and, when the
        decoder has more to learn of the sample, that work, run later only for a path asked to be
        analysed. */
    struct Decoded
    {
        SamplePtr sample;
        juce::String failure;
        std::function<std::any()> analyse;
    };

    /** Reads one file; `SampleData::load` unless the owner (or a test) hands in its own. */
    using Decode = std::function<Decoded(const juce::File&)>;

    enum class State
    {
        kUnknown, // never asked for, or cleared since
        kWaiting, // asked for, not decoded yet
        kLoaded,
        kFailed, // the file is gone or does not decode
    };

    /** Where a path stands, with what the loader holds for it. */
    struct Result
    {
        State state = State::kUnknown;
        SamplePtr sample;
        juce::String failure;         // why it failed, as the decoder said
        bool analysisWaiting = false; // asked for, and the decoder's analysis is still to come
        std::any analysis;            // the analysis once it ran; empty otherwise
    };

    SampleLoader();
    explicit SampleLoader(Decode decode);
    /** Waits for a decode or analysis under way to end; the waiting ones are dropped. */
    ~SampleLoader();
    SampleLoader(const SampleLoader&) = delete;
    SampleLoader& operator=(const SampleLoader&) = delete;

    /** Queues the file at `path` (absolute) for decoding, `first` ahead of what waits (a cell
        fired now goes before the ones decoded ahead); nothing when it is done or under way
        already, or when the path is not absolute. With `analyse` the decoder's analysis runs too,
        also for a path decoded before. A path wanted now (`first` or `analyse`) is decoded before
        any analysis runs, and analyses before the rest. The thread starts on the first request. */
    void request(const std::string& path, bool first = false, bool analyse = false);

    /** Where `path` stands; a loaded sample goes into `sample` when given. */
    State state(const std::string& path, SamplePtr* sample = nullptr) const;
    Result result(const std::string& path) const;

    /** Forgets every result and drops the queue; work under way is thrown away when it ends. */
    void clear();

    /** Decodes and analyses finished since the loader was made: a look-up is worth it only when
        the count moved since the last. */
    uint64_t finishedCount() const { return finished.load(std::memory_order_acquire); }

    /** Decodes with `decode` from the next file on. */
    void setDecode(Decode d);

private:
    class Thread;

    struct Entry
    {
        State state = State::kWaiting;
        SamplePtr sample;
        juce::String failure;
        bool urgent = false;                   // asked for first or with its analysis: decoded before analyses run
        bool analyse = false;                  // the decoder's analysis is wanted
        std::function<std::any()> analysisJob; // from the decode, until it runs
        bool analysing = false;                // the job runs now
        bool analysed = false;
        std::any analysis;
    };

    Decode decode;
    mutable std::mutex lock;
    std::map<std::string, Entry> entries;
    std::deque<std::string> queue;    // decodes
    std::deque<std::string> analyses; // decoded paths whose analysis is wanted
    uint64_t epoch = 0;               // moves on with every clear, so work from before it is dropped
    std::atomic<uint64_t> finished{ 0 };
    std::unique_ptr<Thread> thread;

    void run(Thread& self);
    /** Under the lock: the next decode or analysis to run, with the epoch it belongs to. */
    bool nextJob(std::string& path, bool& decodeIt, std::function<std::any()>& job, Decode& decoder);
    void finishDecode(const std::string& path, uint64_t asked, Decoded decoded);
    void finishAnalysis(const std::string& path, uint64_t asked, std::any analysis);
};
} // namespace corvel
