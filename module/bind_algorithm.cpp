#include "bindings.h"
#include "datetime_argument.h"
#include "init_binding.h"
#include "observatory_argument.h"
#include "py_algorithm.h"
#include "six_fields_argument.h"
#include "text_argument.h"

#include "algorithm.h"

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
// ends the call with the library's cast error. The key and the fetched value are our own
// references while the value converts.
void set_observatory_from_kwargs(Self<Algorithm> self, const py::kwargs &kwargs) {
    self.object.set_observatory_from([&kwargs](const std::string &field) -> std::optional<double> {
        const py::str key{field};
        if (!kwargs.contains(key)) {
            return std::nullopt;
        }
        const py::object value = kwargs.attr("get")(key, 0.0);
        return value.cast<double>();
    });
}

} // namespace

void bind_algorithm(py::module_ &m) {
    py::class_<Algorithm, PyAlgorithm> cls(m, "Algorithm");
    def_init<Algorithm, PyAlgorithm>(cls);
    cls.def_readonly_static("OBS_FIELDS", &OBS_FIELDS)
        .def("has_set_observatory", on_self(&Algorithm::has_set_observatory))
        .def("get_observatory", on_self(&Algorithm::get_observatory))
        .def("set_observatory", &set_observatory_from_kwargs, set_by_kwargs_doc)
        .def(
            "set_observatory",
            [](Self<Algorithm> self, const ObservatoryArgument &observatory) {
                self.object.set_observatory(observatory.fields);
            },
            set_by_dict_doc)
        .def("has_set_local_datetime", on_self(&Algorithm::has_set_local_datetime))
        .def("get_local_datetime", on_self(&Algorithm::get_local_datetime))
        .def(
            "set_local_datetime",
            [](Self<Algorithm> self, const SixFields &six) {
                self.object.set_local_datetime(six.fields);
            },
            set_by_array_doc)
        .def(
            "set_local_datetime",
            [](Self<Algorithm> self, const Text &text) {
                self.object.set_local_datetime(text.value);
            },
            set_by_text_doc)
        .def(
            "set_local_datetime",
            [](Self<Algorithm> self, const DatetimeArgument &local) {
                self.object.set_local_datetime(local.instant);
            },
            set_by_datetime_doc)
        .def_property_readonly("name", on_self(&Algorithm::name))
        .def("calc_sun_position", on_self(&Algorithm::calc_sun_position));
}

} // namespace qorv
