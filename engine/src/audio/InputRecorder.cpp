#include "corvel/audio/InputRecorder.h"

#include <algorithm>
#include <cmath>

namespace corvel
{
namespace
{
constexpr double kShortestNote = 1.0 / 32.0; // beats

bool inRange(int semi) { return semi >= InputRecorder::kLowestSemi && semi <= InputRecorder::kHighestSemi; }
} // namespace

InputRecorder::InputRecorder() : notes(size_t(kMaxNotes)), lengths(size_t(kMaxNotes), -1.0)
{
    std::fill(std::begin(open), std::end(open), -1);
}

int64_t InputRecorder::heardPosition(const Transport& t) const
{
    return std::max<int64_t>(0, t.position.load() - latency);
}

double InputRecorder::lengthUpTo(const Transport& t, int index, int64_t end) const
{
    const double startBeat = notes[size_t(index)].start;
    return std::max(kShortestNote, t.beatAt(end) - t.beatAt(originSample) - startBeat);
}

void InputRecorder::clearNotes()
{
    count = 0;
    std::fill(std::begin(open), std::end(open), -1);
}

void InputRecorder::computeStart(const Transport& t)
{
    const int64_t base = fromPlayStart ? t.startOffset.load() : heardPosition(t);
    const int64_t startBar = t.nextBarAt(base) + (countIn ? 1 : 0);
    startCountSeen = t.startCount.load();
    beginAt = t.sampleAtBar(startBar);
    hasEnd = bars > 0;
    endBar = startBar + bars;
    endAt = bars > 0 ? t.sampleAtBar(endBar) : 0;
    if (requestedStart < 0)
        originSample = beginAt;
}

void InputRecorder::finish(const Transport& t)
{
    const int64_t end = endAt > 0 ? endAt : heardPosition(t);
    for (int i = 0; i < count; ++i)
        if (lengths[size_t(i)] < 0.0)
            lengths[size_t(i)] = lengthUpTo(t, i, end);
    std::fill(std::begin(open), std::end(open), -1);
    countInBeatNow.store(0);
    stateNow.store(kIdle);
    takeReady.store(true);
    changed();
}

void InputRecorder::arm(const Transport& t, int playerIndex, bool withCountIn, int barCount, bool replaceNotes,
                        int64_t startSample)
{
    std::lock_guard<std::mutex> guard(lock);
    clearNotes();
    player.store(playerIndex);
    replace = replaceNotes;
    countIn = withCountIn;
    bars = std::max(0, barCount);
    barsAskedCount = bars;
    requestedStart = startSample;
    beginAt = -1;
    endAt = 0;
    hasEnd = false;
    originSample = std::max<int64_t>(0, startSample);
    takeReady.store(false);
    countInBeatNow.store(0);
    stateNow.store(kArmed);
    startCountSeen = t.startCount.load();
    fromPlayStart = ! t.isPlaying();
    if (t.isPlaying())
        computeStart(t);
    changed();
}

void InputRecorder::disarm()
{
    std::lock_guard<std::mutex> guard(lock);
    clearNotes();
    takeReady.store(false);
    countInBeatNow.store(0);
    stateNow.store(kIdle);
    changed();
}

void InputRecorder::noteOn(const Transport& t, int semi, float velocity)
{
    if (! inRange(semi))
        return;
    std::lock_guard<std::mutex> guard(lock);
    int64_t pos = heardPosition(t);
    const int32_t s = stateNow.load();
    if ((s != kArmed && s != kRecording) || count >= kMaxNotes)
        return;
    if (beginAt < 0)
    {
        if (! t.isPlaying())
            return;
        computeStart(t);
    }
    // A note played a hair before the first bar was meant for it; one played clearly early was not.
    if (pos < beginAt)
    {
        if (double(beginAt - pos) > t.samplesPerBeat() / 16.0)
            return;
        pos = beginAt;
    }
    if (hasEnd && endAt > 0 && pos >= endAt)
        return;

    const int i = count++;
    notes[size_t(i)] = { t.beatAt(pos) - t.beatAt(originSample), std::clamp(velocity, 0.0f, 1.0f), semi };
    lengths[size_t(i)] = -1.0;
    open[semi - kLowestSemi] = i;
    changed();
}

void InputRecorder::noteOff(const Transport& t, int semi)
{
    if (! inRange(semi))
        return;
    std::lock_guard<std::mutex> guard(lock);
    const int64_t pos = heardPosition(t);
    const int32_t s = stateNow.load();
    if (s != kArmed && s != kRecording)
        return;
    const int i = open[semi - kLowestSemi];
    if (i < 0 || i >= count)
        return;
    const int64_t end = endAt > 0 && endAt < pos ? endAt : pos;
    lengths[size_t(i)] = lengthUpTo(t, i, end);
    open[semi - kLowestSemi] = -1;
    changed();
}

void InputRecorder::update(const Transport& t)
{
    std::lock_guard<std::mutex> guard(lock);
    const int32_t s = stateNow.load();
    if (s == kIdle)
        return;
    if (! t.isPlaying())
    {
        if (s == kRecording)
            finish(t);
        return;
    }

    if (s == kArmed && t.startCount.load() != startCountSeen)
    {
        // Play was started again while the take waited: count from the new start.
        fromPlayStart = true;
        computeStart(t);
    }
    else if (beginAt < 0)
    {
        computeStart(t);
    }
    if (hasEnd)
        endAt = t.sampleAtBar(endBar); // the tempo may have changed since

    const int64_t pos = heardPosition(t);
    if (stateNow.load() == kArmed)
    {
        if (countIn)
            countInBeatNow.store(int32_t(int64_t(std::floor(t.beatAt(pos))) % 4) + 1);
        if (pos >= beginAt)
        {
            countInBeatNow.store(0);
            stateNow.store(kRecording);
        }
    }
    if (stateNow.load() == kRecording && endAt > 0 && pos >= endAt)
        finish(t);
}

void InputRecorder::stop(const Transport& t)
{
    std::unique_lock<std::mutex> guard(lock);
    const int32_t s = stateNow.load();
    if (s == kArmed)
    {
        guard.unlock();
        disarm();
        return;
    }
    if (s != kRecording)
        return;
    if (! t.isPlaying())
    {
        finish(t);
        return;
    }
    const int64_t next = t.barAt(heardPosition(t)) + 1;
    endBar = hasEnd ? std::min(endBar, next) : next;
    hasEnd = true;
    endAt = t.sampleAtBar(endBar);
    changed();
}

int InputRecorder::collect(std::vector<Note>& out)
{
    if (! takeReady.load())
        return 0;
    std::lock_guard<std::mutex> guard(lock);
    if (! takeReady.load())
        return 0;
    out.clear();
    out.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
    {
        const Recorded& r = notes[size_t(i)];
        const double len = lengths[size_t(i)] < 0.0 ? std::max(kShortestNote, -r.start) : lengths[size_t(i)];
        out.push_back({ r.start, len, r.semi, r.velocity });
    }
    const int handed = count;
    count = 0;
    takeReady.store(false);
    changed();
    return handed;
}

void InputRecorder::peek(const Transport& t, std::vector<Note>& out)
{
    std::lock_guard<std::mutex> guard(lock);
    const int64_t pos = heardPosition(t);
    const int64_t heldUpTo = endAt > 0 ? std::min(endAt, pos) : pos;
    out.clear();
    for (int i = 0; i < count; ++i)
    {
        const Recorded& r = notes[size_t(i)];
        const double len = lengths[size_t(i)] < 0.0 ? lengthUpTo(t, i, heldUpTo) : lengths[size_t(i)];
        out.push_back({ r.start, len, r.semi, r.velocity });
    }
}

void InputRecorder::setLatency(int32_t frames)
{
    std::lock_guard<std::mutex> guard(lock);
    latency = std::max(0, frames);
}

int32_t InputRecorder::armedPlayer() const { return stateNow.load() == kIdle ? -1 : player.load(); }

bool InputRecorder::replacesNotes()
{
    std::lock_guard<std::mutex> guard(lock);
    return replace;
}

int32_t InputRecorder::barsAsked()
{
    std::lock_guard<std::mutex> guard(lock);
    return barsAskedCount;
}

int64_t InputRecorder::origin()
{
    std::lock_guard<std::mutex> guard(lock);
    return originSample;
}
} // namespace corvel
