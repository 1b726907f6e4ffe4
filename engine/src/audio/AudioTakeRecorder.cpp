#include "corvel/audio/AudioTakeRecorder.h"

#include <algorithm>
#include <cmath>

namespace corvel
{
AudioTakeRecorder::AudioTakeRecorder() = default;

void AudioTakeRecorder::requestArm(int32_t mode, int32_t playerIndex, int32_t barCount)
{
    askedMode.store(mode);
    askedBars.store(barCount);
    armRequest.store(playerIndex);
}

void AudioTakeRecorder::requestStop(bool atBar)
{
    stopAtBar.store(atBar);
    stopRequest.store(true);
}

void AudioTakeRecorder::requestReset()
{
    resetRequest.store(true);
    if (stateNow.load() == kIdle)
    {
        takeReady.store(false);
        framesNow.store(0);
        countInBeatNow.store(0);
    }
}

int32_t AudioTakeRecorder::take(std::vector<float>& outLeft, std::vector<float>& outRight)
{
    if (! takeReady.load())
        return 0;
    const int32_t n = std::min(framesNow.load(), capacityFrames);
    outLeft.assign(left.begin(), left.begin() + n);
    outRight.assign(right.begin(), right.begin() + n);
    takeReady.store(false);
    return n;
}

void AudioTakeRecorder::prepare(double rate)
{
    sampleRate = rate > 0.0 ? rate : Transport::kDefaultSampleRate;
    capacityFrames = int32_t(std::trunc(sampleRate)) * kSecondsOfCapture;
    left.assign(size_t(capacityFrames), 0.0f);
    right.assign(size_t(capacityFrames), 0.0f);
    resetRequest.store(true);
}

void AudioTakeRecorder::setStartAtBar(const Transport& t, int64_t bar)
{
    beginAt = t.sampleAtBar(bar);
    hasEnd = bars > 0;
    endBar = bar + bars;
    const int64_t end = bars > 0 ? t.sampleAtBar(endBar) : 0;
    endWithoutLatency.store(end);
    endAt = bars > 0 ? end + latency.load() : 0;
}

void AudioTakeRecorder::beginCapture()
{
    count = 0;
    skip = latency.load();
    framesNow.store(0);
    countInBeatNow.store(0);
    stateNow.store(kRecording);
}

void AudioTakeRecorder::endTake()
{
    framesNow.store(count);
    countInBeatNow.store(0);
    stateNow.store(kIdle);
    takeReady.store(count > 0);
}

void AudioTakeRecorder::process(const Transport& t, int64_t blockStart, const float* inL, const float* inR, int n)
{
    if (resetRequest.exchange(false))
    {
        stateNow.store(kIdle);
        takeReady.store(false);
        framesNow.store(0);
        countInBeatNow.store(0);
        count = 0;
    }

    const int32_t armed = armRequest.exchange(-1);
    if (armed >= 0)
    {
        startMode = askedMode.load();
        bars = std::max(0, askedBars.load());
        playerNow.store(armed);
        takeReady.store(false);
        beginAt = -1;
        endAt = 0;
        hasEnd = false;
        endWithoutLatency.store(0);
        startCountSeen = t.startCount.load();
        if (! t.isPlaying())
        {
            stateNow.store(kArmed);
        }
        else if (startMode == kStartNow)
        {
            beginAt = blockStart;
            endAt = bars > 0 ? blockStart + std::llrint(t.samplesPerBar() * bars) + latency.load() : 0;
            beginCapture();
        }
        else
        {
            setStartAtBar(t, t.barAt(blockStart) + 1 + (startMode == kStartAfterCountIn ? 1 : 0));
            stateNow.store(kArmed);
        }
    }

    if (stopRequest.exchange(false))
    {
        const int32_t s = stateNow.load();
        if (s == kArmed)
        {
            stateNow.store(kIdle);
        }
        else if (s != kIdle) // a stray stop must not hand the last take over twice
        {
            if (stopAtBar.load() && t.isPlaying())
            {
                hasEnd = true;
                endBar = t.barAt(blockStart) + 1;
                stateNow.store(kRecordingToBarEnd);
            }
            else
            {
                endTake();
            }
        }
    }

    if (stateNow.load() == kIdle)
        return;
    if (hasEnd)
    {
        const int64_t end = t.sampleAtBar(endBar); // the tempo may have changed since
        endWithoutLatency.store(end);
        endAt = end + latency.load();
    }

    if (stateNow.load() == kArmed)
    {
        if (! t.isPlaying())
            return;
        if (beginAt < 0 || t.startCount.load() != startCountSeen)
        {
            startCountSeen = t.startCount.load();
            setStartAtBar(t, t.nextBarAt(t.startOffset.load()) + (startMode == kStartAfterCountIn ? 1 : 0));
        }
        if (startMode == kStartAfterCountIn)
            countInBeatNow.store(int32_t(int64_t(std::floor(t.beatAt(blockStart))) % 4) + 1);
        if (beginAt >= blockStart + n)
            return;
        beginCapture();
    }

    const int64_t blockEnd = blockStart + n;
    const int from = blockStart < beginAt ? int(std::min<int64_t>(n, beginAt - blockStart)) : 0;
    const int to = endAt > 0 && endAt < blockEnd ? int(std::max<int64_t>(0, endAt - blockStart)) : n;
    for (int i = from; i < to; ++i)
    {
        if (skip >= 1)
        {
            --skip;
            continue;
        }
        if (count >= capacityFrames)
            break;
        const float l = inL != nullptr ? inL[i] : 0.0f;
        left[size_t(count)] = l;
        right[size_t(count)] = inR != nullptr ? inR[i] : l;
        ++count;
    }

    framesNow.store(count);
    if ((endAt > 0 && endAt <= blockEnd) || count >= capacityFrames)
        endTake();
}
} // namespace corvel
