// series::sun_events against a search of its own: SPA's elevation sampled over each local day,
// every local extremum of the samples located by golden section (so that a pair of crossings
// near a grazing extremum shows as two sign changes), each sign change refined. Each event
// must be the first of its kind that search finds, a root of SPA to 0.01 s (or 1e-6 degrees
// where the sun moves slowly), and nothing the search does not find may be reported.
#include "record_inputs.h"
#include "sun_events.h"

#include "spa.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace series = qorv::series;

constexpr double day = 86400.0;
constexpr double refraction = 0.5667;
constexpr double horizon = -(0.26667 + refraction);
constexpr double thresholds[] = {horizon, -6.0, -12.0, -18.0};
// Seconds between samples: any step finds every sign change, as every extremum of the
// samples is located; a shorter one only costs more.
constexpr double scan_step = 900.0;

struct local_day {
    double start, end; // seconds since 1970-01-01 UTC
    double latitude, longitude;
};

// The columns of many local days, with the other inputs one value for every day.
struct day_table {
    std::vector<local_day> days;
    std::vector<double> start, end, latitude, longitude;
    double elevation = 120.0, pressure = 1013.25, temperature = 12.0, delta_ut1 = 0.1;
    double atmos_refract = refraction;

    void add(const local_day &d) {
        days.push_back(d);
        start.push_back(d.start);
        end.push_back(d.end);
        latitude.push_back(d.latitude);
        longitude.push_back(d.longitude);
    }
    static series::column of(const std::vector<double> &v) {
        return {v.data(), sizeof(double), series::column::element::float64};
    }
    series::sun_event_inputs inputs() const {
        series::sun_event_inputs in;
        in.day_start = of(start);
        in.day_end = of(end);
        in.site.latitude = of(latitude);
        in.site.longitude = of(longitude);
        in.site.elevation = series::column::broadcast(&elevation);
        in.site.pressure = series::column::broadcast(&pressure);
        in.site.temperature = series::column::broadcast(&temperature);
        in.site.delta_ut1 = series::column::broadcast(&delta_ut1);
        in.site.atmos_refract = series::column::broadcast(&atmos_refract);
        return in; // delta_t estimated
    }
    // SPA's record for day i at instant t, as sun_positions evaluates it.
    spa_data sun(std::size_t i, double t) const {
        const series::sun_event_inputs in = inputs();
        spa_data spa{};
        series::fill_record_inputs(in.site, i, t, 0.0, spa);
        spa.function = SPA_ZA;
        EXPECT_EQ(spa_calculate(&spa), 0) << "day " << i << " at " << t;
        return spa;
    }
};

struct event_columns {
    explicit event_columns(std::size_t n)
        : instants(10, std::vector<double>(n)), length(n), polar(n) {}
    series::sun_event_outputs outputs() {
        series::sun_event_outputs out{};
        for (int j = 0; j < series::event_thresholds; ++j) {
            out.crossings[j][series::upward] = instants[2 * j].data();
            out.crossings[j][series::downward] = instants[2 * j + 1].data();
        }
        out.solar_noon = instants[8].data();
        out.noon_elevation = instants[9].data();
        out.day_length = length.data();
        out.polar = polar.data();
        return out;
    }
    // Rising and setting crossing of threshold j.
    double up(int j, std::size_t i) const { return instants[2 * j][i]; }
    double down(int j, std::size_t i) const { return instants[2 * j + 1][i]; }
    double noon(std::size_t i) const { return instants[8][i]; }
    double noon_elevation(std::size_t i) const { return instants[9][i]; }
    std::vector<std::vector<double>> instants;
    std::vector<double> length;
    std::vector<std::int8_t> polar;
};

series::run_options threads(unsigned n) {
    series::run_options options = series::sun_event_run_options();
    options.threads = n;
    options.per_thread = 16;
    return options;
}

event_columns computed(const day_table &table, unsigned n = 2) {
    event_columns out(table.days.size());
    const series::series_outcome outcome =
        series::sun_events(table.days.size(), table.inputs(), out.outputs(), threads(n));
    EXPECT_TRUE(outcome.completed);
    EXPECT_FALSE(outcome.error) << series::point_error_message(*outcome.error, {"dates", true});
    return out;
}

