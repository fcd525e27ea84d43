#pragma once

namespace date {
class time_zone;
}

namespace qorv {

// The zone in which the C runtime's mktime reads local times. The date library reads only
// /etc/localtime, while mktime follows TZ: when TZ names a zone of the database (a leading
// ':' removed) that zone is used, otherwise the date library's current zone. Asked anew on
// every call, so a change of TZ (with time.tzset()) is followed.
const date::time_zone *machine_time_zone();

} // namespace qorv
