// spa_calculate on arbitrary inputs under every selector: never crashes, returns 0 or a
// validation code, writes nothing on an error, and gives finite angles for finite inputs; and
// spa_calculate_series gives the same code and record, and the instant's and site's halves
// with spa_calculate_points the same bits (where the library has them: another SPA library
// linked in its place has no series entries).
#include "fuzz_input.h"

#include "spa.h"
#if __has_include("spa_series.h")
#include "spa_series.h"
// Switches on the series comparisons in the fuzz target; without that header the target still
// checks spa_calculate on its own.
#define QORV_FUZZ_SERIES 1
#endif

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Decides whether the finite-output checks apply. Slope and azm_rotation count only under the
// selectors that use the surface, so a NaN slope with SPA_ZA still leaves the record subject to
// those checks.
bool finite_inputs(const spa_data &spa) {
    const double used[] = {spa.second,      spa.delta_ut1,    spa.delta_t,   spa.timezone,
                           spa.longitude,   spa.latitude,     spa.elevation, spa.pressure,
                           spa.temperature, spa.atmos_refract};
    for (const double value : used) {
        if (!std::isfinite(value)) {
            return false;
        }
    }
    const bool uses_surface = spa.function == SPA_ZA_INC || spa.function == SPA_ALL;
    return !uses_surface || (std::isfinite(spa.slope) && std::isfinite(spa.azm_rotation));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzInput in(data, size);
    // On the heap at its exact size, so that a read or write past the record is caught.
    const auto spa = std::make_unique<spa_data>();
    // The order of these draws is the input format: an integer takes 5 bytes and a number 9, so
    // year is bytes 0 to 4, second starts at byte 25 and a full record takes 138. Adding, removing
    // or moving a draw changes what saved inputs mean from that point on. An empty input gives
    // zero in every field.
    spa->year = in.integer(-2000, 6000);
    spa->month = in.integer(1, 12);
    spa->day = in.integer(1, 31);
    spa->hour = in.integer(0, 24);
    spa->minute = in.integer(0, 59);
    spa->second = in.number(0.0, 60.0);
    spa->delta_ut1 = in.number(-1.0, 1.0);
    spa->delta_t = in.number(-8000.0, 8000.0);
    spa->timezone = in.number(-18.0, 18.0);
    spa->longitude = in.number(-180.0, 180.0);
    spa->latitude = in.number(-90.0, 90.0);
    spa->elevation = in.number(-6500000.0, 1e7);
    spa->pressure = in.number(0.0, 5000.0);
    spa->temperature = in.number(-273.0, 6000.0);
    spa->slope = in.number(-360.0, 360.0);
    spa->azm_rotation = in.number(-360.0, 360.0);
    spa->atmos_refract = in.number(-5.0, 5.0);
    // Mode 0 returns raw bits, so selectors outside SPA_ZA to SPA_ALL are tried too.
    spa->function = in.integer(SPA_ZA, SPA_ALL);

    // spa_calculate works in place, so this copy is kept both as the fresh input for the series
    // calls and as the reference for the check that errors write nothing.
    const spa_data before = *spa;
    const int code = spa_calculate(spa.get());
    require(code >= 0 && code <= 17, "code in 0..17", std::to_string(code));
#ifdef QORV_FUZZ_SERIES
    const auto in_series = std::make_unique<spa_data>(before);
    // -1 is outside 0..17, so a call that never sets its code fails the comparison.
    int series_code = -1;
    spa_calculate_series(in_series.get(), &series_code, 1);
    // Comparing bytes lets a NaN match the same NaN, which == would reject, and tells 0.0 from
    // -0.0.
    require(series_code == code && std::memcmp(in_series.get(), spa.get(), sizeof before) == 0,
            "spa_calculate_series gives spa_calculate's code and record");
    spa_instant instant;
    spa_site site;
    int site_code = -1;
    const int instant_code = spa_calculate_instant(&before, &instant);
    spa_calculate_sites(&before, &site, &site_code, 1);
    // Only pass or fail is compared here, not which code each half gives.
    require((instant_code == 0 && site_code == 0) == (code == 0),
            "the halves pass exactly when the record does");
    // Both halves have passed once code is 0, by the check above, so instant and site are ready to
    // combine.
    if (code == 0) {
        spa_point point;
        spa_calculate_points(&instant, &site, &point, 1, 1);
        const bool incidence = spa->function == SPA_ZA_INC || spa->function == SPA_ALL;
        // Under selectors without incidence both sides become 0.0, so that pair matches trivially.
        const double pairs[][2] = {
            {point.zenith, spa->zenith},
            {point.azimuth, spa->azimuth},
            {point.e0, spa->e0},
            {point.h_prime, spa->h_prime},
            {incidence ? point.incidence : 0.0, incidence ? spa->incidence : 0.0}};
        for (const auto &pair : pairs) {
            require(std::memcmp(&pair[0], &pair[1], sizeof pair[0]) == 0,
                    "spa_calculate_points gives spa_calculate's bits");
        }
    }
#endif
    if (code != 0) {
        require(std::memcmp(&before, spa.get(), sizeof before) == 0, "nothing written on error");
        return 0;
    }
    if (!finite_inputs(*spa)) {
        return 0;
    }
    require(std::isfinite(spa->zenith), "finite zenith");
    require(std::isfinite(spa->jd), "finite jd");
    // NaN fails both comparisons, so this also rejects a non-finite azimuth; exactly 360.0 fails
    // as well.
    require(spa->azimuth >= 0.0 && spa->azimuth < 360.0, "azimuth in [0, 360)",
            std::to_string(spa->azimuth));
    if (spa->function == SPA_ZA_INC || spa->function == SPA_ALL) {
        require(std::isfinite(spa->incidence), "finite incidence");
    }
    // These outputs are checked only under the selectors that ask for them.
    if (spa->function == SPA_ZA_RTS || spa->function == SPA_ALL) {
        require(std::isfinite(spa->eot) && std::isfinite(spa->suntransit) &&
                    std::isfinite(spa->sunrise) && std::isfinite(spa->sunset),
                "finite equation of time, transit, sunrise and sunset");
    }
    return 0;
}
