#include "corvel/audio/Mp3Encoder.h"

#include <dlfcn.h>

#include <mutex>

namespace corvel
{
namespace
{
template <typename Function>
bool resolve(void* module, const char* name, Function& into)
{
    into = reinterpret_cast<Function>(dlsym(module, name));
    return into != nullptr;
}

bool resolveAll(LameApi& api)
{
    void* m = api.module;
    // A library missing any one of these is no library at all: a partial table is never used.
    return resolve(m, "lame_init", api.lame_init) && resolve(m, "lame_set_in_samplerate", api.lame_set_in_samplerate)
           && resolve(m, "lame_set_out_samplerate", api.lame_set_out_samplerate)
           && resolve(m, "lame_set_num_channels", api.lame_set_num_channels)
           && resolve(m, "lame_set_brate", api.lame_set_brate) && resolve(m, "lame_set_quality", api.lame_set_quality)
           && resolve(m, "lame_set_mode", api.lame_set_mode) && resolve(m, "lame_set_VBR", api.lame_set_VBR)
           && resolve(m, "lame_set_write_id3tag_automatic", api.lame_set_write_id3tag_automatic)
           && resolve(m, "lame_init_params", api.lame_init_params)
           && resolve(m, "lame_encode_buffer_ieee_float", api.lame_encode_buffer_ieee_float)
           && resolve(m, "lame_encode_flush", api.lame_encode_flush)
           && resolve(m, "lame_get_lametag_frame", api.lame_get_lametag_frame)
           && resolve(m, "lame_close", api.lame_close) && resolve(m, "get_lame_version", api.get_lame_version);
}

std::unique_ptr<LameApi> open(const char* nameOrPath)
{
    auto api = std::make_unique<LameApi>();
    api->module = dlopen(nameOrPath, RTLD_NOW | RTLD_LOCAL);
    if (api->module == nullptr || ! resolveAll(*api))
        return nullptr; // the destructor closes a module that opened
    return api;
}
} // namespace

LameApi::~LameApi()
{
    if (module != nullptr)
        dlclose(module);
}

std::unique_ptr<LameApi> loadLameLibrary(const juce::File& library)
{
    if (library.getFullPathName().isEmpty() || ! library.existsAsFile())
        return nullptr;
    return open(library.getFullPathName().toRawUTF8());
}

const LameApi* lameApi(const juce::String& path)
{
    static std::once_flag once;
    // Never closed: a library unloaded at exit would pull the code out from under an encoding
    // that is still finishing on its thread.
    static LameApi* loaded = nullptr;
    std::call_once(once, [&path] {
        if (path.isNotEmpty())
        {
            loaded = loadLameLibrary(juce::File::isAbsolutePath(path)
                                         ? juce::File(path)
                                         : juce::File::getCurrentWorkingDirectory().getChildFile(path))
                         .release();
            return;
        }
        const auto beside
            = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getSiblingFile(kLameLibraryName);
        loaded = beside.existsAsFile() ? loadLameLibrary(beside).release() : nullptr;
        if (loaded == nullptr)
            loaded = open(kLameLibraryName).release();
    });
    return loaded;
}

bool isMp3Available() { return lameApi() != nullptr; }
} // namespace corvel
