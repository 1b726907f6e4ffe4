#include "corvel/platform/ThreadUrgency.h"

#include <sched.h>

namespace corvel::platform
{
namespace
{
// Low among real-time priorities: JACK and ALSA device threads run far above.
constexpr int kUrgentPriority = 10;
} // namespace

bool setCallingThreadUrgent(bool urgent) { return setCallingThreadRealtimePriority(urgent ? kUrgentPriority : 0); }

int callingThreadRealtimePriority()
{
    const int policy = sched_getscheduler(0);
    if (policy != SCHED_FIFO && policy != SCHED_RR)
        return 0;
    sched_param param{};
    return sched_getparam(0, &param) == 0 ? param.sched_priority : 0;
}

bool setCallingThreadRealtimePriority(int priority)
{
    // glibc's pthread_setschedparam takes the thread's lock; the bare call on thread 0 (this
    // one, on Linux) does not.
    sched_param param{};
    param.sched_priority = priority > 0 ? priority : 0;
    return sched_setscheduler(0, priority > 0 ? SCHED_FIFO : SCHED_OTHER, &param) == 0;
}
} // namespace corvel::platform
