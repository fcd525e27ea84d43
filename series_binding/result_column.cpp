/*
 * Defines the Python type that holds a result: a fixed-size block of float64, float32 or int8
 * elements in row-major order, in one or two dimensions. Columns made from C++, by the Python
 * constructor or by copying rows all come from one allocator, which leaves the elements
 * uninitialised for its caller to fill. Reading and assigning by key share one interpreter of
 * keys, so a key names the same place in both. The type must be registered with the module before
 * the first column is made, since the allocator uses the type object stored then. Buffer views
 * point straight into the block.
 */
#include "result_column.h"

#include "column_memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace py = pybind11;

namespace qorv {

namespace {

// The shape is set once, in allocate, and never changes, so pointers into the block and into shape
// and strides hold as long as the object. The itemsize also serves as the element type. A float32
// column of 3 x 4 has strides {16, 4}.
struct column_object {
    PyObject_HEAD int ndim; // 1 or 2
    Py_ssize_t itemsize;    // 8 ('d'), 4 ('f') or 1 ('b')
    Py_ssize_t shape[2];    // shape[1] is 1 for a 1-D column
    Py_ssize_t strides[2];  // row-major
    void *data;             // block_bytes of its own, never null
    std::size_t block_bytes;
};

// Null until bind_result_column sets it; allocate dereferences it without a check.
PyTypeObject *column_type = nullptr;

// Returns string literals, so a buffer view may keep the pointer without copying the text.
const char *format_of(const column_object *column) {
    return column->itemsize == 8 ? "d" : column->itemsize == 4 ? "f" : "b";
}
// The products here cannot overflow, because allocate refused any shape whose byte count does not
// fit.
Py_ssize_t size_of(const column_object *column) { return column->shape[0] * column->shape[1]; }
Py_ssize_t row_bytes(const column_object *column) { return column->shape[1] * column->itemsize; }

// Whether rows x columns of itemsize bytes have a size and strides a Py_ssize_t holds; the
// stride of a row counts even when there are no rows.
bool shape_fits(Py_ssize_t itemsize, Py_ssize_t rows, Py_ssize_t columns) {
    // Divides instead of multiplying, so the test itself cannot overflow. With itemsize 8 the
    // limit is 2^60 - 1 columns on a 64-bit machine, even for 0 rows; the test for 0 columns
    // guards the division by columns.
    return rows >= 0 && columns >= 0 && columns <= PY_SSIZE_T_MAX / itemsize &&
           (columns == 0 || rows <= PY_SSIZE_T_MAX / columns / itemsize);
}

// A new column, or null with MemoryError set.
column_object *allocate(Py_ssize_t itemsize, int ndim, Py_ssize_t rows, Py_ssize_t columns) {
    if (!shape_fits(itemsize, rows, columns)) {
        PyErr_NoMemory();
        return nullptr;
    }
    // tp_alloc zero-fills the object and, as this is a heap type, takes a reference to the type;
    // column_dealloc drops that reference.
    auto *column = reinterpret_cast<column_object *>(column_type->tp_alloc(column_type, 0));
    if (column == nullptr) {
        return nullptr;
    }
    column->ndim = ndim;
    column->itemsize = itemsize;
    column->shape[0] = rows;
    column->shape[1] = columns;
    column->strides[0] = columns * itemsize;
    column->strides[1] = itemsize;
    // Uninitialised: the worker threads write it first.
    const series::column_block block =
        series::take_column_block(static_cast<std::size_t>(rows * columns * itemsize));
    column->data = block.data;
    column->block_bytes = block.bytes;
    if (column->data == nullptr) {
        // The block's fields are stored before this test because the decref runs column_dealloc,
        // which reads them; the null pointer is then passed on to give_back_column_block.
        Py_DECREF(column);
        PyErr_NoMemory();
        return nullptr;
    }
    return column;
}

void column_dealloc(PyObject *self) {
    auto *column = reinterpret_cast<column_object *>(self);
    series::give_back_column_block({column->data, column->block_bytes});
    // The type is read before tp_free, since self is gone afterwards, and its reference is dropped
    // last, since tp_free is called through it.
    PyTypeObject *type = Py_TYPE(self);
    type->tp_free(self);
    Py_DECREF(type);
}

int column_getbuffer(PyObject *self, Py_buffer *view, int flags) {
    auto *column = reinterpret_cast<column_object *>(self);
    // With a single row or a single column the elements lie the same way in both orders, so shape
    // (5, 1) can serve a Fortran request while (5, 2) cannot.
    if ((flags & PyBUF_F_CONTIGUOUS) == PyBUF_F_CONTIGUOUS && column->ndim == 2 &&
        column->shape[0] > 1 && column->shape[1] > 1) {
        PyErr_SetString(PyExc_BufferError, "a 2-D Column is C-contiguous, not Fortran");
        return -1;
    }
    view->buf = column->data;
    // This reference keeps the column, and so its block, alive until the view is released. As the
    // block never moves or changes size, no count of open views is needed.
    view->obj = Py_NewRef(self);
    view->len = size_of(column) * column->itemsize;
    view->itemsize = column->itemsize;
    view->readonly = 0;
    view->ndim = column->ndim;
    // The format and the shape and strides of the column itself: they stay while the view
    // holds the column.
    view->format = (flags & PyBUF_FORMAT) != 0 ? const_cast<char *>(format_of(column)) : nullptr;
    // The flags are nested bit sets: PyBUF_STRIDES contains the bit of PyBUF_ND. Testing for != 0
    // would hand strides to a consumer that asked for the shape alone, so the whole set is
    // compared.
    view->shape = (flags & PyBUF_ND) == PyBUF_ND ? column->shape : nullptr;
    view->strides = (flags & PyBUF_STRIDES) == PyBUF_STRIDES ? column->strides : nullptr;
    view->suboffsets = nullptr;
    view->internal = nullptr;
    return 0;
}

// Element i, exactly, as a double.
double element_at(const column_object *column, Py_ssize_t i) {
    switch (column->itemsize) {
    case 8:
        return static_cast<const double *>(column->data)[i];
    case 4:
        return static_cast<const float *>(column->data)[i];
    default:
        return static_cast<const std::int8_t *>(column->data)[i];
    }
}

// Takes a flat row-major index and does not check it; the callers keep it in range. Format 'b'
// gives Python ints, the others floats.
PyObject *item_at(const column_object *column, Py_ssize_t i) {
    if (column->itemsize == 1) {
        return PyLong_FromLong(static_cast<const std::int8_t *>(column->data)[i]);
    }
    return PyFloat_FromDouble(element_at(column, i));
}

// Rows first, first + step, ... (count of them) as a new column; 1-D when `flatten` takes the
// single row of a 2-D column as a column of its own.
PyObject *copy_rows(const column_object *column, Py_ssize_t first, Py_ssize_t step,
                    Py_ssize_t count, bool flatten) {
    // A flattened row keeps its byte count and changes only its shape: a row of a (3, 4) column
    // becomes shape (4,). The loop below therefore serves both cases, and flatten is meant with a
    // count of 1.
    column_object *copy = flatten
                              ? allocate(column->itemsize, 1, column->shape[1], 1)
                              : allocate(column->itemsize, column->ndim, count, column->shape[1]);
    if (copy == nullptr) {
        return nullptr;
    }
    const Py_ssize_t bytes = row_bytes(column);
    for (Py_ssize_t k = 0; k < count; ++k) {
        // A negative step walks upwards: on 5 rows, [::-2] arrives as first 4, step -2, count 3
        // and copies rows 4, 2 and 0.
        std::memcpy(static_cast<char *>(copy->data) + k * bytes,
                    static_cast<const char *>(column->data) + (first + k * step) * bytes,
                    static_cast<std::size_t>(bytes));
    }
    return reinterpret_cast<PyObject *>(copy);
}

// The number of rows, also for a 2-D column: a (3, 4) column has length 3, not 12.
Py_ssize_t column_length(PyObject *self) {
    return reinterpret_cast<column_object *>(self)->shape[0];
}

// column[i]: an element, or a row of a 2-D column.
PyObject *column_item(PyObject *self, Py_ssize_t i) {
    auto *column = reinterpret_cast<column_object *>(self);
    // Negative indices are not adjusted here: PySequence_GetItem has already added the length, and
    // place_of does so for column[i]. The IndexError also ends a for loop, as the type has no
    // iterator of its own and Python counts up from 0 until it is raised.
    if (i < 0 || i >= column->shape[0]) {
        PyErr_SetString(PyExc_IndexError, "Column index out of range");
        return nullptr;
    }
    if (column->ndim == 1) {
        return item_at(column, i);
    }
    return copy_rows(column, i, 1, 1, true);
}

bool index_of(PyObject *key, Py_ssize_t length, Py_ssize_t &at) {
    // An integer too large for Py_ssize_t raises IndexError instead of being clipped. As -1 is
    // also a valid index, only a pending exception marks a failure.
    const Py_ssize_t index = PyNumber_AsSsize_t(key, PyExc_IndexError);
    if (index == -1 && PyErr_Occurred()) {
        return false;
    }
    // With length 5, -2 becomes 3, while -6 becomes -1 and is refused below.
    at = index < 0 ? index + length : index;
    if (at < 0 || at >= length) {
        PyErr_SetString(PyExc_IndexError, "Column index out of range");
        return false;
    }
    return true;
}

// What a key names: rows first, first + step, ... (count of them) of a slice; the row first of
// an integer; or, for a pair of integers on a 2-D column, the element first (row-major).
struct place {
    enum { rows, row, element } kind;
    // Counted in rows for the kinds rows and row, but in elements for the kind element; a user of
    // place must scale it accordingly.
    Py_ssize_t first;
    Py_ssize_t step;
    // Stays 1 for a row and an element, so the assignment can run one loop for the three kinds.
    Py_ssize_t count;
};

// Returns false with an exception set. The starting value has step 1 and count 1, so the integer
// branches need to fill in first alone.
bool place_of(const column_object *column, PyObject *key, place &where) {
    where = {place::row, 0, 1, 1};
    if (PySlice_Check(key)) {
        Py_ssize_t stop = 0;
        // The unpacked bounds may lie outside the column and are clipped afterwards: on 10 rows,
        // [7:20] gives first 7 and count 3, and [::-1] gives first 9, step -1 and count 10.
        if (PySlice_Unpack(key, &where.first, &stop, &where.step) != 0) {
            return false;
        }
        where.kind = place::rows;
        where.count = PySlice_AdjustIndices(column->shape[0], &where.first, &stop, where.step);
        return true;
    }
    // Accepts whatever has __index__, so numpy's integers work as well as Python's.
    if (PyIndex_Check(key)) {
        return index_of(key, column->shape[0], where.first);
    }
    // Both members must be integers: a pair that holds a slice, such as [0:2, 1], goes on to the
    // TypeError.
    if (column->ndim == 2 && PyTuple_Check(key) && PyTuple_GET_SIZE(key) == 2 &&
        PyIndex_Check(PyTuple_GET_ITEM(key, 0)) && PyIndex_Check(PyTuple_GET_ITEM(key, 1))) {
        Py_ssize_t row = 0;
        Py_ssize_t at = 0;
        // Each index is adjusted and checked against its own dimension before the two are
        // combined; otherwise a column index that is too large would land in the next row. On a
        // (3, 4) column, [1, -1] becomes row 1, column 3, so element 1 * 4 + 3 = 7.
        if (!index_of(PyTuple_GET_ITEM(key, 0), column->shape[0], row) ||
            !index_of(PyTuple_GET_ITEM(key, 1), column->shape[1], at)) {
            return false;
        }
        where.kind = place::element;
        where.first = row * column->shape[1] + at;
        return true;
    }
    PyErr_Format(PyExc_TypeError, "Column indices must be integers or slices%s, not %s",
                 column->ndim == 2 ? " or pairs of integers" : "", Py_TYPE(key)->tp_name);
    return false;
}

// column[i], column[i, j] (2-D), column[a:b:c] (rows, copied).
PyObject *column_subscript(PyObject *self, PyObject *key) {
    auto *column = reinterpret_cast<column_object *>(self);
    place where{};
    if (!place_of(column, key, where)) {
        return nullptr;
    }
    switch (where.kind) {
    case place::rows:
        // Slices, and rows of a 2-D column, are copies. Assigning to column[0][1] therefore
        // changes the copy of row 0 alone, while column[0, 1] = x writes to the column itself.
        return copy_rows(column, where.first, where.step, where.count, false);
    case place::row:
        return column_item(self, where.first);
    case place::element:
        break;
    }
    return item_at(column, where.first);
}

PyObject *column_tolist(PyObject *self, PyObject *) {
    auto *column = reinterpret_cast<column_object *>(self);
    PyObject *items = PyList_New(column->shape[0]);
    // A list dropped halfway may still have empty slots, which its deallocation accepts.
    // PyList_SET_ITEM takes over the item's reference, so nothing is released after it.
    for (Py_ssize_t r = 0; items != nullptr && r < column->shape[0]; ++r) {
        PyObject *item = nullptr;
        if (column->ndim == 1) {
            item = item_at(column, r);
        } else {
            item = PyList_New(column->shape[1]);
            for (Py_ssize_t j = 0; item != nullptr && j < column->shape[1]; ++j) {
                PyObject *element = item_at(column, r * column->shape[1] + j);
                if (element == nullptr) {
                    // Leaves item null, which tells the outer loop to drop the whole result.
                    Py_CLEAR(item);
                    break;
                }
                PyList_SET_ITEM(item, j, element);
            }
        }
        if (item == nullptr) {
            Py_CLEAR(items);
            break;
        }
        PyList_SET_ITEM(items, r, item);
    }
    return items;
}

// The same layout that column_new copies in, so the bytes with format and shape are enough to
// rebuild the column.
PyObject *column_tobytes(PyObject *self, PyObject *) {
    auto *column = reinterpret_cast<column_object *>(self);
    return PyBytes_FromStringAndSize(static_cast<const char *>(column->data),
                                     size_of(column) * column->itemsize);
}

// A tuple even for one dimension, as column_new accepts no other type for its shape.
PyObject *shape_tuple(const column_object *column) {
    return column->ndim == 2 ? Py_BuildValue("(nn)", column->shape[0], column->shape[1])
                             : Py_BuildValue("(n)", column->shape[0]);
}

// (Column, (format, shape, bytes)): what pickle calls to rebuild it.
PyObject *column_reduce(PyObject *self, PyObject *) {
    auto *column = reinterpret_cast<column_object *>(self);
    PyObject *shape = shape_tuple(column);
    PyObject *bytes = shape == nullptr ? nullptr : column_tobytes(self, nullptr);
    // A failure in an earlier step leaves bytes null and its exception pending. "O" takes
    // references of its own, so the two held here are dropped in either case. The inner tuple
    // follows the order of column_new's parameters.
    PyObject *reduced = bytes == nullptr ? nullptr
                                         : Py_BuildValue("(O(sOO))", Py_TYPE(self),
                                                         format_of(column), shape, bytes);
    Py_XDECREF(shape);
    Py_XDECREF(bytes);
    return reduced;
}

// Element by element, as array.array compares (NaN equals nothing); a list or tuple compares
// as the column's tolist().
PyObject *column_richcompare(PyObject *self, PyObject *other, int op) {
    // Columns have no order: Python turns NotImplemented from both sides into a TypeError for <
    // and the like.
    if (op != Py_EQ && op != Py_NE) {
        Py_RETURN_NOTIMPLEMENTED;
    }
    auto *column = reinterpret_cast<column_object *>(self);
    bool equal = false;
    if (PyObject_TypeCheck(other, column_type)) {
        auto *that = reinterpret_cast<column_object *>(other);
        // Format and number of dimensions count too: a 'd' column differs from an 'f' column with
        // the same values, and shape (3,) differs from (3, 1). This test also keeps the loop below
        // within both blocks.
        equal = that->itemsize == column->itemsize && that->ndim == column->ndim &&
                that->shape[0] == column->shape[0] && that->shape[1] == column->shape[1];
        for (Py_ssize_t i = 0; equal && i < size_of(column); ++i) {
            equal = element_at(column, i) == element_at(that, i);
        }
    } else if (PyList_Check(other) || PyTuple_Check(other)) {
        PyObject *mine = column_tolist(self, nullptr);
        // A list never equals a tuple, so other is first copied into a list. That covers the outer
        // level alone: rows given as tuples still differ from the lists that tolist makes.
        PyObject *theirs = mine == nullptr ? nullptr : PySequence_List(other);
        const int same = theirs == nullptr ? -1 : PyObject_RichCompareBool(mine, theirs, Py_EQ);
        Py_XDECREF(mine);
        Py_XDECREF(theirs);
        // Covers a failure of any of the three steps above, as a missing list gives -1 as well.
        if (same < 0) {
            return nullptr;
        }
        equal = same == 1;
    } else {
        Py_RETURN_NOTIMPLEMENTED;
    }
    // For Py_NE the result is inverted: with equal false, false == false gives True.
    return PyBool_FromLong((op == Py_EQ) == equal ? 1 : 0);
}

// repr() shows the values as array.array's does; a column of more elements than this shows the
// first and last few of each dimension, as numpy does, so that printing a year of minutes
// stays a line.
constexpr Py_ssize_t repr_whole_up_to = 1000;
// Items shown at each end; a dimension of up to 6 items is written whole even in a summarised
// column.
constexpr Py_ssize_t repr_ends = 3;

// Appends text to pieces (a list of str); false with an exception set.
bool append_text(PyObject *pieces, PyObject *text) {
    // Takes over the reference to text, on failure too, and accepts null. Callers can so pass the
    // result of a creating call directly, without checking or releasing it.
    const bool appended = text != nullptr && PyList_Append(pieces, text) == 0;
    Py_XDECREF(text);
    return appended;
}

bool append_text(PyObject *pieces, const char *text) {
    return append_text(pieces, PyUnicode_FromString(text));
}

// "[item 0, item 1, ...]", with the middle items left out when summarised.
template <class AppendItem>
bool append_list(PyObject *pieces, Py_ssize_t count, bool summarised, AppendItem append_item) {
    if (!append_text(pieces, "[")) {
        return false;
    }
    for (Py_ssize_t k = 0; k < count; ++k) {
        // With count 10, items 0 to 2 are written, then ", ..." at k = 3, and k jumps to 7, so
        // items 7 to 9 follow. The guard on count keeps the jump forward: at 7 items it goes from
        // 3 to 4 and leaves out one.
        if (summarised && count > 2 * repr_ends && k == repr_ends) {
            if (!append_text(pieces, ", ...")) {
                return false;
            }
            k = count - repr_ends;
        }
        if ((k > 0 && !append_text(pieces, ", ")) || !append_item(k)) {
            return false;
        }
    }
    return append_text(pieces, "]");
}

PyObject *column_repr(PyObject *self) {
    auto *column = reinterpret_cast<column_object *>(self);
    // Decided once from the whole column, then applied to each dimension: shape (2, 600) has 1200
    // elements, so both rows appear, each cut to six values.
    const bool summarised = size_of(column) > repr_whole_up_to;
    PyObject *pieces = PyList_New(0);
    if (pieces == nullptr) {
        return nullptr;
    }
    const auto append_element = [&](Py_ssize_t i) {
        PyObject *item = item_at(column, i);
        // append_text releases the repr's text but not item, which is released here on either
        // outcome.
        const bool appended = item != nullptr && append_text(pieces, PyObject_Repr(item));
        Py_XDECREF(item);
        return appended;
    };
    const auto append_row = [&](Py_ssize_t row) {
        return append_list(pieces, column->shape[1], summarised, [&](Py_ssize_t at) {
            return append_element(row * column->shape[1] + at);
        });
    };
    // The chain stops at the first failure and leaves its exception pending; done then skips the
    // steps that follow.
    bool done =
        append_text(pieces, PyUnicode_FromFormat("Column('%s', ", format_of(column))) &&
        (column->ndim == 1 ? append_list(pieces, column->shape[0], summarised, append_element)
                           : append_list(pieces, column->shape[0], summarised, append_row));
    // The shape where the values do not show it.
    if (done && (summarised || (column->ndim == 2 && column->shape[0] == 0))) {
        // Without rows, the list is [] whatever the number of columns, hence Column('d', [],
        // shape=(0, 3)). Three rows without columns show as [[], [], []] and need no shape.
        PyObject *shape = shape_tuple(column);
        done = shape != nullptr && append_text(pieces, PyUnicode_FromFormat(", shape=%R", shape));
        Py_XDECREF(shape);
    }
    done = done && append_text(pieces, ")");
    PyObject *text = nullptr;
    if (done) {
        PyObject *empty = PyUnicode_FromString("");
        text = empty == nullptr ? nullptr : PyUnicode_Join(empty, pieces);
        Py_XDECREF(empty);
    }
    Py_DECREF(pieces);
    return text;
}

// Reads one element of the column's format from value into out; false with an exception set.
bool read_element(const column_object *column, PyObject *value, char *out) {
    if (column->itemsize != 1) {
        const double number = PyFloat_AsDouble(value);
        // -1.0 is also a valid value, so only a pending exception marks a failure.
        if (number == -1.0 && PyErr_Occurred()) {
            return false;
        }
        const float single = static_cast<float>(number);
        // memcpy, because out points into a plain byte buffer. An 'f' column keeps the rounded
        // value: 0.1 is read back as 0.10000000149011612.
        std::memcpy(out, column->itemsize == 8 ? static_cast<const void *>(&number) : &single,
                    static_cast<std::size_t>(column->itemsize));
        return true;
    }
    // Takes integers only: a float is refused with a TypeError, even 1.0.
    const long number = PyLong_AsLong(value);
    if (number == -1 && PyErr_Occurred()) {
        return false;
    }
    // Checked before the narrowing below, which would turn 200 into -56.
    if (number < INT8_MIN || number > INT8_MAX) {
        PyErr_Format(PyExc_OverflowError,
                     "a Column of format 'b' holds integers from -128 to 127, not %ld", number);
        return false;
    }
    *out = static_cast<char>(static_cast<std::int8_t>(number));
    return true;
}

// Reads value as nested sequences of shape[0] x ... x shape[depth - 1] elements (a number when
// depth is 0) into out, row-major.
bool read_values(const column_object *column, PyObject *value, const Py_ssize_t *shape, int depth,
                 char *out) {
    // The recursion drops one dimension from shape at each level and ends here, at a single
    // number.
    if (depth == 0) {
        return read_element(column, value, out);
    }
    // A single number is not spread over a slice as numpy would do: column[0:3] = 1.0 ends here.
    if (Py_TYPE(value)->tp_iter == nullptr && !PySequence_Check(value)) {
        PyErr_Format(PyExc_TypeError,
                     "Column assignment: a sequence of %zd values expected, "
                     "not %.200s",
                     shape[0], Py_TYPE(value)->tp_name);
        return false;
    }
    // A list of our own: nothing an element's __float__ does can change it under the loop.
    PyObject *items = PySequence_List(value);
    if (items == nullptr) {
        return false;
    }
    // The count must match exactly, since a column cannot grow or shrink as a list does under
    // slice assignment.
    bool read = PyList_GET_SIZE(items) == shape[0];
    if (!read) {
        PyErr_Format(PyExc_ValueError, "Column assignment: %zd values expected, not %zd", shape[0],
                     PyList_GET_SIZE(items));
    }
    // The bytes of one item at this level. For shape {2, 3} of float64 a row takes 24 bytes and,
    // one level down, an element takes 8, so value [1][2] goes to byte 24 + 16 = 40.
    Py_ssize_t stride = column->itemsize;
    for (int d = 1; d < depth; ++d) {
        stride *= shape[d];
    }
    for (Py_ssize_t k = 0; read && k < shape[0]; ++k) {
        read =
            read_values(column, PyList_GET_ITEM(items, k), shape + 1, depth - 1, out + k * stride);
    }
    Py_DECREF(items);
    return read;
}

// column[i] = x, column[i] = row (2-D), column[i, j] = x (2-D), column[a:b:c] = values or
// rows. Every value is read before any is written, so a failed assignment changes nothing.
int column_ass_subscript(PyObject *self, PyObject *key, PyObject *value) {
    auto *column = reinterpret_cast<column_object *>(self);
    // Python calls this slot with a null value for del column[key].
    if (value == nullptr) {
        PyErr_SetString(PyExc_TypeError,
                        "a Column's elements cannot be deleted: its size is fixed");
        return -1;
    }
    place where{};
    if (!place_of(column, key, where)) {
        return -1;
    }
    // The value's shape: rows of elements for a slice, the elements of a row, or a number.
    const Py_ssize_t value_shape[2] = {where.count, column->shape[1]};
    const int rows_depth = where.kind == place::rows ? 1 : 0;
    // On a 1-D column a slice has depth 1 and an integer 0, a plain number; on a 2-D column a
    // slice has depth 2 and an integer 1; a pair has 0.
    const int depth = where.kind == place::element ? 0 : rows_depth + column->ndim - 1;
    // A single row skips the count, so its first size is the number of columns; at depth 0 the
    // sizes are not read.
    const Py_ssize_t *shape = rows_depth == 1 ? value_shape : value_shape + 1;
    // Written in units of a row, or of one element.
    const Py_ssize_t unit = where.kind == place::element ? column->itemsize : row_bytes(column);
    // Cannot overflow, as the places named are at most the whole block. The extra byte keeps the
    // request above zero for an empty slice.
    char *read =
        static_cast<char *>(PyMem_Malloc(static_cast<std::size_t>(where.count * unit) + 1));
    if (read == nullptr) {
        PyErr_NoMemory();
        return -1;
    }
    // Reading can run Python code, such as an element's __float__, and value may be this same
    // column. With a separate buffer, column[::-1] = column turns [1, 2, 3] into [3, 2, 1] without
    // reading values it has already overwritten.
    const bool ok = read_values(column, value, shape, depth, read);
    for (Py_ssize_t k = 0; ok && k < where.count; ++k) {
        std::memcpy(static_cast<char *>(column->data) + (where.first + k * where.step) * unit,
                    read + k * unit, static_cast<std::size_t>(unit));
    }
    PyMem_Free(read);
    return ok ? 0 : -1;
}

// Column(format, shape, data): a column of the given shape with a copy of data's bytes.
PyObject *column_new(PyTypeObject *, PyObject *args, PyObject *kwargs) {
    static const char *keywords[] = {"format", "shape", "data", nullptr};
    const char *format = nullptr;
    PyObject *shape = nullptr;
    Py_buffer data;
    // On success data holds a view that has to be released on each way out below; on failure there
    // is none to release. The type argument goes unused because Column cannot be subclassed.
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "sOy*:Column", const_cast<char **>(keywords),
                                     &format, &shape, &data)) {
        return nullptr;
    }
    PyObject *result = nullptr;
    const bool known = std::strcmp(format, "d") == 0 || std::strcmp(format, "f") == 0 ||
                       std::strcmp(format, "b") == 0;
    // A shape that is not a tuple, such as the list [3], counts as 0 dimensions, leaves rows at -1
    // and so ends in the ValueError below.
    const Py_ssize_t ndim = PyTuple_Check(shape) ? PyTuple_GET_SIZE(shape) : 0;
    Py_ssize_t rows = -1;
    Py_ssize_t columns = 1;
    if (known && (ndim == 1 || ndim == 2)) {
        rows = PyNumber_AsSsize_t(PyTuple_GET_ITEM(shape, 0), PyExc_OverflowError);
        // The second size is not converted while an exception from the first is pending.
        if (ndim == 2 && !(rows == -1 && PyErr_Occurred())) {
            columns = PyNumber_AsSsize_t(PyTuple_GET_ITEM(shape, 1), PyExc_OverflowError);
        }
    }
    if (PyErr_Occurred()) {
        PyBuffer_Release(&data);
        return nullptr;
    }
    const Py_ssize_t itemsize = !known ? 1 : *format == 'd' ? 8 : *format == 'f' ? 4 : 1;
    // The order of these tests matters: the product compared with data.len is computed only after
    // the signs and shape_fits have passed, so it cannot overflow. A shape of (2, 3) with format
    // 'f' needs exactly 24 bytes.
    if (!known || rows < 0 || columns < 0) {
        PyErr_SetString(PyExc_ValueError, "Column(format, shape, data): format 'd', 'f' or 'b', a "
                                          "shape of one or two sizes");
    } else if (!shape_fits(itemsize, rows, columns)) {
        PyErr_SetString(PyExc_ValueError, "Column: the shape is too large");
    } else if (data.len != rows * columns * itemsize) {
        PyErr_SetString(PyExc_ValueError, "Column: the data do not match the shape");
    } else {
        column_object *column = allocate(itemsize, static_cast<int>(ndim), rows, columns);
        // When allocate fails, its MemoryError is pending and result stays null.
        if (column != nullptr) {
            std::memcpy(column->data, data.buf, static_cast<std::size_t>(data.len));
            result = reinterpret_cast<PyObject *>(column);
        }
    }
    PyBuffer_Release(&data);
    return result;
}

