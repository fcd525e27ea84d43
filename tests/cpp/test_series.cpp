#include "delta_t_estimate.h"
#include "record_calendar.h"
#include "sun_position_grid.h"
#include "sun_positions.h"
#include "sun_rise_transit_set.h"

#include "spa.h"
#include "spa_series.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

namespace {

namespace series = qorv::series;

// Inputs for n points over -2000..6000 and all latitudes, one column each.
struct position_table {
    explicit position_table(std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            const double f = static_cast<double>(i) / static_cast<double>(n);
            times.push_back(-1.24e11 + 2.5e11 * f + 0.37 * static_cast<double>(i % 7));
            latitude.push_back(-89.0 + 178.0 * std::fmod(f * 37.0, 1.0));
            longitude.push_back(-179.0 + 358.0 * std::fmod(f * 91.0, 1.0));
            delta_t.push_back(-50.0 + 150.0 * std::fmod(f * 13.0, 1.0));
        }
    }
    series::position_inputs inputs(bool incidence) const {
        series::position_inputs in;
        const auto of = [](const std::vector<double> &v) {
            return series::column(v.data(), sizeof(double), series::column::element::float64);
        };
        in.times = of(times);
        in.site.latitude = one_site ? series::column::broadcast(&latitude[0]) : of(latitude);
        in.site.longitude = one_site ? series::column::broadcast(&longitude[0]) : of(longitude);
        in.site.delta_t = of(delta_t);
        in.site.elevation = series::column::broadcast(&elevation);
        in.site.pressure = series::column::broadcast(&pressure);
        in.site.temperature = series::column::broadcast(&temperature);
        in.site.delta_ut1 = series::column::broadcast(&delta_ut1);
        in.site.atmos_refract = series::column::broadcast(&atmos_refract);
        if (incidence) {
            in.slope = series::column::broadcast(&slope);
            in.azm_rotation = series::column::broadcast(&azm_rotation);
        }
        return in;
    }
    // The record spa_calculate gets for point i, written out here.
    spa_data record(std::size_t i, int function) const {
        spa_data spa{};
        const series::record_fields f = series::record_fields_of(times[i], 0.0, delta_ut1);
        spa.year = f.year;
        spa.month = f.month;
        spa.day = f.day;
        spa.hour = f.hour;
        spa.minute = f.minute;
        spa.second = f.second;
        spa.delta_ut1 = delta_ut1;
        spa.delta_t = delta_t[i];
        spa.longitude = longitude[one_site ? 0 : i];
        spa.latitude = latitude[one_site ? 0 : i];
        spa.elevation = elevation;
        spa.pressure = pressure;
        spa.temperature = temperature;
        spa.atmos_refract = atmos_refract;
        spa.slope = slope;
        spa.azm_rotation = azm_rotation;
        spa.function = function;
        return spa;
    }

    std::vector<double> times, latitude, longitude, delta_t;
    bool one_site = false; // every point at point 0's latitude and longitude, given once
    double elevation = 1830.14, pressure = 820.0, temperature = 11.0, delta_ut1 = 0.3;
    double atmos_refract = 0.5667, slope = 30.0, azm_rotation = -10.0;
};

struct position_columns {
    explicit position_columns(std::size_t n)
        : zenith(n), azimuth(n), julian_day(n), geometric_zenith(n), equation_of_time(n),
          incidence(n), declination(n), right_ascension(n), hour_angle(n), earth_sun_distance(n),
          times(n) {}
    series::position_outputs outputs() {
        return {zenith.data(),
                azimuth.data(),
                julian_day.data(),
                geometric_zenith.data(),
                equation_of_time.data(),
                incidence.data(),
                declination.data(),
                right_ascension.data(),
                hour_angle.data(),
                earth_sun_distance.data(),
                times.data()};
    }
    std::vector<double> zenith, azimuth, julian_day, geometric_zenith, equation_of_time, incidence;
    std::vector<double> declination, right_ascension, hour_angle, earth_sun_distance, times;
};

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

