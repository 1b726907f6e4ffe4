#pragma once
// Which MIDI input and channel play each player. Links name devices; the message thread
// resolves them against the inputs the router has open into one route word per player, which
// the MIDI input thread reads without a lock. The default device's name reaches the MIDI input
// thread as a published copy that never changes under it.

#include "corvel/midi/PublishedText.h"
#include "corvel/session/SessionData.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace corvel::ui
{
/** A resolved route: the open input's index and the channel (0 = every channel). */
struct MidiRoute
{
    int32_t device = -1;
    int32_t channel = 0;

    bool operator==(const MidiRoute& o) const { return device == o.device && channel == o.channel; }

    static MidiRoute fromRouteWord(int32_t word) { return word < 0 ? MidiRoute{} : MidiRoute{ word / 32, word & 31 }; }
};

class MidiMatrix
{
public:
    static constexpr int kPlayers = kPlayerCount;
    static constexpr int kMaxDevices = 8;
    static constexpr int kOmni = 0;

    MidiMatrix();

    /** Called after every rebuild; set by the main window. */
    std::function<void()> onChange;

    // ---- message thread ----
    void rebuild();
    /** An empty name links the player to the default device. The channel is limited to 0..16. */
    void setLink(int player, const std::string& deviceName, int32_t channel);
    void clearLink(int player);
    void setDefaultDevice(const std::string& name);
    /** The inputs the musician wants opened (the first 8 are kept). */
    void setDevices(const std::vector<std::string>& names);
    const std::vector<std::string>& devices() const { return wanted; }
    /** The router's open inputs, in its order. */
    void setOpenDevices(const std::vector<std::string>& names);
    const std::vector<std::string>& openDeviceNames() const { return openDevices; }
    int32_t indexOfDevice(const std::string& name) const;
    bool isOn(int player) const;
    std::string device(int player) const;
    int32_t channel(int player) const;
    bool notConnected(int player) const;
    void decayActivity();
    bool save() const;
    void load();
    bool wasLoaded() const { return loaded; }

    // ---- any thread ----
    MidiRoute route(int player) const;
    bool matches(int player, int32_t deviceIndex, int32_t channel) const;
    void flash(int player);
    float activity(int player) const;
    /** The default device's name; empty for none. */
    const std::string& defaultDevice() const { return defaultName.get(); }
    static juce::File file();

private:
    struct Link
    {
        bool on = false;
        std::string device;
        int32_t channel = 0;
    };

    static bool isPlayer(int player) { return player >= 0 && player < kPlayers; }

    Link links[kPlayers];
    PublishedText defaultName;
    std::vector<std::string> openDevices;
    std::vector<std::string> wanted;
    std::atomic<int32_t> routes[kPlayers];
    std::atomic<float> levels[kPlayers];
    bool loaded = false;
};
} // namespace corvel::ui
