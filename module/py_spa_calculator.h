#pragma once

#include "override_dispatch.h"
#include "text_argument.h"

#include "spa_calculator.h"

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <string>
#include <vector>

namespace qorv {

// What instances of Python subclasses of SPACalculator hold: forwards the two operations to
// the Python definitions, and falls back on the calculator's own where there is none.
class PySPACaculator : public SPACalculator {
  public:
    std::string name() const override {
        if (auto text = call_override<Text, SPACalculator>(this, "name", Bound::property)) {
            return std::move(text->value);
        }
        return SPACalculator::name();
    }

    std::vector<double> calc_sun_position() override {
        if (auto position = call_override<std::vector<double>, SPACalculator>(
                this, "calc_sun_position", Bound::method)) {
            return std::move(*position);
        }
        return SPACalculator::calc_sun_position();
    }
};

} // namespace qorv
