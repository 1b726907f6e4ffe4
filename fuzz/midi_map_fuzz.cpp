// Arbitrary bytes as "midi-map.json", the controller bindings read at start-up; whatever was
// read is then driven by a few events, described, written and read back.

#include "FuzzFiles.h"
#include "corvel/midi/MidiMap.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    corvel::fuzz::writeInput("midi-map.json", data, size);
    corvel::ui::MidiMap m;
    m.load();
    m.setDeviceNames({ "Pads" });
    std::vector<corvel::ui::MidiMap::Action> actions;
    const auto current = [](const std::string&) { return 0.5f; };
    for (const auto& b : m.bindings())
    {
        corvel::ui::MidiMap::Event e;
        e.channel = b.channel;
        e.type = int32_t(b.type);
        e.number = b.number;
        for (const int value : { 0, 1, 64, 127 })
        {
            e.value = value;
            m.handle(e, current, actions);
        }
        (void) corvel::ui::MidiMap::describe(b);
    }
    if (m.save())
    {
        corvel::ui::MidiMap again;
        again.load();
        // What was written reads back whole (unless it outgrew the reader's size limit).
        if (again.loaded() && again.bindings().size() != m.bindings().size())
            __builtin_trap();
    }
    return 0;
}
