#include "corvel/audio/Transport.h"

#include <algorithm>
#include <cmath>

namespace corvel
{
namespace
{
constexpr auto kRelaxed = std::memory_order_relaxed;

double samplesPerBeatFor(double rate, double bpm) { return rate * 60.0 / std::max(1.0, bpm); }
} // namespace

Transport::Transport() = default;

// ---- map reads and writes ------------------------------------------------------------------

template <typename Walk>
Transport::Lookup Transport::readMap(Walk&& walk) const
{
    for (;;)
    {
        const uint32_t before = mapVersion.load(std::memory_order_acquire);
        if ((before & 1u) == 0)
        {
            const int32_t n = std::clamp(count.load(kRelaxed), 1, kMaxSegments);
            const StoredSegment& s = segments[walk(n)];
            Lookup found;
            found.segment = { s.startSample.load(kRelaxed), s.startBeat.load(kRelaxed), s.bpm.load(kRelaxed) };
            found.samplesPerBeat = samplesPerBeatFor(sampleRate.load(kRelaxed), found.segment.bpm);
            std::atomic_thread_fence(std::memory_order_acquire);
            if (mapVersion.load(kRelaxed) == before)
                return found;
        }
        // Only a reader off the audio thread can land here, while the audio thread (or a device
        // start) rewrites a few words; the retry is over at once.
    }
}

template <typename Key>
Transport::Lookup Transport::lookupBy(std::atomic<Key> StoredSegment::*field, Key key) const
{
    // Newest first: the first segment that starts at or before the key rules it; before them
    // all, the first segment is extrapolated.
    return readMap([this, field, key](int32_t n) {
        for (int32_t i = n - 1; i >= 1; --i)
            if ((segments[i].*field).load(kRelaxed) <= key)
                return i;
        return 0;
    });
}

Transport::Lookup Transport::lookupBySample(int64_t sample) const
{
    return lookupBy(&StoredSegment::startSample, sample);
}

Transport::Lookup Transport::lookupByBeat(double beat) const { return lookupBy(&StoredSegment::startBeat, beat); }

void Transport::beginWrite()
{
    mapVersion.store(mapVersion.load(kRelaxed) + 1, kRelaxed);
    std::atomic_thread_fence(std::memory_order_release);
}

void Transport::endWrite() { mapVersion.store(mapVersion.load(kRelaxed) + 1, std::memory_order_release); }

void Transport::writeSegment(int32_t index, const TempoSegment& s)
{
    segments[index].startSample.store(s.startSample, kRelaxed);
    segments[index].startBeat.store(s.startBeat, kRelaxed);
    segments[index].bpm.store(s.bpm, kRelaxed);
}

void Transport::foldTo(double bpm)
{
    beginWrite();
    writeSegment(0, { 0, 0.0, bpm });
    count.store(1, kRelaxed);
    endWrite();
}

int32_t Transport::segmentCount() const { return count.load(std::memory_order_acquire); }

TempoSegment Transport::segment(int32_t index) const
{
    return readMap([index](int32_t) { return std::clamp(index, 0, kMaxSegments - 1); }).segment;
}

// ---- clock ---------------------------------------------------------------------------------

void Transport::advance(int samples)
{
    if (syncMode.load() == kSyncDriven || ! playing.load())
        return;
    position.fetch_add(samples);
}

void Transport::applyPendingTempo()
{
    if (foldPending.exchange(false))
    {
        // A block that began stopped and ended after play was pressed has moved the position
        // on since; the first played block starts at 0 all the same.
        position.store(0);
        foldTo(tempo());
    }

    const double bpm = pendingBpm.exchange(0.0);
    if (! (bpm > 0.0))
        return;

    const int32_t n = count.load(kRelaxed);
    StoredSegment& newest = segments[n - 1];
    if (bpm == newest.bpm.load(kRelaxed))
        return;

    const int64_t p = position.load();
    if (p == newest.startSample.load(kRelaxed))
    {
        beginWrite();
        newest.bpm.store(bpm, kRelaxed);
        endWrite();
        return;
    }

    const TempoSegment added{ p, beatAt(p), bpm };
    beginWrite();
    if (n < kMaxSegments)
    {
        writeSegment(n, added);
        count.store(n + 1, kRelaxed);
    }
    else
    {
        // A full map starts over at the current position; earlier positions are then
        // extrapolated at the new tempo.
        writeSegment(0, added);
        count.store(1, kRelaxed);
    }
    endWrite();
}

void Transport::setTempo(double bpm)
{
    if (syncMode.load() == kSyncDriven)
        return;
    pendingBpm.exchange(std::clamp(bpm, kMinBpm, kMaxBpm));
}

void Transport::setPlaying(bool on)
{
    if (syncMode.load() == kSyncDriven)
        return;
    const bool was = playing.exchange(on);
    if (on && ! was)
    {
        position.store(0);
        startOffset.store(0);
        foldPending.store(true);
        startCount.fetch_add(1);
    }
}

void Transport::setPosition(int64_t samples) { position.store(samples); }

void Transport::prepare(double rate)
{
    beginWrite();
    if (rate > 0.0)
        sampleRate.store(rate, kRelaxed);
    const double newestBpm = segments[count.load(kRelaxed) - 1].bpm.load(kRelaxed);
    writeSegment(0, { 0, 0.0, newestBpm });
    count.store(1, kRelaxed);
    endWrite();
    foldPending.store(false);
    position.store(0);
    startOffset.store(0);
}

// ---- conversions ---------------------------------------------------------------------------

double Transport::tempo() const
{
    return readMap([](int32_t n) { return n - 1; }).segment.bpm;
}

double Transport::samplesPerBeat() const
{
    return readMap([](int32_t n) { return n - 1; }).samplesPerBeat;
}

double Transport::samplesPerBar() const { return samplesPerBeat() * 4.0; }

TempoSegment Transport::segmentAt(int64_t sample) const { return lookupBySample(sample).segment; }

double Transport::beatAt(int64_t sample) const
{
    const Lookup l = lookupBySample(sample);
    return l.segment.startBeat + double(sample - l.segment.startSample) / l.samplesPerBeat;
}

int64_t Transport::barAt(int64_t sample) const { return int64_t(std::floor(beatAt(sample) * 0.25)); }

int64_t Transport::nextBarAt(int64_t sample) const
{
    const int64_t n = barAt(sample);
    return sampleAtBar(n) >= sample ? n : n + 1;
}

int64_t Transport::sampleAtBeat(double beat) const
{
    const Lookup l = lookupByBeat(beat);
    return l.segment.startSample + std::llrint(l.samplesPerBeat * (beat - l.segment.startBeat));
}

int64_t Transport::sampleAtBar(int64_t bar) const { return sampleAtBeat(double(bar) * 4.0); }

int32_t Transport::beatsInBlock(int64_t blockStart, int32_t length, BeatTick* out, int32_t capacity) const
{
    if (out == nullptr || capacity < 1 || length < 1)
        return 0;

    const Lookup l = lookupBySample(blockStart);
    const int64_t end = blockStart + length;
    const double startBeat = l.segment.startBeat + double(blockStart - l.segment.startSample) / l.samplesPerBeat;

    // Start one beat early: a beat lying exactly on blockStart may come out a hair above a whole
    // number, and each beat belongs to the block that holds its rounded sample.
    int32_t written = 0;
    for (int64_t g = int64_t(std::floor(startBeat)); written < capacity; ++g)
    {
        const int64_t at = l.segment.startSample + std::llrint((double(g) - l.segment.startBeat) * l.samplesPerBeat);
        if (at >= end)
            break;
        if (at < blockStart)
            continue;
        BeatTick& t = out[written++];
        t.offset = int32_t(at - blockStart);
        t.beat = g;
        t.bar = int64_t(std::floor(double(g) * 0.25));
        t.downbeat = g % 4 == 0;
    }
    return written;
}
} // namespace corvel
