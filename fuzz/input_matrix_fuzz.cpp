// Arbitrary bytes as "inputs.json", the audio-input routing table read at start-up.

#include "FuzzFiles.h"
#include "corvel/midi/InputMatrix.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    corvel::fuzz::writeInput("inputs.json", data, size);
    corvel::ui::InputMatrix m;
    m.load();
    for (int p = 0; p < corvel::ui::InputMatrix::kPlayers; ++p)
        m.route(p);
    return 0;
}
