// The functions of qorv._series: the arguments become the core's columns, the core runs
// without the interpreter lock, and its output columns come back as qorv.Column objects.
#include "bind_series.h"
#include "keyword_arguments.h"

#include "result_column.h"
#include "series_column_argument.h"
#include "series_local_days.h"
#include "series_output_columns.h"
#include "series_run.h"
#include "series_site_zones.h"

#include "sun_events.h"
#include "sun_position_grid.h"
#include "sun_positions.h"
#include "sun_rise_transit_set.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace py = pybind11;

namespace qorv {

namespace {

using series_column = series_column_argument;

// The number of points: the length of the columns of more than one element, which must all
// have it (a number or a single element stands for every point). The time column comes first.
std::size_t point_count(const std::vector<const series_column *> &columns) {
    // The search starts at the front and leaves a column only while it is single, so the first
    // column of more than one element becomes the reference. With one time, 3 latitudes and 4
    // longitudes, the latitudes are the reference and the longitudes are the ones that do not fit.
    const series_column *longest = columns.front();
    for (const series_column *column : columns) {
        if (longest->is_single() && !column->is_single()) {
            longest = column;
        }
    }
    for (const series_column *column : columns) {
        column->require_length_of(*longest);
    }
    // With nothing but numbers there is one point; a column's own size is taken only where it is
    // not a plain number.
    return longest->is_number() ? 1 : longest->size();
}

// The arguments every series function takes beside its times, as columns.
struct site_arguments {
    // Reads each argument into a column under the name its errors carry. A delta_t of None becomes
    // a single 0.0, so that there is a column to count and to point to; delta_t_estimated keeps
    // the difference between that and a delta_t of 0 given by the caller.
    site_arguments(py::handle latitude_object, py::handle longitude_object,
                   py::handle elevation_object, py::handle pressure_object,
                   py::handle temperature_object, py::handle delta_ut1_object,
                   py::handle delta_t_object, py::handle atmos_refract_object)
        : latitude(series_column::numbers(latitude_object, "latitude")),
          longitude(series_column::numbers(longitude_object, "longitude")),
          elevation(series_column::numbers(elevation_object, "elevation")),
          pressure(series_column::numbers(pressure_object, "pressure")),
          temperature(series_column::numbers(temperature_object, "temperature")),
          delta_ut1(series_column::numbers(delta_ut1_object, "delta_ut1")),
          delta_t_estimated(delta_t_object.is_none()),
          delta_t(series_column::numbers(delta_t_estimated ? py::float_(0.0) : delta_t_object,
                                         "delta_t")),
          atmos_refract(series_column::numbers(atmos_refract_object, "atmos_refract")) {}

    // The time column, these, and a function's own columns, for point_count.
    std::vector<const series_column *>
    with(const series_column &time, std::initializer_list<const series_column *> own) const {
        // The time goes first because point_count takes its first reference from the front. The
        // pointers are to this object's members and the caller's columns, so the vector must not
        // outlive either.
        std::vector<const series_column *> columns{&time,      &latitude, &longitude,
                                                   &elevation, &pressure, &temperature,
                                                   &delta_ut1, &delta_t,  &atmos_refract};
        columns.insert(columns.end(), own);
        return columns;
    }

    // The columns of the instants and of the sites of a grid, for point_count: the times with
    // the clock corrections, the rest with a function's own columns.
    std::vector<const series_column *> of_instants(const series_column &time) const {
        // Both clock corrections belong to an instant, so in a grid they must match the times and
        // not the sites: 24 times go with 24 values of delta_t or with a single one, however many
        // sites there are.
        return {&time, &delta_ut1, &delta_t};
    }
    std::vector<const series_column *>
    of_sites(std::initializer_list<const series_column *> own) const {
        // No time column here, so latitude is the first reference for the number of sites.
        std::vector<const series_column *> columns{&latitude, &longitude,   &elevation,
                                                   &pressure, &temperature, &atmos_refract};
        columns.insert(columns.end(), own);
        return columns;
    }

    // The same columns in the form the core takes. Each field is set by name, so a new input needs
    // a line here as well as a member and a place in the lists above.
    series::site_inputs inputs() const {
        series::site_inputs site;
        site.latitude = latitude.column();
        site.longitude = longitude.column();
        site.elevation = elevation.column();
        site.pressure = pressure.column();
        site.temperature = temperature.column();
        site.delta_ut1 = delta_ut1.column();
        // An estimated delta_t stays unset in the inputs. Passing the 0.0 column instead would
        // give the core a Delta T of zero seconds for every point.
        if (!delta_t_estimated) {
            site.delta_t = delta_t.column();
        }
        site.atmos_refract = atmos_refract.column();
        return site;
    }

