#pragma once

#include "algorithm.h"

#include "spa.h"

#include <string>
#include <vector>

namespace qorv {

// Computes the sun's topocentric zenith and azimuth (eastward from north) and the Julian day
// with the SPA library, from the observatory and the local date-time.
//
// The record starts with every field zero however the calculator is initialised (its default
// member initialiser), and slope and azimuth rotation stay 0.0 for its whole life.
class SPACalculator : public Algorithm {
  public:
    std::string name() const override;

    // Returns {zenith, azimuth, jd} in degrees, degrees and days. Throws std::runtime_error
    // while the observatory or the local date-time is unset, and std::invalid_argument naming
    // the input when the library rejects one. Fields missing from the observatory are added
    // with 0.0 (and passed as such) once both halves of the state are set.
    std::vector<double> calc_sun_position() override;

  protected:
    spa_data spa_{};
};

} // namespace qorv
