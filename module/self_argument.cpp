/*
 * Refuses an object whose C++ part was never built, going by the holder flag that pybind11 keeps
 * for each registered base of an instance.
 */
#include "self_argument.h"
#include "qualified_name.h"

#include <string>

namespace qorv {

namespace py = pybind11;

void require_native_part(py::handle object, const std::type_info &registered) {
    const py::detail::type_info *registration = py::detail::get_type_info(registered);
    if (registration == nullptr || !PyObject_TypeCheck(object.ptr(), registration->type)) {
        return;
    }
    // The cast holds only after the type check above, since other Python objects do not have
    // pybind11's instance layout.
    auto *instance = reinterpret_cast<py::detail::instance *>(object.ptr());
    for (const auto &part : py::detail::values_and_holders(instance)) {
        if (!part.holder_constructed()) {
            throw py::type_error(qualified_name(part.type->type) +
                                 ".__init__() was not called on this object");
        }
    }
}

} // namespace qorv