series::run_options with_threads(unsigned threads) {
    series::run_options options;
    options.threads = threads;
    options.per_thread = 1000;
    return options;
}

class SeriesThreads : public testing::TestWithParam<unsigned> {};

// Every column is what spa_calculate gives for the point's record, at a site of each point's
// or at one site for all.
void check_positions(unsigned threads, bool one_site) {
    const std::size_t n = 20011;
    position_table table(n);
    table.one_site = one_site;
    position_columns out(n);
    const series::series_outcome outcome =
        series::sun_positions(n, table.inputs(true), out.outputs(), with_threads(threads));
    ASSERT_TRUE(outcome.completed);
    ASSERT_FALSE(outcome.error) << series::point_error_message(*outcome.error, {"times", false});
    for (std::size_t i = 0; i < n; ++i) {
        spa_data spa = table.record(i, SPA_ZA_INC);
        ASSERT_EQ(spa_calculate(&spa), 0) << i;
        spa_data with_rts = table.record(i, SPA_ALL);
        ASSERT_EQ(spa_calculate(&with_rts), 0) << i;
        ASSERT_TRUE(same_bits(out.zenith[i], spa.zenith)) << i;
        ASSERT_TRUE(same_bits(out.azimuth[i], spa.azimuth)) << i;
        ASSERT_TRUE(same_bits(out.julian_day[i], spa.jd)) << i;
        ASSERT_TRUE(same_bits(out.geometric_zenith[i], 90.0 - spa.e0)) << i;
        ASSERT_TRUE(same_bits(out.incidence[i], spa.incidence)) << i;
        ASSERT_TRUE(same_bits(out.equation_of_time[i], with_rts.eot)) << i;
        ASSERT_TRUE(same_bits(out.declination[i], with_rts.delta_prime)) << i;
        ASSERT_TRUE(same_bits(out.right_ascension[i], with_rts.alpha_prime)) << i;
        ASSERT_TRUE(same_bits(out.hour_angle[i], with_rts.h_prime)) << i;
        ASSERT_TRUE(same_bits(out.earth_sun_distance[i], with_rts.r)) << i;
        ASSERT_TRUE(same_bits(out.times[i], table.times[i])) << i; // the index, as read
    }
}

// On any number of threads.
TEST_P(SeriesThreads, PositionsAreSpaCalculateBitForBit) {
    for (const bool one_site : {false, true}) {
        SCOPED_TRACE(one_site ? "one site" : "a site per point");
        check_positions(GetParam(), one_site);
    }
}

// Without a delta_t column each point's record takes the estimate of its own month, and its
// own date, where consecutive points share them, go forwards, back, across midnight, the end of
// a month and of a year, or jump across the calendar switch.
TEST_P(SeriesThreads, EstimatedDeltaTAndDateOfEachPointsOwnMonth) {
    const double jan_31 = 1706659200.0; // 2024-01-31 00:00 UTC
    std::vector<double> steps = {0.0,      86399.5, 86400.0, 3600.0,   86400.5,
                                 -1.0e6,   -1.0e6,  86399.0, -1.40e10, -1.39e10,
                                 86400.25, 3.0e7,   -1.0,    -1.0,     2.0e6};
    position_table table(1);
    table.one_site = true;
    series::position_inputs in = table.inputs(false);
    in.site.delta_t = series::column();
    std::vector<double> times;
    for (int k = 0; k < 300; ++k) { // blocks of every size end within the runs above
        for (const double step : steps) {
            times.push_back(jan_31 + step + 60.0 * k);
        }
    }
    const std::size_t n = times.size();
    in.times = series::column(times.data(), sizeof(double), series::column::element::float64);
    position_columns out(n);
    series::run_options options = with_threads(GetParam());
    options.per_thread = 500;
    options.block = 97;
    ASSERT_TRUE(series::sun_positions(n, in, out.outputs(), options).completed);
    std::vector<double> delta_t(n);
    ASSERT_TRUE(series::estimate_delta_t(n, in.times, delta_t.data(), options).completed);
    for (std::size_t i = 0; i < n; ++i) {
        table.times = {times[i]};
        spa_data spa = table.record(0, SPA_ZA);
        spa.delta_t = series::estimated_delta_t(series::decimal_year(spa.year, spa.month));
        ASSERT_EQ(spa_calculate(&spa), 0) << i;
        ASSERT_TRUE(same_bits(delta_t[i], spa.delta_t)) << i;
        ASSERT_TRUE(same_bits(out.julian_day[i], spa.jd)) << i;
        ASSERT_TRUE(same_bits(out.zenith[i], spa.zenith)) << i;
    }
}

