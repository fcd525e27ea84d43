#include "series_time_argument.h"

#include "buffer_numbers.h"
#include "python_api.h"
#include "record_calendar.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace py = pybind11;

namespace qorv {

namespace {

constexpr std::int64_t not_a_time = std::numeric_limits<std::int64_t>::min(); // NaT
constexpr std::int64_t seconds_per_day = 86400;
// Beyond this many years or months from 1970, a count is approximated in days: such a date is
// far outside every range the series accept, and its exact day would overflow.
constexpr std::int64_t calendar_limit = 1000000000;
constexpr std::int64_t max_multiplier = 2147483647; // numpy's largest

const char *type_name(py::handle object) { return Py_TYPE(object.ptr())->tp_name; }

// The attribute, or a null object (and no error) where the object has none. A missing one
// makes no AttributeError: for a plain number or array.array, formatting its message cost more
// than the whole rest of reading the argument.
py::object attribute_or_null(py::handle object, const char *name) {
    const py::object key = py::reinterpret_steal<py::object>(PyUnicode_InternFromString(name));
    if (!key) {
        throw py::error_already_set();
    }
    PyObject *value = nullptr;
#if PY_VERSION_HEX >= 0x030D0000
    const int found = PyObject_GetOptionalAttr(object.ptr(), key.ptr(), &value);
#else
    const int found = _PyObject_LookupAttr(object.ptr(), key.ptr(), &value);
#endif
    if (found < 0) {
        throw py::error_already_set();
    }
    return py::reinterpret_steal<py::object>(value);
}

std::string text_attribute(py::handle object, const char *name, const char *argument) {
    const py::object value = object.attr(name);
    if (!PyUnicode_Check(value.ptr())) {
        throw py::type_error(std::string(argument) + ": its " + name + " is not a str but " +
                             type_name(value));
    }
    return value.cast<std::string>();
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// A datetime64 unit: '[10s]' is ten ticks of one second.
struct datetime_unit {
    enum class calendar { none, years, months };
    calendar counts = calendar::none;
    std::int64_t multiplier = 1;
    std::int64_t seconds = 1;    // seconds per tick, for a second or longer
    std::int64_t per_second = 1; // ticks per second, for shorter

    std::string text;
};

// The unit of a dtype's str such as '<M8[ns]' or '|M8[10s]', or a TypeError.
datetime_unit unit_of(const std::string &typestr, const char *name) {
    datetime_unit unit;
    unit.text = typestr;
    const std::size_t open = typestr.find("M8[");
    const char native = PY_LITTLE_ENDIAN ? '<' : '>';
    if (!typestr.empty() && (typestr[0] == '<' || typestr[0] == '>') && typestr[0] != native) {
        throw py::type_error(std::string(name) + ": datetime64 in the other byte order ('" +
                             typestr + "'); give it in this machine's, e.g. .astype('M8[ns]')");
    }
    const bool bracketed = open != std::string::npos && typestr.back() == ']'; // holds M8[
    const std::string inside =
        bracketed ? typestr.substr(open + 3, typestr.size() - open - 4) : std::string();
    // numpy's multipliers go up to 2^31 - 1 (10 digits); a longer one reads as no unit.
    std::size_t digits = 0;
    while (digits < inside.size() && digits < 11 &&
           std::isdigit(static_cast<unsigned char>(inside[digits]))) {
        ++digits;
    }
    if (digits > 0) {
        unit.multiplier = std::atoll(inside.substr(0, digits).c_str());
    }
    const std::string code = inside.substr(digits);
    struct named {
        const char *code;
        std::int64_t seconds, per_second;
    };
    static constexpr named fixed[] = {{"W", 7 * seconds_per_day, 1},
                                      {"D", seconds_per_day, 1},
                                      {"h", 3600, 1},
                                      {"m", 60, 1},
                                      {"s", 1, 1},
                                      {"ms", 1, 1000},
                                      {"us", 1, 1000000},
                                      {"ns", 1, 1000000000},
                                      {"ps", 1, 1000000000000},
                                      {"fs", 1, 1000000000000000},
                                      {"as", 1, 1000000000000000000}};
    bool known = code == "Y" || code == "M";
    if (known) {
        unit.counts =
            code == "Y" ? datetime_unit::calendar::years : datetime_unit::calendar::months;
    }
    for (const named &each : fixed) {
        if (code == each.code) {
            unit.seconds = each.seconds;
            unit.per_second = each.per_second;
            known = true;
        }
    }
    if (!known || unit.multiplier < 1 || unit.multiplier > max_multiplier) {
        throw py::type_error(std::string(name) + ": datetimes of dtype '" + typestr +
                             "', which has no unit qorv knows; give datetime64[ns]");
    }
    return unit;
}

// Days since 1970-01-01 of the first day of a count of years or months from 1970.
double calendar_days(std::int64_t count, datetime_unit::calendar counts) {
    const bool years = counts == datetime_unit::calendar::years;
    if (count > calendar_limit || count < -calendar_limit) {
        return static_cast<double>(count) * (years ? 365.2425 : 365.2425 / 12.0);
    }
    if (years) {
        return static_cast<double>(series::days_from_gregorian(1970 + count, 1, 1));
    }
    const std::int64_t year = floor_div(count, 12);
    return static_cast<double>(
        series::days_from_gregorian(1970 + year, static_cast<int>(count - 12 * year) + 1, 1));
}

// The ticks times the unit's multiplier, or false where that overflows.
bool scaled(std::int64_t ticks, const datetime_unit &unit, std::int64_t &out) {
    return !__builtin_mul_overflow(ticks, unit.multiplier, &out);
}

double seconds_of_ticks(std::int64_t ticks, const datetime_unit &unit) {
    std::int64_t t = 0;
    if (!scaled(ticks, unit, t)) { // far beyond any year the series accept
        return static_cast<double>(ticks) * static_cast<double>(unit.multiplier) *
               static_cast<double>(unit.seconds) / static_cast<double>(unit.per_second);
    }
    if (unit.counts != datetime_unit::calendar::none) {
        return calendar_days(t, unit.counts) * static_cast<double>(seconds_per_day);
    }
    if (unit.per_second == 1) {
        return static_cast<double>(t) * static_cast<double>(unit.seconds);
    }
    // Whole seconds and the fraction apart, so that nanoseconds since 1970 are not rounded
    // to 256 ns before their division.
    const std::int64_t whole = floor_div(t, unit.per_second);
    return static_cast<double>(whole) +
           static_cast<double>(t - whole * unit.per_second) / static_cast<double>(unit.per_second);
}

double days_of_ticks(std::int64_t ticks, const datetime_unit &unit) {
    std::int64_t t = 0;
    if (!scaled(ticks, unit, t)) {
        return std::floor(seconds_of_ticks(ticks, unit) / static_cast<double>(seconds_per_day));
    }
    if (unit.counts != datetime_unit::calendar::none) {
        return calendar_days(t, unit.counts);
    }
    if (unit.seconds >= seconds_per_day) {
        std::int64_t days = 0;
        return __builtin_mul_overflow(t, unit.seconds / seconds_per_day, &days)
                   ? static_cast<double>(t) * static_cast<double>(unit.seconds / seconds_per_day)
                   : static_cast<double>(days);
    }
    std::int64_t per_day = 0;
    if (__builtin_mul_overflow(seconds_per_day / unit.seconds, unit.per_second, &per_day)) {
        return t < 0 ? -1.0 : 0.0; // every int64 of such ticks is within a day of 1970
    }
    return static_cast<double>(floor_div(t, per_day));
}

// The int64 elements of the holder's buffer (0-D or 1-D, this machine's byte order), each
// converted; a NaT is a ValueError that names it.
template <class Convert>
std::vector<double> converted_ticks(py::handle holder, const char *name, const Convert &convert) {
    if (!PyObject_CheckBuffer(holder.ptr())) {
        throw py::type_error(std::string(name) + ": the int64 view of its datetimes is a " +
                             type_name(holder) + ", not a buffer");
    }
    Py_buffer view;
    if (PyObject_GetBuffer(holder.ptr(), &view, PyBUF_STRIDES | PyBUF_FORMAT) != 0) {
        throw py::error_already_set();
    }
    struct release {
        Py_buffer *view;
        ~release() { PyBuffer_Release(view); }
    } released{&view};
    if (view.ndim > 1 ||
        !buffer_number_format_of(view).is_native(buffer_number_format::kind::signed_integer)) {
        throw py::type_error(std::string(name) + ": the int64 view of its datetimes is a " +
                             std::to_string(view.ndim) + "-D buffer of format '" +
                             (view.format == nullptr ? "B" : view.format) + "' (" +
                             type_name(holder) + ")");
    }
    const std::size_t count = buffer_length(view);
    const std::ptrdiff_t stride = buffer_stride(view);
    // Reserved, not zeroed: the pages are first touched in the loop, which looks at signals.
    std::vector<double> values;
    values.reserve(count);
    const auto *at = static_cast<const unsigned char *>(view.buf);
    for (std::size_t i = 0; i < count; ++i) {
        check_signals_at(i);
        std::int64_t ticks;
        std::memcpy(&ticks, at + static_cast<std::ptrdiff_t>(i) * stride, sizeof ticks);
        if (ticks == not_a_time) {
            throw py::value_error(std::string(name) + "[" + std::to_string(i) + "] is NaT");
        }
        values.push_back(convert(ticks));
    }
    return values;
}

// The datetimes' int64 ticks (an object with a buffer) and their unit: numpy's view of them,
// or pandas' asi8; pandas' naive ones are refused as instants, and as dates are read on
// their own clock, an aware one's being its zone's.
struct ticks_of {
    py::object holder;
    datetime_unit unit;
    bool numpy = false;

    ticks_of(py::handle object, const char *name, bool instants) {
        py::object array = py::reinterpret_borrow<py::object>(object);
        if (!attribute_or_null(array, "__array_interface__")) {
            py::object values = attribute_or_null(array, "array"); // a Series' or an Index's
            if (values) {
                array = values;
            }
            if (!attribute_or_null(array, "asi8")) { // not pandas': its numpy array then
                array = array_of(object, name);
            }
        }
        numpy = static_cast<bool>(attribute_or_null(array, "__array_interface__"));
        if (!numpy) {
            const py::object zone = array.attr("tz");
            if (instants && zone.is_none()) {
                throw py::value_error(
                    std::string(name) + " is a naive " + type_name(object) +
                    ": localize it, e.g. .tz_localize('UTC'). _qorv reads a naive datetime as "
                    "the machine's local time and other libraries read it as UTC, so qorv "
                    "takes neither guess");
            }
            if (!instants && !zone.is_none()) {
                array = array.attr("tz_localize")(py::none()); // the zone's own clock
            }
        }
        unit = unit_of(text_attribute(array.attr("dtype"), "str", name), name);
        holder = numpy ? array.attr("view")("i8") : array.attr("asi8");
    }
};

} // namespace

array_like array_like_of(py::handle object) {
    const py::object dtype = attribute_or_null(object, "dtype");
    const py::object kind = dtype ? attribute_or_null(dtype, "kind") : py::object();
    // (GetLength readies the str for READ_CHAR.)
    if (!kind || !PyUnicode_Check(kind.ptr()) || PyUnicode_GetLength(kind.ptr()) != 1) {
        return array_like::none;
    }
    switch (PyUnicode_READ_CHAR(kind.ptr(), 0)) {
    case 'M':
        return array_like::datetimes;
    case 'b':
        return array_like::booleans;
    case 'f':
    case 'i':
    case 'u':
        return array_like::numbers;
    case 'O': // objects, read one by one as a sequence's
        return array_like::none;
    default:
        return array_like::other;
    }
}

std::vector<double> seconds_of_datetimes(py::handle object, const char *name) {
    const ticks_of ticks(object, name, true);
    return converted_ticks(ticks.holder, name,
                           [&](std::int64_t t) { return seconds_of_ticks(t, ticks.unit); });
}

std::vector<double> days_of_datetimes(py::handle object, const char *name) {
    const ticks_of ticks(object, name, false);
    if (ticks.numpy && ticks.unit.counts == datetime_unit::calendar::none &&
        ticks.unit.seconds < seconds_per_day) {
        throw py::type_error(std::string(name) + " are instants (dtype '" + ticks.unit.text +
                             "'): give their calendar dates, e.g. .astype('datetime64[D]')");
    }
    return converted_ticks(ticks.holder, name,
                           [&](std::int64_t t) { return days_of_ticks(t, ticks.unit); });
}

py::object array_of(py::handle object, const char *name) {
    const py::object array = attribute_or_null(object, "__array__");
    if (!array) {
        throw py::type_error(std::string(name) + ": a " + type_name(object) +
                             " with a dtype but no buffer nor __array__()");
    }
    return array();
}

} // namespace qorv
