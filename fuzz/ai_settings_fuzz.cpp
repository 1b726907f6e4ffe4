// Arbitrary bytes as "ai.json", read as the settings window and the model calls read it.

#include "FuzzFiles.h"
#include "corvel/ai/AiSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    corvel::fuzz::writeInput("ai.json", data, size);
    corvel::ui::AiSettings s;
    s.model(corvel::ui::Job::tagger);
    s.model(corvel::ui::Job::producer);
    return 0;
}
