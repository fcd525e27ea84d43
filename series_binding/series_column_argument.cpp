#include "series_column_argument.h"

#include "buffer_numbers.h"
#include "python_api.h"
#include "record_calendar.h"
#include "series_time_argument.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <utility>

namespace py = pybind11;

namespace qorv {

namespace {

const char *type_name(py::handle object) { return Py_TYPE(object.ptr())->tp_name; }

std::string element_name(const char *name, std::size_t index) {
    return std::string(name) + "[" + std::to_string(index) + "]";
}

bool is_number_like(py::handle object) {
    const PyNumberMethods *number = Py_TYPE(object.ptr())->tp_as_number;
    return PyFloat_Check(object.ptr()) || PyLong_Check(object.ptr()) ||
           (number != nullptr && (number->nb_float != nullptr || number->nb_index != nullptr));
}

double number_of(py::handle object) {
    const double value = PyFloat_AsDouble(object.ptr());
    if (value == -1.0 && PyErr_Occurred()) {
        throw py::error_already_set();
    }
    return value;
}

// The elements as a tuple of their own: a conversion may run Python code (__float__,
// utcoffset) that changes a list while it is read, a tuple stays as it was.
py::object items_of(py::handle sequence) {
    py::object items = py::reinterpret_steal<py::object>(PySequence_Tuple(sequence.ptr()));
    if (!items) {
        throw py::error_already_set();
    }
    return items;
}

bool type_name_ends_with(py::handle item, const std::string &end) {
    const std::string type = type_name(item);
    return type.size() >= end.size() &&
           type.compare(type.size() - end.size(), end.size(), end) == 0;
}

// pandas' NaT, a datetime of no instant (and no tzinfo).
bool is_not_a_time(py::handle item) { return type_name_ends_with(item, "NaTType"); }

// pandas' NA, the missing value of its nullable numbers.
bool is_not_available(py::handle item) { return type_name_ends_with(item, "NAType"); }

// An element of a sequence as a number, or a TypeError that names it (also where the
// conversion itself refuses, as numpy's datetime64 refuses float()); any other error of the
// conversion, such as the OverflowError of a huge int, passes on.
double element_number(py::handle item, const std::string &element, bool instants) {
    if (is_number_like(item) && !PyUnicode_Check(item.ptr()) && !PyBool_Check(item.ptr())) {
        const double value = PyFloat_AsDouble(item.ptr());
        if (value != -1.0 || PyErr_Occurred() == nullptr) {
            return value;
        }
        if (!PyErr_ExceptionMatches(PyExc_TypeError)) {
            throw py::error_already_set();
        }
        PyErr_Clear();
    }
    if (is_not_available(item)) {
        raise(PyExc_ValueError, element + " is <NA>");
    }
    raise(PyExc_TypeError, element + " must be a number" + (instants ? " of seconds" : "") +
                               ", not " + type_name(item));
}

// "<dtype> (<type>)" of an array-like, for a message.
std::string dtype_text(py::handle object) {
    return py::str(object.attr("dtype")).cast<std::string>() + " (" + type_name(object) + ")";
}

// A pandas Timestamp: pandas is imported already wherever one exists.
bool is_pandas_timestamp(py::handle item) {
    PyObject *pandas = PyDict_GetItemString(PyImport_GetModuleDict(), "pandas"); // borrowed
    if (pandas == nullptr) {
        return false;
    }
    const py::object timestamp = py::reinterpret_borrow<py::object>(pandas).attr("Timestamp");
    const int is = PyObject_IsInstance(item.ptr(), timestamp.ptr());
    if (is < 0) {
        throw py::error_already_set();
    }
    return is != 0;
}

// Seconds since 1970-01-01 UTC of an aware datetime.
double seconds_of_datetime(py::handle item, const char *name, std::size_t index) {
    PyObject *tzinfo = PyDateTime_DATE_GET_TZINFO(item.ptr());
    bool aware = tzinfo != Py_None;
    if (aware) {
        const py::object offset = py::reinterpret_borrow<py::object>(item).attr("utcoffset")();
        aware = !offset.is_none();
    }
    if (!aware && is_not_a_time(item)) {
        raise(PyExc_ValueError, element_name(name, index) + " is NaT");
    }
    if (!aware) {
        raise(PyExc_ValueError,
              element_name(name, index) +
                  " is a naive datetime: give it a tzinfo, e.g. datetime.timezone.utc. _qorv "
                  "reads a naive datetime as the machine's local time and other libraries read "
                  "it as UTC, so qorv takes neither guess");
    }
    const py::object seconds = py::reinterpret_borrow<py::object>(item).attr("timestamp")();
    const double value = PyFloat_AsDouble(seconds.ptr());
    if (value == -1.0 && PyErr_Occurred()) { // a subclass's timestamp() of no float
        raise_named(element_name(name, index) + ".timestamp() gave " + type_name(seconds));
    }
    return value;
}

// Days since 1970-01-01 of a "YYYY-MM-DD" text (a year of four or more digits, with an
// optional sign), or false.
bool days_of_iso_date(py::handle text, double &days) {
    Py_ssize_t length = 0;
    const char *s = PyUnicode_AsUTF8AndSize(text.ptr(), &length);
    if (s == nullptr) {
        PyErr_Clear();
        return false;
    }
    const char *end = s + length;
    const bool negative = s < end && *s == '-';
    if (s < end && (*s == '-' || *s == '+')) {
        ++s;
    }
    const char *year_digits = s;
    long long year = 0;
    while (s < end && std::isdigit(static_cast<unsigned char>(*s)) && s - year_digits < 9) {
        year = year * 10 + (*s++ - '0');
    }
    if (s - year_digits < 4 || end - s != 6 || s[0] != '-' || s[3] != '-') {
        return false;
    }
    for (const int at : {1, 2, 4, 5}) {
        if (!std::isdigit(static_cast<unsigned char>(s[at]))) {
            return false;
        }
    }
    const int month = (s[1] - '0') * 10 + (s[2] - '0');
    const int day = (s[4] - '0') * 10 + (s[5] - '0');
    if (negative) {
        year = -year;
    }
    if (month < 1 || month > 12 || day < 1) {
        return false;
    }
    const std::int64_t first = series::days_from_gregorian(year, month, 1);
    const std::int64_t next = month == 12 ? series::days_from_gregorian(year + 1, 1, 1)
                                          : series::days_from_gregorian(year, month + 1, 1);
    if (day > next - first) {
        return false;
    }
    days = static_cast<double>(first + day - 1);
    return true;
}

// Days since 1970-01-01 of a datetime.date or a "YYYY-MM-DD" text; `label` names it.
double days_of_date(py::handle item, const std::string &label) {
    double days = 0.0;
    // A Timestamp is its local calendar date, as in a DatetimeIndex.
    if (PyDate_Check(item.ptr()) && (!PyDateTime_Check(item.ptr()) || is_pandas_timestamp(item))) {
        return static_cast<double>(series::days_from_gregorian(PyDateTime_GET_YEAR(item.ptr()),
                                                               PyDateTime_GET_MONTH(item.ptr()),
                                                               PyDateTime_GET_DAY(item.ptr())));
    }
    if (PyUnicode_Check(item.ptr())) {
        if (!days_of_iso_date(item, days)) {
            raise(PyExc_ValueError, label + ": not a date of the form 'YYYY-MM-DD': " +
                                        py::repr(item).cast<std::string>());
        }
        return days;
    }
    if (is_not_a_time(item)) {
        raise(PyExc_ValueError, label + " is NaT");
    }
    if (PyDateTime_Check(item.ptr())) {
        raise(PyExc_TypeError, label + " is a datetime.datetime, an instant: give its calendar "
                                       "date (e.g. its .date() in the zone meant)");
    }
    raise(PyExc_TypeError,
          label + " must be a datetime.date or a 'YYYY-MM-DD' text, not " + type_name(item));
}

} // namespace

series_column_argument::series_column_argument(series_column_argument &&other) noexcept
    : name_(other.name_), kind_(other.kind_), number_(other.number_),
      view_(std::move(other.view_)), stride_(other.stride_), element_(other.element_),
      owned_(std::move(other.owned_)), size_(other.size_) {}

series_column_argument::~series_column_argument() {
    if (view_) {
        PyBuffer_Release(view_.get());
    }
}

series_column_argument series_column_argument::numbers(py::handle object, const char *name) {
    series_column_argument argument(name);
    // Not a std::string: a call of one point reads some ten numbers, each would allocate one.
    const char *const accepted = " must be a number or a 1-D sequence or buffer of numbers, not ";
    if (PyBool_Check(object.ptr())) {
        raise(PyExc_TypeError, std::string(name) + accepted + "bool");
    }
    if (PyFloat_Check(object.ptr()) || PyLong_Check(object.ptr())) {
        argument.number_ = number_of(object);
        return argument;
    }
    if (PyUnicode_Check(object.ptr()) || PyBytes_Check(object.ptr()) ||
        PyByteArray_Check(object.ptr())) {
        raise(PyExc_TypeError, std::string(name) + accepted + type_name(object));
    }
    const array_like like = array_like_of(object);
    if (like == array_like::booleans || like == array_like::datetimes ||
        like == array_like::other) {
        raise(PyExc_TypeError, std::string(name) + accepted + dtype_text(object));
    }
    // A number of another type (Decimal, a numpy scalar of any width) before any buffer it
    // may also offer; a sequence is a column even where it converts to a number.
    if (is_number_like(object) && !PySequence_Check(object.ptr())) {
        argument.number_ = number_of(object);
        return argument;
    }
    if (argument.view_buffer(object) ||
        (like == array_like::numbers && argument.view_buffer(array_of(object, name)))) {
        return argument;
    }
    if (PySequence_Check(object.ptr())) {
        argument.convert_sequence(object, false);
        return argument;
    }
    raise(PyExc_TypeError, std::string(name) + accepted + type_name(object));
}

series_column_argument series_column_argument::instants(py::handle object, const char *name) {
    const char *const accepted =
        " must be a 1-D sequence or buffer of seconds since 1970-01-01 UTC, numpy datetime64, "
        "an aware pandas DatetimeIndex or Series, or a sequence of aware datetime.datetime, not ";
    if (PyUnicode_Check(object.ptr()) || PyBytes_Check(object.ptr()) ||
        PyByteArray_Check(object.ptr())) {
        raise(PyExc_TypeError, std::string(name) + accepted + type_name(object));
    }
    series_column_argument argument(name);
    // The dtype before any buffer: numpy's datetime64 scalars offer their bytes as one.
    const array_like like = array_like_of(object);
    if (like == array_like::datetimes) {
        argument.own(seconds_of_datetimes(object, name));
        return argument;
    }
    if (like == array_like::booleans || like == array_like::other) {
        raise(PyExc_TypeError, std::string(name) + accepted + dtype_text(object));
    }
    if (argument.view_buffer(object) ||
        (like == array_like::numbers && argument.view_buffer(array_of(object, name)))) {
        if (argument.is_number()) {
            raise(PyExc_TypeError, std::string(name) + accepted + "a buffer of no dimension");
        }
        return argument;
    }
    import_datetime();
    if (PyDateTime_Check(object.ptr())) { // one instant, for every point
        argument.own({seconds_of_datetime(object, name, 0)});
        return argument;
    }
    if (!PySequence_Check(object.ptr())) {
        raise(PyExc_TypeError, std::string(name) + accepted + type_name(object));
    }
    argument.convert_sequence(object, true);
    return argument;
}

series_column_argument series_column_argument::dates(py::handle object, const char *name) {
    import_datetime();
    series_column_argument argument(name);
    if (PyUnicode_Check(object.ptr()) || PyDate_Check(object.ptr())) { // one date, every point
        argument.own({days_of_date(object, name)});
        return argument;
    }
    if (array_like_of(object) == array_like::datetimes) {
        argument.own(days_of_datetimes(object, name));
        return argument;
    }
    if (!PySequence_Check(object.ptr())) {
        raise(PyExc_TypeError, std::string(name) +
                                   " must be a datetime.date, a 'YYYY-MM-DD' text, a sequence "
                                   "of them, numpy datetime64[D] or a pandas DatetimeIndex, "
                                   "not " +
                                   type_name(object));
    }
    const py::object items = items_of(object);
    const Py_ssize_t count = PyTuple_GET_SIZE(items.ptr());
    std::vector<double> days(static_cast<std::size_t>(count));
    for (Py_ssize_t i = 0; i < count; ++i) {
        check_signals_at(static_cast<std::size_t>(i));
        days[static_cast<std::size_t>(i)] = days_of_date(
            PyTuple_GET_ITEM(items.ptr(), i), element_name(name, static_cast<std::size_t>(i)));
    }
    argument.own(std::move(days));
    return argument;
}

void series_column_argument::own(std::vector<double> values) {
    kind_ = kind::owned;
    owned_ = std::move(values);
    size_ = owned_.size();
}

bool series_column_argument::view_buffer(py::handle object) {
    if (!PyObject_CheckBuffer(object.ptr())) {
        return false;
    }
    // The view stays where it was filled in: an exporter may point its shape and strides into
    // the view itself (array.array does).
    auto view_at = std::make_unique<Py_buffer>();
    if (PyObject_GetBuffer(object.ptr(), view_at.get(), PyBUF_STRIDES | PyBUF_FORMAT) != 0) {
        PyErr_Clear(); // not readable as a buffer (e.g. numpy's datetime64): a sequence then
        return false;
    }
    view_ = std::move(view_at);
    const Py_buffer &view = *view_;
    if (view.ndim > 1) {
        raise(PyExc_TypeError, std::string(name_) + " must be one-dimensional, not a buffer of " +
                                   std::to_string(view.ndim) + " dimensions");
    }
    if (view.format != nullptr && std::strcmp(view.format, "O") == 0) {
        // Python objects (numpy's object arrays, pandas' nullable numbers and aware
        // Timestamps): read one by one, as a sequence's elements.
        PyBuffer_Release(view_.get());
        view_.reset();
        return false;
    }
    const buffer_number_format format = buffer_number_format_of(view);
    if (!format.is_number()) {
        raise(PyExc_TypeError,
              std::string(name_) + " must be a buffer of numbers (integers or floats), not " +
                  (format.type == buffer_number_format::kind::boolean ? "booleans, " : "") +
                  "format '" + (view.format == nullptr ? "B" : view.format) + "' (" +
                  type_name(object) + ")");
    }
    const bool scalar = view.ndim == 0;
    const std::size_t count = buffer_length(view);
    const std::ptrdiff_t stride = buffer_stride(view);
    // Read in place, but for a single element, which stands for every point: copied, so
    // that the Python code run after it was read (another argument's conversion, a signal
    // handler) cannot change it between the rows' index and the points.
    if (count != 1 && (format.is_native(buffer_number_format::kind::floating) ||
                       format.is_native(buffer_number_format::kind::signed_integer))) {
        element_ = format.type == buffer_number_format::kind::floating
                       ? series::column::element::float64
                       : series::column::element::int64;
        kind_ = kind::buffer;
        size_ = count;
        stride_ = stride;
    } else {
        // Reserved, not zeroed: the pages are first touched in the loop, which looks at
        // signals as it goes (zeroing 10^8 elements takes seconds here).
        std::vector<double> values;
        values.reserve(count);
        const auto *at = static_cast<const unsigned char *>(view.buf);
        for (std::size_t i = 0; i < count; ++i) {
            check_signals_at(i);
            values.push_back(buffer_number(at + static_cast<std::ptrdiff_t>(i) * stride, format));
        }
        PyBuffer_Release(view_.get());
        view_.reset();
        own(std::move(values));
    }
    if (scalar) {
        number_ = column()[0];
        kind_ = kind::number;
    }
    return true;
}

void series_column_argument::convert_sequence(py::handle object, bool instants) {
    const py::object items = items_of(object);
    if (instants) {
        import_datetime();
    }
    const Py_ssize_t count = PyTuple_GET_SIZE(items.ptr());
    kind_ = kind::owned;
    owned_.resize(static_cast<std::size_t>(count));
    size_ = owned_.size();
    const bool datetimes =
        instants && count > 0 && PyDateTime_Check(PyTuple_GET_ITEM(items.ptr(), 0));
    for (Py_ssize_t i = 0; i < count; ++i) {
        const py::object item =
            py::reinterpret_borrow<py::object>(PyTuple_GET_ITEM(items.ptr(), i));
        const auto index = static_cast<std::size_t>(i);
        check_signals_at(index);
        if (datetimes) {
            if (!PyDateTime_Check(item.ptr())) {
                raise(PyExc_TypeError, element_name(name_, index) +
                                           " must be a datetime.datetime like the first "
                                           "element, not " +
                                           type_name(item));
            }
            owned_[index] = seconds_of_datetime(item, name_, index);
        } else if (instants && PyDate_Check(item.ptr())) {
            raise(PyExc_TypeError, element_name(name_, index) +
                                       " is a datetime.date, a calendar date: give an aware "
                                       "datetime.datetime or seconds since 1970-01-01 UTC");
        } else {
            owned_[index] = element_number(item, element_name(name_, index), instants);
        }
    }
}

series::column series_column_argument::column() const {
    switch (kind_) {
    case kind::number:
        return series::column::broadcast(&number_);
    case kind::buffer: // a single element stands for every point
        return {view_->buf, size_ == 1 ? 0 : stride_, element_};
    case kind::owned:
        return column_of(owned_);
    }
    return {};
}

bool series_column_argument::reads_within(const char *first, const char *last) const {
    if (kind_ != kind::buffer || size_ == 0) {
        return false;
    }
    const char *start = static_cast<const char *>(view_->buf);
    const std::ptrdiff_t span = static_cast<std::ptrdiff_t>(size_ - 1) * stride_;
    const char *low = span < 0 ? start + span : start;
    const char *high = (span < 0 ? start : start + span) + view_->itemsize;
    return low < last && first < high;
}

void series_column_argument::require_length_of(const series_column_argument &along) const {
    if (!is_single() && size_ != along.size_) {
        raise(PyExc_ValueError, std::string(name_) + " has " + std::to_string(size_) +
                                    " elements but " + along.name_ + " has " +
                                    std::to_string(along.size_) +
                                    ": give one value, or one per point");
    }
}

} // namespace qorv