// The first bad point in index order is reported, whichever thread meets it first.
TEST_P(SeriesThreads, FirstBadPointInIndexOrder) {
    const std::size_t n = 30000;
    position_table table(n);
    table.latitude[25000] = 95.0;
    table.longitude[17003] = std::nan("");
    table.times[29999] = 1e12; // year 33658
    position_columns out(n);
    const series::series_outcome outcome =
        series::sun_positions(n, table.inputs(false), out.outputs(), with_threads(GetParam()));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->index, 17003u);
    EXPECT_EQ(series::point_error_message(*outcome.error, {"times", false}),
              "longitude[17003]: Longitude Not in valid range: -180 to 180 degrees, nan");
}

// A run stops at its first bad block: on one thread, the points before the bad one are
// written, the bad one is not, and nothing from the next block on is computed or written (the
// good points after the bad one in its block may be: the call's result is dropped).
TEST(Series, StopsAtTheFirstBadBlock) {
    const std::size_t n = 200000;
    position_table table(n);
    table.latitude[300] = 95.0;
    position_columns out(n);
    const double unwritten = -12345.0;
    std::fill(out.zenith.begin(), out.zenith.end(), unwritten);
    series::run_options options = with_threads(1);
    std::size_t polls = 0;
    options.poll_interval_ms = 0;
    options.keep_going = [&polls] { return ++polls > 0; };
    const series::series_outcome outcome =
        series::sun_positions(n, table.inputs(false), out.outputs(), options);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->index, 300u);
    const std::size_t next_block = (300 / options.block + 1) * options.block;
    EXPECT_NE(out.zenith[299], unwritten);
    EXPECT_EQ(out.zenith[300], unwritten);
    EXPECT_EQ(std::count(out.zenith.begin() + next_block, out.zenith.end(), unwritten),
              static_cast<std::ptrdiff_t>(n - next_block));
    EXPECT_LE(polls, next_block / options.block + 1); // one poll before each block begun
}

// keep_going is asked before the calling thread's first block, so a run stops when it says so
// however the blocks are shared out (the other threads may do them all, as under valgrind),
// and is not asked again after.
TEST_P(SeriesThreads, StopsWhenAskedToAndJoinsItsThreads) {
    const std::size_t n = 200000;
    const position_table table(n);
    for (const int stop_at : {1, 3}) {
        position_columns out(n);
        series::run_options options = with_threads(GetParam());
        options.poll_interval_ms = 0;
        std::atomic<int> asked{0};
        options.keep_going = [&asked, stop_at] { return ++asked < stop_at; };
        const series::series_outcome outcome =
            series::sun_positions(n, table.inputs(false), out.outputs(), options);
        const bool shared = GetParam() > 1 && stop_at > 1; // the others may finish first
        if (!shared || asked.load() == stop_at) {
            EXPECT_FALSE(outcome.completed) << stop_at;
            EXPECT_EQ(asked.load(), stop_at);
        }
        EXPECT_LE(asked.load(), stop_at);
    }
}

