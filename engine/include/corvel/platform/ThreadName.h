#pragma once

namespace corvel::platform
{
/** Names the calling thread as `top -H`, `ps -L` and /proc show it (at most 15 bytes; a longer
    name is cut). One system call, without a lock or an allocation, so an audio thread may call
    it within a block. */
void nameCallingThread(const char* name);
} // namespace corvel::platform
