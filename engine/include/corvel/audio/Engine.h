#pragma once
// The players' renderer: the 24 player states with their voice blocks, the master state and the
// master effect chain. The rig builds one at start, prepares it whenever the device starts and
// renders it from the audio callback; offline renders build a private one.
//
// Nothing crosses into the audio thread but through atomics and single-producer rings: settings
// by plain stores, patterns, samples and stretchers through each player's rings, scene launches
// through `launchIn`, coming back through `launchOut`. The engine itself has no lock.

#include "corvel/audio/HandoffQueue.h"
#include "corvel/audio/MasterChain.h"
#include "corvel/audio/MasterState.h"
#include "corvel/audio/PlayerState.h"
#include "corvel/audio/PlayerVoices.h"
#include "corvel/audio/RenderPool.h"
#include "corvel/session/SceneLaunch.h"
#include "corvel/session/SessionData.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvel
{
class Transport;

/** One player's live input for a block: a null right means mono, a null left no input. */
struct PlayerInput
{
    const float* left = nullptr;
    const float* right = nullptr;
};

using PlayerInputs = std::array<PlayerInput, kPlayerCount>;

class Engine
{
public:
    static constexpr int kPlayers = kPlayerCount;
    static constexpr int kMaxBlock = 8192;
    /** Values of `startAt` below 0. */
    static constexpr int64_t kNoStart = -1;
    static constexpr int64_t kAtNextBar = -2;
    /** A launched player that changes its sound is readied this many frames (plus its
        stretcher's latency) before the launch, so the new sound is in place on the bar. */
    static constexpr int64_t kLaunchLeadFrames = 1536;

    using LaunchPtr = std::unique_ptr<SceneLaunch>;

    /** What restore does with a player whose saved notes (or fill) are empty. */
    enum class EmptyParts
    {
        kKeep,  // the player keeps the pattern it has
        kClear, // the player's pattern is cleared, as when a project is opened
    };

    /** Set up for 48000 Hz and 512-frame blocks, with 24 default players. */
    /** Render workers as `RenderPool::workersFromEnvironment` gives them. */
    Engine();
    /** With `renderWorkers` threads beside the renderer (0: every player on the rendering thread). */
    explicit Engine(int renderWorkers);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /** While no block renders: sizes every buffer for the rate and the largest block (clamped to
        1..8192) and forgets pending starts. Settings, samples, patterns and stretchers stay. */
    void prepare(double sampleRate, int maxBlock);

    /** Message thread. Moves the launch into `launchIn`; false for an empty pointer, and false
        with the launch deleted when the ring is full. */
    bool pushLaunch(LaunchPtr& launch);

    /** Message thread: the next launch that came back (applied or replaced), else empty. */
    LaunchPtr popReturnedLaunch();

    /** Message thread: releases everything the audio thread gave back through the players'
        pattern, sample and slice return rings and through `launchOut` (the stretch feeder takes
        care of the stretchers). */
    void releaseReturned();

    /** How often the players' main voices ran out of stretched audio, summed. */
    int64_t stallCount() const;

    /** The engine's settings as a session: tempo, the 32 master values and exactly 24 players.
        Sample paths, notes, fills, families and instruments are left for the caller. */
    static void snapshot(SessionData& out, Engine& engine, Transport& transport);

    /** Requests the saved tempo, jumps to the master settings and to the first min(24, count)
        players' settings, and hands their notes and fills over as new patterns. */
    static void restore(const SessionData& session, Engine& engine, Transport& transport,
                        EmptyParts emptyParts = EmptyParts::kKeep);

    /** Audio thread: one block of the stereo mix into outL and outR (overwritten). The
        transport's position is the block's first sample; the caller advances it afterwards. A
        block longer than `blockSize` renders its first `blockSize` frames and silence after. */
    void render(Transport& transport, float* outL, float* outR, int numSamples, const float* clickL,
                const float* clickR, const PlayerInputs* inputs, float* takeL, float* takeR);

    /** Audio thread, first in each block: applies a waiting scene launch at its bar. */
    void applyLaunch(Transport& transport, int64_t blockStart, int n);

    /** Audio thread, after applyLaunch: follows the transport's start and stop and each
        player's commands, and starts armed players whose start sample falls in the block. */
    void applyCommands(Transport& transport, int64_t blockStart, int n);

    /** Offline renders: every player is waited for, however long it takes. Live, the block waits
        for a player a worker still renders only until `kPlayersShare` of the block's length has
        passed since the device's callback began, so the mix and the master chain still fit. */
    void setWaitsForEveryPlayer(bool wait) { waitForEveryPlayer = wait; }
    /** The share of a block's length the players may take, counted from the callback's start. */
    static constexpr double kPlayersShare = 0.7;
    /** Audio thread, before `render`: when the device's callback began, on `RenderPool::now`'s
        clock. Without it a block's deadline counts from the start of `render`. */
    void setCallbackStart(int64_t steadyNanos) { callbackStart = steadyNanos; }
    /** Render workers woken so far: one per player with work in a block, at most all of them. */
    int64_t workerWakes() const { return pool != nullptr ? pool->wakes() : 0; }
    /** Threads that render players beside the audio thread (0: all on the audio thread). */
    int renderWorkers() const { return pool != nullptr ? pool->workers() : 0; }
    /** Their real-time priority, one step below the rendering thread's (0: ordinary scheduling). */
    int renderWorkerPriority() const { return pool != nullptr ? pool->workerPriority() : 0; }
    /** Tests, while no block renders: called first thing on whichever thread renders a player,
        with its index (to hold a worker inside a player across blocks). */
    using PlayerHook = void (*)(void* context, int player);
    void setPlayerHook(PlayerHook hook, void* context)
    {
        playerHook = hook;
        playerHookContext = context;
    }
    /** While no block renders (the device has stopped): returns once no worker is inside a
        player, so none still reads the input buffers the last blocks were given. */
    void settleWorkers()
    {
        if (pool != nullptr)
            pool->settle();
    }
    /** Blocks mixed without a player that a worker had not finished in time. */
    int64_t lateBlocks() const { return pool != nullptr ? pool->lateBlocks() : 0; }

    PlayerState& player(int index) { return *players[(size_t) index]; }
    PlayerVoices& voicesOf(int index) { return *voices[(size_t) index]; }

    std::array<int64_t, kPlayers> startAt{};  // -1 none, -2 at the next bar, else that sample
    std::array<double, kPlayers> startBeat{}; // the anchor beat that goes with startAt
    bool wasPlaying = false;
    HandoffQueue<LaunchPtr, 4> launchIn;
    HandoffQueue<LaunchPtr, 4> launchOut;
    LaunchPtr launch;                        // the one being applied
    std::atomic<double> pendingTempo{ 0.0 }; // taken by the rig with exchange(0) after the block
    std::atomic<int32_t> launchesApplied{ 0 };
    std::atomic<bool> launchPending{ false };
    std::array<std::unique_ptr<PlayerState>, kPlayers> players;
    std::array<std::unique_ptr<PlayerVoices>, kPlayers> voices;
    MasterState master;
    MasterChain masterChain;
    std::vector<float> playerOutL, playerOutR; // kPlayers × blockSize, after volume, before ducking
    std::array<bool, kPlayers> playerActive{};
    std::vector<float> sidechainL, sidechainR;
    std::vector<float> sidechainGain;
    std::vector<float> delayL, delayR;
    std::vector<float> reverbL, reverbR;
    double sampleRate = 48000.0;
    int32_t blockSize = 512;

private:
    // The players' own stages run on the pool's workers and the audio thread; what they need of
    // the block is set before the pool runs. A worker that overran a block's deadline has read
    // them already but is not yet ordered before the next block's writes, so they are atomics;
    // the pool's own hand-over orders them for every worker that is on time.
    std::unique_ptr<RenderPool> pool;
    std::atomic<Transport*> blockTransport{ nullptr };
    std::atomic<int> blockFrames{ 0 };
    std::atomic<const PlayerInputs*> blockInputs{ nullptr };
    uint32_t latePlayers = 0;  // players a worker still renders: left alone in this block
    int64_t callbackStart = 0; // taken by the next render
    PlayerHook playerHook = nullptr;
    void* playerHookContext = nullptr;
    bool waitForEveryPlayer = false;

    int64_t nextBarBoundary(const Transport& transport, int64_t sample) const;
    int stretcherLatency(int index) const;
    /** The latency of the stretcher the player will start with: a quiet voice, which the block
        leaves out, takes the one its settings want first. */
    int startLatency(int index, const Transport& transport);
    void stopPlayer(int index, int offset);
    void queueStop(int index, int offset);
    void swapParts(int index, LaunchSlot& slot);
    void renderPlayer(int index, Transport& transport, int n, const PlayerInputs* inputs);
    /** Nothing but the main voice keeps the player from resting: no note voice, sample, live
        input or held note, and no filter tail ringing. */
    static bool quietApartFromTheVoice(const PlayerState& s, const PlayerVoices& v, const float* input);
    /** An idle player's block: out of the mix, not sounding, its meter falling. */
    void restIdle(int index, PlayerState& s, PlayerVoices& v);
    /** Before the block: the player may cost more than a look (it sounds, rings out, has
        something queued, takes input or may start notes); the others render on the audio thread. */
    bool hasWork(int index, const Transport& transport, const PlayerInputs* inputs) const;
    static void renderPlayerTask(void* engine, int index);
    bool late(int index) const { return ((latePlayers >> index) & 1u) != 0; }
    void sumSidechain(int n);
    void duck(int n);
    void mix(float* outL, float* outR, int n);
};
} // namespace corvel
