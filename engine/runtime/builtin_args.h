// Reading a built-in's arguments by type in the order the macro writes them. The arguments lie
// on the value stack with the last one on top, so a handler that pops them one by one has to
// name them backwards; PopArgs pops them in that order and hands them back in source order:
//
//     const auto [entry, position, line, column] = PopArgs<IntArg, IntArg, IntArg, IntArg>(run);
//
// Each kind pops as the single readers do: an INT with the built-in underflow code, a STR cut
// to its capacity (kMaxString, or the one given).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>

#include "engine/runtime/interpreter.h"

namespace kov::runtime {

struct IntArg
{
    using Type = std::int32_t;
    static Type Pop(Run& run) { return PopArg(run); }
};

template <std::uint16_t Capacity = kMaxString> struct StrArgOf
{
    using Type = std::string;
    static Type Pop(Run& run) { return run.rt.stack.PopString(Capacity); }
};
using StrArg = StrArgOf<>;

namespace detail {

template <typename... Kinds, std::size_t... I>
void PopReversed(Run& run, std::tuple<typename Kinds::Type...>& out, std::index_sequence<I...>)
{
    constexpr std::size_t n = sizeof...(Kinds);
    using List = std::tuple<Kinds...>;
    // The comma operator pops from the last argument to the first.
    ((std::get<n - 1 - I>(out) = std::tuple_element_t<n - 1 - I, List>::Pop(run)), ...);
}

} // namespace detail

template <typename... Kinds> std::tuple<typename Kinds::Type...> PopArgs(Run& run)
{
    std::tuple<typename Kinds::Type...> out;
    detail::PopReversed<Kinds...>(run, out, std::index_sequence_for<Kinds...>{});
    return out;
}

} // namespace kov::runtime
