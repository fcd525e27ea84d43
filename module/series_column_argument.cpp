/*
 * Turns a Python argument into a series::column: a plain number becomes one value for every point,
 * a float64 or int64 buffer is read in place, and another sequence is converted into doubles that
 * the argument owns. For anything but a plain number, numbers() and instants() try view_buffer()
 * first and go on to convert_sequence() when it returns false; dates() does its own conversion.
 * kind_ tells which store holds the data, and column() goes by it. The errors raised here by hand
 * name the argument and, within a sequence, the element.
 */
#include "series_column_argument.h"

#include "python_api.h"
#include "record_calendar.h"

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

// Asks whether the type has a conversion, not whether it will succeed: a numpy array has one
// whatever its length, so callers still have to handle a failure.
bool is_number_like(py::handle object) {
    const PyNumberMethods *number = Py_TYPE(object.ptr())->tp_as_number;
    return PyFloat_Check(object.ptr()) || PyLong_Check(object.ptr()) ||
           (number != nullptr && (number->nb_float != nullptr || number->nb_index != nullptr));
}

double number_of(py::handle object) {
    const double value = PyFloat_AsDouble(object.ptr());
    // -1.0 is both a valid result and the error return of PyFloat_AsDouble, so the pending
    // exception has to be asked for as well.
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

// An element of a sequence as a number, or a TypeError that names it (also where the
// conversion itself refuses, as numpy's datetime64 refuses float()); any other error of the
// conversion, such as the OverflowError of a huge int, passes on.
double element_number(py::handle item, const std::string &element, bool instants) {
    // A str subclass may define __float__; the second test keeps it a text all the same.
    if (is_number_like(item) && !PyUnicode_Check(item.ptr())) {
        const double value = PyFloat_AsDouble(item.ptr());
        if (value != -1.0 || PyErr_Occurred() == nullptr) {
            return value;
        }
        if (!PyErr_ExceptionMatches(PyExc_TypeError)) {
            throw py::error_already_set();
        }
        PyErr_Clear();
    }
    raise(PyExc_TypeError, element + " must be a number" + (instants ? " of seconds" : "") +
                               ", not " + type_name(item));
}

// An element format of the buffer protocol: float64 or int64 in this machine's byte order.
bool element_of_format(const Py_buffer &view, series::column::element &element) {
    const char *format = view.format == nullptr ? "B" : view.format;
    // Skips a prefix that means native order: "<d" becomes "d" on a little-endian machine. On a
    // big-endian one the '<' stays, and the one-character test below then refuses it.
    if (*format == '@' || *format == '=' || *format == '<') {
        format += (*format == '<') ? (PY_LITTLE_ENDIAN ? 1 : 0) : 1;
    }
    // The item size settles what the letter leaves open, as 'l' is 4 bytes on some platforms. Just
    // one letter may remain, which keeps out structs and repeats such as "2d".
    if (view.itemsize != 8 || format[0] == '\0' || format[1] != '\0') {
        return false;
    }
    if (format[0] == 'd') {
        element = series::column::element::float64;
        return true;
    }
    if (format[0] == 'q' || format[0] == 'l') {
        element = series::column::element::int64;
        return true;
    }
    return false;
}

// Seconds since 1970-01-01 UTC of an aware datetime.
double seconds_of_datetime(py::handle item, const char *name, std::size_t index) {
    PyObject *tzinfo = PyDateTime_DATE_GET_TZINFO(item.ptr());
    bool aware = tzinfo != Py_None;
    // By Python's own definition a datetime is also naive when its tzinfo returns None from
    // utcoffset(), so having a tzinfo is not enough.
    if (aware) {
        const py::object offset = py::reinterpret_borrow<py::object>(item).attr("utcoffset")();
        aware = !offset.is_none();
    }
    if (!aware) {
        raise(PyExc_ValueError,
              element_name(name, index) +
                  " is a naive datetime: give it a tzinfo, e.g. datetime.timezone.utc. _qorv "
                  "reads a naive datetime as the machine's local time and other libraries read "
                  "it as UTC, so qorv takes neither guess");
    }
    return number_of(py::reinterpret_borrow<py::object>(item).attr("timestamp")());
}

// Days since 1970-01-01 of a "YYYY-MM-DD" text (a year of four or more digits, with an
// optional sign), or false.
bool days_of_iso_date(py::handle text, double &days) {
    Py_ssize_t length = 0;
    const char *s = PyUnicode_AsUTF8AndSize(text.ptr(), &length);
    // A str with a lone surrogate has no UTF-8 form. The error is cleared because the caller
    // reports false as a text that is not a date.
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
    // Stops at nine digits so that year cannot overflow; a tenth would then stand where the dash
    // must be, and the text is refused below. The cast matters because isdigit is undefined for
    // negative char values.
    while (s < end && std::isdigit(static_cast<unsigned char>(*s)) && s - year_digits < 9) {
        year = year * 10 + (*s++ - '0');
    }
    // Exactly "-MM-DD" must be left: after the year of "2024-02-29" that is "-02-29", with dashes
    // at 0 and 3. The length is tested before s[0] and s[3] are read, so a short text is not read
    // past its end.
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
    // The month has to be in range before it is used to compute the first days of the months
    // below.
    if (month < 1 || month > 12 || day < 1) {
        return false;
    }
    // The length of the month is the distance between two firsts, which brings in leap years
    // without a table: February gives 29 in 2024 and 28 in 2023, so 2023-02-29 is refused.
    // December is measured to 1 January of the next year.
    const std::int64_t first = series::days_from_gregorian(year, month, 1);
    const std::int64_t next = month == 12 ? series::days_from_gregorian(year + 1, 1, 1)
                                          : series::days_from_gregorian(year, month + 1, 1);
    if (day > next - first) {
        return false;
    }
    // The first of the month is already day 1, hence the -1: 1970-01-02 gives 0 + 2 - 1 = 1.
    days = static_cast<double>(first + day - 1);
    return true;
}

} // namespace

