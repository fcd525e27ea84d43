#include "series_output_columns.h"

#include "result_column.h"

namespace py = pybind11;

namespace qorv {

double *output_columns::add_float64() {
    new_result_column column = make_result_column(column_element::float64, rows_, columns_);
    columns_list_.append(column.object);
    return static_cast<double *>(column.data);
}

std::int8_t *output_columns::add_int8() {
    new_result_column column = make_result_column(column_element::int8, rows_, columns_);
    columns_list_.append(column.object);
    return static_cast<std::int8_t *>(column.data);
}

} // namespace qorv
