/*
 * Implements a row-major block of float64 or int8 numbers and its Python class, Column.
 * make_result_column places a column inside a Python object and returns that object with the raw
 * data pointer, through which the caller fills the memory. Its elements start uninitialised, so
 * they must be written before anything reads them. Integer indexing and slicing copy values out,
 * while the buffer protocol exposes the memory itself. For pickling, __reduce__ hands out format,
 * shape and bytes, from which from_state builds an equal-shaped column.
 */
#include "result_column.h"

#include <pybind11/stl.h>

#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

namespace py = pybind11;

namespace qorv {

result_column::result_column(element type, std::size_t rows, std::optional<std::size_t> columns)
    : type_(type), rows_(rows), columns_(columns) {
    const std::size_t per_row = row_length();
    // Dividing keeps the check itself from overflowing. With a 64-bit size_t, 3 elements per row
    // and 8 bytes each, up to 768614336404564650 rows pass. Rows of length zero skip the test,
    // which would otherwise divide by zero.
    if (per_row != 0 && rows > std::numeric_limits<std::size_t>::max() / per_row / item_size()) {
        throw std::bad_alloc();
    }
    // malloc, not new T[](): no zero-fill; one byte at least, so that data() is never null.
    void *memory = std::malloc(std::max<std::size_t>(1, size() * item_size()));
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    data_.reset(memory);
}

// The index counts elements in row-major order, not rows, and is not checked here: callers keep it
// within the column's size.
py::object result_column::item(std::size_t i) const {
    if (type_ == element::int8) {
        return py::int_(static_cast<const std::int8_t *>(data())[i]);
    }
    return py::float_(static_cast<const double *>(data())[i]);
}

new_result_column make_result_column(result_column::element type, std::size_t rows,
                                     std::optional<std::size_t> columns) {
    py::object object = py::cast(result_column(type, rows, columns));
    // The pointer is read from the column that the Python object now holds, not from the
    // temporary, and must not be used after that object is gone.
    void *data = object.cast<result_column &>().data();
    return {std::move(object), data};
}

namespace {

using element = result_column::element;

// These are the format letters of the buffer protocol, and the same two that from_state accepts.
const char *format_of(element type) { return type == element::float64 ? "d" : "b"; }

py::tuple shape_of(const result_column &column) {
    if (column.two_dimensional()) {
        return py::make_tuple(column.rows(), column.row_length());
    }
    return py::make_tuple(column.rows());
}

// Rows [first, first + step * count) of a column as a new one of their own.
py::object copy_rows(const result_column &column, std::size_t first, std::ptrdiff_t step,
                     std::size_t count, bool two_dimensional) {
    const std::size_t row_bytes = column.row_length() * column.item_size();
    new_result_column copy = make_result_column(
        column.type(), count, two_dimensional ? std::optional(column.row_length()) : std::nullopt);
    const auto *from = static_cast<const unsigned char *>(column.data());
    auto *to = static_cast<unsigned char *>(copy.data);
    for (std::size_t k = 0; k < count; ++k) {
        // The sum is signed because step may be negative: first 4, step -2 and count 3 copy rows
        // 4, 2 and 0.
        const auto row = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(first) +
                                                  step * static_cast<std::ptrdiff_t>(k));
        std::memcpy(to + k * row_bytes, from + row * row_bytes, row_bytes);
    }
    return std::move(copy.object);
}

// Row `row` of a 2-D column, as a 1-D column of its own.
py::object row_of(const result_column &column, std::size_t row) {
    const std::size_t row_bytes = column.row_length() * column.item_size();
    // The row's length becomes the row count of the new 1-D column.
    new_result_column copy = make_result_column(column.type(), column.row_length(), std::nullopt);
    std::memcpy(copy.data, static_cast<const unsigned char *>(column.data()) + row * row_bytes,
                row_bytes);
    return std::move(copy.object);
}

// Resolves a Python index to a position below length, counting negative ones from the end: with
// length 5, -2 gives 3, while -6 gives -1 and is refused. The IndexError matters beyond messages:
// Column binds no __iter__, so Python iterates by calling __getitem__ with 0, 1, 2 and so on until
// that error ends the loop.
std::size_t index_within(py::handle key, std::size_t length, const char *what) {
    const Py_ssize_t index = PyNumber_AsSsize_t(key.ptr(), PyExc_IndexError);
    // -1 is also a valid index, so only a pending error tells a failed conversion apart.
    if (index == -1 && PyErr_Occurred()) {
        throw py::error_already_set();
    }
    const auto signed_length = static_cast<Py_ssize_t>(length);
    const Py_ssize_t at = index < 0 ? index + signed_length : index;
    if (at < 0 || at >= signed_length) {
        throw py::index_error(std::string(what) + " index out of range");
    }
    return static_cast<std::size_t>(at);
}

// column[i] (an element, or a row of a 2-D column), column[i, j], column[a:b:c].
py::object get_item(const result_column &column, py::handle key) {
    if (PySlice_Check(key.ptr())) {
        Py_ssize_t start = 0;
        Py_ssize_t stop = 0;
        Py_ssize_t step = 0;
        // Unpacking fails on a step of zero or on bounds that are not integers.
        if (PySlice_Unpack(key.ptr(), &start, &stop, &step) != 0) {
            throw py::error_already_set();
        }
        // Clamps the bounds to the rows there are: for 5 rows, [::-2] gives start 4 and count 3. A
        // reversed slice of an empty column gives start -1, but its count is 0, so no row is read
        // from there.
        const Py_ssize_t count =
            PySlice_AdjustIndices(static_cast<Py_ssize_t>(column.rows()), &start, &stop, step);
        return copy_rows(column, static_cast<std::size_t>(start), step,
                         static_cast<std::size_t>(count), column.two_dimensional());
    }
    if (PyIndex_Check(key.ptr())) {
        const std::size_t row = index_within(key, column.rows(), "Column");
        if (!column.two_dimensional()) {
            return column.item(row);
        }
        return row_of(column, row);
    }
    if (column.two_dimensional() && PyTuple_Check(key.ptr()) && PyTuple_GET_SIZE(key.ptr()) == 2) {
        const std::size_t row = index_within(PyTuple_GET_ITEM(key.ptr(), 0), column.rows(), "row");
        const std::size_t at =
            index_within(PyTuple_GET_ITEM(key.ptr(), 1), column.row_length(), "column");
        // With rows of 4 elements, column[2, 1] reads element 2 * 4 + 1 = 9.
        return column.item(row * column.row_length() + at);
    }
    throw py::type_error(std::string("Column indices must be integers or slices") +
                         (column.two_dimensional() ? " or pairs of integers" : "") + ", not " +
                         Py_TYPE(key.ptr())->tp_name);
}

py::list to_list(const result_column &column) {
    // The list starts with unset slots, so each one has to be filled before the list is handed
    // out.
    py::list items(column.rows());
    for (std::size_t r = 0; r < column.rows(); ++r) {
        py::object item;
        if (column.two_dimensional()) {
            py::list row(column.row_length());
            for (std::size_t j = 0; j < column.row_length(); ++j) {
                row[j] = column.item(r * column.row_length() + j);
            }
            item = std::move(row);
        } else {
            item = column.item(r);
        }
        items[r] = std::move(item);
    }
    return items;
}

// Element by element, as array.array compares (NaN equals nothing); a list or tuple compares
// as the column's tolist().
py::object equals(const result_column &column, py::handle other) {
    if (py::isinstance<result_column>(other)) {
        const auto &that = other.cast<const result_column &>();
        // Equal types and shapes let one index run over both blocks below. An int8 column
        // therefore never equals a float64 one, even when their numbers agree.
        if (that.type() != column.type() || that.two_dimensional() != column.two_dimensional() ||
            that.rows() != column.rows() || that.row_length() != column.row_length()) {
            return py::bool_(false);
        }
        for (std::size_t i = 0; i < column.size(); ++i) {
            // Values are compared rather than bytes, so 0.0 equals -0.0.
            const bool same = column.type() == element::float64
                                  ? static_cast<const double *>(column.data())[i] ==
                                        static_cast<const double *>(that.data())[i]
                                  : static_cast<const std::int8_t *>(column.data())[i] ==
                                        static_cast<const std::int8_t *>(that.data())[i];
            if (!same) {
                return py::bool_(false);
            }
        }
        return py::bool_(true);
    }
    if (PyList_Check(other.ptr()) || PyTuple_Check(other.ptr())) {
        // A Python list never equals a tuple, so an outer tuple is turned into a list first. Inner
        // rows stay as given: a 2-D column with rows equals a tuple of lists, but not a tuple of
        // tuples.
        return py::bool_(
            to_list(column).equal(py::list(py::reinterpret_borrow<py::object>(other))));
    }
    // Lets Python try the other operand's comparison before it falls back on identity.
    return py::reinterpret_borrow<py::object>(Py_NotImplemented);
}

py::bytes to_bytes(const result_column &column) {
    return py::bytes(static_cast<const char *>(column.data()), column.size() * column.item_size());
}

// Column(format, shape, data): what pickle calls to rebuild one, from a copy of the bytes.
result_column from_state(const std::string &format, const std::vector<std::size_t> &shape,
                         const py::bytes &data) {
    const std::string bytes = data;
    // The shape's length is checked before shape[0] and shape[1] are read.
    if ((format != "d" && format != "b") || shape.empty() || shape.size() > 2) {
        throw py::value_error("Column(format, shape, data): format 'd' or 'b', a shape of one "
                              "or two dimensions");
    }
    result_column column(format == "d" ? element::float64 : element::int8, shape[0],
                         shape.size() == 2 ? std::optional(shape[1]) : std::nullopt);
    // The sizes must match exactly, or the copy below would overrun a block or leave elements
    // unset: format 'd' with shape (2, 3) needs 48 bytes.
    if (bytes.size() != column.size() * column.item_size()) {
        throw py::value_error("a Column's bytes do not match its shape");
    }
    std::memcpy(column.data(), bytes.data(), bytes.size());
    return column;
}

} // namespace