// Moving the pointer leaves the Py_buffer at its address, which its shape and strides may point
// into, and empties the source, so the view is released once. number_ is copied: a column taken
// from a number before the move still points into the old object.
series_column_argument::series_column_argument(series_column_argument &&other) noexcept
    : name_(other.name_), kind_(other.kind_), number_(other.number_),
      view_(std::move(other.view_)), stride_(other.stride_), element_(other.element_),
      owned_(std::move(other.owned_)), size_(other.size_) {}

series_column_argument::~series_column_argument() {
    // view_ is set only once PyObject_GetBuffer has succeeded. Releasing it calls into Python, so
    // the argument has to be destroyed with the GIL held.
    if (view_) {
        PyBuffer_Release(view_.get());
    }
}

series_column_argument series_column_argument::numbers(py::handle object, const char *name) {
    series_column_argument argument(name);
    if (PyFloat_Check(object.ptr()) || PyLong_Check(object.ptr())) {
        argument.number_ = number_of(object);
        return argument;
    }
    // Has to come before the sequence path: a str is a sequence too, and an empty one would pass
    // as an empty column.
    if (PyUnicode_Check(object.ptr()) || PyBytes_Check(object.ptr()) ||
        PyByteArray_Check(object.ptr())) {
        raise(PyExc_TypeError, std::string(name) + " must be a number or a 1-D sequence or " +
                                   "buffer of numbers, not " + type_name(object));
    }
    // A number of another type (Decimal, a numpy scalar of any width) before any buffer it
    // may also offer; a sequence is a column even where it converts to a number.
    if (is_number_like(object) && !PySequence_Check(object.ptr())) {
        argument.number_ = number_of(object);
        return argument;
    }
    // False means only that the object cannot be read as a buffer. One of a wrong format, such as
    // a float32 array, throws in there and is not converted element by element.
    if (argument.view_buffer(object)) {
        return argument;
    }
    if (PySequence_Check(object.ptr())) {
        argument.convert_sequence(object, false);
        return argument;
    }
    raise(PyExc_TypeError, std::string(name) +
                               " must be a number or a 1-D sequence or buffer of numbers, not " +
                               type_name(object));
}

series_column_argument series_column_argument::instants(py::handle object, const char *name) {
    const std::string accepted =
        " must be a 1-D sequence or buffer of seconds since 1970-01-01 UTC (float64 or int64) "
        "or a sequence of aware datetime.datetime, not ";
    if (PyUnicode_Check(object.ptr()) || PyBytes_Check(object.ptr()) ||
        PyByteArray_Check(object.ptr())) {
        raise(PyExc_TypeError, name + accepted + type_name(object));
    }
    series_column_argument argument(name);
    if (argument.view_buffer(object)) {
        // view_buffer() accepts a buffer of no dimension as a single number, but instants need a
        // column.
        if (argument.is_number()) {
            raise(PyExc_TypeError, name + accepted + "a buffer of no dimension");
        }
        return argument;
    }
    if (!PySequence_Check(object.ptr())) {
        raise(PyExc_TypeError, name + accepted + type_name(object));
    }
    argument.convert_sequence(object, true);
    return argument;
}

