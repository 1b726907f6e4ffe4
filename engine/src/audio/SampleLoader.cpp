#include "corvel/audio/SampleLoader.h"

#include "corvel/io/Utf8Text.h"

#include <algorithm>
#include <utility>

namespace corvel
{
class SampleLoader::Thread final : public juce::Thread
{
public:
    explicit Thread(SampleLoader& l) : juce::Thread("Corvel sample loader"), loader(l) {}
    ~Thread() override { stopThread(-1); }
    void run() override { loader.run(*this); }

private:
    SampleLoader& loader;
};

SampleLoader::SampleLoader()
    : SampleLoader([](const juce::File& file) {
          Decoded decoded;
          decoded.sample = SampleData::load(file, decoded.failure);
          return decoded;
      })
{
}

SampleLoader::SampleLoader(Decode d) : decode(std::move(d)) {}

SampleLoader::~SampleLoader()
{
    {
        const std::lock_guard<std::mutex> hold(lock);
        queue.clear();
        analyses.clear();
    }
    if (thread != nullptr)
    {
        thread->signalThreadShouldExit();
        thread->notify();
        thread.reset(); // joins once the work under way ends
    }
}

void SampleLoader::setDecode(Decode d)
{
    const std::lock_guard<std::mutex> hold(lock);
    decode = std::move(d);
}

void SampleLoader::request(const std::string& path, bool first, bool analyse)
{
    if (path.empty() || ! juce::File::isAbsolutePath(corvel::io::decodeUtf8(path)))
        return;
    {
        const std::lock_guard<std::mutex> hold(lock);
        const auto queued = std::find(queue.begin(), queue.end(), path);
        const auto found = entries.find(path);
        if (found != entries.end())
        {
            auto& entry = found->second;
            if (analyse && ! entry.analyse)
            {
                entry.analyse = true;
                entry.urgent = true;
                // Decoded before without it: the work the decode left runs now.
                if (entry.state == State::kLoaded && entry.analysisJob)
                    analyses.push_back(path);
            }
            if (queued == queue.end() || ! first)
            {
                if (entry.analyse && thread != nullptr)
                    thread->notify();
                return; // done, under way, or waiting where it may stay
            }
            queue.erase(queued);
            entry.urgent = true;
        }
        else
        {
            Entry entry;
            entry.urgent = first || analyse;
            entry.analyse = analyse;
            entries[path] = std::move(entry);
        }
        if (first)
            queue.push_front(path);
        else
            queue.push_back(path);
    }
    if (thread == nullptr)
    {
        thread = std::make_unique<Thread>(*this);
        thread->startThread(juce::Thread::Priority::low);
    }
    thread->notify();
}

SampleLoader::State SampleLoader::state(const std::string& path, SamplePtr* sample) const
{
    const std::lock_guard<std::mutex> hold(lock);
    const auto found = entries.find(path);
    if (found == entries.end())
        return State::kUnknown;
    if (sample != nullptr)
        *sample = found->second.sample;
    return found->second.state;
}

SampleLoader::Result SampleLoader::result(const std::string& path) const
{
    Result out;
    const std::lock_guard<std::mutex> hold(lock);
    const auto found = entries.find(path);
    if (found == entries.end())
        return out;
    const auto& entry = found->second;
    out.state = entry.state;
    out.sample = entry.sample;
    out.failure = entry.failure;
    out.analysis = entry.analysis;
    // A decode still to come may bring work; a loaded sample without any brings none.
    out.analysisWaiting = entry.analyse && ! entry.analysed
                          && (entry.state == State::kWaiting
                              || (entry.state == State::kLoaded && (entry.analysisJob || entry.analysing)));
    return out;
}

void SampleLoader::clear()
{
    const std::lock_guard<std::mutex> hold(lock);
    entries.clear();
    queue.clear();
    analyses.clear();
    ++epoch;
}

bool SampleLoader::nextJob(std::string& path, bool& decodeIt, std::function<std::any()>& job, Decode& decoder)
{
    // What is wanted now first, then the analyses, then the decodes ahead.
    auto pick = std::find_if(queue.begin(), queue.end(), [this](const std::string& p) {
        const auto found = entries.find(p);
        return found != entries.end() && found->second.urgent;
    });
    if (pick == queue.end() && analyses.empty() && ! queue.empty())
        pick = queue.begin();
    if (pick != queue.end())
    {
        path = std::move(*pick);
        queue.erase(pick);
        decodeIt = true;
        decoder = decode;
        return true;
    }
    while (! analyses.empty())
    {
        path = std::move(analyses.front());
        analyses.pop_front();
        const auto found = entries.find(path);
        if (found == entries.end() || ! found->second.analysisJob)
            continue;
        job = std::move(found->second.analysisJob);
        found->second.analysisJob = nullptr;
        found->second.analysing = true;
        decodeIt = false;
        return true;
    }
    return false;
}

void SampleLoader::finishDecode(const std::string& path, uint64_t asked, Decoded decoded)
{
    const std::lock_guard<std::mutex> hold(lock);
    const auto found = entries.find(path);
    if (asked != epoch || found == entries.end())
        return; // cleared meanwhile: the project it was for is gone
    auto& entry = found->second;
    entry.state = decoded.sample != nullptr ? State::kLoaded : State::kFailed;
    entry.sample = std::move(decoded.sample);
    entry.failure = std::move(decoded.failure);
    if (entry.sample != nullptr)
    {
        entry.analysisJob = std::move(decoded.analyse);
        if (entry.analyse && entry.analysisJob)
            analyses.push_back(path);
    }
    finished.fetch_add(1, std::memory_order_acq_rel);
}

void SampleLoader::finishAnalysis(const std::string& path, uint64_t asked, std::any analysis)
{
    const std::lock_guard<std::mutex> hold(lock);
    const auto found = entries.find(path);
    if (asked != epoch || found == entries.end())
        return;
    found->second.analysis = std::move(analysis);
    found->second.analysing = false;
    found->second.analysed = true;
    finished.fetch_add(1, std::memory_order_acq_rel);
}

void SampleLoader::run(Thread& self)
{
    while (! self.threadShouldExit())
    {
        std::string path;
        bool decodeIt = false;
        std::function<std::any()> job;
        Decode decoder;
        uint64_t asked = 0;
        bool found = false;
        {
            const std::lock_guard<std::mutex> hold(lock);
            found = nextJob(path, decodeIt, job, decoder);
            asked = epoch;
        }
        if (! found)
        {
            self.wait(-1);
            continue;
        }
        if (decodeIt)
            finishDecode(path, asked, decoder ? decoder(juce::File(corvel::io::decodeUtf8(path))) : Decoded{});
        else
            finishAnalysis(path, asked, job());
    }
}
} // namespace corvel
