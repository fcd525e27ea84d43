#pragma once

#include <map>
#include <string>
#include <vector>

namespace qorv {

// Observatory field name -> value. Keys compare byte-wise, so a full map iterates
// "atmos_refract", "delta_t", ..., "timezone".
using ObservatoryMap = std::map<std::string, double>;

// The nine observatory fields, in the order in which they are visited and reported:
// longitude, latitude (degrees, east and north positive), elevation (meters), timezone (hours
// east of UTC), delta_ut1 and delta_t (seconds), pressure (millibars), temperature (degrees
// Celsius), atmos_refract (degrees). Built when the library is loaded, never changed.
extern const std::vector<std::string> OBS_FIELDS;

} // namespace qorv
