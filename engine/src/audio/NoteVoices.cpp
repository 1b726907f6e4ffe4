#include "corvel/audio/NoteVoices.h"

#include "corvel/audio/MainVoice.h"
#include "corvel/audio/PlayerState.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace corvel
{
namespace
{
constexpr int kKeyBits = NoteVoices::kHighestKey - NoteVoices::kLowestKey + 1;

bool bitSet(const uint64_t* words, int bit) { return (words[bit / 64] >> (bit % 64)) & 1u; }
} // namespace

double NoteVoices::rateFor(const Voice& v) const
{
    const int k = v.edgeFades ? 0 : v.key;
    return std::clamp(std::pow(2.0, k / 12.0) * baseRatio, 1.0 / 64.0, 64.0);
}

void NoteVoices::setBaseRatio(double ratio)
{
    if (! (ratio > 0.0) || ratio == baseRatio)
        return;
    baseRatio = ratio;
    for (auto& v : voices)
        if (v.active)
            v.rate = rateFor(v);
}

void NoteVoices::setGate(bool on, int32_t releaseFramesOnGate)
{
    gateOn = on;
    releaseFrames = std::max(1, releaseFramesOnGate);
}

void NoteVoices::setFades(float inMs, float outMs)
{
    fadeInMs = std::max(0.0f, inMs);
    fadeOutMs = std::max(0.0f, outMs);
}

bool NoteVoices::giveBack(SamplePtr& sample)
{
    if (sample == nullptr)
        return true;
    if (givenBackCount >= kGiveBackSlots)
        return false;
    givenBack[size_t(givenBackCount++)] = std::move(sample);
    return true;
}

bool NoteVoices::takeGivenBack(SamplePtr& out)
{
    if (givenBackCount == 0)
        return false;
    out = std::move(givenBack[size_t(--givenBackCount)]);
    return true;
}

void NoteVoices::free(Voice& v)
{
    // With the give-back list full the sample stays with the silent voice until there is room,
    // so its last reference never goes on the audio thread.
    SamplePtr keep = std::move(v.sample);
    const bool keptBack = ! giveBack(keep);
    if (v.active)
        --activeCount;
    v = Voice{};
    if (keptBack)
        v.sample = std::move(keep);
}

void NoteVoices::rampTo(Voice& v, float target, int32_t frames)
{
    v.target = target;
    v.rampFrom = v.gain;
    v.rampLen = v.rampLeft = std::max(1, frames);
}

void NoteVoices::release(Voice& v, int32_t frames)
{
    v.held = false;
    if (v.gain <= 0.0f)
    {
        free(v);
        return;
    }
    rampTo(v, 0.0f, frames);
}

void NoteVoices::noteOn(const MainVoice& holder, int key, int start, int end, bool loop, float velocity, bool slice)
{
    const SamplePtr& sample = holder.currentSample();
    if (sample == nullptr || start < 0 || start >= end || end > sample->numFrames || key < kLowestKey
        || key > kHighestKey)
        return;

    // A key that sounds already is restarted rather than doubled; then a free voice; then the oldest.
    Voice* chosen = nullptr;
    for (auto& v : voices)
        if (v.active && v.key == key)
        {
            chosen = &v;
            break;
        }
    if (chosen == nullptr)
        for (auto& v : voices)
            if (! v.active)
            {
                chosen = &v;
                break;
            }
    if (chosen == nullptr)
        chosen = &*std::min_element(voices.begin(), voices.end(),
                                    [](const Voice& a, const Voice& b) { return a.serial < b.serial; });

    if (chosen->sample != nullptr && chosen->sample != sample && ! giveBack(chosen->sample))
        return; // nowhere to let the old sample go: the note is dropped

    Voice& v = *chosen;
    v.sample = sample;
    if (! v.active)
        ++activeCount;
    v.active = true;
    v.position = start;
    v.start = start;
    v.end = end;
    v.loop = loop;
    v.key = key;
    v.edgeFades = slice;
    v.held = true;
    v.gain = 0.0f;
    const float level = std::clamp(velocity, 0.0f, 1.0f);
    rampTo(v, level, kAttackFrames);
    v.rate = rateFor(v);
    v.serial = ++serialCounter;
}

void NoteVoices::noteOff(int key)
{
    for (auto& v : voices)
    {
        if (! v.active || v.key != key || ! v.held)
            continue;
        v.held = false;
        // Without the gate the voice plays on to the end of its range.
        if (gateOn && v.target != 0.0f)
            release(v, releaseFrames);
    }
}

void NoteVoices::sync(const PlayerState& player, const MainVoice& holder, int start, int end, bool loop, float velocity,
                      int mainKey, const SliceSet* slices)
{
    uint64_t wanted[2] = { player.heldNotes[0].load(), player.heldNotes[1].load() };
    if (mainKey >= kLowestKey && mainKey <= kHighestKey)
    {
        const int bit = mainKey - kLowestKey;
        wanted[bit / 64] &= ~(uint64_t(1) << (bit % 64));
    }

    const SamplePtr& sample = holder.currentSample();
    const int count = slices != nullptr ? int(slices->points.size()) : 0;
    for (int bit = 0; bit < kKeyBits; ++bit)
    {
        const bool want = bitSet(wanted, bit);
        const bool has = bitSet(activeKeys, bit);
        const int key = bit + kLowestKey;
        if (want && ! has)
        {
            if (count == 0)
            {
                noteOn(holder, key, start, end, loop, velocity, false);
                continue;
            }
            // With slice points the key names a slice, played from its start to the next one.
            if (sample == nullptr || key < 0 || key >= count)
                continue;
            const int numFrames = sample->numFrames;
            const auto frameAt = [&](int k) {
                return std::clamp(int(double(numFrames) * double(slices->points[size_t(k)])), 0, numFrames);
            };
            const int sliceStart = frameAt(key);
            const int sliceEnd = std::min(key + 1 < count ? frameAt(key + 1) : end, end);
            if (sliceStart < sliceEnd)
                noteOn(holder, key, sliceStart, sliceEnd, false, velocity, true);
        }
        else if (! want && has)
        {
            noteOff(key);
        }
    }
    activeKeys[0] = wanted[0];
    activeKeys[1] = wanted[1];
}

void NoteVoices::render(float* left, float* right, int frames)
{
    for (auto& v : voices)
    {
        if (! v.active && v.sample != nullptr)
            free(v); // a sample still waiting for room in the give-back list
        else if (v.active)
            renderVoice(v, left, right, frames);
    }
}

void NoteVoices::renderVoice(Voice& v, float* left, float* right, int frames)
{
    const SampleData* s = v.sample.get();
    if (s == nullptr || v.start < 0 || v.start >= v.end || v.end > s->numFrames)
    {
        free(v);
        return;
    }

    double fin = 0.0, fout = 0.0;
    const double span = double(v.end - v.start);
    if (v.edgeFades && span >= 2.0)
    {
        fin = std::min(double(fadeInMs) / 1000.0 * s->sampleRate, span / 2.0);
        fout = std::min(double(fadeOutMs) / 1000.0 * s->sampleRate, span - fin);
    }
    const auto edge = [&](int x) {
        double g = 1.0;
        const double fromStart = x - v.start, toEnd = v.end - x;
        if (fromStart >= 0.0 && fromStart < fin)
            g *= (fromStart / fin) * (fromStart / fin);
        if (toEnd >= 0.0 && toEnd < fout)
            g *= (toEnd / fout) * (toEnd / fout);
        return float(g);
    };

    const float* sl = s->left.data();
    const float* sr = s->right.data();
    for (int f = 0; f < frames; ++f)
    {
        const int i = std::clamp(int(v.position), v.start, v.end - 1);
        int j = i + 1;
        if (j >= v.end)
            j = v.start;
        const float t = float(v.position - i);
        float ga = 1.0f, gb = 1.0f;
        if (v.edgeFades)
        {
            ga = edge(i);
            gb = edge(j);
        }
        const float al = ga * sl[i], ar = ga * sr[i];
        left[f] += (al + (gb * sl[j] - al) * t) * v.gain;
        right[f] += (ar + (gb * sr[j] - ar) * t) * v.gain;

        if (v.rampLeft > 0)
        {
            // Taken from the ramp's ends rather than summed, so a long release lands exactly.
            --v.rampLeft;
            v.gain = v.target + (v.rampFrom - v.target) * (float(v.rampLeft) / float(v.rampLen));
        }
        if (v.rampLeft == 0 && v.target <= 0.0f)
        {
            free(v);
            return;
        }

        v.position += v.rate;
        if (v.position >= v.end)
        {
            if (v.held && v.loop)
            {
                v.position = v.start + std::fmod(v.position - v.end, double(v.end - v.start));
            }
            else
            {
                // Hold the last frame while it fades.
                v.position = v.end - 1;
                if (v.target != 0.0f)
                {
                    v.held = false;
                    if (v.gain <= 0.0f)
                    {
                        free(v);
                        return;
                    }
                    rampTo(v, 0.0f, kEndFadeFrames);
                }
            }
        }
    }
}

void NoteVoices::reset()
{
    for (auto& v : voices)
        free(v);
    activeKeys[0] = activeKeys[1] = 0;
}

bool NoteVoices::anyActive() const
{
    // Asked several times a block for every player: a count, not a look at all eight voices.
    return activeCount > 0;
}

NoteVoices::VoiceView NoteVoices::voice(int index) const
{
    const Voice& v = voices[size_t(std::clamp(index, 0, kVoices - 1))];
    return { v.active, v.key, v.held, v.gain, v.position, v.rate };
}
} // namespace corvel
