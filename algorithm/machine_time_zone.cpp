#include "machine_time_zone.h"

#include <date/tz.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace qorv {

const date::time_zone *machine_time_zone() {
    if (const char *tz = std::getenv("TZ"); tz != nullptr && *tz != '\0') {
        std::string name{tz};
        if (name.front() == ':') {
            name.erase(0, 1);
        }
        try {
            return date::locate_zone(name);
        } catch (const std::runtime_error &) {
            // Not a zone name (a POSIX rule such as "EST5EDT,M3.2.0,M11.1.0", or unknown).
        }
    }
    return date::current_zone();
}

} // namespace qorv
