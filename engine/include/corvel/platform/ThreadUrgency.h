#pragma once

namespace corvel::platform
{
/** Moves the calling thread to real-time first-in-first-out scheduling at a low priority (below
    an audio device's own thread), or back to ordinary scheduling. One system call on the calling
    thread, without a lock or an allocation, so it may be made within an audio block. False when
    the system refuses. */
bool setCallingThreadUrgent(bool urgent);

/** The calling thread's real-time priority, 0 when it runs with ordinary scheduling. Two system
    calls, no lock, no allocation. */
int callingThreadRealtimePriority();

/** Real-time first-in-first-out scheduling at `priority` (1..99), or ordinary scheduling for 0.
    False when the system refuses. */
bool setCallingThreadRealtimePriority(int priority);
} // namespace corvel::platform
