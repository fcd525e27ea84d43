/*
 * Turns a Python datetime, date or time into a TimePoint by reading its fields as the process's
 * local time, whatever its tzinfo. Any other object gives false and leaves the instant untouched.
 */
#include "datetime_argument.h"

#include <datetime.h>

#include <cstdint>
#include <ctime>

namespace qorv {

bool instant_of_local_fields(PyObject *object, TimePoint &instant) {
    if (PyDateTimeAPI == nullptr) {
        PyDateTime_IMPORT;
        if (PyDateTimeAPI == nullptr) {
            throw pybind11::error_already_set();
        }
    }
    std::tm fields{};
    std::int64_t microseconds = 0;
    // A datetime is also a date, so testing for date first would drop its time of day.
    if (PyDateTime_Check(object)) {
        fields.tm_year = PyDateTime_GET_YEAR(object) - 1900;
        fields.tm_mon = PyDateTime_GET_MONTH(object) - 1;
        fields.tm_mday = PyDateTime_GET_DAY(object);
        fields.tm_hour = PyDateTime_DATE_GET_HOUR(object);
        fields.tm_min = PyDateTime_DATE_GET_MINUTE(object);
        fields.tm_sec = PyDateTime_DATE_GET_SECOND(object);
        microseconds = PyDateTime_DATE_GET_MICROSECOND(object);
    } else if (PyDate_Check(object)) {
        fields.tm_year = PyDateTime_GET_YEAR(object) - 1900;
        fields.tm_mon = PyDateTime_GET_MONTH(object) - 1;
        fields.tm_mday = PyDateTime_GET_DAY(object);
    } else if (PyTime_Check(object)) {
        // A bare time is placed on 1 January 1970; tm_mon is already 0.
        fields.tm_year = 70;
        fields.tm_mday = 1;
        fields.tm_hour = PyDateTime_TIME_GET_HOUR(object);
        fields.tm_min = PyDateTime_TIME_GET_MINUTE(object);
        fields.tm_sec = PyDateTime_TIME_GET_SECOND(object);
        microseconds = PyDateTime_TIME_GET_MICROSECOND(object);
    } else {
        return false;
    }
    // Negative lets mktime work out whether daylight saving applies.
    fields.tm_isdst = -1;
    const std::int64_t seconds = std::mktime(&fields);
    // Ticks are 100 ns: 2 s and 5 µs give 20000000 + 50 = 20000050.
    instant = TimePoint{Ticks{seconds * 10000000 + microseconds * 10}};
    return true;
}

} // namespace qorv