struct crossing {
    double at;
    bool rising;
};

// The search of the test: SPA's elevation over [start, end] of day i.
class scan {
  public:
    scan(const day_table &table, std::size_t i) : table_(table), i_(i) {
        const local_day &d = table.days[i];
        for (double t = d.start; t < d.end; t += scan_step) {
            add(t);
        }
        add(d.end);
        // Every local extremum of the samples, and one at either end, located.
        const std::size_t n = samples_.size();
        std::vector<double> extrema;
        for (std::size_t k = 0; k < n; ++k) {
            const double e = samples_[k].second;
            const bool max = (k == 0 || samples_[k - 1].second <= e) &&
                             (k + 1 == n || samples_[k + 1].second <= e);
            const bool min = (k == 0 || samples_[k - 1].second >= e) &&
                             (k + 1 == n || samples_[k + 1].second >= e);
            if (max || min) {
                const double lo = samples_[k == 0 ? 0 : k - 1].first;
                const double hi = samples_[k + 1 == n ? k : k + 1].first;
                extrema.push_back(extremum(lo, hi, max ? 1.0 : -1.0));
            }
        }
        for (const double t : extrema) {
            add(t);
        }
        std::sort(samples_.begin(), samples_.end());
    }

    // Every crossing of the elevation, bisected.
    std::vector<crossing> crossings(double elevation) const {
        std::vector<crossing> found;
        for (std::size_t k = 0; k + 1 < samples_.size(); ++k) {
            const bool before = samples_[k].second > elevation;
            const bool after = samples_[k + 1].second > elevation;
            if (before != after) {
                found.push_back(
                    {root(samples_[k].first, samples_[k].second - elevation, samples_[k + 1].first,
                          samples_[k + 1].second - elevation, elevation),
                     after});
            }
        }
        return found;
    }

    // The first upper transit in [start, end): the topocentric hour angle through 0.
    double first_transit() const {
        const local_day &d = table_.days[i_];
        double previous = hour_angle(d.start);
        if (previous == 0.0) {
            return d.start;
        }
        for (double t = d.start + scan_step;; t += scan_step) {
            const double at = std::min(t, d.end);
            const double h = hour_angle(at);
            if (previous < 0.0 && previous > -90.0 && h >= 0.0 && h < 90.0) {
                double lo = at - scan_step, hi = at;
                lo = std::max(lo, d.start);
                while (hi - lo > 1e-4) {
                    const double mid = lo + 0.5 * (hi - lo);
                    (hour_angle(mid) >= 0.0 ? hi : lo) = mid;
                }
                const double root = lo + 0.5 * (hi - lo);
                return root < d.end ? root : std::nan("");
            }
            if (at == d.end) {
                return std::nan("");
            }
            previous = h;
        }
    }

    double e0(double t) const { return table_.sun(i_, t).e0; }
    // The topocentric hour angle in [-180, 180).
    double hour_angle(double t) const { return std::remainder(table_.sun(i_, t).h_prime, 360.0); }