series_column_argument series_column_argument::dates(py::handle object, const char *name) {
    // The PyDate_ and PyDateTime_ macros read a C API pointer that must be loaded first, even for
    // the check of the argument itself.
    import_datetime();
    if (PyUnicode_Check(object.ptr()) || PyDate_Check(object.ptr()) ||
        !PySequence_Check(object.ptr())) {
        raise(PyExc_TypeError, std::string(name) +
                                   " must be a sequence of datetime.date or 'YYYY-MM-DD' texts, "
                                   "not " +
                                   type_name(object));
    }
    series_column_argument argument(name);
    const py::object items = items_of(object);
    const Py_ssize_t count = PyTuple_GET_SIZE(items.ptr());
    argument.kind_ = kind::owned;
    argument.owned_.resize(static_cast<std::size_t>(count));
    argument.size_ = argument.owned_.size();
    for (Py_ssize_t i = 0; i < count; ++i) {
        const py::object item =
            py::reinterpret_borrow<py::object>(PyTuple_GET_ITEM(items.ptr(), i));
        const auto index = static_cast<std::size_t>(i);
        double &days = argument.owned_[index];
        // datetime derives from date, so PyDate_Check alone would let an instant through and
        // silently drop its time and zone.
        if (PyDate_Check(item.ptr()) && !PyDateTime_Check(item.ptr())) {
            days = static_cast<double>(series::days_from_gregorian(
                PyDateTime_GET_YEAR(item.ptr()), PyDateTime_GET_MONTH(item.ptr()),
                PyDateTime_GET_DAY(item.ptr())));
        } else if (PyUnicode_Check(item.ptr())) {
            if (!days_of_iso_date(item, days)) {
                raise(PyExc_ValueError, element_name(name, index) +
                                            ": not a date of the form 'YYYY-MM-DD': " +
                                            py::repr(item).cast<std::string>());
            }
        } else if (PyDateTime_Check(item.ptr())) {
            raise(PyExc_TypeError, element_name(name, index) +
                                       " is a datetime.datetime, an instant: give its calendar "
                                       "date (e.g. its .date() in the zone meant)");
        } else {
            raise(PyExc_TypeError, element_name(name, index) +
                                       " must be a datetime.date or a 'YYYY-MM-DD' text, not " +
                                       type_name(item));
        }
    }
    return argument;
}

// Returns false with the argument unchanged when the caller may still try the object as a
// sequence, true when the data is set, and throws when the buffer is readable but has the wrong
// dimensions or element format.
bool series_column_argument::view_buffer(py::handle object) {
    if (!PyObject_CheckBuffer(object.ptr())) {
        return false;
    }
    // The view stays where it was filled in: an exporter may point its shape and strides into
    // the view itself (array.array does).
    auto view_at = std::make_unique<Py_buffer>();
    // Writable memory is not asked for, so read-only buffers are accepted. Without PyBUF_FORMAT
    // the exporter would leave the element format out.
    if (PyObject_GetBuffer(object.ptr(), view_at.get(), PyBUF_STRIDES | PyBUF_FORMAT) != 0) {
        PyErr_Clear(); // not readable as a buffer (e.g. numpy's datetime64): a sequence then
        return false;
    }
    // Handed over before the checks below, so that the destructor releases the view when one of
    // them throws.
    view_ = std::move(view_at);
    const Py_buffer &view = *view_;
    if (view.ndim > 1) {
        raise(PyExc_TypeError, std::string(name_) + " must be one-dimensional, not a buffer of " +
                                   std::to_string(view.ndim) + " dimensions");
    }
    if (!element_of_format(view, element_)) {
        raise(PyExc_TypeError, std::string(name_) +
                                   " must be a buffer of float64 ('d') or int64 ('q') "
                                   "elements in native byte order, not format '" +
                                   (view.format == nullptr ? "B" : view.format) + "' (" +
                                   type_name(object) + ")");
    }
    kind_ = kind::buffer;
    // A buffer of no dimension has no shape or strides to read. column() goes by kind_ and size_,
    // so both are set before it fetches the element; after that the value is kept as a number.
    if (view.ndim == 0) {
        size_ = 1;
        number_ = column()[0];
        kind_ = kind::number;
        return true;
    }
    size_ = static_cast<std::size_t>(view.shape[0]);
    // The stride is in bytes and may be negative: a reversed float64 array has -8, with buf at its
    // first element, so that i * stride_ walks back through memory.
    stride_ = view.strides[0];
    return true;
}

void series_column_argument::convert_sequence(py::handle object, bool instants) {
    const py::object items = items_of(object);
    // Loaded for instants alone, so the datetime macros below must stay behind a test of instants;
    // for plain numbers the pointer they read may not be set.
    if (instants) {
        import_datetime();
    }
    const Py_ssize_t count = PyTuple_GET_SIZE(items.ptr());
    kind_ = kind::owned;
    owned_.resize(static_cast<std::size_t>(count));
    size_ = owned_.size();
    // The first element decides how the whole sequence is read, and a mix of datetimes and numbers
    // is refused. The count test comes first because an empty tuple has no item 0; an empty
    // sequence gives an empty column.
    const bool datetimes =
        instants && count > 0 && PyDateTime_Check(PyTuple_GET_ITEM(items.ptr(), 0));
    for (Py_ssize_t i = 0; i < count; ++i) {
        const py::object item =
            py::reinterpret_borrow<py::object>(PyTuple_GET_ITEM(items.ptr(), i));
        const auto index = static_cast<std::size_t>(i);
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

// The result does not own its data: for a number it points at number_ itself, for a buffer at
// memory held through view_. The argument must outlive it and stay where it is.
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

void series_column_argument::require_length_of(const series_column_argument &along) const {
    // Only this argument may be a single value for all points; `along` is not stretched in turn,
    // so 3 elements against 1 are refused just as 3 against 5 are.
    if (!is_single() && size_ != along.size_) {
        raise(PyExc_ValueError, std::string(name_) + " has " + std::to_string(size_) +
                                    " elements but " + along.name_ + " has " +
                                    std::to_string(along.size_) +
                                    ": give one value, or one per point");
    }
}

} // namespace qorv
