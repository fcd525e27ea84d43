#include "override_lookup.h"

#include <frameobject.h>
#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <utility>

namespace qorv {

namespace py = pybind11;

namespace {

// True when the first class in `type`'s method resolution order whose own dictionary holds
// `attribute` is a class registered with the binding library (not a Python subclass). The
// order is the type's own tp_mro, which a metaclass cannot fake as it can `__mro__`.
bool is_registered_attribute(PyTypeObject *type, const char *attribute) {
    PyObject *order = type->tp_mro;
    if (order == nullptr || PyTuple_Check(order) == 0) {
        return false;
    }
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(order); ++i) {
        PyObject *entry = PyTuple_GET_ITEM(order, i);
        if (PyType_Check(entry) == 0) {
            continue;
        }
        auto *cls = reinterpret_cast<PyTypeObject *>(entry);
        if (cls->tp_dict == nullptr || PyDict_GetItemString(cls->tp_dict, attribute) == nullptr) {
            continue;
        }
        // The registry also maps Python subclasses, to the registrations of their bases.
        const auto &registry = py::detail::get_internals().registered_types_py;
        const auto found = registry.find(cls);
        if (found == registry.end()) {
            return false;
        }
        for (const auto *registration : found->second) {
            if (registration->type == cls) {
                return true;
            }
        }
        return false;
    }
    return false;
}

// True when the innermost running Python function bears the operation's name and has this
// object as its first argument: an override calling the native operation on itself, through
// super() or the base class's binding, reaches the native code, not itself again.
bool called_from_own_override(py::handle self, const char *operation) {
    PyFrameObject *frame = PyThreadState_GetFrame(PyThreadState_Get());
    if (frame == nullptr) {
        return false;
    }
    const auto frame_ref = py::reinterpret_steal<py::object>(reinterpret_cast<PyObject *>(frame));
    PyCodeObject *code = PyFrame_GetCode(frame);
    const auto code_ref = py::reinterpret_steal<py::object>(reinterpret_cast<PyObject *>(code));
    if (code->co_argcount == 0 ||
        PyUnicode_CompareWithASCIIString(code->co_name, operation) != 0) {
        return false;
    }
    PyObject *locals = PyEval_GetLocals();
    if (locals == nullptr || PyDict_Check(locals) == 0) {
        PyErr_Clear();
        return false;
    }
    PyObject *first = PyTuple_GET_ITEM(code->co_varnames, 0);
    PyObject *caller = PyDict_GetItemWithError(locals, first);
    if (caller == nullptr) {
        PyErr_Clear();
        return false;
    }
    return caller == self.ptr();
}

// The lowest stack address down to which a dispatch may still start on this thread: a margin
// above the end of the thread's stack, enough to raise and unwind. 0 where it is unknown.
std::uintptr_t stack_floor() {
    constexpr std::size_t margin = 256 * 1024;
    thread_local const std::uintptr_t floor = [] {
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) != 0) {
            return std::uintptr_t{0};
        }
        void *lowest = nullptr;
        std::size_t size = 0;
        const int got = pthread_attr_getstack(&attributes, &lowest, &size);
        pthread_attr_destroy(&attributes);
        return got == 0 && size > 2 * margin ? reinterpret_cast<std::uintptr_t>(lowest) + margin
                                             : std::uintptr_t{0};
    }();
    return floor;
}

} // namespace

py::function find_override(const void *self, const py::detail::type_info *registered,
                           const char *operation, Bound bound) {
    if (registered == nullptr) {
        return {};
    }
    const py::handle owner = py::detail::get_object_handle(self, registered);
    if (!owner) {
        return {};
    }
    PyTypeObject *type = Py_TYPE(owner.ptr());
    auto key = std::make_pair(reinterpret_cast<const PyObject *>(type), operation);
    auto &not_overridden = py::detail::get_internals().inactive_override_cache;
    if (not_overridden.find(key) != not_overridden.end()) {
        return {};
    }
    if (bound == Bound::property && is_registered_attribute(type, operation)) {
        return {};
    }
    PyObject *attribute = PyObject_GetAttrString(owner.ptr(), operation);
    if (attribute == nullptr) {
        if (PyErr_ExceptionMatches(PyExc_RecursionError) != 0) {
            throw py::error_already_set();
        }
        PyErr_Clear();
        return {};
    }
    // Not callable: the library's TypeError for an object that is not a function.
    py::function override = py::reinterpret_steal<py::object>(attribute);
    if (override.is_cpp_function()) {
        not_overridden.insert(std::move(key));
        return {};
    }
    if (called_from_own_override(owner, operation)) {
        return {};
    }
    return override;
}

RecursionLevel::RecursionLevel() {
    // The interpreter's limit can be set above what the native stack holds, with frames of
    // the dispatch in between: the stack's own end counts as the limit too.
    if (reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) < stack_floor()) {
        PyErr_SetString(PyExc_RecursionError,
                        "maximum recursion depth exceeded while calling a Python object");
        throw py::error_already_set();
    }
    if (Py_EnterRecursiveCall(" while calling a Python object") != 0) {
        throw py::error_already_set();
    }
}

RecursionLevel::~RecursionLevel() { Py_LeaveRecursiveCall(); }

} // namespace qorv