    const series_column latitude, longitude, elevation, pressure, temperature, delta_ut1;
    // Must stay declared before delta_t: members are initialised in the order of declaration, and
    // delta_t's initialiser reads this flag.
    const bool delta_t_estimated;
    const series_column delta_t, atmos_refract;
};

// The columns of sun_position, in the order of its result; the first five and the incidence
// (with a surface) are computed unless `columns=` says otherwise.
struct position_column {
    // The name that `columns=` and the keys of `out=` are compared with, letter for letter.
    const char *name;
    // A pointer to the member, so that add_position_columns can set the right field of any
    // position_outputs from the table alone.
    series::output_column series::position_outputs::*output;
};
// The order counts three times: it is the order of the result tuple, the first
// default_column_count entries are the default ones, and incidence_column is an index into it. A
// new column at the end leaves all three as they are; one put in earlier shifts them.
constexpr position_column position_columns[] = {
    {"zenith", &series::position_outputs::zenith},
    {"azimuth", &series::position_outputs::azimuth},
    {"julian_day", &series::position_outputs::julian_day},
    {"geometric_zenith", &series::position_outputs::geometric_zenith},
    {"equation_of_time", &series::position_outputs::equation_of_time},
    {"incidence", &series::position_outputs::incidence},
    {"declination", &series::position_outputs::declination},
    {"right_ascension", &series::position_outputs::right_ascension},
    {"hour_angle", &series::position_outputs::hour_angle},
    {"earth_sun_distance", &series::position_outputs::earth_sun_distance}};
constexpr std::size_t position_column_count = std::size(position_columns);
// The index of "incidence" in position_columns, counted from 0; it has to move with that entry.
constexpr std::size_t incidence_column = 5;
constexpr std::size_t default_column_count = 5;

// Builds the message from the table, so the list of names follows it. The comma is left out while
// `names` is empty, that is before the first name.
[[noreturn]] void raise_bad_columns(const std::string &what) {
    std::string names;
    for (const position_column &column : position_columns) {
        names += std::string(names.empty() ? "" : ", ") + column.name;
    }
    throw py::value_error(what + "; the columns are " + names);
}

// The index of a name in position_columns, by a search from the start. `where` opens the error
// message, so that a wrong key of `out=` reads differently from a wrong name in `columns=`.
std::size_t position_column_named(const std::string &name, const std::string &where) {
    std::size_t k = 0;
    while (k < position_column_count && name != position_columns[k].name) {
        ++k;
    }
    // Here k is one past the last entry, which means no name matched. raise_bad_columns does not
    // return, so the index given back below is within the table.
    if (k == position_column_count) {
        raise_bad_columns(where + "no column " + py::repr(py::str(name)).cast<std::string>());
    }
    return k;
}

// Which columns `columns=` asks for: None for the default ones, or a sequence of names; None
// with `out=` for the columns it gives. Each one `out=` gives must be asked for.
std::array<bool, position_column_count> wanted_columns(py::handle columns, bool incidence,
                                                       const given_columns &given) {
    // The braces set every flag to false; the branches below only ever switch flags on, apart from
    // the incidence default.
    std::array<bool, position_column_count> wanted{};
    // The arrays of `out=` alone decide here and the defaults are not added: an `out` with only
    // 'zenith' computes the zenith and nothing else.
    if (columns.is_none() && !given.empty()) {
        for (const std::string &name : given.names()) {
            const std::size_t k = position_column_named(name, "out: ");
            // Without a surface the core gets no slope and does not write the incidence, so the
            // caller's array would come back untouched; an error is raised instead.
            if (k == incidence_column && !incidence) {
                throw py::value_error("the incidence column needs slope and azm_rotation");
            }
            wanted[k] = true;
        }
        return wanted;
    }
    if (columns.is_none()) {
        for (std::size_t k = 0; k < default_column_count; ++k) {
            wanted[k] = true;
        }
        // The incidence joins the five defaults only with a surface; without one its place in the
        // result is None, and that is no error since nobody asked for it by name.
        wanted[incidence_column] = incidence;
        return wanted;
    }
    // A str is a sequence too, so it has to be ruled out first: 'zenith' would otherwise be read
    // as the column names 'z', 'e' and so on.
    if (PyUnicode_Check(columns.ptr()) || !PySequence_Check(columns.ptr())) {
        PyErr_Format(PyExc_TypeError, "columns must be None or a sequence of column names, not %s",
                     Py_TYPE(columns.ptr())->tp_name);
        // PyErr_Format has set the Python error; this exception picks it up and carries it through
        // the C++ frames back to the interpreter.
        throw py::error_already_set();
    }
    for (const py::handle item : py::reinterpret_borrow<py::sequence>(columns)) {
        if (!PyUnicode_Check(item.ptr())) {
            PyErr_Format(PyExc_TypeError, "columns must name each column by a str, not %s",
                         Py_TYPE(item.ptr())->tp_name);
            throw py::error_already_set();
        }
        const std::size_t k = position_column_named(item.cast<std::string>(), "");
        if (k == incidence_column && !incidence) {
            throw py::value_error("the incidence column needs slope and azm_rotation");
        }
        // A name given twice sets the same flag again, so repeats are harmless, and the result
        // keeps the table's order whatever the order of the names.
        wanted[k] = true;
    }
    // With both arguments given, `columns=` decides and `out=` may cover just some of its columns;
    // the others get new arrays. An array for a column that is not asked for would never be
    // written, hence the error.
    for (const std::string &name : given.names()) {
        if (!wanted[position_column_named(name, "out: ")]) {
            throw py::value_error("out['" + name + "']: not among the columns asked for");
        }
    }
    return wanted;
}

// The asked-for columns, shaped rows (x columns), into `columns` and `out`: the caller's
// arrays where given, else new ones of float32 or float64 elements.
void add_position_columns(const std::array<bool, position_column_count> &wanted, bool float32,
                          const given_columns &given, output_columns &columns,
                          series::position_outputs &out) {
    // Goes over the whole table and adds exactly one entry for each column, so entry k of the
    // result tuple is position_columns[k] whichever columns are wanted.
    for (std::size_t k = 0; k < position_column_count; ++k) {
        if (wanted[k]) {
            const std::optional<given_columns::array> array = given.find(position_columns[k].name);
            // The field picked by the table's member pointer gets the place to write to. Fields
            // that are not wanted keep their initial state, not present, and the core skips those.
            out.*position_columns[k].output =
                array ? columns.add_given(*array) : columns.add_float(float32);
        } else {
            // A None keeps the later columns in their places: without it, leaving out the azimuth
            // would move julian_day from index 2 to index 1.
            columns.add_none();
        }
    }
}

// The instants (seconds) or days of the call's rows as it read them, the index that
// to_pandas() gives the columns: copied here where a single one stands for every row or where
// the call has no points (a grid of no sites: no thread reads its instants), or else one per
// row, which the threads that read them write (into per_row()).
class row_index {
  public:
    // The index has the size of the rows and not of the points: a grid of 24 instants and 100
    // sites has 24 entries. The initialisers run in the order the members are declared, so index_
    // exists before values_ is taken from it.
    row_index(const series_column &rows, std::size_t points)
        : index_(rows.size()), values_(index_.add_float64()),
          copied_(rows.is_single() || points == 0) {
        // In both cases the core cannot be relied on to write the index: with no points its loop
        // has nothing to read, and a single row is read again for each point.
        if (copied_) {
            const series::column read = rows.column();
            for (std::size_t i = 0; i < rows.size(); ++i) {
                values_[i] = read[i];
            }
        }
    }
    // The column for the core to fill; null where it is filled here.
    double *per_row() const { return copied_ ? nullptr : values_; }

