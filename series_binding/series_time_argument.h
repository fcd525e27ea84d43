// numpy's and pandas' datetimes and array-likes as the series functions read them. Each is
// told by its dtype, looked up once per call, and its elements are converted here with no
// Python work per element; neither numpy nor pandas is imported:
//  - numpy datetime64 of any unit, an array or a scalar: its int64 view, read as UTC (numpy's
//    datetime64 has no zone, and its own arithmetic takes it as UTC);
//  - pandas' datetimes (a DatetimeIndex, a Series of datetimes, a DatetimeArray): their
//    int64 instants (asi8), which are UTC for an aware one; a naive one is no instant.
#pragma once

#include <pybind11/pybind11.h>

#include <vector>

namespace qorv {

// What an object's dtype says it holds: none where it has no dtype (or holds Python objects),
// other for timedeltas, complex numbers, texts and the like.
enum class array_like { none, datetimes, booleans, numbers, other };
array_like array_like_of(pybind11::handle object);

// Seconds since 1970-01-01 UTC of each element of datetimes; a ValueError names a NaT, a
// naive pandas index is refused.
std::vector<double> seconds_of_datetimes(pybind11::handle object, const char *name);
// Days since 1970-01-01 of each element of datetimes: numpy datetime64 of a unit of a day or
// longer; pandas' datetimes, the calendar dates of their own clock (local for an aware one).
std::vector<double> days_of_datetimes(pybind11::handle object, const char *name);

// A numeric array-like that offers no buffer (a pandas Series): its __array__(), which does.
pybind11::object array_of(pybind11::handle object, const char *name);

} // namespace qorv
