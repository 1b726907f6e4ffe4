#include "corvel/ai/ModelRetry.h"

#include <algorithm>

namespace corvel::ui
{
namespace
{
constexpr int kMaxAttempts = 3;
constexpr int kRateLimited = 429;
constexpr int kDefaultRateWaitMs = 4000;
constexpr int kMinRateWaitMs = 2000;
constexpr int kMaxRateWaitMs = 20000;
constexpr int kRetryPauseMs = 700;
} // namespace

std::optional<int> retryWaitMs(const AiCallResult& result, int attempt)
{
    if (attempt >= kMaxAttempts || result.cancelled || result.keyRejected || result.noCredit || result.timedOut)
        return std::nullopt;
    if (result.status == kRateLimited)
    {
        const int asked = result.retryAfterMs > 0 ? result.retryAfterMs : kDefaultRateWaitMs;
        return std::clamp(asked, kMinRateWaitMs, kMaxRateWaitMs);
    }
    if (attempt >= 2)
        return std::nullopt; // an ordinary failure gets one second chance only
    return kRetryPauseMs;
}

bool callWithRetries(const ModelAttempt& attempt, const RetryWait& wait, const std::atomic<bool>& cancelled,
                     juce::String& reply, juce::String& error)
{
    for (int n = 1;; ++n)
    {
        AiCallResult result;
        if (attempt(reply, error, result))
            return true;
        if (cancelled.load())
            return false;
        const std::optional<int> pause = retryWaitMs(result, n);
        if (! pause)
            return false;
        if (! wait(*pause) || cancelled.load())
            return false;
    }
}
} // namespace corvel::ui
