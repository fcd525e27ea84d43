#pragma once

#include <pybind11/pybind11.h>

namespace qorv {

// What kind of member of the registered classes an operation is bound as.
enum class Bound { method, property };

// The Python override of `operation` for the native object `self`, searched in the
// registration `registered`, or a null function. The library's own lookup, with two mends:
// a RecursionError raised while the attribute is read is passed on instead of being taken
// for "no override", and the module's own property is recognised by the type's real method
// resolution order. A property of the registered classes is never evaluated here: that
// would call the native operation of this same object again.
pybind11::function find_override(const void *self, const pybind11::detail::type_info *registered,
                                 const char *operation, Bound bound);

// One level of the interpreter's recursion depth, held while an override is looked up and
// called: a recursion that runs through the dispatch alone (a subclass whose `name` is the
// module's own property, say) ends in RecursionError at the interpreter's limit, as a
// recursion in Python does, instead of exhausting the native stack.
class RecursionLevel {
  public:
    RecursionLevel();
    ~RecursionLevel();
    RecursionLevel(const RecursionLevel &) = delete;
    RecursionLevel &operator=(const RecursionLevel &) = delete;
};

} // namespace qorv
