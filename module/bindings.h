#pragma once

#include <pybind11/pybind11.h>

#include <utility>

namespace qorv {

void bind_algorithm(pybind11::module_ &m);
void bind_spa_calculator(pybind11::module_ &m);

// Wraps a member function in a callable that takes `self` by reference. A reference refuses
// None (the library then tries the next overload and ends in its TypeError), where a pointer
// `self`, as a bound member-function pointer has, would be handed over as null.
template <class R, class C, class... A> auto on_self(R (C::*method)(A...) const) {
    return [method](const C &self, A... args) -> R {
        return (self.*method)(std::forward<A>(args)...);
    };
}
template <class R, class C, class... A> auto on_self(R (C::*method)(A...)) {
    return [method](C &self, A... args) -> R { return (self.*method)(std::forward<A>(args)...); };
}

} // namespace qorv
