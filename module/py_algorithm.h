#pragma once

#include "override_dispatch.h"
#include "text_argument.h"

#include "algorithm.h"

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace qorv {

// What every Algorithm() object and every Python subclass of Algorithm holds: forwards the two
// operations to the Python definitions, and reports a pure virtual call where there is none.
class PyAlgorithm : public Algorithm {
  public:
    std::string name() const override {
        if (auto text = call_override<Text, Algorithm>(this, "name", Bound::property)) {
            return std::move(text->value);
        }
        throw std::runtime_error("Tried to call pure virtual function \"Algorithm::name\"");
    }

    std::vector<double> calc_sun_position() override {
        if (auto position = call_override<std::vector<double>, Algorithm>(
                this, "calc_sun_position", Bound::method)) {
            return std::move(*position);
        }
        throw std::runtime_error(
            "Tried to call pure virtual function \"Algorithm::calc_sun_position\"");
    }
};

} // namespace qorv
