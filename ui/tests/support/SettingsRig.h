#pragma once
// What a settings window is built over, for tests: the routing, an engine and its transport, a
// library, the routing tables, the map registry and the MIDI map. A device manager, when a test
// wants the device pages, is the test's own.

#include "RouterRig.h"

#include "corvel/audio/Engine.h"
#include "corvel/library/TagLibrary.h"
#include "corvel/midi/InputMatrix.h"
#include "corvel/midi/MidiMap.h"
#include "corvel/midi/MidiMatrix.h"
#include "corvel/ui/mapping/MapRegistry.h"
#include "corvel/ui/settings/SettingsWindow.h"

#include <memory>

namespace corvel::test
{
struct SettingsRig
{
    RouterRig routing;
    Engine engine;
    Transport transport;
    ui::TagLibrary library;
    ui::InputMatrix inputs;
    ui::MidiMatrix midiRouting;
    ui::MapRegistry registry;
    ui::MidiMap map;

    std::unique_ptr<ui::SettingsWindow> window(juce::AudioDeviceManager* devices = nullptr)
    {
        return std::make_unique<ui::SettingsWindow>(devices, *routing.router, engine, transport, library, inputs,
                                                    midiRouting, registry, map);
    }
};
} // namespace corvel::test
