#include "bindings.h"
#include "py_algorithm.h"
#include "text_argument.h"

#include "algorithm.h"

#include <pybind11/chrono.h>
#include <pybind11/stl.h>

#include <optional>
#include <string>

namespace py = pybind11;

namespace qorv {

namespace {

constexpr const char *set_by_kwargs_doc = "set observatory by kwargs";
constexpr const char *set_by_dict_doc = "set observatory by dict";
constexpr const char *set_by_array_doc = "set observatory by array";
constexpr const char *set_by_text_doc = "set observatory by formatted string";
constexpr const char *set_by_datetime_doc = "set observatory by datetime";

// Reads the fields named in a call's keywords, in OBS_FIELDS order, each with the dictionary's
// `get` and converted to a double with implicit conversions; a value that does not convert
// ends the call with the library's cast error.
void set_observatory_from_kwargs(Algorithm &self, const py::kwargs &kwargs) {
    self.set_observatory_from([&kwargs](const std::string &field) -> std::optional<double> {
        const py::str key{field};
        if (!kwargs.contains(key)) {
            return std::nullopt;
        }
        return kwargs.attr("get")(key, 0.0).cast<double>();
    });
}

} // namespace

void bind_algorithm(py::module_ &m) {
    py::class_<Algorithm, PyAlgorithm> cls(m, "Algorithm");
    cls.def(py::init<>())
        .def_readonly_static("OBS_FIELDS", &OBS_FIELDS)
        .def("has_set_observatory", on_self(&Algorithm::has_set_observatory))
        .def("get_observatory", on_self(&Algorithm::get_observatory))
        .def("set_observatory", &set_observatory_from_kwargs, set_by_kwargs_doc)
        .def("set_observatory",
             on_self(py::overload_cast<const ObservatoryMap &>(&Algorithm::set_observatory)),
             set_by_dict_doc)
        .def("has_set_local_datetime", on_self(&Algorithm::has_set_local_datetime))
        .def("get_local_datetime", on_self(&Algorithm::get_local_datetime))
        .def("set_local_datetime",
             on_self(py::overload_cast<const LocalDateTime &>(&Algorithm::set_local_datetime)),
             set_by_array_doc)
        .def(
            "set_local_datetime",
            [](Algorithm &self, const Text &text) { self.set_local_datetime(text.value); },
            set_by_text_doc)
        .def("set_local_datetime",
             on_self(py::overload_cast<TimePoint>(&Algorithm::set_local_datetime)),
             set_by_datetime_doc)
        .def_property_readonly("name", on_self(&Algorithm::name))
        .def("calc_sun_position", on_self(&Algorithm::calc_sun_position));
}

} // namespace qorv
