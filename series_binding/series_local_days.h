// The local days of sun_events: for each date, the UTC instants of its local midnight and of
// the next one; and the UTC offset of each date of sun_rise_transit_set. This is the one
// place where a date and a timezone become instants.
#pragma once

#include "column.h"
#include "series_column_argument.h"

#include <pybind11/pybind11.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace qorv {

// The timezone argument: hours east of UTC (a number or a column), a datetime.tzinfo, or an
// IANA zone name (looked up with zoneinfo).
class local_day_zone {
  public:
    explicit local_day_zone(pybind11::handle zone);
    // The hours column, for the length check of the columns; null for a tzinfo.
    const series_column_argument *hours() const { return hours_ ? &*hours_ : nullptr; }

  private:
    friend class local_days;
    friend class local_noon_hours;
    pybind11::object tzinfo_; // a tzinfo, or None
    std::unique_ptr<series_column_argument> hours_;
};

// [local midnight, next local midnight) of each date, seconds since 1970-01-01 UTC.
//  - At hours east of UTC: date - hours, 24 hours long.
//  - In a tzinfo: the first instant whose local date is the date, and the first of the next
//    date, found from the zone's offsets at UTC instants (its fromutc): where the zone skips
//    its midnight, the instant the clock jumps; where it shows midnight twice, the earlier; 23
//    or 25 hours long on a day of a change of offset.
// Errors name the element: an hours value outside SPA's -18 to 18, a date outside the years 1
// to 9999 that datetime (and so a tzinfo) covers, a tzinfo that gives no offset. Each date as
// read goes into dates_read, unless it is null or the dates are a single one.
class local_days {
  public:
    local_days(const series_column_argument &dates, const local_day_zone &zone, std::size_t count,
               double *dates_read);
    series::column start() const { return column_of(start_); }
    series::column end() const { return column_of(end_); }

  private:
    friend class local_noon_hours;
    std::vector<double> start_, end_;
};

// SPA's timezone, in hours east of UTC, for each date of sun_rise_transit_set: the hours as
// given, or in a tzinfo its UTC offset at the first instant of 12:00 of the date or later
// (the standard or daylight time that the zone keeps that day). Errors as for local_days.
class local_noon_hours {
  public:
    local_noon_hours(const series_column_argument &dates, const local_day_zone &zone,
                     std::size_t count);
    series::column column() const;

  private:
    const series_column_argument *given_;
    std::vector<double> hours_;
};

} // namespace qorv
