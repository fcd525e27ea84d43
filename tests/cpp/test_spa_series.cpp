// spa_calculate_series against spa_calculate on each record, at every vector width of the
// block sums: the same code and the same bytes in every record, over the sample inputs, counts
// around the block sizes, invalid and rounding-sensitive records among valid ones, and the
// reference tables. spa_calculate in halves (instant, site, point) against spa_calculate on
// the record of each pair of an instant and a site, and spa_calculate_points, the observer
// blocks of every width and spa_calculate_block_points against spa_calculate_point. And
// spa_equation_of_time against the eot of SPA_ZA_RTS, and spa_ut_day_events against the
// sunrise, transit and sunset of SPA_ZA_RTS.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "csv_table.h"
#include "spa.h"
#include "spa_engine.h"
#include "spa_reference_inputs.h"
#include "spa_sample_inputs.h"
#include "spa_series.h"

namespace {

using qorv::libspa::vector_width;
using qorv::libspa::testing::sample_inputs;

// A byte-for-byte copy, padding included, so that copies compare equal with memcmp.
std::vector<spa_data> bytewise_copy(const std::vector<spa_data> &records) {
    std::vector<spa_data> copy(records.size());
    if (!records.empty()) {
        std::memcpy(copy.data(), records.data(), records.size() * sizeof(spa_data));
    }
    return copy;
}

// Every fifth record changed into an invalid or a rounding-sensitive one, the selectors
// cycling through all four.
std::vector<spa_data> mixed() {
    void (*const changes[])(spa_data &) = {
        [](spa_data &s) { s.year = 6001; },
        [](spa_data &s) { s.latitude = std::nan(""); },
        [](spa_data &s) { s.temperature = -200.0; },
        [](spa_data &s) { s.hour = 24; },
        [](spa_data &s) { s.atmos_refract = 3.0; },
        [](spa_data &s) { s.slope = 400.0; },
        [](spa_data &s) { s.elevation = 2.0e7; },
        [](spa_data &s) { s.temperature = -300.0; },
    };
    std::vector<spa_data> records = sample_inputs(SPA_ZA, 203);
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i].function = static_cast<int>(i % 4);
        if (i % 5 == 0) {
            changes[i / 5 % std::size(changes)](records[i]);
        }
    }
    return records;
}

std::vector<spa_data> reference_table(const char *file_name) {
    const csv_table table = read_csv(std::string(QORV_TEST_DATA_DIR) + "/" + file_name);
    EXPECT_FALSE(table.rows.empty()) << "cannot read " << file_name;
    std::vector<spa_data> records(table.rows.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i] = spa_data{};
        read_reference_inputs(table, table.rows[i], records[i]);
    }
    return records;
}

struct record_set {
    const char *name;
    std::vector<spa_data> (*records)();
};

void PrintTo(const record_set &s, std::ostream *os) { *os << s.name; }

const record_set record_sets[] = {
    {"none", [] { return sample_inputs(SPA_ZA, 0); }},
    {"one", [] { return sample_inputs(SPA_ZA, 1); }},
    {"seven", [] { return sample_inputs(SPA_ZA, 7); }},
    {"nine", [] { return sample_inputs(SPA_ZA, 9); }},
    {"block_and_one", [] { return sample_inputs(SPA_ZA, qorv::libspa::record_block + 1); }},
    {"za", [] { return sample_inputs(SPA_ZA, 1024 + 3); }},
    {"za_inc", [] { return sample_inputs(SPA_ZA_INC, 1024 + 3); }},
    {"all", [] { return sample_inputs(SPA_ALL, 37); }},
    {"mixed", mixed},
    {"reference_public", [] { return reference_table("reference_public.csv"); }},
    {"reference_all_public", [] { return reference_table("reference_all_public.csv"); }},
};

const char *width_name(vector_width width) {
    switch (width) {
    case vector_width::scalar:
        return "scalar";
    case vector_width::sse2:
        return "sse2";
    case vector_width::avx2:
        return "avx2";
    case vector_width::avx512:
        break;
    }
    return "avx512";
}

// How a series is given: each record on its own; with its equation of time; all at the site
// of the first record, or at a site of the published procedure; or at the site of the first
// record with its results into columns: every column, or the zenith and azimuth alone (no
// angles h to h_prime).
enum class series_form { plain, eot, site, published_site, columns, za_columns };

