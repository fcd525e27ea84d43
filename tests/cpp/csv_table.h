// The CSV files of the tests (reference tables, term tables): a header line, then rows of
// comma-separated cells without quoting.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct csv_table {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;

    // The index of the named column, or -1.
    int column(const std::string &name) const {
        const auto it = std::find(header.begin(), header.end(), name);
        return it == header.end() ? -1 : static_cast<int>(it - header.begin());
    }
};

// The cells of one line; a trailing comma ends with an empty cell.
inline std::vector<std::string> csv_cells(const std::string &line) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream stream(line);
    while (std::getline(stream, cell, ',')) {
        cells.push_back(cell);
    }
    if (!line.empty() && line.back() == ',') {
        cells.emplace_back();
    }
    return cells;
}

// The table at path, empty lines skipped; no header and no rows when it cannot be read.
inline csv_table read_csv(const std::string &path) {
    csv_table table;
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line)) {
        return table;
    }
    table.header = csv_cells(line);
    while (std::getline(in, line)) {
        if (!line.empty()) {
            table.rows.push_back(csv_cells(line));
        }
    }
    return table;
}

// A cell as a double, as C's strtod reads it ("nan" and "inf" included).
inline double csv_number(const std::string &cell) { return std::strtod(cell.c_str(), nullptr); }