// sun_position_grid of instants x sites on `threads` against spa_calculate, point by point.
void check_grid_bits(unsigned threads, std::size_t instants, std::size_t sites) {
    SCOPED_TRACE(testing::Message() << instants << " x " << sites);
    const std::size_t n = instants * sites;
    position_table table(n);
    std::vector<double> temperature(sites, 11.0);
    temperature[sites / 2] = -150.0;
    series::position_inputs in = table.inputs(true);
    in.site.temperature =
        series::column(temperature.data(), sizeof(double), series::column::element::float64);
    position_columns out(n);
    const series::series_outcome outcome =
        series::sun_position_grid(instants, sites, in, out.outputs(), with_threads(threads));
    ASSERT_TRUE(outcome.completed);
    ASSERT_FALSE(outcome.error) << series::point_error_message(*outcome.error,
                                                               {"times", false, sites});
    for (std::size_t t = 0; t < instants; ++t) {
        ASSERT_TRUE(same_bits(out.times[t], table.times[t])) << t; // the index, as read
        for (std::size_t s = 0; s < sites; ++s) {
            const std::size_t i = t * sites + s;
            spa_data spa = table.record(t, SPA_ALL);
            spa.latitude = table.latitude[s];
            spa.longitude = table.longitude[s];
            spa.temperature = temperature[s];
            ASSERT_EQ(spa_calculate(&spa), 0) << t << ", " << s;
            const std::pair<double, double> columns[] = {
                {out.zenith[i], spa.zenith},           {out.azimuth[i], spa.azimuth},
                {out.julian_day[i], spa.jd},           {out.geometric_zenith[i], 90.0 - spa.e0},
                {out.equation_of_time[i], spa.eot},    {out.incidence[i], spa.incidence},
                {out.declination[i], spa.delta_prime}, {out.right_ascension[i], spa.alpha_prime},
                {out.hour_angle[i], spa.h_prime},      {out.earth_sun_distance[i], spa.r}};
            for (std::size_t k = 0; k < std::size(columns); ++k) {
                ASSERT_TRUE(same_bits(columns[k].first, columns[k].second))
                    << "instant " << t << ", site " << s << ", column " << k;
            }
        }
    }
}

// A grid of the table's first `instants` times (with their delta_t) x its first `sites` sites,
// one of them rounding-sensitive (the published procedure), against spa_calculate on each
// point's record: every column, with the instants' halves made on any thread. With few sites
// the threads' runs begin mid-instant in later groups of instants, whose halves one thread
// makes for the others (or another makes its own copy while they are being made); with more
// instants than are shared, each thread makes its own.
TEST_P(SeriesThreads, GridIsSpaCalculateBitForBit) {
    for (const auto &[instants, sites] :
         {std::pair<std::size_t, std::size_t>{37, 101}, {130, 31}, {4200, 2}}) {
        check_grid_bits(GetParam(), instants, sites);
    }
}

