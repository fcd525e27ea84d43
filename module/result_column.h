// The column type of every qorv result (qorv.Column): float64 or int8 elements in memory of
// its own, 1-D, or 2-D (instants x sites, row-major) for a grid. The memory is allocated
// without being zeroed, so that the threads computing a column are the first to touch its
// pages, and the page faults are spread over them instead of falling on the calling thread.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <optional>

namespace qorv {

class result_column {
  public:
    enum class element { float64, int8 };

    // rows elements, or rows x columns when columns are given. Not initialised; throws
    // std::bad_alloc when the memory cannot be had.
    result_column(element type, std::size_t rows, std::optional<std::size_t> columns);

    element type() const { return type_; }
    bool two_dimensional() const { return columns_.has_value(); }
    std::size_t rows() const { return rows_; }
    std::size_t row_length() const { return columns_.value_or(1); }
    std::size_t size() const { return rows_ * row_length(); }
    std::size_t item_size() const { return type_ == element::float64 ? 8 : 1; }
    void *data() { return data_.get(); }
    const void *data() const { return data_.get(); }
    // Element i in row-major order, as a Python float (int for int8).
    pybind11::object item(std::size_t i) const;

  private:
    struct release {
        void operator()(void *memory) const { std::free(memory); }
    };
    element type_;
    std::size_t rows_;
    std::optional<std::size_t> columns_;
    std::unique_ptr<void, release> data_;
};

// Registers the type as `Column` in the module.
void bind_result_column(pybind11::module_ &m);

// A new Column object and its elements, which the caller fills in before anything else sees
// the object.
struct new_result_column {
    pybind11::object object;
    void *data;
};
new_result_column make_result_column(result_column::element type, std::size_t rows,
                                     std::optional<std::size_t> columns);

} // namespace qorv
