#pragma once
// The recent projects as the main window records them in "recent-projects.txt" in the
// application-data folder: one path a line, the newest first. The File menu's Open Recent and
// the PROJECTS page read the list here alike.

#include "corvel/io/SmallText.h"

#include <juce_core/juce_core.h>

namespace corvel::project
{
/** "recent-projects.txt" in the application-data folder (empty without one). */
juce::File recentProjectsFile();

/** The first io::kRecentProjectsKept paths of the file; an outsized file is read only that far. */
juce::StringArray readRecentProjects();

/** The label of a recent project: its file name without the last extension. */
juce::String recentLabel(const juce::String& path);

/** An absolute path to a file that is there (not a folder). */
bool isOpenable(const juce::String& path);
} // namespace corvel::project
