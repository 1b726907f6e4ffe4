#pragma once
// MP3 through LAME, which is never linked: libmp3lame is opened at run time, so a machine
// without it still runs Corvel and only lacks MP3. <lame/lame.h> gives the prototypes only.

#include <lame/lame.h>

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace corvel
{
/** The functions Corvel calls in the loaded library; a library lacking any of them is unusable. */
struct LameApi
{
    void* module = nullptr;
    decltype(&::lame_init) lame_init = nullptr;
    decltype(&::lame_set_in_samplerate) lame_set_in_samplerate = nullptr;
    decltype(&::lame_set_out_samplerate) lame_set_out_samplerate = nullptr;
    decltype(&::lame_set_num_channels) lame_set_num_channels = nullptr;
    decltype(&::lame_set_brate) lame_set_brate = nullptr;
    decltype(&::lame_set_quality) lame_set_quality = nullptr;
    decltype(&::lame_set_mode) lame_set_mode = nullptr;
    decltype(&::lame_set_VBR) lame_set_VBR = nullptr;
    decltype(&::lame_set_write_id3tag_automatic) lame_set_write_id3tag_automatic = nullptr;
    decltype(&::lame_init_params) lame_init_params = nullptr;
    decltype(&::lame_encode_buffer_ieee_float) lame_encode_buffer_ieee_float = nullptr;
    decltype(&::lame_encode_flush) lame_encode_flush = nullptr;
    decltype(&::lame_get_lametag_frame) lame_get_lametag_frame = nullptr;
    decltype(&::lame_close) lame_close = nullptr;
    decltype(&::get_lame_version) get_lame_version = nullptr; // required, never called

    LameApi() = default;
    ~LameApi(); // closes the library
    LameApi(const LameApi&) = delete;
    LameApi& operator=(const LameApi&) = delete;
};

/** The library's file name, looked for beside the executable and then on the system's path. */
inline constexpr const char* kLameLibraryName = "libmp3lame.so.0";

/** Opens one library file and resolves every function; null when the file is missing, is a
    folder, does not load, or lacks a function. Not cached: lameApi is the process's copy. */
std::unique_ptr<LameApi> loadLameLibrary(const juce::File& library);

/** The process's one library, loaded at the first call: `path` when it is not empty, else
    "libmp3lame.so.0" beside the executable, else the system's. Later calls return the first
    call's answer whatever path they pass. Safe from any thread. */
const LameApi* lameApi(const juce::String& path = {});

/** True when lameApi() found a usable library. */
bool isMp3Available();

/** LAME's output rate for a take's rate: 32000, 44100 and 48000 stay; other multiples of 11025
    become 44100, everything else 48000. */
int mp3OutputRate(int inputRate);

/** What encodeMp3 answers when `shouldStop` ended it. */
inline constexpr const char* kMp3Stopped = "The MP3 encoding was stopped before it finished.";

/** Encodes a WAV into an MP3 at 320 kbit/s constant rate, quality 2, joint stereo (mono for one
    channel), no ID3 tag, the LAME tag frame written over the first frame. Returns the empty
    text on success, else the message for the musician. `shouldStop`, when given, is asked
    between blocks; once it says yes the encoding ends with kMp3Stopped. */
juce::String encodeMp3(const juce::File& wav, const juce::File& mp3, const std::function<bool()>& shouldStop = {});
} // namespace corvel
