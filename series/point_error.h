// What was wrong with the first bad point of a series, for the caller's message.
#pragma once

#include "spa.h"

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>

namespace qorv::series {

// The code of a time or date that is not a finite number.
inline constexpr int not_finite_time = -1;
// The code of a horizon (sun_events) outside [-90, 90] degrees or not a number.
inline constexpr int invalid_horizon = -2;
// The code of a local day (sun_events) that ends before it starts or lasts over 48 hours.
inline constexpr int invalid_local_day = -3;

struct point_error {
    std::size_t index;
    int code; // spa_calculate's, or one of the codes above
    spa_data record;
    double value = 0.0; // the horizon of invalid_horizon, the hours of invalid_local_day
};

// The names a series gives its arguments in messages.
struct argument_names {
    const char *time;       // the argument whose elements set the record's date and clock fields
    bool delta_t_estimated; // delta_t came from the time, not from the caller
    // Nonzero for the points of a grid of this many sites (point t * grid_sites + s): the
    // arguments of the instants are named with t, those of the sites with s.
    std::size_t grid_sites = 0;
};

// The first bad point seen by any thread.
class first_point_error {
  public:
    void offer(const point_error &error) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!error_ || error.index < error_->index) {
            error_ = error;
        }
    }
    std::optional<point_error> take() { return std::move(error_); }

  private:
    std::mutex mutex_;
    std::optional<point_error> error_;
};

// "<argument>[<index>]: <message>", e.g. "latitude[12]: Latitude Not in valid range: -90 to 90
// degrees, 95.000000": the argument behind the rejected field, its index, and SPA's own
// message for the record.
std::string point_error_message(const point_error &error, const argument_names &names);

} // namespace qorv::series
