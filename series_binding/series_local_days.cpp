#include "series_local_days.h"

#include "day_checks.h"
#include "python_api.h"
#include "record_calendar.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

namespace py = pybind11;

namespace qorv {

namespace {

constexpr double seconds_per_day = 86400.0;
constexpr std::int64_t microseconds_per_second = 1000000;
constexpr std::int64_t microseconds_per_day = 86400 * microseconds_per_second;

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

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The datetime of `tzinfo` whose fields are the clock time `microseconds` since 1970-01-01.
py::object datetime_at(std::int64_t microseconds, py::handle tzinfo) {
    const std::int64_t days = floor_div(microseconds, microseconds_per_day);
    const std::int64_t of_day = microseconds - days * microseconds_per_day; // [0, 86400e6)
    const std::int64_t second = of_day / microseconds_per_second;           // [0, 86399]
    const series::calendar_date date = series::gregorian_from_days(days);
    const py::object made =
        py::reinterpret_steal<py::object>(PyDateTimeAPI->DateTime_FromDateAndTime(
            static_cast<int>(date.year), date.month, date.day, static_cast<int>(second / 3600),
            static_cast<int>(second / 60 % 60), static_cast<int>(second % 60),
            static_cast<int>(of_day % microseconds_per_second), tzinfo.ptr(),
            PyDateTimeAPI->DateTimeType));
    if (!made) {
        throw py::error_already_set();
    }
    return made;
}

// The clock time of a datetime's fields, microseconds since 1970-01-01.
std::int64_t clock_of(py::handle when) {
    const PyObject *at = when.ptr();
    const std::int64_t days = series::days_from_gregorian(
        PyDateTime_GET_YEAR(at), PyDateTime_GET_MONTH(at), PyDateTime_GET_DAY(at));
    const std::int64_t seconds =
        (PyDateTime_DATE_GET_HOUR(at) * 60 + PyDateTime_DATE_GET_MINUTE(at)) * 60 +
        PyDateTime_DATE_GET_SECOND(at);
    return (days * 86400 + seconds) * microseconds_per_second +
           PyDateTime_DATE_GET_MICROSECOND(at);
}

std::int64_t microseconds_of(py::handle delta) {
    return (static_cast<std::int64_t>(PyDateTime_DELTA_GET_DAYS(delta.ptr())) * 86400 +
            PyDateTime_DELTA_GET_SECONDS(delta.ptr())) *
               microseconds_per_second +
           PyDateTime_DELTA_GET_MICROSECONDS(delta.ptr());
}

// An instant, microseconds since 1970-01-01 UTC, and the zone's UTC offset then.
struct zone_instant {
    std::int64_t utc;
    std::int64_t offset;
};

// The first instant at which a tzinfo's clock reads a given local time or later: where the
// zone skips that time, the instant the clock jumps over it; where it shows it twice, the
// earlier. Each offset is asked of the zone at a UTC instant, through its own fromutc (pytz,
// dateutil, zoneinfo and datetime.timezone each have one), so that no local time needs a
// library's guess: a pytz zone asked at a local time it is attached to gives its first offset,
// often local mean time. A tzinfo that defines its offsets by local time alone (utcoffset,
// with datetime.tzinfo's fromutc) is asked at the local time itself, fold=0.
class zone_clock {
  public:
    explicit zone_clock(py::handle tzinfo)
        : tzinfo_(tzinfo), fromutc_(tzinfo.attr("fromutc")),
          own_fromutc_(!py::type::handle_of(tzinfo).attr("fromutc").is(
              py::reinterpret_borrow<py::object>(
                  reinterpret_cast<PyObject *>(PyDateTimeAPI->TZInfoType))
                  .attr("fromutc"))) {}

    zone_instant first_at(std::int64_t local, std::size_t index) {
        if (!own_fromutc_) {
            const std::int64_t offset = offset_at_local(local, index);
            return {local - offset, offset};
        }
        // No zone changes its offset twice within two days (none in the IANA database), and
        // an offset is less than a day: the offsets a day before and a day after the local
        // time are the only ones the instant can have.
        const std::int64_t before = offset_at(local - microseconds_per_day, index);
        const std::int64_t after = offset_at(local + microseconds_per_day, index);
        const zone_instant early{local - before, before}, late{local - after, after};
        const bool early_holds = offset_at(early.utc, index) == before;
        const bool late_holds =
            before == after ? early_holds : offset_at(late.utc, index) == after;
        if (early_holds && late_holds) {
            return early.utc <= late.utc ? early : late;
        }
        if (early_holds || late_holds) {
            return early_holds ? early : late;
        }
        if (after > before) { // the clock jumps over the local time: find the jump
            std::int64_t below = late.utc, above = early.utc;
            while (above - below > 1) {
                const std::int64_t middle = below + (above - below) / 2;
                (middle + offset_at(middle, index) >= local ? above : below) = middle;
            }
            return {above, offset_at(above, index)};
        }
        raise(PyExc_ValueError, "timezone: the tzinfo changes its UTC offset more than once "
                                "within a day of a local time of dates[" +
                                    std::to_string(index) + "]");
    }