    // The columns, this index and the columns' shape, which holds where no column is asked for.
    py::tuple with(const output_columns &columns) const {
        // index_ holds one column, so its tuple is opened and the column itself becomes the second
        // entry of the result.
        return py::make_tuple(columns.tuple(), index_.tuple()[0], columns.shape());
    }

  private:
    // Declared ahead of values_, whose initialiser calls it.
    output_columns index_;
    // Where index_ has its elements; written either by the constructor or by whoever gets
    // per_row(), not by both.
    double *values_;
    bool copied_;
};

// Whether a surface is given for the incidence: slope and azm_rotation both, or neither.
bool surface_given(py::handle slope, py::handle azm_rotation) {
    // The two tests differ exactly when one argument is None and the other is not, which is the
    // refused case.
    if (slope.is_none() != azm_rotation.is_none()) {
        throw py::type_error("slope and azm_rotation go together: give both for the incidence "
                             "angle, or neither");
    }
    return !slope.is_none();
}

// The arguments of sun_position and sun_position_grid, as the core's inputs.
struct position_arguments {
    // Without a surface, slope and azm_rotation become single 0.0 columns. They fit any number of
    // points, so callers can count them along with the others without asking whether a surface was
    // given.
    position_arguments(py::handle times_object, py::handle latitude, py::handle longitude,
                       py::handle elevation, py::handle pressure, py::handle temperature,
                       py::handle delta_ut1, py::handle delta_t, py::handle atmos_refract,
                       py::handle slope_object, py::handle azm_rotation_object)
        : incidence(surface_given(slope_object, azm_rotation_object)),
          times(series_column::instants(times_object, "times")),
          site(latitude, longitude, elevation, pressure, temperature, delta_ut1, delta_t,
               atmos_refract),
          slope(series_column::numbers(incidence ? slope_object : py::float_(0.0), "slope")),
          azm_rotation(series_column::numbers(incidence ? azm_rotation_object : py::float_(0.0),
                                              "azm_rotation")) {}

    // Slope and rotation are set only with a surface. Their presence is what makes the core
    // compute the incidence, so the 0.0 columns must not get through to it.
    series::position_inputs inputs() const {
        series::position_inputs in;
        in.times = times.column();
        in.site = site.inputs();
        if (incidence) {
            in.slope = slope.column();
            in.azm_rotation = azm_rotation.column();
        }
        return in;
    }

