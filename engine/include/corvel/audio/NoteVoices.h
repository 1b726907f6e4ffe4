#pragma once
// The polyphonic note voices of a player: eight simple voices that read the main voice's sample
// directly, each at its own pitch, with linear interpolation, a 24-frame attack, optional edge
// fades and a gated release. They do not time-stretch: the whole pool runs at one base ratio and
// each voice adds its key's semitones.
//
// Audio thread only, and nothing here allocates or frees: a sample a voice lets go waits in the
// give-back list until the render block passes it on to the player's sampleOut.

#include "corvel/audio/SampleData.h"

#include <array>
#include <cstdint>

namespace corvel
{
class MainVoice;
struct PlayerState;

class NoteVoices
{
public:
    static constexpr int kVoices = 8;
    static constexpr int kGiveBackSlots = 16;
    static constexpr int kLowestKey = -36;
    static constexpr int kHighestKey = 36;
    static constexpr int32_t kAttackFrames = 24;
    static constexpr int32_t kEndFadeFrames = 240; // a voice that ran off its end without a loop

    /** The pitch over the stretch of the player; every sounding voice follows at once. */
    void setBaseRatio(double ratio);
    /** The render block's per-block settings. */
    void setGate(bool on, int32_t releaseFramesOnGate);
    void setFades(float fadeInMs, float fadeOutMs);

    /** Starts a note on the holder's sample over [start, end): key is the semitone offset, or
        the slice number when `slice` (which plays at the base ratio with edge fades). */
    void noteOn(const MainVoice& holder, int key, int start, int end, bool loop, float velocity, bool slice);
    void noteOff(int key);

    /** Follows the player's held live notes, less the key the main voice plays: new ones start,
        released ones get a note-off. With slice points the keys are slice numbers. */
    void sync(const PlayerState& player, const MainVoice& holder, int start, int end, bool loop, float velocity,
              int mainKey, const SliceSet* slices);

    /** Adds the sounding voices into the buffers. */
    void render(float* left, float* right, int frames);

    /** Silences every voice (on prepare and when the player leaves poly mode). */
    void reset();
    bool anyActive() const;

    /** Pops one sample the voices let go, for the player's sampleOut. */
    bool takeGivenBack(SamplePtr& out);

    /** Read-only view of one voice, for tests and meters. */
    struct VoiceView
    {
        bool active;
        int key;
        bool held;
        float gain;
        double position;
        double rate;
    };
    VoiceView voice(int index) const;

private:
    struct Voice
    {
        SamplePtr sample; // may outlive `active` while the give-back list is full
        bool active = false;
        double position = 0.0;
        double rate = 1.0;
        int32_t start = 0;
        int32_t end = 0;
        bool loop = false;
        int32_t key = 0;
        bool edgeFades = false;
        bool held = false;
        float gain = 0.0f;
        float target = 0.0f;
        float rampFrom = 0.0f; // the gain moves linearly from here to target
        int32_t rampLen = 0;
        int32_t rampLeft = 0; // frames until gain lands on target
        int64_t serial = 0;
    };

    std::array<Voice, kVoices> voices;
    int activeCount = 0; // voices with `active` set
    uint64_t activeKeys[2] = { 0, 0 };
    int64_t serialCounter = 0;
    double baseRatio = 1.0;
    bool gateOn = false;
    int32_t releaseFrames = 240;
    float fadeInMs = 0.0f;
    float fadeOutMs = 0.0f;
    std::array<SamplePtr, kGiveBackSlots> givenBack;
    int givenBackCount = 0;

    double rateFor(const Voice& v) const;
    bool giveBack(SamplePtr& sample);
    void free(Voice& v);
    void rampTo(Voice& v, float target, int32_t frames);
    void release(Voice& v, int32_t frames);
    void renderVoice(Voice& v, float* left, float* right, int frames);
};
} // namespace corvel
