#pragma once

#include "name_override.h"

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
        {
            pybind11::gil_scoped_acquire gil;
            if (const pybind11::function override = name_override<SPACalculator>(this)) {
                return name_from(override());
            }
        }
        return SPACalculator::name();
    }

    std::vector<double> calc_sun_position() override {
        PYBIND11_OVERRIDE(std::vector<double>, SPACalculator, calc_sun_position, );
    }
};

} // namespace qorv
