#pragma once

#include <pybind11/pybind11.h>

#include <typeinfo>

namespace qorv {

// The object a binding runs on. Taken through this wrapper, a `self` whose native part was
// never built (made by __new__ alone, or used in a subclass's __init__ before the base
// __init__ ran) is refused with a TypeError: the library would otherwise hand the binding
// freshly allocated, unconstructed storage as the object.
template <class C> struct Self { C &object; };

// Throws a TypeError naming the __init__ that was not called when `object`, an instance of
// the class registered for `registered`, has no native part. Anything that is not such an
// instance passes: the library's own conversion then refuses it in the usual way.
void require_native_part(pybind11::handle object, const std::type_info &registered);

} // namespace qorv

namespace pybind11::detail {

template <class C> struct type_caster<qorv::Self<C>> {
    // The same descriptor as `C` itself, so signatures still read `self: _qorv.<Class>`.
    static constexpr auto name = make_caster<C>::name;

    bool load(handle src, bool /*convert*/) {
        qorv::require_native_part(src, typeid(C));
        return object_.load(src, false);
    }

    template <typename> using cast_op_type = qorv::Self<C>;
    explicit operator qorv::Self<C>() { return {cast_op<C &>(object_)}; }

  private:
    make_caster<C> object_;
};

} // namespace pybind11::detail
