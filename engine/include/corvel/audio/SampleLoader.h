#pragma once
// Decodes sample files on a thread of its own ("Corvel sample loader"), ahead of the moment a
// scene launch or a song step needs them, so the window's timer never waits for a decode. The
// message thread asks for paths and looks up what is done; each result stays until `clear`.

#include "corvel/audio/SampleData.h"

#include <juce_core/juce_core.h>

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
    /** Reads one file into a sample, or gives null with the reason; `SampleData::load` unless
        a test hands in its own. */
    using Decode = std::function<SamplePtr(const juce::File&, juce::String& failure)>;

    enum class State
    {
        kUnknown, // never asked for, or cleared since
        kWaiting, // asked for, not decoded yet
        kLoaded,
        kFailed, // the file is gone or does not decode
    };

    SampleLoader();
    explicit SampleLoader(Decode decode);
    /** Waits for a decode under way to end; the waiting ones are dropped. */
    ~SampleLoader();
    SampleLoader(const SampleLoader&) = delete;
    SampleLoader& operator=(const SampleLoader&) = delete;

    /** Queues the file at `path` (absolute) for decoding, `first` ahead of what waits (a cell
        fired now goes before the ones decoded ahead); nothing when it is done or under way
        already, or when the path is not absolute. The thread starts on the first request. */
    void request(const std::string& path, bool first = false);

    /** Where `path` stands; a loaded sample goes into `sample` when given. */
    State state(const std::string& path, SamplePtr* sample = nullptr) const;

    /** Forgets every result and drops the queue; a decode under way is thrown away when it ends. */
    void clear();

    /** Decodes finished (loaded or failed) since the last call. */
    int takeFinished();

    /** Tests, before the first request: decodes with `decode` instead. */
    void setDecode(Decode d) { decode = std::move(d); }

private:
    class Thread;

    struct Entry
    {
        State state = State::kWaiting;
        SamplePtr sample;
    };

    Decode decode;
    mutable std::mutex lock;
    std::map<std::string, Entry> entries;
    std::deque<std::string> queue;
    uint64_t epoch = 0; // moves on with every clear, so a decode from before it is dropped
    int finished = 0;
    std::unique_ptr<Thread> thread;

    void run(Thread& self);
};
} // namespace corvel
