#pragma once
// Everything the AI tagger sends to the model: which files of a library folder are tagged, the
// system prompt (built once per run), and the text of one batch, where each file is the words of
// its folder and name with what the row already knows in the answer's own short keys. Pure
// functions apart from the home-folder lookup and the directory walk; any thread may call them.

#include "corvel/library/SampleTags.h"
#include "corvel/library/UserVocab.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace corvel::ui
{
/** Full paths of the audio files anywhere under the folder, sorted without regard to case;
    empty when the folder does not exist. `shouldStop`, when given, is asked before every entry:
    once it says yes the walk ends with what it found so far. Names that are not valid UTF-8
    (files and folders) are left out, with one log line giving their count. */
juce::StringArray listAudioFiles(const juce::String& folder, const std::function<bool()>& shouldStop = {});

/** The words of a file's name, without its extension. */
juce::String fileWords(const juce::String& path);

/** The words of a file's folder for the batch's folder lines, led by the library folder's own
    name; the folders above the library folder and the home folder's own path stay out. */
juce::String folderWords(const juce::String& folder, const juce::String& root);

/** The words of a path as the model sees them, for the prompt dump. */
juce::String wordsSentFor(const juce::String& path, const juce::String& root);

/** The user text of one batch: paths[i] and rows[i] are file i + 1. */
juce::String taggerBatchText(const std::vector<juce::String>& paths,
                             const std::vector<corvel::library::SampleTags>& rows, const juce::String& root);

juce::String taggerSystemPrompt(const corvel::library::UserVocab& vocab);

/** The instrument section of the system prompt: starts with a line feed, ends without one. */
juce::String taggerInstrumentLines(const corvel::library::UserVocab& vocab);

/** The instrument's name as the model answers it ("keys_piano"); empty outside 0..17. */
juce::String taggerInstrumentName(int index);

/** The eighteen answer names, then the musician's instruments, joined by ",". */
juce::String taggerInstrumentList(const corvel::library::UserVocab& vocab);

/** The style words joined by ",". */
juce::String taggerStyleList();
} // namespace corvel::ui
