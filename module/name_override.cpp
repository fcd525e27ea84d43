/*
 * Tells whether an attribute of a type comes from a class bound through pybind11, by walking the
 * method resolution order to the first class that defines it and looking that class up in the
 * registry.
 */
#include "name_override.h"

namespace qorv {

bool is_registered_attribute(pybind11::handle type, const char *attribute) {
    for (const pybind11::handle cls : type.attr("__mro__")) {
        const auto *as_type = reinterpret_cast<PyTypeObject *>(cls.ptr());
        if (as_type->tp_dict == nullptr ||
            PyDict_GetItemString(as_type->tp_dict, attribute) == nullptr) {
            continue;
        }
        // The registry also maps Python subclasses, to the registrations of their bases.
        const auto &registry = pybind11::detail::get_internals().registered_types_py;
        const auto found = registry.find(const_cast<PyTypeObject *>(as_type));
        if (found == registry.end()) {
            return false;
        }
        for (const auto *registration : found->second) {
            if (registration->type == as_type) {
                return true;
            }
        }
        // The first definition settles the answer, since it shadows those further along.
        return false;
    }
    return false;
}

} // namespace qorv
