/*
 * Turns a timezone argument into a list of distinct zones plus, for a sequence, one index per site
 * into that list, so that sites sharing a zone share its local days. The constructor reads and
 * deduplicates the zones, sites() settles how many sites there are, find_local_days() computes the
 * days of each distinct zone, and site_zone() hands out the indexes. An error tied to one element
 * of a sequence is reported with that element's index.
 */
#include "series_site_zones.h"

#include "day_checks.h"
#include "python_api.h"

#include <map>
#include <string>

namespace py = pybind11;

namespace qorv {

namespace {

// Runs `ask`; a ValueError or TypeError it raises about the zone of one site is raised again
// with the site's index: "timezone[3]: ...".
template <class Ask> void naming_site(std::size_t site, bool one_per_site, const Ask &ask) {
    if (!one_per_site) {
        ask();
        return;
    }
    try {
        ask();
    } catch (py::error_already_set &e) {
        if (!e.matches(PyExc_ValueError) && !e.matches(PyExc_TypeError)) {
            throw;
        }
        // The "timezone: " prefix is cut so that it isn't doubled: "timezone: bad" at site 3
        // becomes "timezone[3]: bad". A subclass of either error comes out as the plain ValueError
        // or TypeError.
        std::string message = py::str(e.value());
        const std::string prefix = "timezone: ";
        if (message.compare(0, prefix.size(), prefix) == 0) {
            message.erase(0, prefix.size());
        }
        raise(e.matches(PyExc_ValueError) ? PyExc_ValueError : PyExc_TypeError,
              "timezone[" + std::to_string(site) + "]: " + message);
    }
}

// A site's zone given in hours east of UTC, checked.
double hours_of(py::handle zone, std::size_t site) {
    // A bool is an int to Python and would read as 0 or 1 hours, so it is refused. -1.0 is also a
    // real offset, so it means failure only when an error is set.
    const double offset = PyBool_Check(zone.ptr()) ? -1.0 : PyFloat_AsDouble(zone.ptr());
    if (PyBool_Check(zone.ptr()) || (offset == -1.0 && PyErr_Occurred())) {
        PyErr_Clear();
        raise(PyExc_TypeError, "timezone[" + std::to_string(site) +
                                   "] must be a zone name, a datetime.tzinfo or hours east of "
                                   "UTC, not " +
                                   Py_TYPE(zone.ptr())->tp_name);
    }
    if (const auto refused = series::timezone_error_message(offset, site)) {
        raise(PyExc_ValueError, *refused);
    }
    return offset;
}

// A name, a tzinfo, or what has no length (a number, a numpy scalar or 0-d array).
bool is_single_zone(py::handle zone) {
    // A str is itself a sequence, so it must be recognised before the length is asked for.
    if (PyUnicode_Check(zone.ptr()) || PyTZInfo_Check(zone.ptr()) ||
        !PySequence_Check(zone.ptr())) {
        return true;
    }
    if (PySequence_Size(zone.ptr()) < 0) {
        PyErr_Clear();
        return true;
    }
    return false;
}

} // namespace

site_zones::site_zones(py::handle zones) {
    import_datetime();
    if (is_single_zone(zones)) {
        add(zones, every_site);
        return;
    }
    // The elements are held by the list while they are read: the sequence may change meanwhile.
    const auto elements = py::reinterpret_steal<py::list>(PySequence_List(zones.ptr()));
    if (!elements) {
        throw py::error_already_set();
    }
    given_ = elements.size();
    site_zone_.reserve(given_);
    // Each distinct zone once: names by their text, tzinfos by identity, hours by value.
    std::map<std::string, std::size_t> named;
    // Keys are bare addresses; the list above keeps each tzinfo alive, so no address is reused
    // during the loop.
    std::map<PyObject *, std::size_t> tzinfos;
    std::map<double, std::size_t> hours;
    for (std::size_t site = 0; site < given_; ++site) {
        check_signals_at(site);
        py::object zone = elements[site];
        // The index a new zone would get. emplace keeps an existing entry, so found equals next
        // only for a zone not seen before: "UTC", "Asia/Tokyo", "UTC" give the indexes 0, 1, 0.
        const std::size_t next = zones_.size();
        std::size_t found = next;
        if (PyUnicode_Check(zone.ptr())) {
            found = named.emplace(zone.cast<std::string>(), next).first->second;
        } else if (PyTZInfo_Check(zone.ptr())) {
            found = tzinfos.emplace(zone.ptr(), next).first->second;
        } else {
            const double offset = hours_of(zone, site);
            found = hours.emplace(offset, next).first->second;
            zone = py::float_(offset);
        }
        if (found == next) {
            add(zone, site);
        }
        site_zone_.push_back(found);
    }
}

// Keeps first_site_ parallel to zones_; a zone that fails to construct adds to neither.
void site_zones::add(py::handle zone, std::size_t site) {
    naming_site(site, site != every_site, [&] { zones_.emplace_back(zone); });
    first_site_.push_back(site);
}

std::size_t site_zones::sites(std::size_t columns_sites, bool single) const {
    if (given_ == 1 || given_ == columns_sites) {
        return columns_sites;
    }
    // Single-valued columns stretch to the zones: 3 zones give 3 sites, and an empty sequence
    // gives none.
    if (single) {
        return given_;
    }
    raise(PyExc_ValueError, "timezone has " + std::to_string(given_) + " zones for " +
                                std::to_string(columns_sites) +
                                " sites: give one zone, or one per site");
}

void site_zones::find_local_days(const series_column_argument &dates, std::size_t count,
                                 double *dates_read) {
    if (zones_.empty() && dates_read != nullptr && !dates.is_single()) { // no site
        const series::column days = dates.column();
        for (std::size_t i = 0; i < count; ++i) {
            dates_read[i] = days[i];
        }
    }
    for (std::size_t z = 0; z < zones_.size(); ++z) {
        naming_site(first_site_[z], first_site_[z] != every_site, [&] {
            // Only the first zone fills dates_read, since the dates are the same for all of them.
            days_.emplace_back(dates, zones_[z], count, z == 0 ? dates_read : nullptr);
        });
        days_columns_.push_back({days_.back().start(), days_.back().end()});
    }
}

// `sites` must be the count that sites() returned: any other size would silently put every site in
// zone 0.
const std::size_t *site_zones::site_zone(std::size_t sites) {
    if (site_zone_.size() != sites) { // one zone for every site
        site_zone_.assign(sites, 0);
    }
    return site_zone_.data();
}

} // namespace qorv
