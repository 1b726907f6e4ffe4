#pragma once
// Which input channels of the audio device belong to which player. The message thread edits
// the links and resolves them into one route word per player; the audio thread reads the route
// words, the used-channel mask and the monitoring flags every block without a lock. Each of
// them is written whole, so a block sees a player's old route or its new one, never a mix.

#include "corvel/session/SessionData.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

namespace corvel::ui
{
/** A first input channel (from 0; -1 none) and whether the channel after it joins as a pair. */
struct ChannelPair
{
    int32_t first = -1;
    bool stereo = false;

    bool operator==(const ChannelPair& o) const { return first == o.first && stereo == o.stereo; }
    bool operator!=(const ChannelPair& o) const { return ! (*this == o); }

    /** first x 2 + stereo, or -1 for none. */
    int32_t routeWord() const { return first < 0 ? -1 : first * 2 + (stereo ? 1 : 0); }
    static ChannelPair fromRouteWord(int32_t word)
    {
        return word < 0 ? ChannelPair{} : ChannelPair{ word / 2, (word & 1) != 0 };
    }
};

/** One player's input buffers for a block; right equals left for a mono input. */
struct InputChannels
{
    const float* left = nullptr;
    const float* right = nullptr;
};

class InputMatrix
{
public:
    static constexpr int kPlayers = kPlayerCount;
    static constexpr int kMaxChannels = 64;
    static constexpr float kPeakFall = 0.92f; // per block

    using LiveInputs = std::array<InputChannels, kPlayers>;

    InputMatrix();

    /** Called after every rebuild; set by the main window. */
    std::function<void()> onChange;

    // ---- message thread ----
    void rebuild();
    /** The device's active input count (0..64). A new count switches all monitoring off, and
        on a first run picks the first input (or the first pair) as the default. */
    void setChannelCount(int32_t n);
    void setLink(int player, ChannelPair pair);
    void setFollowsDefault(int player);
    void setDefault(ChannelPair pair);
    ChannelPair defaultInput() const { return { defaultFirst, defaultStereo }; }
    void setHear(int player, bool on);
    void clearHear();
    /** False when the file could not be written; the old file then stays as it was. */
    bool save() const;
    void load();
    bool wasLoaded() const { return loaded; }

    // ---- any thread ----
    bool followsDefault(int player) const;
    /** The player's own pair, kept also while it follows the default. */
    ChannelPair link(int player) const;
    ChannelPair route(int player) const;
    ChannelPair validate(ChannelPair pair) const;
    bool isHeard(int player) const;
    bool anyHeard() const;
    float peak(int player) const;
    int32_t channelCount() const { return count.load(std::memory_order_relaxed); }
    uint64_t usedChannels() const { return used.load(std::memory_order_relaxed); }
    static juce::File file();

    // ---- audio thread ----
    InputChannels channelsFor(int player, const float* const* inputs, int numInputs) const;
    /** Measures every player's input level for one block and hands the inputs of the heard
        players to `out` (cleared first). True when at least one player's input is handed on. */
    bool meterBlock(const float* const* inputs, int numInputs, int numSamples, LiveInputs& out);

private:
    struct Link
    {
        std::atomic<bool> follows{ true };
        std::atomic<int32_t> first{ -1 };
        std::atomic<bool> stereo{ false };
    };

    static bool isPlayer(int player) { return player >= 0 && player < kPlayers; }
    ChannelPair resolvedPair(int player) const;

    int32_t defaultFirst = -1;
    bool defaultStereo = false;
    Link links[kPlayers];
    std::atomic<int32_t> count{ 0 };
    bool loaded = false;
    std::atomic<int32_t> routes[kPlayers];
    std::atomic<bool> hear[kPlayers];
    std::atomic<float> peaks[kPlayers];
    std::atomic<uint64_t> used{ 0 };
};
} // namespace corvel::ui