void bind_result_column(py::module_ &m) {
    // Binding __eq__ without __hash__ makes pybind11 leave Column objects unhashable.
    py::class_<result_column>(m, "Column", py::buffer_protocol(),
                              "A result column of qorv: float64 ('d') elements, or int8 ('b') "
                              "for polar; 1-D, or 2-D (instants, sites) for a grid. A sequence "
                              "(of floats, or of rows when 2-D) that shares its memory through "
                              "the buffer protocol.")
        .def_buffer([](result_column &column) {
            std::vector<py::ssize_t> shape{static_cast<py::ssize_t>(column.rows())};
            // Strides are in bytes: a 2-D float64 column with 3 elements per row has strides 24
            // and 8.
            std::vector<py::ssize_t> strides{
                static_cast<py::ssize_t>(column.row_length() * column.item_size())};
            if (column.two_dimensional()) {
                shape.push_back(static_cast<py::ssize_t>(column.row_length()));
                strides.push_back(static_cast<py::ssize_t>(column.item_size()));
            }
            // The closing false marks the buffer as writable, so a consumer can change the
            // column's elements through it.
            return py::buffer_info(column.data(), static_cast<py::ssize_t>(column.item_size()),
                                   format_of(column.type()),
                                   static_cast<py::ssize_t>(shape.size()), shape, strides, false);
        })
        .def("__len__", &result_column::rows)
        .def("__getitem__", &get_item)
        .def("__eq__", &equals, py::is_operator())
        .def("tolist", &to_list, "The elements as a list of floats (of lists of them when 2-D).")
        .def("tobytes", &to_bytes, "The elements' bytes in row-major order.")
        .def_property_readonly("shape", &shape_of)
        .def_property_readonly(
            "format", [](const result_column &column) { return format_of(column.type()); })
        .def("__repr__",
             [](const result_column &column) {
                 return "Column('" + std::string(format_of(column.type())) +
                        "', shape=" + py::repr(shape_of(column)).cast<std::string>() + ")";
             })
        .def(py::init(&from_state), py::arg("format"), py::arg("shape"), py::arg("data"))
        .def("__reduce__", [](py::object self) {
            const auto &column = self.cast<const result_column &>();
            // Using the object's own type lets a Python subclass come back as itself, provided its
            // constructor takes the same three arguments in this order.
            return py::make_tuple(
                py::type::of(self),
                py::make_tuple(format_of(column.type()), shape_of(column), to_bytes(column)));
        });
}

} // namespace qorv
