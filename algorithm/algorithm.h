#pragma once

#include "local_datetime.h"
#include "observatory.h"

#include <optional>
#include <string>
#include <vector>

namespace qorv {

// The abstract base of every solar-position algorithm: holds the observation set-up (the
// observatory and the local date-time) and declares the two operations an algorithm supplies.
// Values are stored unchecked; a computation tests their ranges.
//
// No constructor is declared: every member has its default member initialiser, so an object
// starts with nothing set however it is initialised.
class Algorithm {
  public:
    virtual ~Algorithm() = default;

    virtual std::string name() const = 0;
    virtual std::vector<double> calc_sun_position() = 0;

    bool has_set_observatory() const { return observatory_set_; }
    ObservatoryMap get_observatory() const { return observatory_; }

    // Stores every field of OBS_FIELDS that `value_of(name)` yields (a std::optional<double>),
    // in OBS_FIELDS order, merging into what is stored. When `value_of` throws, the fields
    // before it stay stored and the set flag is left as it was.
    template <class FieldSource> void set_observatory_from(FieldSource &&value_of);

    // Stores the fields of OBS_FIELDS that `fields` holds; other keys are ignored.
    void set_observatory(const ObservatoryMap &fields);

    bool has_set_local_datetime() const { return local_datetime_set_; }
    LocalDateTime get_local_datetime() const { return local_datetime_; }

    // Stores the six values as they are, unchecked.
    void set_local_datetime(const LocalDateTime &fields);
    // Parses "%Y-%m-%d %H:%M:%S"; throws std::invalid_argument and stores nothing on a mismatch.
    void set_local_datetime(const std::string &text);
    // Stores the instant as the machine's local clock shows it; throws std::runtime_error
    // when there is no current time zone.
    void set_local_datetime(TimePoint instant);

  protected:
    bool observatory_set_ = false;
    bool local_datetime_set_ = false;
    ObservatoryMap observatory_;
    LocalDateTime local_datetime_{};
};

template <class FieldSource> void Algorithm::set_observatory_from(FieldSource &&value_of) {
    bool stored = false;
    for (const std::string &field : OBS_FIELDS) {
        const std::optional<double> value = value_of(field);
        if (value) {
            observatory_[field] = *value;
            stored = true;
        }
    }
    if (stored) {
        observatory_set_ = true;
    }
}

} // namespace qorv
