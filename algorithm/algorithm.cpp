/*
 * Reduces each accepted form of the set-up to one stored form: a map becomes a lookup function,
 * while text and instants become six fields for the first set_local_datetime.
 */
#include "algorithm.h"

namespace qorv {

void Algorithm::set_observatory(const ObservatoryMap &fields) {
    set_observatory_from([&fields](const std::string &field) -> std::optional<double> {
        const auto found = fields.find(field);
        if (found == fields.end()) {
            // An absent key leaves any value stored earlier for that field in place.
            return std::nullopt;
        }
        return found->second;
    });
}

void Algorithm::set_local_datetime(const LocalDateTime &fields) {
    local_datetime_ = fields;
    local_datetime_set_ = true;
}

void Algorithm::set_local_datetime(const std::string &text) {
    set_local_datetime(parse_local_datetime(text));
}

void Algorithm::set_local_datetime(TimePoint instant) {
    set_local_datetime(local_fields_of(instant));
}

} // namespace qorv
