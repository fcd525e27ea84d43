// The output columns of the series functions: Column objects (result_column.h) that the core
// fills in place.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace qorv {

// New columns of `rows` elements each, or of rows x columns when columns are given, with a
// pointer to the first element of each, valid while the column lives.
class output_columns {
  public:
    explicit output_columns(std::size_t rows, std::optional<std::size_t> columns = std::nullopt)
        : rows_(rows), columns_(columns) {}

    double *add_float64();
    std::int8_t *add_int8();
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
