// The extension module qorv._series: the SPA over series of points, for the qorv package.
#include "bind_series.h"
#include "vector_width.h"

#include <pybind11/pybind11.h>

PYBIND11_MODULE(_series, m) {
    m.doc() = "The SPA over series of points: the native part of the qorv package.";
    // A width QORV_VECTOR_WIDTH asks for and the process cannot take is refused here, before
    // any figure is measured at another width than the one asked.
    if (const auto refusal = qorv::series::vector_width_refusal()) {
        throw pybind11::import_error(*refusal);
    }
    m.attr("vector_width") = qorv::series::vector_width();
    // The distribution's version, also where _qorv is not built (another interpreter).
    m.attr("__version__") = QORV_VERSION;
    qorv::bind_series(m);
}
