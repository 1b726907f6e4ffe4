#pragma once
// Force-included into JUCE's core module, and nowhere else. JUCE's Linux folder listing makes a
// String of each name with a copy sized by the characters it decoded, so a name that is not
// UTF-8 (a Latin-1 "a grave" another program wrote) writes past the end of the heap block: in
// every file chooser, and in every walk through RangedDirectoryIterator or File::findChildFiles.
// JUCE could not open such a file anyway, so its listing leaves these names out, as Corvel's own
// folder walks do. A name alone: <dirent.h> then declares the function in its place, with C
// linkage, and JUCE's calls reach it. JUCE asks that nothing be included ahead of its module.

#define readdir(dir) corvelReaddirUtf8Only(dir)
