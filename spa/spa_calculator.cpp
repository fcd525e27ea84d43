#include "spa_calculator.h"

#include "spa_messages.h"

#include <cstddef>
#include <iterator>
#include <stdexcept>

namespace qorv {

namespace {

// The record's input for each observatory field, in the order of OBS_FIELDS.
constexpr double spa_data::*observatory_inputs[] = {
    &spa_data::longitude, &spa_data::latitude, &spa_data::elevation,
    &spa_data::timezone,  &spa_data::delta_ut1, &spa_data::delta_t,
    &spa_data::pressure,  &spa_data::temperature, &spa_data::atmos_refract};

} // namespace

std::string SPACalculator::name() const { return "SPA"; }

std::vector<double> SPACalculator::calc_sun_position() {
    if (!observatory_set_) {
        throw std::runtime_error("Observatory is unset");
    }
    if (!local_datetime_set_) {
        throw std::runtime_error("Local datetime is unset");
    }
    // Subscript, not find: a field never given is added with 0.0 and passed as such.
    for (std::size_t i = 0; i < std::size(observatory_inputs); ++i) {
        spa_.*observatory_inputs[i] = observatory_[OBS_FIELDS[i]];
    }
    spa_.function = SPA_ZA;
    // The year's 32-bit pattern gives back a negative year; the second is read unsigned so
    // that every stored value converts exactly and none turns negative.
    spa_.year = static_cast<int>(local_datetime_[0]);
    spa_.month = static_cast<int>(local_datetime_[1]);
    spa_.day = static_cast<int>(local_datetime_[2]);
    spa_.hour = static_cast<int>(local_datetime_[3]);
    spa_.minute = static_cast<int>(local_datetime_[4]);
    spa_.second = static_cast<double>(local_datetime_[5]);

    if (const int code = spa_calculate(&spa_); code != 0) {
        throw std::invalid_argument(spa_validation_message(code, spa_, observatory_));
    }
    return {spa_.zenith, spa_.azimuth, spa_.jd};
}

} // namespace qorv