PyObject *column_shape(PyObject *self, void *) {
    return shape_tuple(reinterpret_cast<column_object *>(self));
}

PyObject *column_format(PyObject *self, void *) {
    return PyUnicode_FromString(format_of(reinterpret_cast<column_object *>(self)));
}

// copy.copy and copy.deepcopy go through __reduce__ as well as pickle, so each of them gives a
// column with a block of its own.
PyMethodDef column_methods[] = {
    {"tolist", column_tolist, METH_NOARGS,
     "The elements as a list of floats (of lists of them when 2-D)."},
    {"tobytes", column_tobytes, METH_NOARGS, "The elements' bytes in row-major order."},
    {"__reduce__", column_reduce, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr}};

// The setters are null, so both attributes are read-only.
PyGetSetDef column_getset[] = {
    {"shape", column_shape, nullptr, "(rows,) or (instants, sites)", nullptr},
    {"format", column_format, nullptr, "'d' (float64), 'f' (float32) or 'b' (int8)", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr}};

// column[i] in Python uses the mapping slots; the sequence slot serves iteration and
// PySequence_GetItem. Hashing is refused because columns compare by value and their elements can
// change.
PyType_Slot column_slots[] = {
    {Py_tp_doc,
     const_cast<char *>(
         "Column(format, shape, data)\n--\n\nA result column of qorv: float64 "
         "('d') or float32 ('f') elements, or int8 ('b') for polar; 1-D, or 2-D (instants, "
         "sites) for a grid. A sequence (of floats, or of rows when 2-D) that "
         "shares its memory through the buffer protocol.")},
    {Py_tp_new, reinterpret_cast<void *>(column_new)},
    {Py_tp_dealloc, reinterpret_cast<void *>(column_dealloc)},
    {Py_tp_repr, reinterpret_cast<void *>(column_repr)},
    {Py_tp_hash, reinterpret_cast<void *>(PyObject_HashNotImplemented)},
    {Py_tp_richcompare, reinterpret_cast<void *>(column_richcompare)},
    {Py_tp_methods, column_methods},
    {Py_tp_getset, column_getset},
    {Py_sq_length, reinterpret_cast<void *>(column_length)},
    {Py_sq_item, reinterpret_cast<void *>(column_item)},
    {Py_mp_length, reinterpret_cast<void *>(column_length)},
    {Py_mp_subscript, reinterpret_cast<void *>(column_subscript)},
    {Py_mp_ass_subscript, reinterpret_cast<void *>(column_ass_subscript)},
    {Py_bf_getbuffer, reinterpret_cast<void *>(column_getbuffer)},
    {0, nullptr}};

