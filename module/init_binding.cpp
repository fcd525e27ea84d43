#include "init_binding.h"
#include "qualified_name.h"

#include <string>

namespace qorv {

namespace py = pybind11;

void build_native_part(py::handle object, const std::type_info &registered,
                       void *(*make)(bool exactly)) {
    const py::detail::type_info *registration = py::detail::get_type_info(registered);
    auto *instance = reinterpret_cast<py::detail::instance *>(object.ptr());
    py::detail::value_and_holder part = instance->get_value_and_holder(registration, false);
    if (part.inst == nullptr) {
        const auto &parts = py::detail::all_type_info(Py_TYPE(object.ptr()));
        const std::string built_by =
            parts.empty() ? std::string{"its own class"} : qualified_name(parts.front()->type);
        throw py::type_error(qualified_name(registration->type) + ".__init__() cannot build " +
                             "this object; it is built by " + built_by + ".__init__()");
    }
    if (part.holder_constructed()) {
        return;
    }
    if (part.value_ptr() != nullptr) {
        registration->dealloc(part);
    }
    part.value_ptr() = make(Py_TYPE(object.ptr()) == registration->type);
    registration->init_instance(instance, nullptr);
}

void run_as_plain_method(py::handle function) {
    const py::handle callable = py::detail::get_function(function);
    py::handle capsule{PyCFunction_GET_SELF(callable.ptr())};
    auto *record =
        py::reinterpret_borrow<py::capsule>(capsule).get_pointer<py::detail::function_record>();
    record->is_constructor = false;
}

} // namespace qorv
