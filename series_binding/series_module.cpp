// The extension module qorv._series: the SPA over series of points, for the qorv package.
#include "bind_series.h"

#include <pybind11/pybind11.h>

PYBIND11_MODULE(_series, m) {
    m.doc() = "The SPA over series of points: the native part of the qorv package.";
    // The distribution's version, also where _qorv is not built (another interpreter).
    m.attr("__version__") = QORV_VERSION;
    qorv::bind_series(m);
}
