#include "corvel/session/SessionData.h"

#include <algorithm>

namespace corvel
{
int pairedPlayerCount(const SessionData& a, const SessionData& b)
{
    return (int) std::min<size_t>({ (size_t) kPlayerCount, a.players.size(), b.players.size() });
}
} // namespace corvel