    // Declared first because the initialisers of slope and azm_rotation read it. It also means
    // that a lone slope is reported before any column is read.
    const bool incidence;
    const series_column times;
    const site_arguments site;
    const series_column slope, azm_rotation;
};

// A grid's instants' halves of SPA, made once by grid_instants for several calls of
// sun_position over parts of its sites, which take it as their times.
struct made_instants {
    py::object seconds;     // the times as read, a Column
    // Kept because sun_position passes a plain zero as delta_t for made instants, and so could not
    // tell from its own arguments that the values were estimated.
    bool delta_t_estimated; // delta_t was None
    series::instant_halves halves;
};

// GridInstants' type, set where it is bound: pybind11's isinstance looks the type up by its
// C++ type at every call, a good part of a call of one point.
PyTypeObject *grid_instants_type = nullptr;

py::object grid_instants(py::handle times, py::handle delta_ut1, py::handle delta_t,
                         py::handle threads) {
    // Reads the times and clock corrections, has the core fill the halves, then copies the times
    // back out as a Column and moves everything into a Python object that sun_position accepts as
    // its times.
    const series_column times_column = series_column::instants(times, "times");
    // Only delta_ut1 and delta_t matter here. The site values are fixed zeros, which lets the same
    // class do the reading, with the same handling of a delta_t of None.
    const site_arguments clock(py::float_(0.0), py::float_(0.0), py::float_(0.0), py::float_(0.0),
                               py::float_(0.0), delta_ut1, delta_t, py::float_(0.0));
    const std::size_t instants = point_count(clock.of_instants(times_column));
    series::position_inputs in;
    in.times = times_column.column();
    in.site = clock.inputs();
    // `seconds` starts as None and is filled in after the run, since its values come from the
    // halves.
    made_instants made{py::none(), clock.delta_t_estimated, {}};
    run_series(instants, threads, {"times", clock.delta_t_estimated},
               [&](const series::run_options &options) -> series::series_outcome {
                   // make_grid_instants' result is only the first part of a series_outcome; the
                   // second is left at its default to give run_series the type it expects.
                   return {series::make_grid_instants(instants, in, options, made.halves), {}};
               });
    // These are the times the core read, already in seconds. sun_position later uses this Column
    // as its time argument, so it does not have to convert the caller's times again.
    output_columns seconds(instants);
    double *values = seconds.add_float64();
    for (std::size_t t = 0; t < instants; ++t) {
        values[t] = made.halves.seconds[t];
    }
    made.seconds = seconds.tuple()[0];
    // The halves are moved, not copied, into the new Python object; `made` must not be used after
    // this.
    return py::cast(std::move(made));
}

// Whether the columns are float32: dtype 'float32' or 'float64', or None for the element type
// of the first array `out=` gives (float64 without one).
bool float32_columns(py::handle dtype, py::handle out) {
    if (dtype.is_none()) {
        // Without a first array to look at, the columns are float64. An `out` that is not a dict
        // also ends here, and is left to given_columns, which is built from it next.
        if (out.is_none() || !PyDict_Check(out.ptr()) || PyDict_GET_SIZE(out.ptr()) == 0) {
            return false;
        }
        // Starting from position 0, one call of PyDict_Next gives the dict's first item. Both
        // pointers are borrowed from the dict.
        Py_ssize_t at = 0;
        PyObject *name = nullptr;
        PyObject *array = nullptr;
        PyDict_Next(out.ptr(), &at, &name, &array);
        const py::object held = py::reinterpret_borrow<py::object>(array); // while read
        Py_buffer view;
        if (PyObject_GetBuffer(held.ptr(), &view, PyBUF_FULL_RO) != 0) {
            // The Python error has to be cleared, because this function returns normally and a
            // pending error would surface later in some unrelated call.
            PyErr_Clear(); // refused with its name by given_columns::check
            return false;
        }
        // Only the size of an element is looked at, 4 bytes against the 8 of a float64. The answer
        // then goes to given.check along with the arrays.
        const bool float32 = view.itemsize == 4;
        // Every successful PyObject_GetBuffer needs its release; until then the exporting object
        // may refuse to be resized.
        PyBuffer_Release(&view);
        return float32;
    }
    // Another str and an object that is no str both fall through to the one error below, which
    // shows the value's repr.
    if (PyUnicode_Check(dtype.ptr())) {
        const std::string name = dtype.cast<std::string>();
        if (name == "float64" || name == "float32") {
            return name == "float32";
        }
    }
    throw py::type_error("dtype must be 'float64', 'float32' or None, not " +
                         py::repr(dtype).cast<std::string>());
}

// sun_position at each point, or, for a grid, at every instant x site; the times of a grid
// may be grid_instants', whose delta_ut1 and delta_t they hold (None here).
py::tuple sun_position(py::handle times, py::handle latitude, py::handle longitude,
                       py::handle elevation, py::handle pressure, py::handle temperature,
                       py::handle delta_ut1, py::handle delta_t, py::handle atmos_refract,
                       py::handle slope, py::handle azm_rotation, py::handle columns_wanted,
                       py::handle threads, py::handle grid_flag, py::handle dtype,
                       py::handle out_arrays) {
    // Only True and False pass, not 1 or another truthy object. That is why comparing with Py_True
    // below is enough.
    if (!PyBool_Check(grid_flag.ptr())) {
        raise(PyExc_TypeError, "grid must be a bool");
    }
    const bool grid = grid_flag.ptr() == Py_True;
    const made_instants *made = nullptr;
    if (PyObject_TypeCheck(times.ptr(), grid_instants_type)) {
        // Made instants already contain their clock corrections, so values given again could not
        // take effect, and outside a grid there is no use for the halves.
        if (!grid || !delta_ut1.is_none() || !delta_t.is_none()) {
            raise(PyExc_TypeError, "grid_instants' times are a grid's, with their own "
                                   "delta_ut1 and delta_t (None here)");
        }
        // Points into the caller's GridInstants object, which the call's arguments keep alive
        // until the function returns. Null means ordinary times.
        made = &times.cast<const made_instants &>();
    }
    // Settled before the columns are made, since the caller's arrays are checked against it and
    // new arrays are created with it.
    const bool float32 = float32_columns(dtype, out_arrays);
    given_columns given(out_arrays);
    // A handle does not own what it points to, so the float is held by a named object; made as a
    // temporary on the next line, it would be gone before the arguments are read.
    const py::object zero_object = py::float_(0.0);
    const py::handle zero = zero_object;
    // For made instants the times are their seconds, and the clock corrections are single zeros,
    // which do not affect the number of instants. The real corrections are in the halves.
    const position_arguments arguments(made ? py::handle(made->seconds) : times, latitude,
                                       longitude, elevation, pressure, temperature,
                                       made ? zero : delta_ut1, made ? zero : delta_t,
                                       atmos_refract, slope, azm_rotation);
    const std::array<bool, position_column_count> wanted =
        wanted_columns(columns_wanted, arguments.incidence, given);
    const site_arguments &site = arguments.site;
    const std::initializer_list<const series_column *> surface = {&arguments.slope,
                                                                  &arguments.azm_rotation};
    // The points: a grid's instants x sites, or a series's own, which runs as a grid of one
    // instant where one instant (with one delta_t and delta_ut1) stands for every site, so
    // that its half of SPA runs once.
    bool as_grid = grid;
    // These values are already right for a series that runs as a grid of one instant; only its
    // number of sites is filled in below.
    std::size_t instants = 1;
    std::size_t sites = 0;
    std::size_t count = 0;
    if (grid) {
        instants = point_count(site.of_instants(arguments.times));
        sites = point_count(site.of_sites(surface));
        // Dividing the limit avoids the overflow that multiplying first could cause, and the test
        // for zero protects the division. A grid of no sites passes and has a count of 0.
        if (sites != 0 && instants > static_cast<std::size_t>(PY_SSIZE_T_MAX) / sites) {
            throw py::value_error("times x sites is more points than a column can hold");
        }
        count = instants * sites;
    } else {
        count = point_count(site.with(arguments.times, surface));
        // One time with 500 latitudes becomes 1 instant x 500 sites, and the index i means the
        // same point either way. A per-site delta_t or delta_ut1 rules this out, because each site
        // would then need its own instant half. A single point stays a series.
        if (count > 1 && arguments.times.is_single() && site.delta_ut1.is_single() &&
            site.delta_t.is_single()) {
            as_grid = true;
            sites = count;
        }
    }
    // The shape follows `grid` and not as_grid: how a series is run inside must not show, so its
    // arrays stay one-dimensional with `count` elements.
    given.check(grid ? std::vector<std::size_t>{instants, sites} : std::vector<std::size_t>{count},
                float32,
                {&arguments.times, &site.latitude, &site.longitude, &site.elevation,
                 &site.pressure, &site.temperature, &site.delta_ut1, &site.delta_t,
                 &site.atmos_refract, &arguments.slope, &arguments.azm_rotation});
    const series::position_inputs in = arguments.inputs();

    output_columns columns = grid ? output_columns(instants, sites) : output_columns(count);
    // The braces leave each column not present and `times` null, so whatever is not set below is
    // not written.
    series::position_outputs out{};
    add_position_columns(wanted, float32, given, columns, out);
    // Needs the final count, because a call of no points has to copy its times here.
    const row_index index(arguments.times, count);
    out.times = index.per_row();
    // With made instants the site's own flag is false, as it was given a plain zero, so the flag
    // stored by grid_instants is used.
    const bool delta_t_estimated = made ? made->delta_t_estimated : site.delta_t_estimated;
    // A series that runs as a grid still passes 0 sites, as its caller counts in points; the run
    // options, however, follow the way it is really run.
    run_series(
        count, threads, {"times", delta_t_estimated, grid ? sites : 0},
        [&](const series::run_options &options) {
            // Made instants require grid=True, so as_grid is true whenever `made` is set and the
            // halves cannot get lost in the other branch.
            return as_grid ? series::sun_position_grid(instants, sites, in, out, options,
                                                       made ? &made->halves : nullptr)
                           : series::sun_positions(count, in, out, options);
        },
        as_grid ? series::grid_run_options() : series::record_run_options());
    return index.with(columns);
}

// The arguments of the functions of days, sun_rise_transit_set and sun_events: the dates,
// their zone and the site, read in that order.
struct days_arguments {
    // The members are initialised in the order of their declaration, so with several bad arguments
    // the dates are reported first, then the zone, then the site.
    days_arguments(py::handle dates_object, py::handle timezone_object, py::handle latitude,
                   py::handle longitude, py::handle elevation, py::handle pressure,
                   py::handle temperature, py::handle delta_ut1, py::handle delta_t,
                   py::handle atmos_refract)
        : dates(series_column::dates(dates_object, "dates")), zone(timezone_object),
          site(latitude, longitude, elevation, pressure, temperature, delta_ut1, delta_t,
               atmos_refract) {}

