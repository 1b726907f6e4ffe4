#pragma once
// A quit always ends. Once a quit has begun (a quit signal taken up, File > Exit, the window's
// close button), an orderly shutdown that hangs (an audio server that no longer answers keeps
// its device from closing; a thread that never stops) would leave a window-less process
// behind for good, holding the single-instance lock. The limit starts a watcher when the quit
// begins; when the process is still there once the limit has passed, the watcher says which
// step of the shutdown was still running and ends the process the way a kill would. What that
// leaves (the running sentinel, a take in the temporary folder) is what the next start
// recovers from after a kill.

#include <functional>

namespace corvel::platform::shutdown
{
inline constexpr int kLimitMs = 10000;

/** Starts the limit, once per process (a later call keeps the first deadline). When the process
    is still there `limitMs` after this call, `beforeEnd` (on a thread of its own, given half a
    second at most: what hangs may hold what it needs) is told the step under way, then the
    process ends: as the signal's default would end it when `signal` is above 0, else with exit
    status 1. */
void arm(int limitMs, int signal, std::function<void(const char* step)> beforeEnd);

/** Names the step of the shutdown now under way, for the watcher's last word: a text that
    lives as long as the process ("closing the audio device"). */
void step(const char* what);
} // namespace corvel::platform::shutdown
