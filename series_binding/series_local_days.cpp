#include "series_local_days.h"

#include "day_checks.h"
#include "python_api.h"
#include "record_calendar.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace py = pybind11;

namespace qorv {

namespace {

constexpr double seconds_per_day = 86400.0;

// zoneinfo.ZoneInfo(name), or a ValueError that names it.
py::object zone_named(py::handle name) {
    const py::object zone_info = py::module_::import("zoneinfo").attr("ZoneInfo");
    try {
        return zone_info(name);
    } catch (py::error_already_set &e) {
        // ZoneInfoNotFoundError is a KeyError; a malformed key is a ValueError.
        if (!e.matches(PyExc_KeyError) && !e.matches(PyExc_ValueError)) {
            throw;
        }
    }
    raise(PyExc_ValueError, "timezone: no time zone named " + py::repr(name).cast<std::string>() +
                                " in the IANA time zone database (zoneinfo)");
}

// Refuses dates[index] (days since 1970-01-01) where a tzinfo cannot give its local day, whose
// midnights must lie in the years 1 to 9999: with SPA's own message where SPA refuses the year
// as well, else with what would do instead.
void require_tzinfo_years(double days, std::size_t index) {
    const auto day = static_cast<std::int64_t>(days);
    const series::calendar_date date = series::gregorian_from_days(day);
    if (date.year >= 1 && series::gregorian_from_days(day + 1).year <= 9999) {
        return;
    }
    if (const auto refused = series::date_error_message(date.year, date.month, date.day, index)) {
        raise(PyExc_ValueError, *refused);
    }
    raise(PyExc_ValueError, "dates[" + std::to_string(index) +
                                "]: a datetime.tzinfo gives offsets for the years 1 to 9999 "
                                "only; give timezone in hours east of UTC for the year " +
                                std::to_string(date.year));
}

// The zone's UTC offset, in seconds, at `hour`:00 (fold=0) of the date `days`.
double utc_offset_at(double days, int hour, py::handle tzinfo, std::size_t index) {
    const series::calendar_date date =
        series::gregorian_from_days(static_cast<std::int64_t>(days));
    const py::object midnight =
        py::reinterpret_steal<py::object>(PyDateTimeAPI->DateTime_FromDateAndTime(
            static_cast<int>(date.year), date.month, date.day, hour, 0, 0, 0, tzinfo.ptr(),
            PyDateTimeAPI->DateTimeType));
    if (!midnight) {
        throw py::error_already_set();
    }
    const py::object offset = midnight.attr("utcoffset")();
    if (offset.is_none()) {
        raise(PyExc_ValueError,
              "timezone: the tzinfo gives no UTC offset for dates[" + std::to_string(index) + "]");
    }
    if (!PyDelta_Check(offset.ptr())) { // datetime itself refuses anything else
        raise(PyExc_TypeError, "timezone: utcoffset() must return a datetime.timedelta");
    }
    return PyDateTime_DELTA_GET_DAYS(offset.ptr()) * seconds_per_day +
           PyDateTime_DELTA_GET_SECONDS(offset.ptr()) +
           PyDateTime_DELTA_GET_MICROSECONDS(offset.ptr()) * 1e-6;
}

// Seconds since 1970-01-01 UTC of 00:00 (fold=0) of the date `days` in the zone.
double local_midnight(double days, py::handle tzinfo, std::size_t index) {
    return days * seconds_per_day - utc_offset_at(days, 0, tzinfo, index);
}

} // namespace

local_day_zone::local_day_zone(py::handle zone) : tzinfo_(py::none()) {
    import_datetime();
    if (PyUnicode_Check(zone.ptr())) {
        tzinfo_ = zone_named(zone);
    } else if (PyTZInfo_Check(zone.ptr())) {
        tzinfo_ = py::reinterpret_borrow<py::object>(zone);
    } else {
        hours_ = std::make_unique<series_column_argument>(
            series_column_argument::numbers(zone, "timezone"));
    }
}

local_days::local_days(const series_column_argument &dates, const local_day_zone &zone,
                       std::size_t count, double *dates_read) {
    const series::column days = dates.column();
    if (dates.is_single()) {
        dates_read = nullptr;
    }
    if (zone.hours_) {
        const series::column hours = zone.hours_->column();
        const std::size_t n = dates.is_single() && zone.hours_->is_single() ? 1 : count;
        start_.resize(n);
        end_.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            const double offset = hours[i];
            if (const auto refused = series::timezone_error_message(offset, i)) {
                raise(PyExc_ValueError, *refused);
            }
            const double day = days[i];
            if (dates_read != nullptr) {
                dates_read[i] = day;
            }
            start_[i] = day * seconds_per_day - offset * 3600.0;
            end_[i] = start_[i] + seconds_per_day;
        }
        return;
    }
    const std::size_t n = dates.is_single() ? 1 : count;
    start_.resize(n);
    end_.resize(n);
    // Consecutive dates share a midnight: each is asked of the zone once.
    double previous_day = std::nan("");
    for (std::size_t i = 0; i < n; ++i) {
        check_signals_at(i);
        const double day = days[i];
        if (dates_read != nullptr) {
            dates_read[i] = day;
        }
        if (day == previous_day) {
            start_[i] = start_[i - 1];
            end_[i] = end_[i - 1];
            continue;
        }
        require_tzinfo_years(day, i);
        start_[i] = day == previous_day + 1.0 ? end_[i - 1] : local_midnight(day, zone.tzinfo_, i);
        end_[i] = local_midnight(day + 1.0, zone.tzinfo_, i);
        previous_day = day;
    }
}

local_noon_hours::local_noon_hours(const series_column_argument &dates, const local_day_zone &zone,
                                   std::size_t count)
    : given_(zone.hours_.get()) {
    if (given_ != nullptr) {
        return;
    }
    const series::column days = dates.column();
    hours_.resize(dates.is_single() ? 1 : count);
    for (std::size_t i = 0; i < hours_.size(); ++i) {
        check_signals_at(i);
        if (i > 0 && days[i] == days[i - 1]) {
            hours_[i] = hours_[i - 1];
            continue;
        }
        require_tzinfo_years(days[i], i);
        hours_[i] = utc_offset_at(days[i], 12, zone.tzinfo_, i) / 3600.0;
    }
}

series::column local_noon_hours::column() const {
    return given_ != nullptr ? given_->column() : column_of(hours_);
}

} // namespace qorv
