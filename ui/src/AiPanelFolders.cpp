// The folder side of the SAMPLES page: the chips that narrow the table to one library folder.
#include "corvel/ui/AiPanel.h"

namespace corvel::ui
{
void AiPanel::rebuildChips() {}

void AiPanel::setFolderFilter(const juce::String& folder)
{
    folderFilter = folder;
    refreshRows();
}
} // namespace corvel::ui
