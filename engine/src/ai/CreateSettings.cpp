#include "corvel/ai/CreateSettings.h"

namespace corvel::ui
{
bool CreateSettings::isDefault() const
{
    if (! keepBpm || ! keepKey || song)
        return false;
    for (const Slot& s : slots)
        if (! s.on || s.mode != CreateMode::Ai || s.family >= 0 || s.instrument >= 0 || s.anyInstrument)
            return false;
    return true;
}
} // namespace corvel::ui