// The first bad point in row-major order, named by the index of its instant or its site.
TEST_P(SeriesThreads, GridNamesTheFirstBadPointsInstantOrSite) {
    const std::size_t instants = 200, sites = 150;
    struct case_ {
        std::size_t bad_instant, bad_site;
        const char *message;
    };
    for (const case_ &c : {case_{120, 149, "times[120]: not a finite number"},
                           case_{199, 7,
                                 "latitude[7]: Latitude Not in valid range: -90 to 90 "
                                 "degrees, 95.000000"}}) {
        position_table table(instants * sites);
        table.times[c.bad_instant] = std::nan("");
        table.latitude[c.bad_site] = 95.0;
        if (c.bad_site == 149) {
            table.latitude[c.bad_site] = 0.0; // only the instant is bad
        }
        position_columns out(instants * sites);
        const series::series_outcome outcome = series::sun_position_grid(
            instants, sites, table.inputs(false), out.outputs(), with_threads(GetParam()));
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(series::point_error_message(*outcome.error, {"times", false, sites}), c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, SeriesThreads, testing::Values(1u, 2u, 3u));

struct rise_set_day {
    double days; // since 1970-01-01
    double latitude;
    double timezone;
    std::int8_t polar;
};

void PrintTo(const rise_set_day &d, std::ostream *out) {
    *out << "day " << d.days << " latitude " << d.latitude;
}

class SeriesRiseTransitSet : public testing::TestWithParam<rise_set_day> {};

// SPA's own SPA_ZA_RTS figures for the day's record at 00:00 local standard time; NaN and the
// polar case on days without sunrise or sunset.
TEST_P(SeriesRiseTransitSet, SpaFiguresOrPolarCase) {
    const rise_set_day &d = GetParam();
    const double longitude = -105.1786, delta_t = 67.0, zero = 0.0, pressure = 1013.25,
                 temperature = 12.0, refract = 0.5667;
    series::rise_transit_set_inputs in;
    in.dates = series::column::broadcast(&d.days);
    in.site.latitude = series::column::broadcast(&d.latitude);
    in.site.longitude = series::column::broadcast(&longitude);
    in.timezone = series::column::broadcast(&d.timezone);
    in.site.elevation = series::column::broadcast(&zero);
    in.site.pressure = series::column::broadcast(&pressure);
    in.site.temperature = series::column::broadcast(&temperature);
    in.site.delta_ut1 = series::column::broadcast(&zero);
    in.site.delta_t = series::column::broadcast(&delta_t);
    in.site.atmos_refract = series::column::broadcast(&refract);
    double hours[3], utc[3], eot, date;
    std::int8_t polar;
    const series::rise_transit_set_outputs out{&hours[0], &hours[1], &hours[2], &utc[0], &utc[1],
                                               &utc[2],   &eot,      &polar,    &date};
    ASSERT_FALSE(series::sun_rise_transit_set(1, in, out, {}).error);

    spa_data spa{};
    const series::record_fields f = series::record_fields_of(d.days * 86400.0, d.timezone, 0.0);
    spa.year = f.year;
    spa.month = f.month;
    spa.day = f.day;
    spa.timezone = d.timezone;
    spa.delta_t = delta_t;
    spa.longitude = longitude;
    spa.latitude = d.latitude;
    spa.pressure = pressure;
    spa.temperature = temperature;
    spa.atmos_refract = refract;
    spa.function = SPA_ZA_RTS;
    ASSERT_EQ(spa_calculate(&spa), 0);
    EXPECT_EQ(polar, d.polar);
    EXPECT_EQ(date, d.days);
    EXPECT_TRUE(same_bits(eot, spa.eot));
    if (d.polar != 0) {
        for (const double h : hours) {
            EXPECT_TRUE(std::isnan(h));
        }
        return;
    }
    EXPECT_TRUE(same_bits(hours[0], spa.sunrise));
    EXPECT_TRUE(same_bits(hours[1], spa.suntransit));
    EXPECT_TRUE(same_bits(hours[2], spa.sunset));
    EXPECT_DOUBLE_EQ(utc[1], d.days * 86400.0 + (spa.suntransit - d.timezone) * 3600.0);
}

INSTANTIATE_TEST_SUITE_P(
    Days, SeriesRiseTransitSet,
    testing::Values(rise_set_day{12342, 39.742476, -7.0, 0}, // 2003-10-17, Golden
                    rise_set_day{19529, 78.0, 1.0, 1},       // 2023-06-21, Svalbard
                    rise_set_day{19712, 78.0, 1.0, -1},      // 2023-12-21
                    rise_set_day{19712, -78.0, 12.0, 1},     // the same day in the south
                    rise_set_day{19529, -89.9, 12.0, -1},    // the pole in June
                    rise_set_day{-150000, 51.5, 0.0, 0}));   // 1559 (Julian calendar)

} // namespace
