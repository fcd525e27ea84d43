/*
 * Checks the text qorv::spa_validation_message builds from a validation code and a record. One
 * record holds many out-of-range values at once, and each case supplies a code and the full
 * message expected for it, so the code alone decides which field is quoted. Codes without a
 * message of their own must give a fallback text that names the code.
 */
#include "spa_messages.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct MessageCase {
    int code;
    const char *message;
};

// Printed by its fields: GoogleTest's byte dump would read the padding after `code`.
void PrintTo(const MessageCase &c, std::ostream *out) { *out << "code " << c.code; }

class SpaMessage : public testing::TestWithParam<MessageCase> {};

TEST_P(SpaMessage, FixedTextThenValue) {
    spa_data spa{};
    spa.year = -2500;
    spa.month = 13;
    // 60 is the excluded upper bound itself, as is 1.0 for delta_ut1 below, so these two values
    // also match the wording of their ranges.
    spa.second = 60.0;
    spa.longitude = 200.0;
    spa.latitude = -90.5;
    spa.elevation = -7e6;
    spa.timezone = 18.25;
    spa.delta_ut1 = 1.0;
    spa.delta_t = -8001.0;
    spa.pressure = 5001.0;
    spa.temperature = -274.0;
    spa.atmos_refract = 5.5;
    EXPECT_EQ(qorv::spa_validation_message(GetParam().code, spa), GetParam().message);
}

// Year and month print as integers and the other quoted fields with six decimals, as in 13 against
// 60.000000. The texts for 14 and 15 end after the comma. Codes 0 and 18 lie just outside the
// known range of 1 to 17, and -3 checks that the sign is kept.
INSTANTIATE_TEST_SUITE_P(
    Codes, SpaMessage,
    testing::Values(
        MessageCase{1, "Year Not in valid range: -2000 to 6000, -2500"},
        MessageCase{2, "Month Not in valid range: 1 to 12, 13"},
        MessageCase{6, "Second Not in valid range: 0 to <60, 60.000000"},
        MessageCase{7, "Delta_t Not in valid range: -8000 to 8000 seconds, -8001.000000"},
        MessageCase{8, "Timezone Not in valid range: -18 to 18 hours, 18.250000"},
        MessageCase{9, "Longitude Not in valid range: -180 to 180 degrees, 200.000000"},
        MessageCase{10, "Latitude Not in valid range: -90 to 90 degrees, -90.500000"},
        MessageCase{11, "Elevation Not in valid range: -6500000 or higher meters, "
                        "-7000000.000000"},
        MessageCase{12, "Pressure Not in valid range: 0 to 5000 millibars, 5001.000000"},
        MessageCase{13, "Temperature Not in valid range: -273 to 6000 degrees Celsius, "
                        "-274.000000"},
        MessageCase{14, "Slope Not in valid range: -360 to 360 degrees, "},
        MessageCase{15, "AZM_rotation Not in valid range: -360 to 360 degrees, "},
        MessageCase{16, "Atmos_Refract Not in valid range: -5 to 5 degrees, 5.500000"},
        MessageCase{17, "Delta_ut1 Not in valid range: -1 to 1 second (exclusive), 1.000000"},
        MessageCase{0, "Unknown SPA validation error code 0"},
        MessageCase{18, "Unknown SPA validation error code 18"},
        MessageCase{42, "Unknown SPA validation error code 42"},
        MessageCase{-3, "Unknown SPA validation error code -3"}));

} // namespace
