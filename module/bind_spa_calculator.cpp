/*
 * Registers SPACalculator with Python as a subclass of Algorithm, so bind_algorithm has to run
 * first: pybind11 refuses a class whose base is not yet registered.
 */
#include "bindings.h"
#include "init_binding.h"
#include "py_spa_calculator.h"

#include "spa_calculator.h"

#include <pybind11/stl.h>

namespace py = pybind11;

namespace qorv {

void bind_spa_calculator(py::module_ &m) {
    py::class_<SPACalculator, Algorithm, PySPACaculator> cls(m, "SPACalculator");
    def_init<SPACalculator, PySPACaculator>(cls);
    cls.def_property_readonly("name", on_self(&SPACalculator::name))
        .def("calc_sun_position", on_self(&SPACalculator::calc_sun_position));
}

} // namespace qorv
