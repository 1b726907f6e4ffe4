// The MIDI input thread asks the map which notes it takes while the message thread learns,
// assigns and removes note bindings and the open inputs change. Run under ThreadSanitizer by
// tools/test.sh.

#include "corvel/midi/MidiMap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

using corvel::ui::MidiMap;
using corvel::ui::MidiMapType;

TEST(MidiMapStress, NoteBitsStayTrueForBindingsThatNeverChange)
{
    MidiMap map;
    MidiMap::Binding held;
    held.type = MidiMapType::Note;
    held.number = 60;
    map.assign(held, "held"); // every input, never removed

    std::atomic<bool> done{ false };
    std::atomic<int> rounds{ 0 };
    bool heldAlwaysBound = true, freeNeverBound = true;
    int armedSeen = 0;
    std::thread midi([&] {
        for (int i = 0; ! done.load() || i < 100000; ++i)
        {
            const int device = i % MidiMap::kDevices;
            heldAlwaysBound = heldAlwaysBound && map.isNoteBound(device, 60);
            freeNeverBound = freeNeverBound && ! map.isNoteBound(device, 100);
            map.isNoteBound(device, 30 + i % 20);
            armedSeen += map.learnArmed() ? 1 : 0;
        }
    });

    std::vector<MidiMap::Action> out;
    for (int round = 0; round < 20000; ++round)
    {
        const std::string id = "pad" + std::to_string(round % 20);
        map.startLearn(id);
        map.handle({ round % 2, 1, MidiMap::Event::kNote, 30 + round % 20, 100, false }, nullptr, out);
        if (round % 3 == 0)
            map.removeTarget("pad" + std::to_string((round * 7) % 20));
        if (round % 5 == 0)
        {
            map.startLearn("waiting");
            map.cancelLearn();
        }
        if (round % 101 == 0)
            map.setDeviceNames(round % 2 ? std::vector<std::string>{ "Keys", "Pads" } : std::vector<std::string>{});
        rounds.fetch_add(1);
    }
    done = true;
    midi.join();

    EXPECT_TRUE(heldAlwaysBound);
    EXPECT_TRUE(freeNeverBound);
    RecordProperty("armedReads", armedSeen);
}
