// The live side's completeness, checked once when this file compiles: every row kFields applies
// has exactly one live member in kLiveFields, and nothing else has.
#include "corvel/audio/PlayerLiveFields.h"

#include <cstddef>
#include <iterator>
#include <tuple>
#include <type_traits>
#include <utility>

namespace corvel::playerfields
{
namespace detail
{
constexpr size_t appliedRows()
{
    size_t n = 0;
    for (const Field& field : kFields)
        n += field.applied != kNotLive ? 1 : 0;
    return n;
}

template <typename A, typename B>
constexpr bool sameSaved(const A& a, const B& b)
{
    if constexpr (std::is_same_v<decltype(a.saved), decltype(b.saved)>)
        return a.saved == b.saved;
    else
        return false;
}

template <typename Row>
constexpr size_t timesListed(const Row& row)
{
    return std::apply([&](const auto&... other) { return (size_t(0) + ... + (sameSaved(row, other) ? 1 : 0)); },
                      kLiveFields);
}

constexpr bool eachAppliedRowOnce()
{
    return std::apply(
        [](const auto&... row) { return (true && ... && (row.applied != kNotLive && timesListed(row) == 1)); },
        kLiveFields);
}
} // namespace detail

// Every row that applyTo copies is here once, and nothing else: the saved rows that say
// kNotLive have no live member.
static_assert(std::tuple_size_v<decltype(kLiveFields)> == detail::appliedRows(),
              "each applied row of kFields needs its live member here");
static_assert(detail::eachAppliedRowOnce(), "a live row names a field kFields does not apply, or one twice");
} // namespace corvel::playerfields
