#include "corvel/platform/ThreadUrgency.h"

#include <sched.h>

namespace corvel::platform
{
namespace
{
// Low among real-time priorities: JACK and ALSA device threads run far above.
constexpr int kUrgentPriority = 10;
} // namespace

bool setCallingThreadUrgent(bool urgent)
{
    // glibc's pthread_setschedparam takes the thread's lock; the bare call on thread 0 (this
    // one, on Linux) does not.
    sched_param param{};
    param.sched_priority = urgent ? kUrgentPriority : 0;
    return sched_setscheduler(0, urgent ? SCHED_FIFO : SCHED_OTHER, &param) == 0;
}
} // namespace corvel::platform