// Pickle finds the type by this dotted name, so it has to agree with the name bind_result_column
// adds to the module. Without the base type flag it cannot be subclassed, and it needs no garbage
// collector support because a column holds no references to other Python objects.
PyType_Spec column_spec = {"qorv._series.Column", sizeof(column_object), 0,
                           Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE, column_slots};

} // namespace

// Call with the interpreter lock held. No columns gives a 1-D result, whereas a value of 1 gives
// shape (rows, 1). The returned pointer is valid while the object lives, and the caller must write
// every element before Python code sees them.
new_result_column make_result_column(column_element type, std::size_t rows,
                                     std::optional<std::size_t> columns) {
    const Py_ssize_t itemsize = type == column_element::float64   ? 8
                                : type == column_element::float32 ? 4
                                                                  : 1;
    // Tested before the casts, which would turn larger sizes into negative ones.
    if (rows > static_cast<std::size_t>(PY_SSIZE_T_MAX) ||
        columns.value_or(1) > static_cast<std::size_t>(PY_SSIZE_T_MAX)) {
        PyErr_NoMemory();
        throw py::error_already_set();
    }
    column_object *column = allocate(itemsize, columns ? 2 : 1, static_cast<Py_ssize_t>(rows),
                                     static_cast<Py_ssize_t>(columns.value_or(1)));
    if (column == nullptr) {
        throw py::error_already_set();
    }
    // allocate returned a new reference, which the py::object takes over without adding another.
    return {py::reinterpret_steal<py::object>(reinterpret_cast<PyObject *>(column)), column->data};
}

void bind_result_column(py::module_ &m) {
    // Created once, at the module's import, and never released: no reference to drop after
    // the interpreter has gone.
    column_type = reinterpret_cast<PyTypeObject *>(PyType_FromSpec(&column_spec));
    if (column_type == nullptr) {
        throw py::error_already_set();
    }
    // The module gets a reference of its own, so column_type stays valid even if the attribute is
    // deleted.
    m.add_object("Column",
                 py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject *>(column_type)));
    // The blocks kept for the next call's columns go back when the interpreter ends.
    static const bool released_at_exit = Py_AtExit(series::release_kept_column_blocks) == 0;
    // The static's initialiser runs once per process, so calling this function again registers
    // nothing more. A failed registration is ignored. Functions given to Py_AtExit run after the
    // interpreter is finalised and must not call the Python API.
    static_cast<void>(released_at_exit);
}

} // namespace qorv
