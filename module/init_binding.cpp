/*
 * Turns a registered __init__ into an ordinary method that builds an object's native part itself.
 * At registration, run_as_plain_method puts init_entry in front of the library's dispatcher and
 * keeps that dispatcher in library_dispatcher, which is null until then. A later call enters
 * init_entry, which answers surplus arguments with a TypeError and hands other calls to the
 * dispatcher. From there the registered function reaches build_native_part, which stores the new
 * value and has its holder built.
 */
#include "init_binding.h"
#include "qualified_name.h"

#include <cstddef>
#include <exception>
#include <string>

namespace qorv {

namespace py = pybind11;

namespace {

// The library's dispatcher of the registered __init__, which the method's entry wraps.
PyCFunctionWithKeywords library_dispatcher = nullptr;

// The capsule is the C function's own self object and holds the head of the overload chain. The
// reference is borrowed, so it must not outlive the function.
py::detail::function_record &record_of(PyObject *capsule) {
    return *py::reinterpret_borrow<py::capsule>(capsule)
                .get_pointer<py::detail::function_record>();
}

// The library's text for a constructor call that fits no overload: each signature
// "(self: Class) -> None" as "Class()", then the arguments without self.
std::string incompatible_constructor_arguments(const py::detail::function_record &overloads,
                                               PyObject *args, PyObject *kwargs) {
    std::string message = std::string(overloads.name) +
                          "(): incompatible constructor arguments. The following argument "
                          "types are supported:\n";
    int number = 0;
    for (const py::detail::function_record *overload = &overloads; overload != nullptr;
         overload = overload->next) {
        const std::string signature = overload->signature;
        // For "(self: _qorv.Algorithm) -> None" the prefix takes 7 characters and the parenthesis
        // stands at 22, so the 15 characters between them give "_qorv.Algorithm()".
        const std::size_t self_end = signature.find(')');
        const std::string self_prefix = "(self: ";
        message += "    " + std::to_string(++number) + ". " +
                   signature.substr(self_prefix.size(), self_end - self_prefix.size()) + "()\n";
    }
    const auto repr_of = [](py::handle value) -> std::string {
        try {
            return py::repr(value);
        } catch (const py::error_already_set &) {
            // A failing __repr__ must not replace the message being built, so a placeholder stands
            // in and the loop goes on.
            return "<repr raised Error>";
        }
    };
    message += "\nInvoked with: ";
    const Py_ssize_t count = PyTuple_GET_SIZE(args);
    // Item 0 is self, which the message leaves out.
    for (Py_ssize_t i = 1; i < count; ++i) {
        message += (i > 1 ? ", " : "") + repr_of(PyTuple_GET_ITEM(args, i));
    }
    if (kwargs != nullptr && PyDict_GET_SIZE(kwargs) > 0) {
        message += count > 1 ? "; kwargs: " : "kwargs: ";
        bool first = true;
        for (const auto &[key, value] : py::reinterpret_borrow<py::dict>(kwargs)) {
            message +=
                (first ? "" : ", ") + py::str(key).cast<std::string>() + "=" + repr_of(value);
            first = false;
        }
    }
    return message;
}

// __init__ takes nothing besides self: any other argument given to an instance of the class
// fits no overload. Every other call goes to the library's dispatcher as it is.
PyObject *init_entry(PyObject *capsule, PyObject *args, PyObject *kwargs) {
    const py::detail::function_record &overloads = record_of(capsule);
    const Py_ssize_t count = PyTuple_GET_SIZE(args);
    const bool extra = count > 1 || (kwargs != nullptr && PyDict_GET_SIZE(kwargs) > 0);
    // The count is tested before item 0 is read, so an empty tuple goes to the dispatcher.
    if (!extra || count == 0 ||
        !PyObject_TypeCheck(PyTuple_GET_ITEM(args, 0),
                            reinterpret_cast<PyTypeObject *>(overloads.scope.ptr()))) {
        return library_dispatcher(capsule, args, kwargs);
    }
    // The interpreter calls this entry as a C function, so the exceptions caught here become
    // Python errors, which the null result announces.
    try {
        const std::string message = incompatible_constructor_arguments(overloads, args, kwargs);
        PyErr_SetString(PyExc_TypeError, message.c_str());
    } catch (py::error_already_set &error) {
        error.restore();
    } catch (const std::exception &error) {
        PyErr_SetString(PyExc_RuntimeError, error.what());
    }
    return nullptr;
}

} // namespace

void build_native_part(py::handle object, const std::type_info &registered,
                       void *(*make)(bool exactly)) {
    const py::detail::type_info *registration = py::detail::get_type_info(registered);
    auto *instance = reinterpret_cast<py::detail::instance *>(object.ptr());
    // With false, an object lacking a part for this class yields an empty result instead of an
    // exception, which leaves room for the clearer message below.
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
    // A value without a holder belongs to a construction that did not finish; it is released
    // before its pointer is overwritten.
    if (part.value_ptr() != nullptr) {
        registration->dealloc(part);
    }
    // The pointer must be stored first, because init_instance builds the holder from it.
    part.value_ptr() = make(Py_TYPE(object.ptr()) == registration->type);
    registration->init_instance(instance, nullptr);
}

void run_as_plain_method(py::handle function) {
    const py::handle callable = py::detail::get_function(function);
    py::handle capsule{PyCFunction_GET_SELF(callable.ptr())};
    py::detail::function_record &record = record_of(capsule.ptr());
    record.is_constructor = false;
    // A METH_KEYWORDS entry is stored as a PyCFunction; the cast goes through void (*)().
    using any_function = void (*)();
    const auto entry = reinterpret_cast<PyCFunction>(reinterpret_cast<any_function>(init_entry));
    // Without this test a second run on the same function would save init_entry as its own
    // dispatcher, and calls would recurse without end.
    if (record.def->ml_meth != entry) {
        library_dispatcher = reinterpret_cast<PyCFunctionWithKeywords>(
            reinterpret_cast<any_function>(record.def->ml_meth));
        record.def->ml_meth = entry;
    }
}

} // namespace qorv
