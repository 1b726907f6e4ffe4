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
    : SampleLoader([](const juce::File& file, juce::String& failure) { return SampleData::load(file, failure); })
{
}

SampleLoader::SampleLoader(Decode d) : decode(std::move(d)) {}

SampleLoader::~SampleLoader()
{
    {
        const std::lock_guard<std::mutex> hold(lock);
        queue.clear();
    }
    if (thread != nullptr)
    {
        thread->signalThreadShouldExit();
        thread->notify();
        thread.reset(); // joins once the decode under way ends
    }
}

void SampleLoader::request(const std::string& path, bool first)
{
    if (path.empty() || !juce::File::isAbsolutePath(corvel::io::decodeUtf8(path)))
        return;
    {
        const std::lock_guard<std::mutex> hold(lock);
        const auto queued = std::find(queue.begin(), queue.end(), path);
        if (entries.count(path) > 0 && (queued == queue.end() || !first))
            return; // done, under way, or waiting where it may stay
        if (queued != queue.end())
            queue.erase(queued);
        entries[path] = Entry{};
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

void SampleLoader::clear()
{
    const std::lock_guard<std::mutex> hold(lock);
    entries.clear();
    queue.clear();
    ++epoch;
}

int SampleLoader::takeFinished()
{
    const std::lock_guard<std::mutex> hold(lock);
    return std::exchange(finished, 0);
}

void SampleLoader::run(Thread& self)
{
    while (!self.threadShouldExit())
    {
        std::string path;
        uint64_t asked = 0;
        {
            const std::lock_guard<std::mutex> hold(lock);
            if (!queue.empty())
            {
                path = std::move(queue.front());
                queue.pop_front();
                asked = epoch;
            }
        }
        if (path.empty())
        {
            self.wait(-1);
            continue;
        }
        juce::String failure;
        SamplePtr sample = decode(juce::File(corvel::io::decodeUtf8(path)), failure);
        const std::lock_guard<std::mutex> hold(lock);
        const auto entry = entries.find(path);
        if (asked != epoch || entry == entries.end())
            continue; // cleared meanwhile: the project it was for is gone
        entry->second.state = sample != nullptr ? State::kLoaded : State::kFailed;
        entry->second.sample = std::move(sample);
        ++finished;
    }
}
} // namespace corvel
