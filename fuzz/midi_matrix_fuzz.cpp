// Arbitrary bytes as "midi-routing.json", the MIDI routing table read at start-up.

#include "FuzzFiles.h"
#include "corvel/midi/MidiMatrix.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    corvel::fuzz::writeInput("midi-routing.json", data, size);
    corvel::ui::MidiMatrix m;
    m.load();
    return 0;
}
