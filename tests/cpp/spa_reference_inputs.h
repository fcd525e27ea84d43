// The input columns of the reference tables (tests/data): their spa_data fields, and for the
// doubles the code of their check.
#pragma once

#include <string>
#include <vector>

#include "csv_table.h"
#include "spa.h"

// The double inputs, with the code of their check and whether every selector checks them.
struct double_input {
    const char *name;
    double spa_data::*field;
    int code;
    bool only_with_surface; // checked only under SPA_ZA_INC and SPA_ALL
};

inline const double_input double_inputs[] = {
    {"second", &spa_data::second, 6, false},
    {"timezone", &spa_data::timezone, 8, false},
    {"delta_ut1", &spa_data::delta_ut1, 17, false},
    {"delta_t", &spa_data::delta_t, 7, false},
    {"longitude", &spa_data::longitude, 9, false},
    {"latitude", &spa_data::latitude, 10, false},
    {"elevation", &spa_data::elevation, 11, false},
    {"pressure", &spa_data::pressure, 12, false},
    {"temperature", &spa_data::temperature, 13, false},
    {"atmos_refract", &spa_data::atmos_refract, 16, false},
    {"slope", &spa_data::slope, 14, true},
    {"azm_rotation", &spa_data::azm_rotation, 15, true},
};

struct int_input {
    const char *name;
    int spa_data::*field;
};

inline const int_input int_inputs[] = {
    {"year", &spa_data::year}, {"month", &spa_data::month},   {"day", &spa_data::day},
    {"hour", &spa_data::hour}, {"minute", &spa_data::minute}, {"function", &spa_data::function}};

// Sets the input fields of spa from a row of a reference table; the other fields stay.
inline void read_reference_inputs(const csv_table &table, const std::vector<std::string> &row,
                                  spa_data &spa) {
    for (const int_input &input : int_inputs) {
        spa.*input.field = static_cast<int>(csv_number(row[table.column(input.name)]));
    }
    for (const double_input &input : double_inputs) {
        spa.*input.field = csv_number(row[table.column(input.name)]);
    }
}
