#pragma once

#include <cstdint>

namespace corvel
{
/** One block's playback parameters for a stretcher, filled from a player's state. */
struct StretchParams
{
    int32_t engine = 3;   // a StretchEngine value: 0 Signalsmith, 1 Pitch, 2 Bungee, 3 RubberBand
    double stretch = 1.0; // output frames per input frame, 0.05..20
    double pitch = 1.0;   // frequency factor
    // The pitch is not 1 or has moved: the stretcher needs Rubber Band's smooth pitch changes,
    // whose resampler runs on every chunk; a stretcher that never transposes goes without.
    bool pitchMoves = false;
    int32_t sigBlock = 4096;
    int32_t sigInterval = 1024;
    float sigTonality = 0.0f; // tonality limit, 0 = none
    float sigFormant = 0.0f;  // formant shift in semitones
    bool sigFormantComp = false;
    float sigFormantBase = 0.0f; // 0 = library default
    int32_t bungeeHop = 0;
    int32_t rbEngine = 1;
    int32_t rbWindow = 1;
    bool rbSmoothing = false;
    bool rbStereoTog = true;
    int32_t rbTransients = 0;
    int32_t rbDetector = 0;
    int32_t rbPhase = 0;
    int32_t rbPitchQuality = 1;
    bool rbFormantOn = false;
    float rbFormantScale = 0.0f;
};

/** The identity of a stretcher's configuration: a stretcher is reused exactly when all fields match. */
struct StretchSettings
{
    int32_t sampleRate = 0;
    int32_t engine = 0;
    int32_t p1 = -1;
    int32_t p2 = -1;
    int64_t reserved = -1;
    bool pitchMoves = false; // time-stretchers only: built for a moving pitch

    bool operator==(const StretchSettings& o) const
    {
        return sampleRate == o.sampleRate && engine == o.engine && p1 == o.p1 && p2 == o.p2 && reserved == o.reserved
               && pitchMoves == o.pitchMoves;
    }
    bool operator!=(const StretchSettings& o) const { return ! (*this == o); }
};

/** Takes stereo sample frames in and hands them out changed in speed and pitch at the device rate.
    Used by one thread at a time; nothing but construction allocates. */
class IStretcher
{
public:
    virtual ~IStretcher() = default;

    virtual StretchSettings settings() const = 0;
    virtual int32_t sampleRate() const = 0;
    /** Forgets all buffered audio; the next push starts a fresh stream. */
    virtual void reset() = 0;
    /** Engine-specific warm-up, using the two arrays as scratch. */
    virtual void prime(float* left, float* right, int32_t frames) = 0;
    virtual void setParams(const StretchParams& params) = 0;
    /** Input frames the stretcher would like now, 0..4096. */
    virtual int32_t inputWanted() const = 0;
    virtual int32_t outputAvailable() const = 0;
    /** In input frames. */
    virtual int32_t inputLatency() const = 0;
    /** In output frames. */
    virtual int32_t outputLatency() const = 0;
    virtual int32_t inputToOutput(int32_t frames) const = 0;
    virtual int32_t outputToInput(int32_t frames) const = 0;
    /** Input frames per output frame. */
    virtual double ratio() const = 0;
    /** Audio held inside, counted in input frames. */
    virtual int32_t framesBuffered() const = 0;
    /** Offers input; returns how many frames were taken (0 = none). */
    virtual int32_t push(const float* left, const float* right, int32_t frames) = 0;
    /** Writes up to frames output frames; returns how many. */
    virtual int32_t pull(float* left, float* right, int32_t frames) = 0;
    /** Output frames between a pushed frame and its sound: the same for every implementation. */
    virtual int32_t totalLatency() const;
};

/** sampleRate and engine copied; engine 0 carries sigBlock and sigInterval in p1 and p2, and
    pitchMoves. */
StretchSettings stretchSettingsFor(int32_t sampleRate, const StretchParams& params);

/** Input frames per output frame a stretcher built from the params runs at. */
double stretchRatio(const StretchParams& params);

/** "Signalsmith", "Pitch", "Bungee", "RubberBand", or "?" for an unknown value. */
const char* stretchEngineName(int32_t engine);

/** Readies a fresh or reset stretcher so that the first audio pushed comes out without the
    start-up delay, using the arrays as scratch (they are overwritten with silence). */
void primeStretcher(IStretcher& stretcher, float* left, float* right, int32_t frames);
} // namespace corvel
