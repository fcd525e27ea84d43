// The extension module _qorv: sets the module's attributes and registers its classes.
#include "bindings.h"
#include "common_base_guard.h"

#include <pybind11/pybind11.h>

PYBIND11_MODULE(_qorv, m) {
    m.doc() = "\n    Solar-Earth analysis algorithms\n    -----------------------------\n    ";
    m.attr("__version__") = QORV_VERSION;
    qorv::guard_common_base();
    qorv::bind_algorithm(m);
    qorv::bind_spa_calculator(m);
}
