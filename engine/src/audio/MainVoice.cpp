#include "corvel/audio/MainVoice.h"

#include "corvel/audio/PlayerEvent.h"
#include "corvel/audio/PlayerState.h"
#include "corvel/audio/StretcherFactory.h"
#include "corvel/audio/Transport.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace corvel
{
namespace
{
constexpr int32_t kRingMask = MainVoice::kRingFrames - 1;

StretchParams resamplingDefaults()
{
    StretchParams p;
    p.engine = kPitch;
    return p;
}

int32_t roundedKey(float b) { return int32_t(std::lround(b)); }

bool isResampler(const IStretcher& s) { return s.settings().engine == kPitch; }

int64_t positiveMod(int64_t x, int64_t m)
{
    const int64_t r = x % m;
    return r < 0 ? r + m : r;
}
} // namespace

MainVoice::MainVoice() { prepare(48000.0, 512); }

MainVoice::~MainVoice() = default;

void MainVoice::prepare(double rate, int maxBlock)
{
    deviceRate = rate;
    blockSize = std::max(1, maxBlock);

    inL.assign(kChunkFrames, 0.0f);
    inR.assign(kChunkFrames, 0.0f);
    outL.assign(kChunkFrames, 0.0f);
    outR.assign(kChunkFrames, 0.0f);
    ringL.assign(kRingFrames, 0.0f);
    ringR.assign(kRingFrames, 0.0f);
    ringPos = 0;
    ringCount = 0;
    nextRingL.assign(kRingFrames, 0.0f);
    nextRingR.assign(kRingFrames, 0.0f);
    nextCount = 0;
    incoming.reset();
    for (auto* tail : { &tailL, &tailR, &spareTailL, &spareTailR })
        tail->assign(kTailFrames, 0.0f);
    tailSize = 0;
    tailPos = 0;

    params = resamplingDefaults();
    stretcherA = makeStretcher(int32_t(deviceRate), params);
    stretcherB = makeStretcher(int32_t(deviceRate), params);
    spareResampler.reset();
    parked.reset();
    current = stretcherA.get();
    usingB = false;
    nextUsesB = false;
    settingsA = stretcherA->settings();

    playing = false;
    draining = false;
    drainLeft = 0;
    releaseLeft = 0;
    outputSinceReset = 0;
    pendingStart = -1;
    liveKey = kNoLiveKey;
}

int32_t MainVoice::playingKey() const { return currentSlice >= 0 ? currentSlice : int32_t(std::lround(pitch)); }

double MainVoice::sampleRateOrDevice() const { return sample != nullptr ? double(sample->sampleRate) : deviceRate; }

StretchSettings MainVoice::wantedSettings() const { return wantedStretchSettings(int32_t(deviceRate), params); }

// --- Block ------------------------------------------------------------------------------------

void MainVoice::render(PlayerState& state, const Transport& clock, float* left, float* right, int frames)
{
    player = &state;
    transport = &clock;
    blockStart = clock.position.load();
    frames = std::max(0, frames);
    std::fill(left, left + frames, 0.0f);
    std::fill(right, right + frames, 0.0f);

    takeSamples();

    loopMode = state.mode.load() == kLoop;
    fadeInMs = state.fadeInMs.target();
    fadeOutMs = state.fadeOutMs.target();

    if (usingB && quiet())
    {
        usingB = false;
        makeCurrent(stretcherA.get());
    }

    updateRange();
    selectStretcher();
    watchLiveKey();
    resync();

    // At most a queue's worth per block: a thread that keeps queueing faster than the blocks
    // take cannot hold the audio thread here; the rest waits for the next block.
    int done = 0;
    PlayerEvent event;
    for (uint64_t taken = 0; taken < PlayerEventQueue::kCells && state.events.pop(event); ++taken)
    {
        const int t = std::clamp(int(event.offset), 0, frames);
        if (t > done)
        {
            span(left, right, done, t);
            done = t;
        }
        applyEvent(event);
        if (pendingStart >= 0)
        {
            restart(pendingStart);
            pendingStart = -1;
        }
    }
    if (done < frames)
        span(left, right, done, frames);

    state.sounding.store(! quiet());
    if (sample != nullptr && current != nullptr)
    {
        const int64_t inFlight = int64_t(current->outputToInput(ringCount)) + current->framesBuffered();
        state.playhead.store(std::max<int64_t>(0, inputPos - inFlight));
    }
}

void MainVoice::selectWhileQuiet(PlayerState& state, const Transport& clock)
{
    if (! quiet())
        return;
    player = &state;
    transport = &clock;
    if (usingB)
    {
        usingB = false;
        makeCurrent(stretcherA.get());
    }
    selectStretcher();
}

bool MainVoice::offerSample(PlayerState& state, SamplePtr offered)
{
    if (pendingSample != nullptr && ! state.sampleOut.push(std::move(pendingSample)))
        return false;
    pendingSample = std::move(offered);
    pendingBlocks = 0;
    forcedFade = false;
    return true;
}

// --- Sample hand-over -------------------------------------------------------------------------

void MainVoice::takeSamples()
{
    // A displaced sample only ever leaves through sampleOut; while that is full the newer
    // samples keep waiting in sampleIn, so none is freed here.
    while (! player->sampleIn.empty())
    {
        if (pendingSample != nullptr && ! player->sampleOut.push(std::move(pendingSample)))
            break;
        SamplePtr next;
        if (! player->sampleIn.pop(next))
            break;
        pendingSample = std::move(next);
        pendingBlocks = 0;
        forcedFade = false;
    }
    if (pendingSample == nullptr)
        return;

    // After a forced fade the tail (a copy) may still be playing out; the sample can change under it.
    const bool canSwap = quiet() || (forcedFade && ! playing && ringCount == 0);
    if (canSwap)
    {
        if (sample != nullptr && ! player->sampleOut.push(std::move(sample)))
            return; // try again next block
        sample = std::move(pendingSample);
        resetForNewSample();
        return;
    }

    ++pendingBlocks;
    if (pendingBlocks > kPendingSampleBlocks)
    {
        // A note may restart the voice after the forced fade; fade it again until it is quiet.
        forcedFade = true;
        if (playing && releaseLeft == 0)
            startFade(kReleaseFrames);
    }
}

void MainVoice::resetForNewSample()
{
    // A new sound starts untransposed: until a note transposes it, it may play through a
    // stretcher built for a steady pitch.
    player->notesTranspose = false;
    pendingBlocks = 0;
    forcedFade = false;
    inputPos = 0;
    draining = false;
    drainLeft = 0;
    endOverride = -1;
    fadeOrigin = -1;
    currentSlice = -1;
    stopAtLoopEnd = false;
    resetCurrent();
}

void MainVoice::updateRange()
{
    if (sample == nullptr)
        return;
    const auto range = player->playRange(sample->numFrames, sample->sampleRate);
    rangeStart = range.first;
    rangeEnd = range.second;
    if (endOverride > 0 && endOverride < rangeEnd)
        rangeEnd = std::max(rangeStart + 1, endOverride);
}

// --- Stretchers -------------------------------------------------------------------------------

void MainVoice::makeCurrent(IStretcher* chosen)
{
    if (chosen == nullptr || chosen == current)
        return;
    current = chosen;
    current->setParams(params);
    resetCurrent();
}

void MainVoice::resetCurrent()
{
    installIncoming(); // a reset loses the continuity a hand-over keeps
    if (current != nullptr)
        current->reset();
    clearRing();
    outputSinceReset = 0;
}

void MainVoice::refreshParams()
{
    params = player->stretchParams(transport->tempo(), sampleRateOrDevice(), deviceRate, pitch);
    if (current != nullptr)
        current->setParams(params);
}

bool MainVoice::releaseStretcher(StretcherPtr& stretcher)
{
    // Our own resampler stays with the voice; a time-stretcher goes back to the feeder to be
    // destroyed or reused there, never here.
    if (isResampler(*stretcher) && spareResampler == nullptr)
    {
        spareResampler = std::move(stretcher);
        return true;
    }
    return player->stretcherOut.push(std::move(stretcher));
}

void MainVoice::selectStretcher()
{
    if (parked != nullptr)
        player->stretcherOut.push(std::move(parked));

    params = player->stretchParams(transport->tempo(), sampleRateOrDevice(), deviceRate, pitch);
    const StretchSettings wanted = wantedSettings();
    // Without a fresh one from the feeder, a time-stretching engine keeps playing through the
    // present stretcher until the feeder brings one: none is ever built here. A playing
    // time-stretcher hands over to the fresh one; a one-shot's end drains through the one that
    // holds it.
    const bool stretching = wanted.engine != kPitch;
    advanceHandOver();
    if (wanted != settingsA && ! (stretching && playing && draining))
    {
        if (! takeFresh(wanted, stretching && sample != nullptr) && ! stretching)
            installResampler();
    }
    if (incoming != nullptr)
        incoming->setParams(params);
    if (current != nullptr)
        current->setParams(params);
}

bool MainVoice::installResampler()
{
    if (spareResampler == nullptr || stretcherA == nullptr)
        return false;
    if (! player->stretcherOut.push(std::move(stretcherA)))
    {
        if (parked != nullptr)
            return false; // nowhere to put the old one: keep playing it until the next block
        parked = std::move(stretcherA);
    }
    stretcherA = std::move(spareResampler);
    settingsA = stretcherA->settings();
    if (! usingB)
    {
        current = nullptr;
        makeCurrent(stretcherA.get());
    }
    return true;
}

bool MainVoice::takeFresh(const StretchSettings& wanted, bool handOver)
{
    if (parked != nullptr && ! player->stretcherOut.push(std::move(parked)))
        return false;
    if (! handOver && ! installIncoming())
        return false;

    StretcherPtr fresh;
    while (player->stretcherIn.pop(fresh))
    {
        player->stretchersTaken.fetch_add(1);
        if (fresh->settings() != wanted)
        {
            if (! player->stretcherOut.push(std::move(fresh)))
            {
                parked = std::move(fresh);
                return false;
            }
            continue;
        }

        if (handOver && ! usingB && playing && ! draining && current != nullptr && current == stretcherA.get())
        {
            // A newer one replaces one still handing over; it starts afresh.
            if (incoming != nullptr && ! releaseStretcher(incoming))
            {
                parked = std::move(fresh);
                return false;
            }
            incoming = std::move(fresh);
            settingsA = incoming->settings();
            incoming->setParams(params);
            incomingSilent = incoming->totalLatency();
            nextCount = 0;
            handOverBlocks = 0;
            return true;
        }
        if (stretcherA != nullptr && ! releaseStretcher(stretcherA))
        {
            parked = std::move(fresh);
            return false;
        }
        stretcherA = std::move(fresh);
        settingsA = stretcherA->settings();
        stretcherA->setParams(params);
        if (! usingB)
        {
            // A fresh stretcher comes primed: it is not reset.
            current = stretcherA.get();
            clearRing();
            outputSinceReset = 0;
        }
        return true;
    }
    return false;
}

bool MainVoice::installIncoming()
{
    if (incoming == nullptr)
        return true;
    const bool wasCurrent = current == stretcherA.get();
    if (stretcherA != nullptr && ! releaseStretcher(stretcherA))
    {
        if (parked != nullptr)
        {
            // Nowhere to put the old one yet: the incoming one starts its hand-over again.
            incoming->reset();
            incomingSilent = incoming->totalLatency();
            nextCount = 0;
            return false;
        }
        parked = std::move(stretcherA);
    }
    stretcherA = std::move(incoming);
    if (wasCurrent)
        current = stretcherA.get();
    nextCount = 0;
    return true;
}

void MainVoice::mirrorPush(const float* left, const float* right, int32_t frames)
{
    if (incoming != nullptr && frames > 0)
        incoming->push(left, right, frames);
}

void MainVoice::mirrorPull(int32_t frames)
{
    if (incoming == nullptr || frames < 1)
        return;
    // outL and outR hold A's frames until the caller has copied them: this pulls in slices of
    // the tail scratch, which nothing else uses outside a retrigger.
    float* l = spareTailL.data();
    float* r = spareTailR.data();
    for (int32_t left = frames; left > 0;)
    {
        const int32_t got = incoming->pull(l, r, std::min(left, kTailFrames));
        if (got < 1)
            break;
        left -= got;
        const int32_t discard = std::min(got, incomingSilent);
        incomingSilent -= discard;
        for (int32_t i = discard; i < got && nextCount < kRingFrames; ++i, ++nextCount)
        {
            nextRingL[size_t(nextCount)] = l[size_t(i)];
            nextRingR[size_t(nextCount)] = r[size_t(i)];
        }
    }
}

void MainVoice::advanceHandOver()
{
    if (incoming == nullptr)
        return;
    if (usingB || ! playing || draining || ++handOverBlocks > kMaxHandOverBlocks)
    {
        installIncoming(); // nothing to keep continuous, or the incoming one never caught up
        return;
    }
    // The crossfade wants a full tail of the old sound in the ring.
    for (int i = 0; i < 8 && ringCount < kTailFrames; ++i)
        if (! fetch(kTailFrames - ringCount))
            break;
    if (nextCount < ringCount || ringCount < kTailFrames)
        return;
    // The newest nextCount frames of both are the same stretch of the sample.
    const int32_t skip = nextCount - ringCount;
    const int32_t count = ringCount;
    if (! installIncoming())
        return;
    captureTail();
    std::copy_n(nextRingL.data() + skip, count, ringL.data());
    std::copy_n(nextRingR.data() + skip, count, ringR.data());
    ringPos = 0;
    ringCount = count;
    fadeInLeft = fadeInLen = kTailFrames;
}

// --- Loop re-sync -----------------------------------------------------------------------------

int32_t MainVoice::latencyLead(int32_t position) const
{
    const int64_t span = int64_t(rangeEnd) - rangeStart;
    if (span <= 1 || current == nullptr)
        return position;
    const int64_t lead = current->outputToInput(current->totalLatency());
    return int32_t(rangeStart + positiveMod(int64_t(position) - rangeStart + lead, span));
}

int64_t MainVoice::loopFrameAt(int64_t sampleAt) const
{
    // The loop lasts span / ratio output frames; the launch beat is its start.
    const int64_t span = int64_t(rangeEnd) - rangeStart;
    const double loopBeats = (double(span) / current->ratio()) / transport->samplesPerBeat();
    double phase = std::fmod(transport->beatAt(sampleAt) - launchBeat, loopBeats);
    if (phase < 0.0)
        phase += loopBeats;
    return int64_t(phase / loopBeats * double(span)) + rangeStart;
}

void MainVoice::resync()
{
    if (! loopSynced || ! playing || ! loopMode || sample == nullptr || current == nullptr
        || ! transport->playing.load())
        return;
    const int64_t span = int64_t(rangeEnd) - rangeStart;
    const double ratio = current->ratio();
    if (span < 2 || outputSinceReset < current->totalLatency() || ratio < 1e-9 || double(span) / ratio < 1.0)
        return;

    const int64_t ideal = loopFrameAt(blockStart);

    const int64_t inFlight = int64_t(current->outputToInput(ringCount)) + current->framesBuffered();
    int64_t error = positiveMod(ideal + inFlight - inputPos, span);
    if (error > span / 2)
        error -= span;
    const int64_t lead = current->outputToInput(current->totalLatency());

    const bool resampling = params.engine == kPitch;
    const int64_t tolerance = resampling ? kResampleTolerance : lead / 4 + 240;
    if (std::abs(error) <= tolerance)
        return;

    if (resampling || std::abs(error) < 2 * lead)
    {
        // Skip ahead or back in the input without a reset.
        inputPos = int32_t(rangeStart + positiveMod(int64_t(inputPos) + error - rangeStart, span));
        return;
    }
    const bool took = takeFresh(settingsA);
    inputPos = latencyLead(int32_t(ideal));
    if (! took)
        resetCurrent();
}

// --- Events -----------------------------------------------------------------------------------

void MainVoice::watchLiveKey()
{
    if (liveKey == kNoLiveKey)
        return;
    if (! playing)
    {
        liveKey = kNoLiveKey;
        return;
    }
    if (player->isHeldNote(liveKey))
    {
        liveKeyMissing = false;
        return;
    }
    if (! liveKeyMissing)
    {
        liveKeyMissing = true;
        return;
    }
    // Released without a note-off: every note was let go at once. It ends as at its note-off,
    // except that a loop that would run on to its end stops now.
    releaseNote(true);
}

void MainVoice::releaseNote(bool allNotesOff)
{
    liveKey = kNoLiveKey;
    if (player->gateOn.load())
    {
        if (releaseLeft == 0)
            startFade(std::max(1, int32_t(player->gateReleaseMs.target() / 1000.0f * float(deviceRate))));
    }
    else if (usingB && loopMode && ! loopSynced)
    {
        stopAtLoopEnd = ! allNotesOff;
        if (allNotesOff && releaseLeft == 0)
            startFade(kReleaseFrames);
    }
}

void MainVoice::applyEvent(const PlayerEvent& event)
{
    switch (event.type)
    {
    case PlayerEvent::kLoopStart:
        loopStart(event);
        break;
    case PlayerEvent::kStop:
        loopSynced = false;
        if (playing && releaseLeft == 0)
            startFade(kReleaseFrames);
        break;
    case PlayerEvent::kCut:
        loopSynced = false;
        stopAtLoopEnd = false;
        if ((playing || ringCount > 0 || tailPos < tailSize) && releaseLeft == 0)
            startFade(kReleaseFrames);
        tailSize = 0;
        tailPos = 0;
        break;
    case PlayerEvent::kNoteOn:
        noteOn(event);
        break;
    case PlayerEvent::kNoteOff:
        noteOff(event);
        break;
    default:
        break;
    }
}

void MainVoice::loopStart(const PlayerEvent& event)
{
    usingB = false;
    makeCurrent(stretcherA.get());
    launchBeat = event.beat;
    loopSynced = true;
    playing = true;
    draining = false;
    drainLeft = 0;
    releaseLeft = 0;
    stopAtLoopEnd = false;
    endOverride = -1;
    fadeOrigin = -1;
    currentSlice = -1;
    liveKey = kNoLiveKey;
    updateRange();
    if (pitch != 0.0f || gain != 1.0f)
    {
        pitch = 0.0f;
        gain = 1.0f;
        refreshParams();
    }

    const bool took = takeFresh(settingsA);
    const int64_t span = int64_t(rangeEnd) - rangeStart;
    const double ratio = current != nullptr ? current->ratio() : 0.0;
    if (loopMode && span >= 2 && ratio > 1e-9)
        inputPos = latencyLead(int32_t(loopFrameAt(blockStart + event.offset)));
    else
    {
        inputPos = rangeStart;
    }
    if (! took)
        resetCurrent();
    fadeInLeft = fadeInLen = kAttackFrames;
}

void MainVoice::noteOn(const PlayerEvent& event)
{
    if (sample == nullptr || sample->numFrames < 1)
        return;
    const int32_t numFrames = sample->numFrames;

    if (player->mode.load() == kSlice)
    {
        const int32_t slice = roundedKey(event.b);
        const int32_t count = slices != nullptr ? int32_t(slices->points.size()) : 0;
        if (count == 0 || slice < 0 || slice >= count)
            return;
        const int32_t end = player->playRange(numFrames, sample->sampleRate).second;
        const auto frameAt = [&](int32_t k) {
            return std::clamp(int32_t(double(numFrames) * double(slices->points[size_t(k)])), 0, numFrames);
        };
        const int32_t sliceStart = frameAt(slice);
        const int32_t sliceEnd = std::min(slice + 1 < count ? frameAt(slice + 1) : end, end);
        if (sliceEnd <= sliceStart)
            return;
        pendingStart = sliceStart;
        pendingEnd = sliceEnd;
        pendingSlice = slice;
        pendingPitch = 0.0f;
    }
    else
    {
        pendingEnd = -1;
        pendingSlice = -1;
        pendingStart = std::clamp(int32_t(double(numFrames) * double(event.a)), 0, std::max(0, numFrames - 1));
        pendingPitch = event.b;
    }
    pendingGain = std::clamp(event.c, 0.0f, 1.0f);
    pendingFresh = event.compensated != 0;
    pendingLive = event.live != 0;
    nextUsesB = event.live != 0 && ! (loopSynced && loopMode);
    if (! loopMode)
        loopSynced = false;
}

void MainVoice::noteOff(const PlayerEvent& event)
{
    if (playing && roundedKey(event.b) == playingKey())
        releaseNote(false);
}

void MainVoice::restart(int32_t start)
{
    installIncoming();
    if ((playing || ringCount > 0 || tailPos < tailSize) && sample != nullptr)
    {
        for (int i = 0; playing && i < 8 && ringCount < kTailFrames; ++i)
            if (! fetch(kTailFrames - ringCount))
                break;
        captureTail();
    }

    usingB = nextUsesB;
    makeCurrent(usingB ? stretcherB.get() : stretcherA.get());

    // A live note on B keeps B; only A takes primed stretchers.
    if (! (pendingFresh && ! usingB && takeFresh(settingsA)))
        resetCurrent();
    pendingFresh = false;

    if (pendingPitch != 0.0f)
        player->notesTranspose = true;
    if (pendingPitch != pitch)
    {
        pitch = pendingPitch;
        refreshParams();
    }

    gain = pendingGain;
    endOverride = pendingEnd;
    inputPos = start;
    draining = false;
    drainLeft = 0;
    releaseLeft = 0;
    stopAtLoopEnd = false;
    fadeOrigin = pendingSlice >= 0 ? start : -1;
    playing = true;
    currentSlice = pendingSlice;
    liveKey = pendingLive && playingKey() >= PlayerState::kLowestHeldOffset
                      && playingKey() <= PlayerState::kHighestHeldOffset
                  ? playingKey()
                  : kNoLiveKey;
    liveKeyMissing = false;
    updateRange();
    fadeInLeft = fadeInLen = kAttackFrames;
}

// --- Moving audio through the stretcher ---------------------------------------------------------

int32_t MainVoice::inputFor(int32_t needed) const
{
    // Input that brings out `needed` more frames than are ready, counting what the stretcher
    // still has to fill of its latency; the slack covers rounding and the resampler's guard.
    const int64_t required = int64_t(current->outputToInput(needed)) + current->inputLatency()
                             + current->outputToInput(current->outputLatency()) - current->framesBuffered();
    return int32_t(std::clamp<int64_t>(required + kPushSlack, 0, kChunkFrames));
}

bool MainVoice::fetch(int32_t needed)
{
    if (sample == nullptr || current == nullptr)
        return false;
    // Push only what the caller needs: a whole 4096-frame refill at once puts the cost of many
    // blocks into one, and players started together would all pay it in the same block. All
    // that comes out is pulled, so the stretcher holds no more than its latency between fetches.
    needed = std::clamp(needed, 1, kChunkFrames);
    // A stretcher that gave nothing for the last push (one that works in whole blocks, say) gets
    // all it asks for: the estimate evens the cost out but must never starve the ring.
    const int32_t asked = std::clamp(current->inputWanted(), 1, kChunkFrames);
    const int32_t want = starved ? asked : std::min(asked, inputFor(needed));
    if (loopMode && inputPos < rangeStart)
        inputPos = rangeStart;

    if (! draining)
    {
        const int32_t n = std::min(want, std::max(0, rangeEnd - inputPos));
        if (n > 0)
        {
            const int32_t numFrames = sample->numFrames;
            // A range may reach past the sample's end: those frames are silence.
            const int32_t present = std::clamp(numFrames - inputPos, 0, n);
            if (present > 0)
            {
                std::copy_n(sample->left.data() + inputPos, present, inL.data());
                std::copy_n(sample->right.data() + inputPos, present, inR.data());
            }
            std::fill(inL.data() + present, inL.data() + n, 0.0f);
            std::fill(inR.data() + present, inR.data() + n, 0.0f);

            const int32_t origin = fadeOrigin >= 0 ? fadeOrigin : rangeStart;
            int32_t fin = int32_t(fadeInMs / 1000.0f * sample->sampleRate);
            int32_t fout = int32_t(fadeOutMs / 1000.0f * sample->sampleRate);
            if (fadeOrigin >= 0)
            {
                const int32_t len = rangeEnd - origin;
                fin = len > 1 ? std::clamp(fin, 0, len / 2) : 0;
                fout = len > 1 ? std::clamp(fout, 0, len - fin) : 0;
            }
            if (fin > 0 || fout > 0)
            {
                for (int32_t i = 0; i < n; ++i)
                {
                    const int32_t f = inputPos + i;
                    float g = 1.0f;
                    if (f - origin >= 0 && f - origin < fin)
                    {
                        const float x = float(f - origin) / float(fin);
                        g *= x * x;
                    }
                    if (rangeEnd - f >= 0 && rangeEnd - f < fout)
                    {
                        const float x = float(rangeEnd - f) / float(fout);
                        g *= x * x;
                    }
                    inL[size_t(i)] *= g;
                    inR[size_t(i)] *= g;
                }
            }
            const int32_t took = current->push(inL.data(), inR.data(), n);
            mirrorPush(inL.data(), inR.data(), took);
            inputPos += took;
        }
        if (inputPos >= rangeEnd)
        {
            if (loopMode && ! stopAtLoopEnd)
            {
                inputPos = rangeStart;
            }
            else
            {
                // What the stretcher holds, its latency included, is the rest of the sound; silence
                // pushes it out. Counting it from the ring's read position tells where the sound ends.
                draining = true;
                drainLeft = current->inputToOutput(current->framesBuffered());
                soundLeft = ringCount + drainLeft;
            }
        }
    }

    if (draining && drainLeft > 0 && want > 0)
    {
        std::fill_n(inL.data(), want, 0.0f);
        std::fill_n(inR.data(), want, 0.0f);
        current->push(inL.data(), inR.data(), want);
    }

    starved = current->outputAvailable() < 1;
    const int32_t k = std::min({ current->outputAvailable(), kChunkFrames, kRingFrames - ringCount });
    if (k >= 1)
    {
        const int32_t got = current->pull(outL.data(), outR.data(), k);
        mirrorPull(got);
        const int32_t kept = std::min(got, kRingFrames - ringCount);
        for (int32_t i = 0; i < kept; ++i)
        {
            const int32_t at = (ringPos + ringCount + i) & kRingMask;
            ringL[size_t(at)] = outL[size_t(i)];
            ringR[size_t(at)] = outR[size_t(i)];
        }
        ringCount += kept;
        outputSinceReset = std::min(kMaxOutputCount, outputSinceReset + got);
        if (draining)
            drainLeft = std::max(0, drainLeft - std::max(1, got));
        return ! (draining && got == 0 && drainLeft == 0);
    }
    if (draining)
    {
        drainLeft = std::max(0, drainLeft - 1);
        return drainLeft > 0;
    }
    return true;
}

void MainVoice::span(float* left, float* right, int from, int to)
{
    int i = from;
    int attempts = 0;
    while (i < to)
    {
        while (i < to && ringCount > 0)
        {
            if (draining)
                fadeToTheEnd();

            const float l = ringL[size_t(ringPos)];
            const float r = ringR[size_t(ringPos)];
            ringPos = (ringPos + 1) & kRingMask;
            --ringCount;

            const float g = envelopeStep();
            float tl = 0.0f, tr = 0.0f;
            nextTail(tl, tr);
            left[i] = g * l * gain + tl;
            right[i] = g * r * gain + tr;
            ++i;
            soundLeft = std::max(0, soundLeft - 1);
            if (! playing)
                clearRing(); // the last frame of a fade-out
        }
        if (i >= to)
            break;
        // Nothing to play; a player cleared of its sample holds an empty one, which must not keep
        // the voice busy either, or a sample that comes later would wait for a fade to swap in.
        if (sample == nullptr || sample->numFrames < 1)
            playing = false;
        if (! playing)
        {
            tailOnly(left, right, i, to);
            break;
        }

        if ((! loopMode || stopAtLoopEnd) && releaseLeft == 0)
        {
            const int64_t remaining = draining ? int64_t(soundLeft) : soundAfterTheRing();
            if (remaining <= kReleaseFrames)
                startFade(std::max<int32_t>(1, int32_t(remaining)));
        }

        if (++attempts > kMaxRefills)
        {
            stalls.store(stalls.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
            tailOnly(left, right, i, to);
            break;
        }
        if (fetch(to - i))
            continue;
        if (releaseLeft == 0)
            startFade(kReleaseFrames);
        if (ringCount == 0)
        {
            playing = false;
            tailOnly(left, right, i, to);
            break;
        }
    }
}

int64_t MainVoice::soundAfterTheRing() const
{
    // The ring empties every block, so what the stretcher holds beyond its latency (the
    // resampler's look-ahead frames) counts too; a fade that comes out long is steepened once
    // the end is pushed, one that comes out short would cut the sound.
    const int32_t left = std::max(0, rangeEnd - inputPos);
    const int64_t byLatency
        = int64_t(current->inputToOutput(left)) + current->outputLatency() + current->inputLatency();
    const int64_t byContent
        = current->inputToOutput(int32_t(std::min<int64_t>(int64_t(left) + current->framesBuffered(), INT32_MAX)));
    return std::max(byLatency, byContent);
}

void MainVoice::fadeToTheEnd()
{
    // The sound's end is known once its last frame was pushed: fade so that the fade's last
    // frame is the sound's last.
    if (releaseLeft == 0)
    {
        if (soundLeft <= kReleaseFrames)
            startFade(std::max(1, soundLeft));
    }
    else if (releaseLeft > soundLeft)
    {
        // Steepen a running fade, from the gain it has reached, to end with the sound.
        releaseLen = std::max(1, int32_t(std::lround(double(soundLeft) * releaseLen / releaseLeft)));
        releaseLeft = std::max(1, std::min(soundLeft, releaseLen));
    }
}

void MainVoice::nextTail(float& l, float& r)
{
    if (tailPos >= tailSize)
        return;
    const float g = 1.0f - float(tailPos) / float(tailSize);
    l += tailL[size_t(tailPos)] * g;
    r += tailR[size_t(tailPos)] * g;
    ++tailPos;
}

void MainVoice::tailOnly(float* left, float* right, int from, int to)
{
    for (int i = from; i < to && tailPos < tailSize; ++i)
        nextTail(left[i], right[i]);
}

void MainVoice::captureTail()
{
    // What was about to be heard, with the envelope it was heard through, so a retrigger
    // during a fade does not jump back up to full level.
    for (int32_t k = 0; k < kTailFrames; ++k)
    {
        float l = 0.0f, r = 0.0f;
        if (ringCount > 0 && playing)
        {
            const float g = envelopeStep();
            l = ringL[size_t(ringPos)] * g * gain;
            r = ringR[size_t(ringPos)] * g * gain;
            ringPos = (ringPos + 1) & kRingMask;
            --ringCount;
            soundLeft = std::max(0, soundLeft - 1);
            if (! playing)
                clearRing(); // the fade ended: the rest of the tail is silence
        }
        nextTail(l, r);
        spareTailL[size_t(k)] = l;
        spareTailR[size_t(k)] = r;
    }
    std::swap(tailL, spareTailL);
    std::swap(tailR, spareTailR);
    tailSize = kTailFrames;
    tailPos = 0;
}

float MainVoice::envelopeStep()
{
    if (releaseLeft > 0)
    {
        const float g = float(releaseLeft) / float(std::max(1, releaseLen));
        if (--releaseLeft == 0)
        {
            playing = false;
            fadeInLeft = 0;
        }
        return g;
    }
    if (fadeInLeft > 0)
    {
        const float g = 1.0f - float(fadeInLeft) / float(std::max(1, fadeInLen));
        --fadeInLeft;
        return g;
    }
    return 1.0f;
}

void MainVoice::startFade(int32_t frames) { releaseLeft = releaseLen = std::max(1, frames); }

void MainVoice::clearRing()
{
    ringPos = 0;
    ringCount = 0;
}
} // namespace corvel
