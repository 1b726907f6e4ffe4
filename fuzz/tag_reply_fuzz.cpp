// Arbitrary bytes as a model's tagging reply: the reader must neither crash nor run away, whatever
// the model (or someone between it and us) sends.

#include "corvel/library/TagReply.h"
#include "corvel/library/UserVocab.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const corvel::library::UserVocab vocab = [] {
        corvel::library::UserVocab v;
        v.instruments.push_back({ "juno", 11, { "junobass" } });
        return v;
    }();
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    const auto answers = corvel::library::readTagAnswers(reply, 60, vocab);
    if (answers.size() != 60)
        __builtin_trap();
    return 0;
}
