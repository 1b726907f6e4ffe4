// The table's completeness, checked once when this file compiles: every member of PlayerSettings
// has exactly one row in kFields.
#include "corvel/session/PlayerFields.h"

#include <cstddef>
#include <iterator>
#include <tuple>
#include <type_traits>
#include <utility>

namespace corvel::playerfields
{
namespace detail
{
// C++17 has no reflection, but it can count an aggregate's members: braces with one more
// initialiser than there are members do not compile. Each initialiser converts to any type.
struct AnyMember
{
    template <typename T>
    operator T() const; // never called: only looked at in unevaluated braces
};

template <typename T, typename Initialisers, typename = void>
struct BracesFit : std::false_type
{
};

template <typename T, size_t... I>
struct BracesFit<T, std::index_sequence<I...>, std::void_t<decltype(T{ (void(I), AnyMember{})... })>> : std::true_type
{
};

template <typename T, size_t N = 0>
constexpr size_t memberCount()
{
    if constexpr (BracesFit<T, std::make_index_sequence<N + 1>>::value)
        return memberCount<T, N + 1>();
    else
        return N;
}

constexpr bool eachMemberOnce()
{
    for (size_t i = 0; i < std::size(kFields); ++i)
        for (size_t j = i + 1; j < std::size(kFields); ++j)
            if (kFields[i].member == kFields[j].member)
                return false;
    return true;
}
} // namespace detail

static_assert(std::is_aggregate_v<PlayerSettings>, "the member count below needs PlayerSettings to be an aggregate");
static_assert(detail::memberCount<PlayerSettings>() == std::size(kFields),
              "a new member of PlayerSettings needs a row in kFields");
static_assert(detail::eachMemberOnce(), "a member of PlayerSettings has two rows in kFields");
} // namespace corvel::playerfields