  private:
    void add(double t) { samples_.push_back({t, e0(t)}); }
    // The root of e0 - elevation in [a, b], where it changes sign, to 1e-4 s: regula falsi
    // with the Illinois step (the value kept at an end twice running is halved), bisecting
    // where that stalls.
    double root(double a, double fa, double b, double fb, double elevation) const {
        int kept = 0; // +n: b replaced n times running, -n: a
        while (b - a > 1e-4) {
            double t = (a * fb - b * fa) / (fb - fa);
            if (!(t > a && t < b) || std::abs(kept) > 4) {
                t = a + 0.5 * (b - a);
                kept = 0;
            }
            const double ft = e0(t) - elevation;
            if (std::fabs(ft) < 1e-10) { // within a few microseconds of motion
                return t;
            }
            if ((ft > 0.0) == (fb > 0.0)) {
                b = t, fb = ft;
                kept = kept > 0 ? kept + 1 : 1;
                fa *= kept > 1 ? 0.5 : 1.0;
            } else {
                a = t, fa = ft;
                kept = kept < 0 ? kept - 1 : -1;
                fb *= kept < -1 ? 0.5 : 1.0;
            }
        }
        return a + 0.5 * (b - a);
    }
    // Golden section for the extremum of sign * e0 in [lo, hi].
    double extremum(double lo, double hi, double sign) const {
        const double r = (std::sqrt(5.0) - 1.0) / 2.0;
        double a = hi - r * (hi - lo), b = lo + r * (hi - lo);
        double fa = sign * e0(a), fb = sign * e0(b);
        while (hi - lo > 1e-2) {
            if (fa > fb) {
                hi = b, b = a, fb = fa, a = hi - r * (hi - lo), fa = sign * e0(a);
            } else {
                lo = a, a = b, fa = fb, b = lo + r * (hi - lo), fb = sign * e0(b);
            }
        }
        return lo + 0.5 * (hi - lo);
    }

    const day_table &table_;
    std::size_t i_;
    std::vector<std::pair<double, double>> samples_;
};

std::string where(const day_table &table, std::size_t i) {
    const local_day &d = table.days[i];
    return "day " + std::to_string(i) + " [" + std::to_string(d.start) + ", " +
           std::to_string(d.end) + ") at latitude " + std::to_string(d.latitude) + " longitude " +
           std::to_string(d.longitude);
}

// Each event against the test's own search, the day length and the polar case with it.
void check_against_scan(const day_table &table, const event_columns &got) {
    for (std::size_t i = 0; i < table.days.size(); ++i) {
        SCOPED_TRACE(where(table, i));
        const local_day &d = table.days[i];
        const scan search(table, i);
        for (int j = 0; j < 4; ++j) {
            SCOPED_TRACE("threshold " + std::to_string(thresholds[j]));
            const std::vector<crossing> all = search.crossings(thresholds[j]);
            for (const bool rising : {true, false}) {
                double want = std::nan("");
                for (const crossing &c : all) {
                    if (c.rising == rising) {
                        want = c.at;
                        break;
                    }
                }
                const double have = rising ? got.up(j, i) : got.down(j, i);
                ASSERT_EQ(std::isnan(have), std::isnan(want))
                    << (rising ? "up " : "down ") << have << " against " << want;
                if (std::isnan(want)) {
                    continue;
                }
                // A root of SPA itself: within 0.01 s of motion, or 1e-6 degrees; and the
                // search's, to the same measure.
                const double rate = std::fabs(search.e0(have + 0.5) - search.e0(have - 0.5));
                EXPECT_LE(std::fabs(search.e0(have) - thresholds[j]), std::max(rate * 0.01, 1e-6))
                    << (rising ? "up" : "down") << " at " << have;
                EXPECT_NEAR(have, want, std::max(0.01, 1e-6 / rate) + 1e-4)
                    << (rising ? "up" : "down");
                EXPECT_GE(have, d.start);
                EXPECT_LT(have, d.end);
            }
            if (j == 0) {
                double above = 0.0, since = d.start;
                bool up = search.e0(d.start) > horizon;
                for (const crossing &c : all) {
                    above += up ? c.at - since : 0.0;
                    up = c.rising;
                    since = c.at;
                }
                above += up ? d.end - since : 0.0;
                EXPECT_NEAR(got.length[i], above, 0.02);
                EXPECT_EQ(got.polar[i], all.empty() ? (up ? 1 : -1) : 0);
            }
        }
        const double transit = search.first_transit();
        ASSERT_EQ(std::isnan(got.noon(i)), std::isnan(transit)) << got.noon(i) << " " << transit;
        if (!std::isnan(transit)) {
            EXPECT_NEAR(got.noon(i), transit, 0.01);
            const spa_data at_noon = table.sun(i, got.noon(i));
            EXPECT_LE(std::fabs(std::remainder(at_noon.h_prime, 360.0)), 0.01 * 360.0 / day);
            EXPECT_EQ(got.noon_elevation(i), 90.0 - at_noon.zenith);
        }
    }
}

