// The output columns of the series functions: Column objects (result_column.h) that the core
// fills in place, or the caller's own arrays given by `out=`.
#pragma once

#include "output_column.h"

#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qorv {

class series_column_argument;

// The arrays of `out=`: None, or a dict of column name -> a writable, C-contiguous buffer of
// the call's float elements and its columns' shape. Each is checked, and its buffer held,
// before any column is made; the core writes them while this lives.
class given_columns {
  public:
    // The names and objects, in the dict's order; nothing of the buffers is read yet.
    explicit given_columns(pybind11::handle out);
    given_columns(const given_columns &) = delete;
    given_columns &operator=(const given_columns &) = delete;
    ~given_columns();

    bool empty() const { return given_.empty(); }
    // The names, in the dict's order.
    std::vector<std::string> names() const;

    // Checks every array against the columns' shape (rows, or rows x columns), the element
    // type, the others and `inputs` (none may share memory with them), and holds its buffer.
    // Raises naming the first bad one.
    void check(const std::vector<std::size_t> &shape, bool float32,
               const std::vector<const series_column_argument *> &inputs);

    // The caller's array for the column `name` (its object, and its memory for the core), or
    // nullopt when not given.
    struct array {
        pybind11::object object;
        series::output_column column;
    };
    std::optional<array> find(const std::string &name) const;

  private:
    struct entry {
        std::string name;
        pybind11::object object;
        std::unique_ptr<Py_buffer> view; // held once checked
    };
    std::vector<entry> given_;
    bool float32_ = false;
};

// New columns of `rows` elements each, or of rows x columns when columns are given, with a
// pointer to the first element of each, valid while the column lives; or the caller's arrays.
class output_columns {
  public:
    explicit output_columns(std::size_t rows, std::optional<std::size_t> columns = std::nullopt)
        : rows_(rows), columns_(columns) {}

    double *add_float64();
    std::int8_t *add_int8();
    // A column of float64 elements, or of float32 ones.
    series::output_column add_float(bool float32);
    // The caller's array, as given_columns::find found it.
    series::output_column add_given(const given_columns::array &given);
    void add_none() { columns_list_.append(pybind11::none()); }
    // The columns in the order they were added.
    pybind11::tuple tuple() const { return pybind11::tuple(columns_list_); }
    // Every column's shape, (rows,) or (rows, columns), whether or not any was added.
    pybind11::tuple shape() const {
        return columns_ ? pybind11::make_tuple(rows_, *columns_) : pybind11::make_tuple(rows_);
    }

  private:
    std::size_t rows_;
    std::optional<std::size_t> columns_;
    pybind11::list columns_list_;
};

} // namespace qorv
