#pragma once

#include "name_override.h"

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
        {
            pybind11::gil_scoped_acquire gil;
            if (const pybind11::function override = name_override<Algorithm>(this)) {
                return name_from(override());
            }
        }
        throw std::runtime_error("Tried to call pure virtual function \"Algorithm::name\"");
    }

    std::vector<double> calc_sun_position() override {
        PYBIND11_OVERRIDE_PURE(std::vector<double>, Algorithm, calc_sun_position, );
    }
};

} // namespace qorv
