// The output columns of the series functions: array.array objects the core fills in place.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>

namespace qorv {

// New array.array objects of `count` zero elements each, with a pointer to the first element
// of each, valid while nothing but the caller holds the array.
// Makes what output_columns needs once, at the module's import, while no other thread can be
// making it.
void prepare_output_columns();

class output_columns {
  public:
    explicit output_columns(std::size_t count);

    double *add_float64() { return static_cast<double *>(add(float64_zero_)); }
    std::int8_t *add_int8() { return static_cast<std::int8_t *>(add(int8_zero_)); }
    void add_none() { columns_.append(pybind11::none()); }
    // The columns in the order they were added.
    pybind11::tuple tuple() const { return pybind11::tuple(columns_); }

  private:
    void *add(const pybind11::object &one_zero);

    std::size_t count_;
    pybind11::object float64_zero_, int8_zero_; // array('d', [0]), array('b', [0])
    pybind11::list columns_;
};

} // namespace qorv