  private:
    // The offset in force at the UTC instant, as fromutc gives it. The instants asked are kept
    // a day inside datetime's years, where the local time of any offset exists; the offsets
    // of the years 1 and 9999 hold beyond. The last few are remembered: consecutive dates ask
    // for the same ones.
    std::int64_t offset_at(std::int64_t utc, std::size_t index) {
        static const std::int64_t first =
            series::days_from_gregorian(1, 1, 2) * microseconds_per_day;
        static const std::int64_t last =
            series::days_from_gregorian(9999, 12, 30) * microseconds_per_day;
        utc = utc < first ? first : utc > last ? last : utc;
        for (const auto &[asked, offset] : remembered_) {
            if (asked == utc) {
                return offset;
            }
        }
        const py::object local = fromutc_(datetime_at(utc, tzinfo_));
        if (!PyDateTime_Check(local.ptr())) {
            raise(PyExc_TypeError, "timezone: the tzinfo's fromutc() returned a " +
                                       std::string(Py_TYPE(local.ptr())->tp_name) +
                                       ", not a datetime.datetime, for dates[" +
                                       std::to_string(index) + "]");
        }
        const std::int64_t offset = clock_of(local) - utc;
        if (offset <= -microseconds_per_day || offset >= microseconds_per_day) {
            raise(PyExc_ValueError, "timezone: the tzinfo's fromutc() is a day or more from "
                                    "UTC for dates[" +
                                        std::to_string(index) + "]");
        }
        remembered_[next_] = {utc, offset};
        next_ = (next_ + 1) % remembered_.size();
        return offset;
    }

    // utcoffset() of the local time, fold=0.
    std::int64_t offset_at_local(std::int64_t local, std::size_t index) {
        const py::object offset = datetime_at(local, tzinfo_).attr("utcoffset")();
        if (offset.is_none()) {
            raise(PyExc_ValueError, "timezone: the tzinfo gives no UTC offset for dates[" +
                                        std::to_string(index) + "]");
        }
        if (!PyDelta_Check(offset.ptr())) { // datetime itself refuses anything else
            raise(PyExc_TypeError, "timezone: utcoffset() must return a datetime.timedelta");
        }
        return microseconds_of(offset);
    }

    py::handle tzinfo_;
    py::object fromutc_;
    bool own_fromutc_;
    // (UTC instant, offset) pairs; none is asked at the lowest int64.
    static constexpr std::int64_t never = std::numeric_limits<std::int64_t>::min();
    std::array<std::pair<std::int64_t, std::int64_t>, 4> remembered_{
        {{never, 0}, {never, 0}, {never, 0}, {never, 0}}};
    std::size_t next_ = 0;
};

std::int64_t local_clock(double days, std::int64_t hour) {
    return (static_cast<std::int64_t>(days) * 24 + hour) * 3600 * microseconds_per_second;
}

double seconds_of(std::int64_t microseconds) {
    return static_cast<double>(microseconds) / static_cast<double>(microseconds_per_second);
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
    zone_clock clock(zone.tzinfo_);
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
        start_[i] = day == previous_day + 1.0
                        ? end_[i - 1]
                        : seconds_of(clock.first_at(local_clock(day, 0), i).utc);
        end_[i] = seconds_of(clock.first_at(local_clock(day + 1.0, 0), i).utc);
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
    zone_clock clock(zone.tzinfo_);
    for (std::size_t i = 0; i < hours_.size(); ++i) {
        check_signals_at(i);
        if (i > 0 && days[i] == days[i - 1]) {
            hours_[i] = hours_[i - 1];
            continue;
        }
        require_tzinfo_years(days[i], i);
        hours_[i] = seconds_of(clock.first_at(local_clock(days[i], 12), i).offset) / 3600.0;
    }
}

series::column local_noon_hours::column() const {
    return given_ != nullptr ? given_->column() : column_of(hours_);
}

} // namespace qorv
