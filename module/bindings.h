#pragma once

#include "self_argument.h"

#include <pybind11/pybind11.h>

#include <utility>

namespace qorv {

void bind_algorithm(pybind11::module_ &m);
void bind_spa_calculator(pybind11::module_ &m);

// Wraps a member function in a callable that takes `self` through Self: None or a foreign
// object fits no overload (the library's TypeError), and an object whose native part was
// never built is refused, where a bound member-function pointer would take either as is.
template <class R, class C, class... A> auto on_self(R (C::*method)(A...) const) {
    return [method](Self<const C> self, A... args) -> R {
        return (self.object.*method)(std::forward<A>(args)...);
    };
}
template <class R, class C, class... A> auto on_self(R (C::*method)(A...)) {
    return [method](Self<C> self, A... args) -> R {
        return (self.object.*method)(std::forward<A>(args)...);
    };
}

} // namespace qorv
