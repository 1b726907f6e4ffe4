#pragma once
// A folder's entries read with the system's own calls. JUCE's Linux folder iterator makes each
// name a juce::String through its unsized UTF-8 conversion, which writes past the end of the
// heap on a name that is not UTF-8 (a Latin-1 "Musique à danser" another program wrote): here
// each name is checked first, and one that is not valid UTF-8 never reaches JUCE. Such a name
// cannot be opened through a juce::File anyway, so it is left out and counted.

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace corvel::platform
{
struct FolderEntries
{
    std::vector<juce::File> files;   // regular files (links followed), in the order the system gives
    std::vector<juce::File> folders; // folders (links followed), without "." and ".."
    int leftOut = 0;                 // names that are not valid UTF-8
    bool opened = false;             // false when the folder could not be read at all
};

/** The entries directly in `folder`; anything but regular files and folders (pipes, sockets,
    devices, links that lead nowhere) is passed over. */
FolderEntries readFolder(const juce::File& folder);

/** Every regular file anywhere under `folder`, links followed, each folder visited once (a link
    back up the tree does not make the walk endless), walked without recursion. `leftOut` counts
    the names that are not valid UTF-8, files and folders alike (a folder's contents are then
    not looked at). `shouldStop`, when given, is asked before each folder and each entry: once it
    says yes the walk ends with what it found so far. */
std::vector<juce::File> filesUnder(const juce::File& folder, int& leftOut,
                                   const std::function<bool()>& shouldStop = {});
} // namespace corvel::platform