    // The number of points of these and a function's own columns.
    std::size_t count(std::initializer_list<const series_column *> own) const {
        // Hours given as a column count like any other input and must fit the number of points. A
        // null from hours() means the zone has no such column to compare.
        std::vector<const series_column *> columns = site.with(dates, own);
        if (zone.hours() != nullptr) {
            columns.push_back(zone.hours());
        }
        return point_count(columns);
    }

    const series_column dates;
    const local_day_zone zone;
    const site_arguments site;
};

py::tuple sun_rise_transit_set(py::handle dates, py::handle latitude, py::handle longitude,
                               py::handle timezone, py::handle elevation, py::handle pressure,
                               py::handle temperature, py::handle delta_ut1, py::handle delta_t,
                               py::handle atmos_refract, py::handle threads) {
    // Runs one SPA record per day. The order here matters: read the arguments, count the points,
    // find each day's hours, set up the outputs, then run.
    const days_arguments arguments(dates, timezone, latitude, longitude, elevation, pressure,
                                   temperature, delta_ut1, delta_t, atmos_refract);
    const series_column &dates_column = arguments.dates;
    const site_arguments &site = arguments.site;
    const std::size_t count = arguments.count({});
    // in.timezone is taken from this. The core reads one value per day from it, and uses the same
    // value to turn the local event times into UTC.
    const local_noon_hours hours(dates_column, arguments.zone, count);

    series::rise_transit_set_inputs in;
    in.dates = dates_column.column();
    in.timezone = hours.column();
    in.site = site.inputs();

    output_columns columns(count);
    // The core writes every one of these columns without a test for null, except `dates`, so each
    // must be set before the run.
    series::rise_transit_set_outputs out{};
    // The order of the add calls is the order of the result tuple, which the docstring in
    // bind_series repeats.
    out.sunrise = columns.add_float64();
    out.transit = columns.add_float64();
    out.sunset = columns.add_float64();
    out.sunrise_utc = columns.add_float64();
    out.transit_utc = columns.add_float64();
    out.sunset_utc = columns.add_float64();
    out.equation_of_time = columns.add_float64();
    out.polar = columns.add_int8();
    const row_index index(dates_column, count);
    // Null for a single date or a call of no points, where the index is already filled; otherwise
    // the core writes each date as it reads it.
    out.dates = index.per_row();
    run_series(
        count, threads, {"dates", site.delta_t_estimated},
        [&](const series::run_options &options) {
            return series::sun_rise_transit_set(count, in, out, options);
        },
        series::record_run_options());
    return index.with(columns);
}

// The one elevation of sunrise and sunset that ut_day_events takes, in degrees.
double horizon_degrees(py::handle horizon) {
    // Goes through the same reader as the columns, so a bad value is reported under the name
    // horizon.
    const series_column column = series_column::numbers(horizon, "horizon");
    // is_number is stricter than is_single: an array of one element is refused too, since the core
    // takes a plain double here.
    if (!column.is_number()) {
        throw py::type_error("horizon must be one number, degrees");
    }
    const double degrees = column.column()[0];
    // Written as a negated range test so that NaN is refused as well: both comparisons are false
    // for it. -0.8333 passes, 90.5 does not.
    if (!(degrees >= -90.0 && degrees <= 90.0)) {
        throw py::value_error("horizon: Horizon Not in valid range: -90 to 90 degrees, " +
                              std::to_string(degrees));
    }
    return degrees;
}

py::tuple ut_day_events(py::handle dates, py::handle latitude, py::handle longitude,
                        py::handle delta_t, py::handle horizon, py::handle threads) {
    const py::float_ zero(0.0);
    // A fixed zone of 0 makes each date a UT day. Elevation, pressure, temperature, delta_ut1 and
    // refraction are constants that the result does not depend on; they are there because the
    // record is checked as a whole.
    const days_arguments arguments(dates, zero, latitude, longitude, zero, py::float_(1013.25),
                                   py::float_(12.0), zero, delta_t, py::float_(0.5667));
    const series_column &dates_column = arguments.dates;
    const site_arguments &site = arguments.site;
    const std::size_t count = arguments.count({});

    series::ut_day_events_inputs in;
    in.dates = dates_column.column();
    // Refuses a bad horizon before any output column is made.
    in.horizon = horizon_degrees(horizon);
    in.site = site.inputs();

    output_columns columns(count);
    series::ut_day_events_outputs out{};
    // Three event columns and no local times: the core gives instants in seconds, and the local
    // date plays no part.
    out.sunrise = columns.add_float64();
    out.transit = columns.add_float64();
    out.sunset = columns.add_float64();
    const row_index index(dates_column, count);
    out.dates = index.per_row();
    run_series(
        count, threads, {"dates", site.delta_t_estimated},
        [&](const series::run_options &options) {
            return series::ut_day_events(count, in, out, options);
        },
        series::record_run_options());
    return index.with(columns);
}

// The columns of sun_events, in the order of its result.
series::sun_event_outputs event_columns(output_columns &columns) {
    // Creates the columns and returns where to write them. Both sun_events and sun_events_grid use
    // it, so their results have the same order, and the shape comes from the `columns` passed in.
    series::sun_event_outputs out{};
    for (auto &threshold : out.crossings) {
        // The reference to the pointer matters: the assignment has to reach `out`, not a copy made
        // for the loop.
        for (double *&column : threshold) {
            column = columns.add_float64();
        }
    }
    // Loops over the addresses of the three fields for the same reason. Their order here is their
    // order in the result, after the crossings and before polar.
    for (double **column : {&out.solar_noon, &out.noon_elevation, &out.day_length}) {
        *column = columns.add_float64();
    }
    out.polar = columns.add_int8();
    return out;
}

py::tuple sun_events(py::handle dates, py::handle latitude, py::handle longitude,
                     py::handle timezone, py::handle elevation, py::handle pressure,
                     py::handle temperature, py::handle delta_ut1, py::handle delta_t,
                     py::handle atmos_refract, py::handle horizon, py::handle threads) {
    const days_arguments arguments(dates, timezone, latitude, longitude, elevation, pressure,
                                   temperature, delta_ut1, delta_t, atmos_refract);
    const series_column &dates_column = arguments.dates;
    const site_arguments &site = arguments.site;
    // Kept apart from the column, because a horizon of None is read as 0.0 below and would then
    // look just like a horizon of 0 degrees.
    const bool given_horizon = !horizon.is_none();
    const series_column horizon_column =
        series_column::numbers(given_horizon ? horizon : py::float_(0.0), "horizon");
    // The horizon is counted along with the site's columns, so it may differ from point to point,
    // unlike the one number ut_day_events takes.
    const std::size_t count = arguments.count({&horizon_column});
    const row_index index(dates_column, count);
    // The index goes in here and not to the core: the core is given the start and end of each
    // local day and never sees the dates. So the index has to be created first.
    const local_days days(dates_column, arguments.zone, count, index.per_row());

    series::sun_event_inputs in;
    in.day_start = days.start();
    in.day_end = days.end();
    in.site = site.inputs();
    // Left unset for None, so the core can tell that no horizon was given.
    if (given_horizon) {
        in.horizon = horizon_column.column();
    }

    output_columns columns_out(count);
    const series::sun_event_outputs out = event_columns(columns_out);
    run_series(
        count, threads, {"dates", site.delta_t_estimated},
        [&](const series::run_options &options) {
            return series::sun_events(count, in, out, options);
        },
        series::sun_event_run_options());
    return index.with(columns_out);
}

// sun_events at every date x site, each site in its own zone or all in one.
py::tuple sun_events_grid(py::handle dates, py::handle latitude, py::handle longitude,
                          py::handle timezone, py::handle elevation, py::handle pressure,
                          py::handle temperature, py::handle delta_ut1, py::handle delta_t,
                          py::handle atmos_refract, py::handle horizon, py::handle threads) {
    // Dates and sites are counted separately here, and the zones belong to the sites: the local
    // days are found per zone and each site refers to its zone.
    const series_column dates_column = series_column::dates(dates, "dates");
    site_zones zones(timezone);
    const site_arguments site(latitude, longitude, elevation, pressure, temperature, delta_ut1,
                              delta_t, atmos_refract);
    const bool given_horizon = !horizon.is_none();
    const series_column horizon_column =
        series_column::numbers(given_horizon ? horizon : py::float_(0.0), "horizon");
    // The clock corrections go with the dates in this grid, as they go with the instants in
    // sun_position.
    const std::size_t dates_count = point_count(site.of_instants(dates_column));
    const std::vector<const series_column *> of_sites = site.of_sites({&horizon_column});
    // The site columns' count is not the last word: zones.sites also learns whether all of them
    // are single. Its answer, not point_count's, sizes everything below.
    const std::size_t sites =
        zones.sites(point_count(of_sites),
                    std::all_of(of_sites.begin(), of_sites.end(),
                                [](const series_column *column) { return column->is_single(); }));
    // The same test by division as in sun_position, with zero sites let through as a count of 0.
    if (sites != 0 && dates_count > static_cast<std::size_t>(PY_SSIZE_T_MAX) / sites) {
        throw py::value_error("dates x sites is more points than a column can hold");
    }
    const std::size_t count = dates_count * sites;
    const row_index index(dates_column, count);
    // Has to come before zone_days() is read below, and after the index, whose elements it is
    // given to fill.
    zones.find_local_days(dates_column, dates_count, index.per_row());

    series::sun_event_grid_inputs in;
    in.zone_days = zones.zone_days();
    in.site_zone = zones.site_zone(sites);
    in.site = site.inputs();
    if (given_horizon) {
        in.horizon = horizon_column.column();
    }
    // The shape is (dates, sites), so the values for one date at all sites lie together in a row.
    output_columns columns_out(dates_count, sites);
    const series::sun_event_outputs out = event_columns(columns_out);
    run_series(
        count, threads, {"dates", site.delta_t_estimated, sites},
        [&](const series::run_options &options) {
            return series::sun_events_grid(dates_count, sites, in, out, options);
        },
        series::sun_event_run_options());
    return index.with(columns_out);
}

py::object estimate_delta_t(py::handle times) {
    // Takes only times, so their size is the number of points and no other column has to fit.
    const series_column times_column = series_column::instants(times, "times");
    const std::size_t count = times_column.size();
    output_columns columns(count);
    double *const delta_t = columns.add_float64();
    // There is no threads argument to pass on, so None is given. The flag is true because
    // estimating is all this call does.
    run_series(count, py::none(), {"times", true}, [&](const series::run_options &options) {
        return series::estimate_delta_t(count, times_column.column(), delta_t, options);
    });
    // A single result is returned as the Column itself, without a tuple, index or shape.
    return columns.tuple()[0];
}

// Defines `function`, its arguments read by keyword only (keyword_arguments.h), with the
// docstring's signature line that pybind11 would write for them.
template <std::size_t N, class Function>
void def_keywords_only(py::module_ &m, const char *name, Function function,
                       const std::array<const char *, N> &keywords, const char *returns,
                       const char *doc) {
    // Built once when the function is defined and copied into the lambda, which lives on in the
    // module long after this call has returned.
    const keyword_arguments<N> arguments(name, keywords);
    const std::string docstring = arguments.signature(returns) + "\n\n" + doc;
    // These options are undone when this object is destroyed, so turning off the signatures
    // affects this definition alone. pybind11 would otherwise describe the lambda's own *args and
    // **kwargs.
    py::options options;
    options.disable_function_signatures();
    m.def(
        name,
        [arguments, function](const py::args &args, const py::kwargs &kwargs) {
            return arguments.call(function, args, kwargs);
        },
        docstring.c_str());
}

// The keywords of a function of the days at `dates`: the days' and the site's, the
// function's own, then threads.
template <class... Own> std::array<const char *, 11 + sizeof...(Own)> days_keywords(Own... own) {
    // Ten names for the days and the site, the function's own, then threads: 11 in all without any
    // of its own, 12 with "horizon". The order must be that of the C++ function's parameters, as
    // the values are matched by position.
    return {"dates",       "latitude",  "longitude", "timezone",      "elevation", "pressure",
            "temperature", "delta_ut1", "delta_t",   "atmos_refract", own...,      "threads"};
}

} // namespace

// Registers the Column type first, as the functions below return such objects. In each definition
// the keywords stand in the order of the C++ function's parameters, and swapping two of them would
// silently swap the arguments.
void bind_series(py::module_ &m) {
    bind_result_column(m);
    def_keywords_only(
        m, "sun_position", &sun_position,
        std::array<const char *, 16>{"times", "latitude", "longitude", "elevation", "pressure",
                                     "temperature", "delta_ut1", "delta_t", "atmos_refract",
                                     "slope", "azm_rotation", "columns", "threads", "grid",
                                     "dtype", "out"},
        "tuple",
        "The columns zenith, azimuth, julian_day, geometric_zenith, equation_of_time, "
        "incidence, declination, right_ascension, hour_angle and earth_sun_distance at each "
        "point, or with grid=True at every instant x site, each of shape (instants, sites), "
        "of float64 or float32 elements (dtype), or out's arrays where it gives them; "
        "None where not asked for; the times as read (seconds) and the columns' shape. "
        "times may be grid_instants' for a grid. qorv.sun_position and "
        "qorv.sun_position_grid give them names and defaults.");
    // Registered so that grid_instants can turn its C++ struct into a Python object; only
    // `seconds` can be read from Python, and it cannot be set.
    py::class_<made_instants> instants_class(
        m, "GridInstants", "The instants' halves of SPA of a grid, made by grid_instants.");
    instants_class.def_readonly("seconds", &made_instants::seconds, "The times as read, seconds.");
    // sun_position compares its times with this pointer on every call, so it must be set while the
    // module is being defined, before anyone can call it.
    grid_instants_type = reinterpret_cast<PyTypeObject *>(instants_class.ptr());
    def_keywords_only(m, "grid_instants", &grid_instants,
                      std::array<const char *, 4>{"times", "delta_ut1", "delta_t", "threads"},
                      "GridInstants",
                      "The instants' halves of SPA at times, made once for calls of "
                      "sun_position with grid=True over parts of the sites, which take it as "
                      "their times (with delta_ut1 and delta_t None).");
    def_keywords_only(m, "sun_rise_transit_set", &sun_rise_transit_set, days_keywords(), "tuple",
                      "The columns sunrise, transit, sunset, sunrise_utc, transit_utc, "
                      "sunset_utc, equation_of_time and polar on each day, the dates as read "
                      "(days since 1970-01-01) and the columns' shape; "
                      "qorv.sun_rise_transit_set gives them names and defaults.");
    def_keywords_only(m, "ut_day_events", &ut_day_events,
                      std::array<const char *, 6>{"dates", "latitude", "longitude", "delta_t",
                                                  "horizon", "threads"},
                      "tuple",
                      "The columns sunrise, transit and sunset (seconds since 1970-01-01 UTC) "
                      "of each date taken as a UT day by SPA's steps, with the sun's centre at "
                      "horizon degrees at sunrise and sunset; the transit on that UT day, "
                      "sunrise and sunset up to a day before or after it, NaN where the sun "
                      "does not cross the horizon; the dates as read and the columns' shape; "
                      "qorv.pvlib.sun_rise_set_transit_spa calls it.");
    // Shares its keywords with sun_events_grid, whose parameters stand in the same order; a new
    // keyword in days_keywords also reaches sun_rise_transit_set.
    def_keywords_only(m, "sun_events", &sun_events, days_keywords("horizon"), "tuple",
                      "The columns sunrise, sunset, civil_dawn, civil_dusk, nautical_dawn, "
                      "nautical_dusk, astronomical_dawn, astronomical_dusk, solar_noon, "
                      "noon_elevation, day_length and polar of each local day, the dates as "
                      "read (days since 1970-01-01) and the columns' shape; qorv.sun_events "
                      "gives them names and defaults.");
    def_keywords_only(m, "sun_events_grid", &sun_events_grid, days_keywords("horizon"), "tuple",
                      "The columns of sun_events at every date x site, each of shape (dates, "
                      "sites), the dates as read (days since 1970-01-01) and the columns' "
                      "shape; qorv.sun_events_grid gives them names and defaults.");
    def_keywords_only(m, "estimate_delta_t", &estimate_delta_t,
                      std::array<const char *, 1>{"times"}, "object",
                      "TT - UT1 in seconds at each instant, as qorv.estimate_delta_t");
}

} // namespace qorv
