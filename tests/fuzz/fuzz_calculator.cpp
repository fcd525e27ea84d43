// The calculator on arbitrary observatory values and six date fields: a result of three
// values or the validation message of one code, never anything else.
#include "fuzz_input.h"

#include "observatory.h"
#include "spa_calculator.h"
#include "spa_messages.h"

#include <stdexcept>
#include <string>

namespace {

struct InspectedCalculator : qorv::SPACalculator {
    const spa_data &record() const { return spa_; }
};

bool is_validation_message(const std::string &message, const InspectedCalculator &calculator) {
    for (int code = 1; code <= 17; ++code) {
        if (message == qorv::spa_validation_message(code, calculator.record())) {
            return true;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzInput in(data, size);
    qorv::ObservatoryMap observatory;
    for (const std::string &field : qorv::OBS_FIELDS) {
        if (in.flag()) {
            observatory[field] = in.number(-10000.0, 10000.0);
        }
    }
    // Each field's 32-bit pattern, from the whole range or near the valid one.
    const int bounds[6][2] = {{-2000, 6000}, {1, 12}, {1, 31}, {0, 24}, {0, 59}, {0, 59}};
    qorv::LocalDateTime fields{};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        fields[i] = static_cast<std::uint32_t>(in.integer(bounds[i][0] - 1, bounds[i][1] + 1));
    }
    InspectedCalculator calculator{};
    calculator.set_observatory(observatory);
    calculator.set_local_datetime(fields);
    try {
        const std::vector<double> result = calculator.calc_sun_position();
        require(result.size() == 3, "three results");
    } catch (const std::invalid_argument &error) {
        require(is_validation_message(error.what(), calculator), "a validation message",
                error.what());
    } catch (const std::runtime_error &error) {
        require(observatory.empty() && std::string{error.what()} == "Observatory is unset",
                "unset only without fields", error.what());
    }
    return 0;
}
