#pragma once

#include "text_argument.h"

#include <pybind11/pybind11.h>

#include <string>
#include <typeinfo>

namespace qorv {

// True when the first class in `type`'s method resolution order whose own dictionary holds
// `attribute` is a class registered with the binding library itself (not a Python subclass).
bool is_registered_attribute(pybind11::handle type, const char *attribute);

// The Python override of the read-only property `name` for `self`, searched in the
// registration of `Registered`, or a null function. `name` is a property of the registered
// classes: the standard lookup would evaluate it, calling the native `name` of this same
// object again, so a `name` that resolves to a registered class's own is no override.
template <class Registered> pybind11::function name_override(const Registered *self) {
    const auto *registration = pybind11::detail::get_type_info(typeid(Registered));
    if (registration == nullptr) {
        return {};
    }
    const pybind11::handle owner = pybind11::detail::get_object_handle(self, registration);
    if (!owner || is_registered_attribute(pybind11::type::handle_of(owner), "name")) {
        return {};
    }
    return pybind11::get_override(self, "name");
}

// Converts what a `name` override returned: a str or bytes, or the library's cast error.
inline std::string name_from(const pybind11::object &result) { return result.cast<Text>().value; }

} // namespace qorv
