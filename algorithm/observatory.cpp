/*
 * Defines the names set_observatory_from asks for, so a key not listed here is ignored.
 */
#include "observatory.h"

namespace qorv {

const std::vector<std::string> OBS_FIELDS{"longitude", "latitude",    "elevation",
                                          "timezone",  "delta_ut1",   "delta_t",
                                          "pressure",  "temperature", "atmos_refract"};

} // namespace qorv
