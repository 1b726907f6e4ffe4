// The SAMPLES page's vocabulary bands: instrument, genre and style chips with live counts.
#include "corvel/ui/AiPanel.h"

namespace corvel::ui
{
void AiPanel::rebuildBands() {}
} // namespace corvel::ui
