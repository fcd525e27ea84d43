// The elevation of the sun's centre at SPA's sunrise and sunset.
#pragma once

namespace qorv::series {

// Degrees: the upper limb (the sun's apparent radius, 0.26667) on the horizon, the horizon
// raised by the refraction there.
constexpr double sunrise_elevation(double atmos_refract) { return -(0.26667 + atmos_refract); }

} // namespace qorv::series
