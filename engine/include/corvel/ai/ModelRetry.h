#pragma once
// The retry policy of the producer's model calls: rate limits are waited out as the service asks,
// within bounds; any other failure is tried once more after a short pause; a refused key, an
// empty account or a time-out end the call at once. At most three attempts.

#include "corvel/ai/ModelCall.h"

#include <atomic>
#include <functional>
#include <optional>

namespace corvel::ui
{
/** One attempt: true with the reply, false with the error text and the result filled. */
using ModelAttempt = std::function<bool(juce::String& reply, juce::String& error, AiCallResult& result)>;

/** Blocks the calling thread for the wait; false when the call was cancelled meanwhile. */
using RetryWait = std::function<bool(int milliseconds)>;

/** The wait before the next attempt after failed attempt `attempt` (1-based), or nothing when
    the failure is final. */
std::optional<int> retryWaitMs(const AiCallResult& result, int attempt);

/** Runs the attempts under the policy. `cancelled` is read between attempts; what the caller
    gets on failure is the last attempt's own error text. */
bool callWithRetries(const ModelAttempt& attempt, const RetryWait& wait, const std::atomic<bool>& cancelled,
                     juce::String& reply, juce::String& error);
} // namespace corvel::ui
