// The timezone argument of a grid of sites (sun_events_grid): one zone for every site, or a
// sequence of one zone per site, each a zone name, a datetime.tzinfo or hours east of UTC;
// and the local days of each distinct zone at the dates, each asked of its zone once a call.
#pragma once

#include "series_column_argument.h"
#include "series_local_days.h"
#include "sun_events.h"

#include <pybind11/pybind11.h>

#include <cstddef>
#include <deque>
#include <vector>

namespace qorv {

class site_zones {
  public:
    // Reads the zones (a name is looked up, hours are checked) but asks them nothing yet.
    explicit site_zones(pybind11::handle zones);

    // The number of sites, given the count of the sites' columns (`single`: each is a single
    // value, which stands for every zone's site); a ValueError unless the zones are one for
    // every site or one per site.
    std::size_t sites(std::size_t columns_sites, bool single) const;

    // The local days of every zone at the dates (`count` of them, dates broadcast to it), and
    // each date as read into dates_read unless it is null or the dates are a single one.
    void find_local_days(const series_column_argument &dates, std::size_t count,
                         double *dates_read);

    // After find_local_days: the zones' local days and each of `sites` sites' zone, valid
    // while this object lives.
    const series::local_day_columns *zone_days() const { return days_columns_.data(); }
    const std::size_t *site_zone(std::size_t sites);

  private:
    // Adds the zone of site `site` (or of every site, for site == every_site).
    void add(pybind11::handle zone, std::size_t site);

    static constexpr std::size_t every_site = static_cast<std::size_t>(-1);
    std::size_t given_ = 1;               // the zones given: 1, or one per site
    std::deque<local_day_zone> zones_;    // each distinct zone
    std::vector<std::size_t> first_site_; // the site each zone was first given for
    std::vector<std::size_t> site_zone_;  // of each site given, its zone
    std::deque<local_days> days_;         // of each zone
    std::vector<series::local_day_columns> days_columns_;
};

} // namespace qorv