const char *form_name(series_form form) {
    switch (form) {
    case series_form::plain:
        return "plain";
    case series_form::eot:
        return "eot";
    case series_form::site:
        return "site";
    case series_form::published_site:
        return "published_site";
    case series_form::columns:
        return "columns";
    case series_form::za_columns:
        break;
    }
    return "za_columns";
}

// The fields of spa_point_columns, with the field of a record that spa_calculate completed
// that each holds.
std::vector<std::pair<double * spa_point_columns::*, double>> column_fields(const spa_data &r) {
    return {{&spa_point_columns::h, r.h},
            {&spa_point_columns::xi, r.xi},
            {&spa_point_columns::del_alpha, r.del_alpha},
            {&spa_point_columns::delta_prime, r.delta_prime},
            {&spa_point_columns::alpha_prime, r.alpha_prime},
            {&spa_point_columns::h_prime, r.h_prime},
            {&spa_point_columns::e0, r.e0},
            {&spa_point_columns::del_e, r.del_e},
            {&spa_point_columns::e, r.e},
            {&spa_point_columns::zenith, r.zenith},
            {&spa_point_columns::azimuth_astro, r.azimuth_astro},
            {&spa_point_columns::azimuth, r.azimuth},
            {&spa_point_columns::incidence,
             r.function == SPA_ZA_INC || r.function == SPA_ALL ? r.incidence : 0.0},
            {&spa_point_columns::r, r.r},
            {&spa_point_columns::eot, spa_equation_of_time(&r)},
            {&spa_point_columns::jd, r.jd}};
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class Series : public testing::TestWithParam<std::tuple<vector_width, record_set, series_form>> {};

TEST_P(Series, GivesEachRecordWhatSpaCalculateGivesIt) {
    const auto &[width, set, form] = GetParam();
    if (!qorv::libspa::vector_width_available(width)) {
        GTEST_SKIP() << "not supported by this processor";
    }
    std::vector<spa_data> inputs = set.records();
    spa_site site{};
    const bool into_columns = form == series_form::columns || form == series_form::za_columns;
    const bool at_site =
        form == series_form::site || form == series_form::published_site || into_columns;
    if (at_site && !inputs.empty()) {
        spa_data site_record = inputs[0];
        site_record.function = SPA_ZA_INC;
        if (form == series_form::published_site) {
            site_record.temperature = -200.0;
        }
        ASSERT_EQ(spa_calculate_site(&site_record, &site), 0);
        ASSERT_EQ(site.published != 0, form == series_form::published_site);
        for (spa_data &record : inputs) {
            qorv::libspa::site_inputs_into(site, record);
        }
    }
    std::vector<spa_data> expected = bytewise_copy(inputs);
    std::vector<spa_data> actual = bytewise_copy(inputs);
    std::vector<int> expected_codes(inputs.size());
    std::vector<int> codes(inputs.size(), -1);
    std::vector<double> eot(inputs.size(), -1.0);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        expected_codes[i] = spa_calculate(&expected[i]);
    }

    if (into_columns) {
        // one column per field asked for, from a guard value
        const std::size_t fields = column_fields(spa_data{}).size();
        std::vector<std::vector<double>> values(fields, std::vector<double>(inputs.size(), -1.0));
        spa_point_columns columns{};
        for (std::size_t k = 0; k < fields; ++k) {
            const auto member = column_fields(spa_data{})[k].first;
            if (form == series_form::columns || member == &spa_point_columns::zenith ||
                member == &spa_point_columns::azimuth) {
                columns.*member = values[k].data();
            }
        }
        qorv::libspa::calculate_series_with(width, &site, actual.data(), codes.data(), nullptr,
                                            actual.size(), &columns);
        int mismatches = 0;
        for (std::size_t i = 0; i < inputs.size() && mismatches < 5; ++i) {
            ASSERT_EQ(codes[i], expected_codes[i]) << "record " << i;
            const auto expected_fields = column_fields(expected[i]);
            for (std::size_t k = 0; k < fields; ++k) {
                const double want = codes[i] == 0 && columns.*expected_fields[k].first != nullptr
                                        ? expected_fields[k].second
                                        : -1.0;
                if (!same_bits(values[k][i], want)) {
                    ++mismatches;
                    ADD_FAILURE() << "record " << i << ", column " << k << ": " << values[k][i]
                                  << " against " << want;
                }
            }
        }
        return;
    }
    qorv::libspa::calculate_series_with(
        width, at_site ? &site : nullptr, actual.data(), codes.data(),
        form == series_form::plain ? nullptr : eot.data(), actual.size());

    int mismatches = 0;
    for (std::size_t i = 0; i < inputs.size() && mismatches < 5; ++i) {
        const bool same = codes[i] == expected_codes[i] &&
                          std::memcmp(&actual[i], &expected[i], sizeof(spa_data)) == 0;
        const double expected_eot = form == series_form::plain || codes[i] != 0
                                        ? -1.0
                                        : spa_equation_of_time(&expected[i]);
        if (!same || std::memcmp(&eot[i], &expected_eot, sizeof eot[i]) != 0) {
            ++mismatches;
            ADD_FAILURE() << "record " << i << ": code " << codes[i] << ", expected "
                          << expected_codes[i] << ", or other bytes, or eot " << eot[i]
                          << " against " << expected_eot;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    WidthsAndRecords, Series,
    testing::Combine(testing::Values(vector_width::scalar, vector_width::sse2, vector_width::avx2,
                                     vector_width::avx512),
                     testing::ValuesIn(record_sets),
                     testing::Values(series_form::plain, series_form::eot, series_form::site,
                                     series_form::published_site, series_form::columns,
                                     series_form::za_columns)),
    [](const testing::TestParamInfo<std::tuple<vector_width, record_set, series_form>> &p) {
        return std::string(width_name(std::get<0>(p.param))) + "_" + std::get<1>(p.param).name +
               "_" + form_name(std::get<2>(p.param));
    });

// The record of `time`'s time inputs and `site`'s site inputs.
spa_data paired(const spa_data &time, const spa_data &site) {
    spa_data record = site;
    record.year = time.year;
    record.month = time.month;
    record.day = time.day;
    record.hour = time.hour;
    record.minute = time.minute;
    record.second = time.second;
    record.delta_ut1 = time.delta_ut1;
    record.delta_t = time.delta_t;
    record.timezone = time.timezone;
    return record;
}

bool with_incidence(int function) { return function == SPA_ZA_INC || function == SPA_ALL; }

// A point's fields beside spa_calculate's of its record: incidence only where the record's
// function computes it, eot as spa_equation_of_time gives it.
std::vector<std::pair<double, double>> point_and_record(const spa_point &point,
                                                        const spa_data &record) {
    const bool incidence = with_incidence(record.function);
    return {
        {point.h, record.h},
        {point.xi, record.xi},
        {point.del_alpha, record.del_alpha},
        {point.delta_prime, record.delta_prime},
        {point.alpha_prime, record.alpha_prime},
        {point.h_prime, record.h_prime},
        {point.e0, record.e0},
        {point.del_e, record.del_e},
        {point.e, record.e},
        {point.zenith, record.zenith},
        {point.azimuth_astro, record.azimuth_astro},
        {point.azimuth, record.azimuth},
        {incidence ? point.incidence : 0.0, incidence ? record.incidence : 0.0},
        {point.r, record.r},
        {point.eot, spa_equation_of_time(&record)},
    };
}

class Halves : public testing::TestWithParam<record_set> {};

// Each record's instant with its own site and with another record's: the halves accept the
// pair exactly when spa_calculate accepts its record, and then give its bits.
TEST_P(Halves, GiveThePairsRecordWhatSpaCalculateGivesIt) {
    const std::vector<spa_data> inputs = GetParam().records();
    int mismatches = 0;
    for (std::size_t i = 0; i < inputs.size() && mismatches < 5; ++i) {
        for (const std::size_t j : {i, (i * 7 + 3) % inputs.size()}) {
            spa_data record = paired(inputs[i], inputs[j]);
            const spa_data as_given = record;
            const int code = spa_calculate(&record);
            spa_instant instant;
            spa_site site;
            const int instant_code = spa_calculate_instant(&as_given, &instant);
            const int site_code = spa_calculate_site(&as_given, &site);
            ASSERT_EQ(code == 0, instant_code == 0 && site_code == 0)
                << "records " << i << ", " << j << ": code " << code;
            if (code != 0) {
                continue;
            }
            spa_point point;
            spa_calculate_point(&instant, &site, &point);
            std::vector<std::pair<double, double>> fields = point_and_record(point, record);
            fields.insert(fields.end(),
                          {{instant.jd, record.jd},
                           {site.published != 0 ? record.nu : instant.nu, record.nu},
                           {site.published != 0 ? record.delta : instant.delta, record.delta}});
            for (std::size_t k = 0; k < fields.size(); ++k) {
                if (!same_bits(fields[k].first, fields[k].second)) {
                    ++mismatches;
                    ADD_FAILURE() << "records " << i << ", " << j << ": field " << k << " is "
                                  << fields[k].first << ", spa_calculate gives "
                                  << fields[k].second;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Records, Halves, testing::ValuesIn(record_sets),
                         [](const testing::TestParamInfo<record_set> &p) {
                             return std::string(p.param.name);
                         });

// spa_calculate_sites (at every width) against spa_calculate_site record by record, over
// valid, invalid and rounding-sensitive records of every selector.
TEST(SpaCalculateSites, GiveEachRecordSpaCalculateSitesCodeAndBytes) {
    const std::vector<spa_data> records = mixed();
    std::vector<spa_site> expected(records.size());
    std::vector<int> expected_codes(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        expected_codes[i] = spa_calculate_site(&records[i], &expected[i]);
    }
    for (const vector_width width :
         {vector_width::scalar, vector_width::sse2, vector_width::avx2, vector_width::avx512}) {
        std::vector<spa_site> sites(records.size());
        std::vector<int> codes(records.size(), -1);
        qorv::libspa::calculate_sites_with(width, records.data(), sites.data(), codes.data(),
                                           records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            ASSERT_EQ(codes[i], expected_codes[i]) << width_name(width) << ", record " << i;
            if (codes[i] == 0) {
                EXPECT_EQ(std::memcmp(&sites[i], &expected[i], sizeof(spa_site)), 0)
                    << width_name(width) << ", record " << i;
            }
        }
    }
}

class Instants : public testing::TestWithParam<record_set> {};

// spa_calculate_instants (at every width, whole blocks of sums and a partial one) against
// spa_calculate_instant record by record.
TEST_P(Instants, GiveEachRecordSpaCalculateInstantsCodeAndBytes) {
    const std::vector<spa_data> records = GetParam().records();
    std::vector<spa_instant> expected(records.size());
    std::vector<int> expected_codes(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        expected_codes[i] = spa_calculate_instant(&records[i], &expected[i]);
    }
    for (const vector_width width :
         {vector_width::sse2, vector_width::avx2, vector_width::avx512}) {
        std::vector<spa_instant> instants(records.size());
        std::vector<int> codes(records.size(), -1);
        qorv::libspa::calculate_instants_with(width, records.data(), instants.data(), codes.data(),
                                              records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            ASSERT_EQ(codes[i], expected_codes[i]) << width_name(width) << ", record " << i;
            ASSERT_EQ(std::memcmp(&instants[i], &expected[i], sizeof(spa_instant)), 0)
                << width_name(width) << ", record " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Records, Instants, testing::ValuesIn(record_sets),
                         [](const testing::TestParamInfo<record_set> &p) {
                             return std::string(p.param.name);
                         });

// The sites of a count: the sample inputs' places with functions SPA_ZA and SPA_ZA_RTS,
// and at the first, middle and last positions one of the published procedure, one with
// SPA_ZA_INC and one of neither (which of them where, by the layout).
std::vector<spa_site> sites_of(int count, int layout) {
    void (*const kinds[])(spa_data &, int) = {
        [](spa_data &s, int i) {
            s.function = i % 2 == 0 ? SPA_ALL : SPA_ZA;
            const double changes[][3] = {
                {-200.0, 0.5667, 0.0}, {10.0, 3.0, 0.0}, {10.0, 0.5667, 2e7}};
            s.temperature = changes[i % 3][0];
            s.atmos_refract = changes[i % 3][1];
            s.elevation += changes[i % 3][2];
        },
        [](spa_data &s, int) { s.function = SPA_ZA_INC; },
        [](spa_data &s, int) { s.function = SPA_ZA; },
    };
    std::vector<spa_data> records = sample_inputs(SPA_ZA, count);
    for (int i = 0; i < count; ++i) {
        records[i].function = i % 3 == 0 ? SPA_ZA_RTS : SPA_ZA;
    }
    const int positions[] = {0, count / 2, count - 1};
    for (int k = 0; k < 3; ++k) {
        kinds[(k + layout) % 3](records[positions[k]], layout + k);
    }
    std::vector<spa_site> sites(records.size());
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(spa_calculate_site(&records[i], &sites[i]), 0) << "site " << i;
    }
    // the other kinds change the function alone, so a published site stays published
    EXPECT_NE(sites[positions[(3 - layout) % 3]].published, 0);
    return sites;
}

class Points : public testing::TestWithParam<int> {};

// spa_calculate_points against spa_calculate_point, site by site, and both against
// spa_calculate on the pair's record; observer_block_with at every width (an unavailable one
// falls back) against spa_calculate_point too.
TEST_P(Points, GiveEachSiteSpaCalculatePointsBits) {
    const int count = GetParam();
    const std::vector<spa_data> times = sample_inputs(SPA_ZA, 4);
    for (int layout = 0; layout < 3; ++layout) {
        const std::vector<spa_site> sites = sites_of(count, layout);
        for (std::size_t t = 0; t < times.size(); ++t) {
            SCOPED_TRACE("layout " + std::to_string(layout) + ", instant " + std::to_string(t));
            spa_instant instant;
            ASSERT_EQ(spa_calculate_instant(&times[t], &instant), 0);
            std::vector<spa_point> expected(sites.size());
            for (std::size_t i = 0; i < sites.size(); ++i) {
                spa_calculate_point(&instant, &sites[i], &expected[i]);
                spa_data record;
                spa_record_of(&instant, &sites[i], &record);
                ASSERT_EQ(spa_calculate(&record), 0);
                for (const auto &[point, calculated] : point_and_record(expected[i], record)) {
                    EXPECT_TRUE(same_bits(point, calculated))
                        << "site " << i << ": spa_calculate_point gives " << point
                        << ", spa_calculate " << calculated;
                }
            }
            std::vector<spa_point> points(sites.size());
            spa_calculate_points(&instant, sites.data(), points.data(), points.size(), 1);
            EXPECT_EQ(
                std::memcmp(points.data(), expected.data(), points.size() * sizeof(spa_point)), 0)
                << "spa_calculate_points";
            for (const vector_width width : {vector_width::scalar, vector_width::sse2,
                                             vector_width::avx2, vector_width::avx512}) {
                std::vector<spa_point> blocks(sites.size());
                qorv::libspa::calculate_points_with(width, &instant, sites.data(), blocks.data(),
                                                    blocks.size(), 1);
                EXPECT_EQ(
                    std::memcmp(blocks.data(), expected.data(), blocks.size() * sizeof(spa_point)),
                    0)
                    << width_name(width)
                    << (qorv::libspa::vector_width_available(width) ? "" : " (falling back)");
            }
            // Without the angles, the other fields keep their bits and the angles are zero
            // (but where a published site computes them all).
            spa_calculate_points(&instant, sites.data(), points.data(), points.size(), 0);
            for (std::size_t i = 0; i < sites.size(); ++i) {
                spa_point without = expected[i];
                if (sites[i].published == 0) {
                    without.h = without.del_alpha = without.delta_prime = 0.0;
                    without.alpha_prime = without.h_prime = 0.0;
                }
                EXPECT_EQ(std::memcmp(&points[i], &without, sizeof(spa_point)), 0)
                    << "site " << i << " without the angles";
            }
        }
    }
}

// A point's fields as spa_point_columns points at them, in spa_point's order.
std::vector<double * spa_point_columns::*> point_columns() {
    return {&spa_point_columns::h,
            &spa_point_columns::xi,
            &spa_point_columns::del_alpha,
            &spa_point_columns::delta_prime,
            &spa_point_columns::alpha_prime,
            &spa_point_columns::h_prime,
            &spa_point_columns::e0,
            &spa_point_columns::del_e,
            &spa_point_columns::e,
            &spa_point_columns::zenith,
            &spa_point_columns::azimuth_astro,
            &spa_point_columns::azimuth,
            &spa_point_columns::incidence,
            &spa_point_columns::r,
            &spa_point_columns::eot};
}

double field_of(const spa_point &point, std::size_t k) {
    const double fields[] = {point.h,
                             point.xi,
                             point.del_alpha,
                             point.delta_prime,
                             point.alpha_prime,
                             point.h_prime,
                             point.e0,
                             point.del_e,
                             point.e,
                             point.zenith,
                             point.azimuth_astro,
                             point.azimuth,
                             point.incidence,
                             point.r,
                             point.eot};
    return fields[k];
}

// The columns of sites [first, first + part) of a block asked for by `wanted` (field indices
// of point_columns, all when empty) from spa_calculate_block_points (width null) or its lanes
// of a width, against the sites' points from spa_calculate_point, `expected` (site j of the
// block at expected[j]): each column with their bits and nothing past them.
void expect_block_columns(const spa_instant &instant, const spa_site_block &block,
                          const spa_point *expected, int first, int part,
                          const std::vector<std::size_t> &wanted, const vector_width *width) {
    const std::vector<double *spa_point_columns::*> all = point_columns();
    // one guard element past each column
    std::vector<std::vector<double>> values(all.size(), std::vector<double>(part + 1, -1.0));
    spa_point_columns columns{};
    for (std::size_t k = 0; k < all.size(); ++k) {
        if (wanted.empty() || std::find(wanted.begin(), wanted.end(), k) != wanted.end()) {
            columns.*all[k] = values[k].data();
        }
    }
    if (width == nullptr) {
        spa_calculate_block_points(&instant, &block, first, part, &columns);
    } else {
        qorv::libspa::calculate_block_points_with(*width, instant, block, first, part, columns);
    }
    for (std::size_t k = 0; k < all.size(); ++k) {
        for (int j = 0; j <= part; ++j) {
            const bool written = columns.*all[k] != nullptr && j < part;
            const double value = written ? field_of(expected[first + j], k) : -1.0;
            EXPECT_TRUE(same_bits(values[k][j], value))
                << "field " << k << ", site " << first + j << ": " << values[k][j] << ", expected "
                << value;
        }
    }
}

// spa_calculate_block_points and its lanes at every width against spa_calculate_point, over
// the sites in blocks: the whole of each block and a part from a lane inside a vector, with
// every column and with the grid's (e0, zenith, azimuth, incidence, eot: no angles).
TEST_P(Points, GiveEachSiteSpaCalculatePointsBitsInColumns) {
    const int count = GetParam();
    const std::vector<spa_data> times = sample_inputs(SPA_ZA, 2);
    const std::vector<std::size_t> grid = {6, 9, 11, 12, 14};
    const vector_width widths[] = {vector_width::scalar, vector_width::sse2, vector_width::avx2,
                                   vector_width::avx512};
    for (int layout = 0; layout < 3; ++layout) {
        const std::vector<spa_site> sites = sites_of(count, layout);
        for (std::size_t t = 0; t < times.size(); ++t) {
            spa_instant instant;
            ASSERT_EQ(spa_calculate_instant(&times[t], &instant), 0);
            std::vector<spa_point> expected(sites.size());
            for (std::size_t i = 0; i < sites.size(); ++i) {
                spa_calculate_point(&instant, &sites[i], &expected[i]);
            }
            for (int b = 0; b * SPA_SITE_BLOCK < count; ++b) {
                const int n = std::min(SPA_SITE_BLOCK, count - b * SPA_SITE_BLOCK);
                spa_site_block block;
                spa_site_block_of(&sites[b * SPA_SITE_BLOCK], n, &block);
                for (const auto &[first, part] : {std::pair{0, n}, {n / 3, n - n / 3 - n / 4}}) {
                    for (const std::vector<std::size_t> &wanted :
                         {std::vector<std::size_t>{}, grid}) {
                        SCOPED_TRACE("layout " + std::to_string(layout) + ", instant " +
                                     std::to_string(t) + ", block " + std::to_string(b) +
                                     ", sites from " + std::to_string(first) + ", " +
                                     std::to_string(wanted.size()) + " columns");
                        const spa_point *of_block = &expected[b * SPA_SITE_BLOCK];
                        expect_block_columns(instant, block, of_block, first, part, wanted,
                                             nullptr);
                        for (const vector_width &width : widths) {
                            SCOPED_TRACE(width_name(width));
                            expect_block_columns(instant, block, of_block, first, part, wanted,
                                                 &width);
                        }
                    }
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, Points, testing::Values(1, 2, 3, 7, 8, 9, 31, 32, 33, 65),
                         [](const testing::TestParamInfo<int> &p) {
                             return "sites_" + std::to_string(p.param);
                         });

TEST(SpaEquationOfTime, IsTheEotOfSpaZaRts) {
    for (const spa_data &input : sample_inputs(SPA_ZA)) {
        spa_data za = input;
        spa_data rts = input;
        rts.function = SPA_ZA_RTS;
        ASSERT_EQ(spa_calculate(&za), 0);
        ASSERT_EQ(spa_calculate(&rts), 0);
        const double eot = spa_equation_of_time(&za);
        ASSERT_EQ(std::memcmp(&eot, &rts.eot, sizeof eot), 0)
            << eot << " against " << rts.eot << " for " << input.year << "-" << input.month << "-"
            << input.day;
    }
}

// At SPA_ZA_RTS's elevation of sunrise, the events are its own, its local hours the UT day's
// fractions at the record's timezone; on a day without them, only the transit is given. Each
// event keeps its day: sunrise before transit before sunset, less than a day apart.
TEST(SpaUtDayEvents, AreSpaZaRtsEventsWithTheirDays) {
    int polar = 0;
    for (const spa_data &input : sample_inputs(SPA_ZA_RTS)) {
        spa_data rts = input;
        ASSERT_EQ(spa_calculate(&rts), 0);
        double transit = 0.0;
        double sunrise = 0.0;
        double sunset = 0.0;
        ASSERT_EQ(spa_ut_day_events(&input, -(0.26667 + input.atmos_refract), &transit, &sunrise,
                                    &sunset),
                  0);
        const auto local_hours = [&](double fraction) {
            const double shifted = fraction + input.timezone / 24.0;
            return 24.0 * (shifted - std::floor(shifted));
        };
        const std::string date = std::to_string(input.year) + "-" + std::to_string(input.month) +
                                 "-" + std::to_string(input.day);
        ASSERT_GE(transit, -0.01) << date;
        ASSERT_LT(transit, 1.01) << date;
        if (rts.sunrise == -99999.0) {
            ++polar;
            EXPECT_TRUE(std::isnan(sunrise) && std::isnan(sunset)) << date;
            continue;
        }
        EXPECT_NEAR(local_hours(transit), rts.suntransit, 1e-9) << date;
        // An hour of 23.999... on one side is 0.000... on the other.
        EXPECT_NEAR(std::remainder(local_hours(sunrise) - rts.sunrise, 24.0), 0.0, 1e-9) << date;
        EXPECT_NEAR(std::remainder(local_hours(sunset) - rts.sunset, 24.0), 0.0, 1e-9) << date;
        EXPECT_LT(sunrise, transit) << date;
        EXPECT_LT(transit, sunset) << date;
        EXPECT_LT(sunset - sunrise, 1.0) << date;
        EXPECT_GE(sunrise, -1.0) << date;
        EXPECT_LT(sunset, 2.0) << date;
    }
    EXPECT_GT(polar, 0);
}

TEST(SpaUtDayEvents, RefuseWhatSpaCalculateRefusesWritingNothing) {
    spa_data input = sample_inputs(SPA_ZA_RTS, 1)[0];
    input.latitude = 91.0;
    spa_data za = input;
    double events[3] = {1.0, 2.0, 3.0};
    EXPECT_EQ(spa_ut_day_events(&input, -0.8333, &events[0], &events[1], &events[2]),
              spa_calculate(&za));
    EXPECT_NE(spa_calculate(&za), 0);
    EXPECT_EQ(events[0], 1.0);
    EXPECT_EQ(events[1], 2.0);
    EXPECT_EQ(events[2], 3.0);
}

} // namespace
