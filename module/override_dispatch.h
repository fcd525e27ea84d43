#pragma once

#include "override_lookup.h"

#include <pybind11/pybind11.h>

#include <optional>
#include <typeinfo>

namespace qorv {

// The dispatch of one virtual operation of `self` to its Python override: takes the
// interpreter lock, looks the override up in the registration of `Registered`, calls it
// without arguments and converts its result to `Result` (the library's cast error when it
// does not convert). Empty when there is no override; the lock is given back before the
// caller's fallback runs. An exception raised by the override passes through unchanged.
template <class Result, class Registered>
std::optional<Result> call_override(const Registered *self, const char *operation, Bound bound) {
    const pybind11::gil_scoped_acquire gil;
    const RecursionLevel level;
    const pybind11::function override =
        find_override(self, pybind11::detail::get_type_info(typeid(Registered)), operation, bound);
    if (!override) {
        return std::nullopt;
    }
    return override().template cast<Result>();
}

} // namespace qorv
