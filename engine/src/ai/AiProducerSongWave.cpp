#include "corvel/ai/AiProducer.h"

namespace corvel::ui
{
void AiProducer::launchSongWave()
{
    // No song calls are made yet: the song's roles and fill role are consumed as if their wave
    // had run, so the build still ends exactly once.
    songRoles.clear();
    fillRole = -1;
    endBuild();
}
} // namespace corvel::ui
