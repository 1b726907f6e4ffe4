#pragma once
// A MIDI router on fake ports with 24 live players, a transport and a note recorder, as the
// rig would hold them.

#include "FakeMidiPorts.h"
#include "corvel/audio/InputRecorder.h"
#include "corvel/audio/PlayerState.h"
#include "corvel/audio/Transport.h"
#include "corvel/midi/MidiRouter.h"

#include <array>
#include <memory>
#include <vector>

namespace corvel::test
{
struct RouterRig
{
    Transport transport;
    std::unique_ptr<std::array<PlayerState, kPlayerCount>> states
        = std::make_unique<std::array<PlayerState, kPlayerCount>>();
    InputRecorder recorder;
    std::shared_ptr<MidiPortLog> log;
    std::shared_ptr<std::atomic<double>> clock;
    FakeMidiPorts* ports = nullptr; // owned by the router; tests plug and unplug devices through it
    std::unique_ptr<ui::MidiRouter> router;

    explicit RouterRig(const juce::StringArray& inputs = { "Keys", "Pads" },
                       const juce::StringArray& outputs = { "Synth" }, const juce::StringArray& refusing = {})
    {
        auto owned = std::make_unique<FakeMidiPorts>();
        ports = owned.get();
        ports->inputs = inputs;
        ports->outputs = outputs;
        ports->refusing = refusing;
        log = ports->log;
        clock = ports->clock;
        ui::MidiRouter::Players players{};
        for (size_t i = 0; i < players.size(); ++i)
            players[i] = &(*states)[i];
        router = std::make_unique<ui::MidiRouter>(transport, players, &recorder, std::move(owned));
    }

    PlayerState& player(int i) { return (*states)[size_t(i)]; }

    /** Takes everything waiting in the player's event queue, as the audio thread would. */
    std::vector<PlayerEvent> drain(int i)
    {
        std::vector<PlayerEvent> out;
        PlayerEvent e;
        while (player(i).events.pop(e))
            out.push_back(e);
        return out;
    }

    /** The players that have an event waiting, each drained. */
    std::vector<int> playersWithEvents(uint8_t type)
    {
        std::vector<int> found;
        for (int i = 0; i < kPlayerCount; ++i)
        {
            bool any = false;
            for (const auto& e : drain(i))
                any = any || e.type == type;
            if (any)
                found.push_back(i);
        }
        return found;
    }
};
} // namespace corvel::test
