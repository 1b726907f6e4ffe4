#pragma once
// For targets whose reader takes a file: one private app-data folder per fuzzing process (the
// musician's own settings are never touched), and the input written into a file in it.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace corvel::fuzz
{
/** The app-data folder, made on first use under a fresh temporary folder and removed at exit. */
inline juce::File appData()
{
    static const juce::File folder = [] {
        // In memory where the system offers it: a file per input on disk would be most of the time.
        static char base[] = "/dev/shm/corvel-fuzz-XXXXXX";
        if (mkdtemp(base) == nullptr)
        {
            std::memcpy(base, "/tmp/corvel-fuzz-XXXXXX", sizeof("/tmp/corvel-fuzz-XXXXXX"));
            if (mkdtemp(base) == nullptr)
                std::abort();
        }
        setenv("XDG_CONFIG_HOME", base, 1);
        setenv("CORVEL_NO_KEYCHAIN", "1", 1);
        std::atexit([] { juce::File(base).deleteRecursively(); });
        const auto f = juce::File(base).getChildFile("Corvel");
        f.createDirectory();
        return f;
    }();
    return folder;
}

/** The input as the whole content of `name` in the app-data folder. Written with stdio, which,
    unlike juce::FileOutputStream's flush, never waits for the disk. */
inline juce::File writeInput(const char* name, const uint8_t* data, size_t size)
{
    const auto file = appData().getChildFile(name);
    std::FILE* out = std::fopen(file.getFullPathName().toRawUTF8(), "wb");
    if (out == nullptr || std::fwrite(data, 1, size, out) != size || std::fclose(out) != 0)
        std::abort();
    return file;
}
/** The first file extension of each audio format Corvel decodes (".wav", ".aiff", ".flac",
    ".ogg"): JUCE picks a file's reader by its extension, so an input under each of them in turn
    reaches every decoder. */
inline const juce::StringArray& sampleExtensions()
{
    static const juce::StringArray extensions = [] {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        juce::StringArray list;
        for (int i = 0; i < formats.getNumKnownFormats(); ++i)
            list.addIfNotAlreadyThere(formats.getKnownFormat(i)->getFileExtensions()[0]);
        return list;
    }();
    return extensions;
}
} // namespace corvel::fuzz
