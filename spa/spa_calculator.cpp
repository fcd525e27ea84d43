#include "spa_calculator.h"

#include "spa_messages.h"

#include <cassert>
#include <iterator>
#include <stdexcept>

namespace qorv {

namespace {

struct ObservatoryInput {
    const char *name;
    double spa_data::*field;
};

// The record's input for each observatory field, in the map's byte-wise key order.
constexpr ObservatoryInput inputs_in_key_order[] = {{"atmos_refract", &spa_data::atmos_refract},
                                                    {"delta_t", &spa_data::delta_t},
                                                    {"delta_ut1", &spa_data::delta_ut1},
                                                    {"elevation", &spa_data::elevation},
                                                    {"latitude", &spa_data::latitude},
                                                    {"longitude", &spa_data::longitude},
                                                    {"pressure", &spa_data::pressure},
                                                    {"temperature", &spa_data::temperature},
                                                    {"timezone", &spa_data::timezone}};

} // namespace

std::string SPACalculator::name() const { return "SPA"; }

std::vector<double> SPACalculator::calc_sun_position() {
    if (!observatory_set_) {
        throw std::runtime_error("Observatory is unset");
    }
    if (!local_datetime_set_) {
        throw std::runtime_error("Local datetime is unset");
    }
    // A field never given is added with 0.0 and passed as such. The map holds no names but
    // the nine, so once all are present one walk in key order reads them.
    if (observatory_.size() != std::size(inputs_in_key_order)) {
        for (const std::string &field : OBS_FIELDS) {
            observatory_.try_emplace(field, 0.0);
        }
    }
    auto entry = observatory_.cbegin();
    for (const ObservatoryInput &input : inputs_in_key_order) {
        assert(entry->first == input.name);
        spa_.*input.field = (entry++)->second;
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
        throw std::invalid_argument(spa_validation_message(code, spa_));
    }
    return {spa_.zenith, spa_.azimuth, spa_.jd};
}

} // namespace qorv
