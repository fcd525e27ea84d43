#pragma once

namespace qorv {

// The binding library's common base of all registered classes aborts the process when it is
// instantiated itself, or through a Python class derived from it alone: such an object has
// no registered class to be built as. This makes its __new__ raise TypeError there instead,
// worded as pickling words it when copyreg's protocol 0 and 1 reduction does this (it calls
// the base with the object), and leaves every other instantiation as it was. Idempotent.
void guard_common_base();

} // namespace qorv
