/*
 * Takes the arrays a caller passes in `out`, proves that results can be written straight into
 * them, and collects the output columns of a call, whether given or newly made. The constructor of
 * given_columns only records names and objects; check() then views each buffer and refuses it by
 * name if it does not fit. find() reads those views and the float width check() stored, so check()
 * must have succeeded first. The add_ methods of output_columns append one array to a shared list
 * and return where to write its elements, so the order of calls is the order of the list.
 */
#include "series_output_columns.h"

#include "buffer_numbers.h"
#include "python_api.h"
#include "result_column.h"
#include "series_column_argument.h"

namespace py = pybind11;

namespace qorv {

namespace {

std::string label(const std::string &name) { return "out['" + name + "']"; }

// Written as Python writes a tuple: one dimension of 5 gives "(5,)", 2 by 3 gives "(2, 3)", and no
// dimensions "()".
std::string shape_text(const Py_ssize_t *shape, std::size_t ndim) {
    std::string text = "(";
    for (std::size_t d = 0; d < ndim; ++d) {
        text += (d == 0 ? "" : ", ") + std::to_string(shape[d]);
    }
    return text + (ndim == 1 ? ",)" : ")");
}

const char *float_name(bool float32) { return float32 ? "float32" : "float64"; }

// The bytes [first, last) of a C-contiguous view.
struct extent {
    const char *first, *last;
    // The ends are exclusive, so neighbours do not overlap: bytes [0, 80) and [80, 160) of one
    // block may be two columns.
    bool overlaps(const extent &other) const { return first < other.last && other.first < last; }
};
// Adding len to the start gives the true end only without gaps or negative strides, which is why
// check() tests contiguity before it compares extents.
extent extent_of(const Py_buffer &view) {
    const char *first = static_cast<const char *>(view.buf);
    return {first, first + view.len};
}

} // namespace

// None leaves the list empty, so find() then has no array for any name.
given_columns::given_columns(py::handle out) {
    if (out.is_none()) {
        return;
    }
    if (!PyDict_Check(out.ptr())) {
        raise(PyExc_TypeError, std::string("out must be a mapping of column names to arrays, "
                                           "not ") +
                                   Py_TYPE(out.ptr())->tp_name);
    }
    // A list of our own: nothing a buffer's exporter does can change the dict under the loop.
    const py::list items = py::reinterpret_borrow<py::dict>(out).attr("items")();
    for (const py::handle item : items) {
        const py::handle key = item.cast<py::tuple>()[0];
        if (!PyUnicode_Check(key.ptr())) {
            raise(PyExc_TypeError, std::string("out must name each column by a str, not ") +
                                       Py_TYPE(key.ptr())->tp_name);
        }
        // The entry holds its own reference to the array; its view stays null until check() fills
        // it.
        given_.push_back({key.cast<std::string>(),
                          py::reinterpret_borrow<py::object>(item.cast<py::tuple>()[1]), nullptr});
    }
}

// An entry that check() never reached, or whose buffer could not be viewed, has a null view and
// nothing to release.
given_columns::~given_columns() {
    for (entry &given : given_) {
        if (given.view) {
            PyBuffer_Release(given.view.get());
        }
    }
}

std::vector<std::string> given_columns::names() const {
    std::vector<std::string> names;
    for (const entry &given : given_) {
        names.push_back(given.name);
    }
    return names;
}

// Stops at the first array that does not fit; the views taken by then stay with their entries
// until the destructor releases them.
void given_columns::check(const std::vector<std::size_t> &shape, bool float32,
                          const std::vector<const series_column_argument *> &inputs) {
    float32_ = float32;
    std::vector<Py_ssize_t> expected(shape.begin(), shape.end());
    for (std::size_t k = 0; k < given_.size(); ++k) {
        entry &given = given_[k];
        const std::string name = label(given.name);
        if (!PyObject_CheckBuffer(given.object.ptr())) {
            raise(PyExc_TypeError, name +
                                       " must be a writable array (a buffer such as a numpy "
                                       "array), not " +
                                       Py_TYPE(given.object.ptr())->tp_name);
        }
        // The view stays where it was filled in: an exporter may point its shape into it.
        auto view = std::make_unique<Py_buffer>();
        // The flags ask for neither writable nor contiguous memory, so a read-only or strided
        // array still gets a view and is refused below with a message that names the column.
        if (PyObject_GetBuffer(given.object.ptr(), view.get(), PyBUF_FULL_RO) != 0) {
            throw py::error_already_set();
        }
        given.view = std::move(view);
        const Py_buffer &held = *given.view;
        const buffer_number_format format = buffer_number_format_of(held);
        const std::size_t itemsize = float32 ? 4 : 8;
        if (format.type != buffer_number_format::kind::floating || format.size != itemsize ||
            format.swapped) {
            raise(PyExc_TypeError, name + " has elements of format '" +
                                       (held.format == nullptr ? "B" : held.format) +
                                       "'; this call writes " + float_name(float32) + " (dtype='" +
                                       float_name(float32) + "')");
        }
        // The number of dimensions is compared first, so that std::equal never reads past the end
        // of held.shape.
        const bool same_shape = static_cast<std::size_t>(held.ndim) == shape.size() &&
                                std::equal(expected.begin(), expected.end(), held.shape);
        if (!same_shape) {
            raise(PyExc_ValueError,
                  name + " has shape " +
                      shape_text(held.shape, static_cast<std::size_t>(held.ndim)) +
                      "; this call's columns have shape " +
                      shape_text(expected.data(), expected.size()));
        }
        // Results are written through a bare pointer that carries no strides, so the elements must
        // lie one after another.
        if (PyBuffer_IsContiguous(&held, 'C') == 0) {
            raise(PyExc_ValueError, name + " is not C-contiguous (row-major, without gaps)");
        }
        if (held.readonly != 0) {
            raise(PyExc_ValueError, name + " is read-only");
        }
        // Only earlier entries are compared: their views are already filled, and each pair is
        // tested once.
        for (std::size_t j = 0; j < k; ++j) {
            if (extent_of(held).overlaps(extent_of(*given_[j].view))) {
                raise(PyExc_ValueError, name + " shares memory with " + label(given_[j].name));
            }
        }
        for (const series_column_argument *input : inputs) {
            const extent own = extent_of(held);
            if (input->reads_within(own.first, own.last)) {
                raise(PyExc_ValueError, name + " shares memory with " + input->name() +
                                            ", which the call reads while it writes");
            }
        }
    }
}

// The pointer leads into the caller's own buffer and is valid while this object holds the view.
// Its type, float or double, tells output_column the element width.
std::optional<given_columns::array> given_columns::find(const std::string &name) const {
    for (const entry &given : given_) {
        if (given.name == name) {
            void *data = given.view->buf;
            return array{given.object, float32_
                                           ? series::output_column(static_cast<float *>(data))
                                           : series::output_column(static_cast<double *>(data))};
        }
    }
    return std::nullopt;
}

double *output_columns::add_float64() {
    new_result_column column = make_result_column(column_element::float64, rows_, columns_);
    columns_list_.append(column.object);
    return static_cast<double *>(column.data);
}

// The width is chosen at run time; either pointer converts to an output_column.
series::output_column output_columns::add_float(bool float32) {
    if (!float32) {
        return add_float64();
    }
    new_result_column column = make_result_column(column_element::float32, rows_, columns_);
    columns_list_.append(column.object);
    return static_cast<float *>(column.data);
}

// Allocates nothing: the list receives the very object the caller passed in `out`.
series::output_column output_columns::add_given(const given_columns::array &given) {
    columns_list_.append(given.object);
    return given.column;
}

std::int8_t *output_columns::add_int8() {
    new_result_column column = make_result_column(column_element::int8, rows_, columns_);
    columns_list_.append(column.object);
    return static_cast<std::int8_t *>(column.data);
}

} // namespace qorv
