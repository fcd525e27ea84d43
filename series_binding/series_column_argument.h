// The arguments of the series functions as columns for the core: a number for every point,
// or one element per point from a buffer (float64 and int64 read in place, other numbers and
// a single element converted), a sequence (a buffer of Python objects too), a sequence of
// datetimes or dates, or numpy's and pandas' datetimes (series_time_argument.h), converted
// into a column of our own.
#pragma once

#include "column.h"

#include <pybind11/pybind11.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace qorv {

// A column of values of our own, valid while they stay where they are; a single one stands
// for every point.
inline series::column column_of(const std::vector<double> &values) {
    return {values.data(), values.size() == 1 ? 0 : std::ptrdiff_t{sizeof(double)},
            series::column::element::float64};
}

class series_column_argument {
  public:
    // A number, or a 1-D buffer or array-like of integers or floats, or a sequence of
    // numbers; never a bool or booleans.
    static series_column_argument numbers(pybind11::handle object, const char *name);
    // A 1-D buffer or sequence of seconds since 1970-01-01 UTC, numpy's datetime64 or
    // pandas' aware datetimes, a sequence of aware datetimes, or one aware datetime; never a
    // single number.
    static series_column_argument instants(pybind11::handle object, const char *name);
    // A datetime.date or "YYYY-MM-DD" text, a sequence of them, numpy's datetime64 of days or
    // pandas' datetimes, as days since 1970-01-01.
    static series_column_argument dates(pybind11::handle object, const char *name);

    series_column_argument(series_column_argument &&other) noexcept;
    series_column_argument &operator=(series_column_argument &&) = delete;
    series_column_argument(const series_column_argument &) = delete;
    ~series_column_argument();

    bool is_number() const { return kind_ == kind::number; }
    // A number or a single element: the same value for every point.
    bool is_single() const { return kind_ == kind::number || size_ == 1; }
    std::size_t size() const { return size_; }
    const char *name() const { return name_; }
    // Valid while this object lives where it is.
    series::column column() const;
    // Whether the elements read in place lie in part in the bytes [first, last).
    bool reads_within(const char *first, const char *last) const;
    // A ValueError unless this is a single value or has as many elements as `along`.
    void require_length_of(const series_column_argument &along) const;

  private:
    enum class kind { number, buffer, owned };
    series_column_argument(const char *name) : name_(name) {}
    // Views the object's buffer if it offers one; false (and no error) if it does not.
    bool view_buffer(pybind11::handle object);
    void own(std::vector<double> values);
    void convert_sequence(pybind11::handle object, bool instants);

    const char *name_;
    kind kind_ = kind::number;
    double number_ = 0.0;
    std::unique_ptr<Py_buffer> view_; // released when this object goes
    std::ptrdiff_t stride_ = 0;       // bytes between elements of a 1-D view
    series::column::element element_ = series::column::element::float64;
    std::vector<double> owned_;
    std::size_t size_ = 1;
};

} // namespace qorv
