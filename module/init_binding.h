#pragma once

#include <pybind11/pybind11.h>

#include <type_traits>
#include <typeinfo>

namespace qorv {

// The object whose __init__ runs: any instance of the class registered for `C`.
template <class C> struct Initialising { pybind11::handle object; };

// Builds the native part of `object` for the class registered as `registered`, made by
// `make(exactly)` (`exactly`: the object's type is that registered class itself). A second
// __init__ leaves a built object as it is. An object of another registered class (an
// SPACalculator handed to Algorithm.__init__) is refused with a TypeError.
void build_native_part(pybind11::handle object, const std::type_info &registered,
                       void *(*make)(bool exactly));

// Makes the registered __init__ an ordinary method. The library's constructor path checks
// `self` against the class before any of our code runs, and aborts the process when `self`
// is an instance of a derived registered class; build_native_part does that check instead.
// A call with arguments on an instance of the class still gets the library's constructor
// message ("incompatible constructor arguments"), which it keeps for constructors.
void run_as_plain_method(pybind11::handle function);

// Registers `__init__` (no arguments) on `cls`: it builds `Alias`, the override-dispatch
// subclass, for instances of Python subclasses, and `Class` itself for instances of exactly
// the registered class, unless `Class` is abstract. The object is value-initialised.
template <class Class, class Alias, class... Options>
void def_init(pybind11::class_<Class, Options...> &cls) {
    cls.def("__init__", [](Initialising<Class> self) {
        build_native_part(self.object, typeid(Class), [](bool exactly) -> void * {
            if constexpr (!std::is_abstract_v<Class>) {
                if (exactly) {
                    return static_cast<Class *>(new Class());
                }
            }
            return static_cast<Class *>(new Alias());
        });
    });
    run_as_plain_method(cls.attr("__init__"));
}

} // namespace qorv

namespace pybind11::detail {

template <class C> struct type_caster<qorv::Initialising<C>> {
    PYBIND11_TYPE_CASTER(qorv::Initialising<C>, make_caster<C>::name);

    bool load(handle src, bool /*convert*/) {
        const type_info *registration = get_type_info(typeid(C));
        if (registration == nullptr || !PyObject_TypeCheck(src.ptr(), registration->type)) {
            return false;
        }
        value.object = src;
        return true;
    }
};

} // namespace pybind11::detail
