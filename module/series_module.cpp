// The extension module qorv._series: the SPA over series of points, for the qorv package.
#include "bind_series.h"

#include <pybind11/pybind11.h>

PYBIND11_MODULE(_series, m) {
    m.doc() = "The SPA over series of points: the native part of the qorv package.";
    qorv::bind_series(m);
}