// 2024-01-01 00:00 UTC
constexpr double year_2024 = 1704067200.0;

// Local days at 0 h UTC + the longitude's hours over the year, at latitudes from pole to pole
// with the polar circles and the twilights' circles between.
day_table sites_over_the_year() {
    const double latitudes[] = {-90.0, -89.99, -89.5, -80.0, -72.5, -67.3, -66.6, -66.0,
                                -60.0, -48.6,  -23.4, 0.0,   12.5,  39.74, 48.6,  54.6,
                                59.8,  63.5,   65.7,  66.56, 67.0,  68.5,  72.6,  78.2,
                                84.0,  89.0,   89.9,  89.97, 90.0};
    const double dates[] = {0,   35,  62,  79,  80,  110, 141, 160, 172, 180,
                            212, 250, 265, 266, 300, 333, 350, 355, 356, 364};
    day_table table;
    int k = 0;
    for (const double latitude : latitudes) {
        for (const double date : dates) {
            const double longitude = -179.0 + std::fmod(47.3 * ++k, 358.0);
            const double start = year_2024 + date * day - std::round(longitude / 15.0) * 3600.0;
            table.add({start, start + day, latitude, longitude});
        }
    }
    return table;
}

TEST(SunEvents, AgreeWithADenseSearchFromPoleToPole) {
    const day_table table = sites_over_the_year();
    check_against_scan(table, computed(table));
}

// Local days that begin or end 1.5 s or half a millisecond (within the tolerance a root is
// accepted to) from an event, both sides of it, and local days of 25 hours that hold two
// events of one kind (the column holds the first).
TEST(SunEvents, EventsSecondsFromMidnightAndTwoOfAKind) {
    day_table seeds;
    const double latitudes[] = {-66.9, 0.0, 39.74, 66.4, 69.0};
    const double dates[] = {20, 172, 265, 355};
    for (const double latitude : latitudes) {
        for (const double date : dates) {
            seeds.add({year_2024 + date * day, year_2024 + (date + 1) * day, latitude, 20.0});
        }
    }
    const event_columns events = computed(seeds);
    const double offsets[] = {-1.5, -5e-4, 5e-4, 1.5};
    const std::size_t rows_per_event = 2 * std::size(offsets) + 1;
    day_table table;
    for (std::size_t i = 0; i < seeds.days.size(); ++i) {
        for (int j = 0; j < 4; ++j) {
            for (const double at : {events.up(j, i), events.down(j, i)}) {
                if (std::isnan(at)) {
                    continue;
                }
                const local_day &d = seeds.days[i];
                for (const double offset : offsets) {
                    table.add({at + offset, at + offset + day, d.latitude, d.longitude});
                    table.add({at + offset - day, at + offset, d.latitude, d.longitude});
                }
                // 25 hours from ten minutes before the event: the next day's comes again.
                table.add({at - 600.0, at - 600.0 + 90000.0, d.latitude, d.longitude});
            }
        }
    }
    const event_columns got = computed(table);
    check_against_scan(table, got);
    // The 25-hour days hold two of the event they start before: the first is returned.
    int twice = 0;
    for (std::size_t i = rows_per_event - 1; i < table.days.size(); i += rows_per_event) {
        const local_day &d = table.days[i];
        const scan search(table, i);
        for (int j = 0; j < 4; ++j) {
            int ups = 0;
            for (const crossing &c : search.crossings(thresholds[j])) {
                ups += c.rising;
            }
            twice += ups == 2 && got.up(j, i) < d.start + 601.0;
        }
    }
    EXPECT_GT(twice, 20);
}

