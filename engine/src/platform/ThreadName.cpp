#include "corvel/platform/ThreadName.h"

#include <sys/prctl.h>

namespace corvel::platform
{
void nameCallingThread(const char* name)
{
    // The kernel keeps 16 bytes with the terminating zero and cuts a longer name itself;
    // pthread_setname_np would refuse it instead.
    ::prctl(PR_SET_NAME, name, 0, 0, 0);
}
} // namespace corvel::platform
