#pragma once

#include "local_datetime.h"

#include <pybind11/pybind11.h>

namespace qorv {

// The datetime form of the local date-time: a datetime.datetime, datetime.date (at
// midnight) or datetime.time (on 1970-01-01), its fields read as local time by the C
// library's mktime. Its tzinfo and fold are not read.
struct DatetimeArgument {
    TimePoint instant;
};

// The instant that mktime gives for the object's fields (daylight saving left to mktime),
// plus its microseconds, counted straight in 100-ns ticks: no step through a nanosecond count,
// which would overflow outside the years 1678 to 2261. False when `object` is none of the
// three types.
bool instant_of_local_fields(PyObject *object, TimePoint &instant);

} // namespace qorv

namespace pybind11::detail {

template <> struct type_caster<qorv::DatetimeArgument> {
    PYBIND11_TYPE_CASTER(qorv::DatetimeArgument, const_name("datetime.datetime"));

    bool load(handle src, bool /*convert*/) {
        return qorv::instant_of_local_fields(src.ptr(), value.instant);
    }
};

} // namespace pybind11::detail