// The days the midnight sun begins and ends at the polar circles, day by day, where a local
// day can hold a sunset and a sunrise minutes apart, or one crossing only.
TEST(SunEvents, AroundThePolarCircleDays) {
    day_table table;
    for (const double latitude : {65.9, 66.3, 66.56, 66.8, 67.4, -66.3, -66.7}) {
        const bool north = latitude > 0;
        for (const double first : {150.0, 345.0}) {
            for (double date = first; date < first + 30.0; date += 1.0) {
                const double start = year_2024 + date * day - 3600.0 * (north ? 1 : -1);
                table.add({start, start + day, latitude, north ? 25.0 : 140.0});
            }
        }
    }
    check_against_scan(table, computed(table));
}

bool same_bits(const std::vector<double> &a, const std::vector<double> &b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0;
}

TEST(SunEvents, SameBitsOnAnyNumberOfThreads) {
    const day_table table = sites_over_the_year();
    const event_columns one = computed(table, 1);
    for (const unsigned n : {2u, 3u}) {
        const event_columns more = computed(table, n);
        for (std::size_t c = 0; c < one.instants.size(); ++c) {
            EXPECT_TRUE(same_bits(one.instants[c], more.instants[c])) << c << " on " << n;
        }
        EXPECT_TRUE(same_bits(one.length, more.length));
        EXPECT_EQ(one.polar, more.polar);
    }
}

TEST(SunEvents, PolarDayAndNightCoverTheWholeLocalDay) {
    day_table table;
    table.add({year_2024 + 172 * day, year_2024 + 173 * day - 3600.0, 80.0, 10.0});  // 23 h
    table.add({year_2024 + 172 * day, year_2024 + 173 * day + 3600.0, -80.0, 10.0}); // 25 h
    table.add({year_2024 + 172 * day, year_2024 + 172 * day, 0.0, 10.0}); // a skipped day
    const event_columns got = computed(table);
    EXPECT_EQ(got.polar, (std::vector<std::int8_t>{1, -1, -1}));
    EXPECT_EQ(got.length, (std::vector<double>{82800.0, 0.0, 0.0}));
    EXPECT_FALSE(std::isnan(got.noon(0)));
    EXPECT_FALSE(std::isnan(got.noon(1)));
    EXPECT_TRUE(std::isnan(got.noon(2)));
}

TEST(SunEvents, BadPointsNameTheirArgumentAndIndex) {
    struct bad_case {
        const char *label;
        void (*spoil)(day_table &);
        const char *message;
    };
    const bad_case cases[] = {
        {"latitude", [](day_table &t) { t.latitude[7] = 91.0; },
         "latitude[7]: Latitude Not in valid range: -90 to 90 degrees, 91.000000"},
        {"an instant", [](day_table &t) { t.start[7] = std::nan(""); },
         "dates[7]: not a finite number"},
        {"a day too long", [](day_table &t) { t.end[7] = t.start[7] + 3 * day; },
         "dates[7]: a local day of 72.000000 hours; a day of 0 to 48 hours was expected"},
        {"a year out of range", [](day_table &t) { t.start[7] = 1.6e11, t.end[7] = 1.6e11 + day; },
         "dates[7]: Year Not in valid range: -2000 to 6000, 7040"},
    };
    for (const bad_case &c : cases) {
        SCOPED_TRACE(c.label);
        day_table table;
        for (int i = 0; i < 40; ++i) {
            table.add({year_2024 + i * day, year_2024 + (i + 1) * day, 45.0, 7.0});
        }
        c.spoil(table);
        table.latitude[30] = -95.0; // a later bad point is not the one reported
        event_columns out(table.days.size());
        const series::series_outcome outcome =
            series::sun_events(table.days.size(), table.inputs(), out.outputs(), threads(2));
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(series::point_error_message(*outcome.error, {"dates", true}), c.message);
    }
    day_table table;
    table.add({year_2024, year_2024 + day, 45.0, 7.0});
    series::sun_event_inputs in = table.inputs();
    const double horizon_value = 91.0;
    in.horizon = series::column::broadcast(&horizon_value);
    event_columns out(1);
    const series::series_outcome outcome = series::sun_events(1, in, out.outputs(), threads(1));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(series::point_error_message(*outcome.error, {"dates", true}),
              "horizon[0]: Horizon Not in valid range: -90 to 90 degrees, 91.000000");
}

} // namespace
