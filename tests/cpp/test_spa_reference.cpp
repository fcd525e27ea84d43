// libspa against the reference tables computed by NREL's SPA C code (tests/data/README.md):
// every row is recomputed on a zeroed record and every stored column compared.
//
// Tolerances: zenith and every intermediate 1e-6 in its own unit (degrees, AU, arc-seconds,
// minutes of time); azimuths 1e-6 degrees after multiplying by sin(zenith) (the azimuth is
// ill-defined with the sun near the zenith or nadir), compared modulo 360; jd 1e-9 days; local
// event times 1e-6 hours, modulo 24; the same return code. Angles limited to [0, 360) are
// compared modulo 360.
//
// The non-finite rows record NREL's unchecked NaN behaviour; this library rejects every
// non-finite input with its field's code, so their expected code follows from the field
// named in the row's kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "csv_table.h"
#include "spa.h"
#include "spa_engine.h"
#include "spa_output_fields.h"
#include "spa_reference_inputs.h"

namespace {

// The input field a non-finite row is about: "nan:<field>:...", "posinf:<field>:...",
// "neginf:<field>:..." or "bnd:<field>=nan|inf|-inf...". Null for any other row.
const double_input *non_finite_subject(const std::string &label) {
    // Stays empty when the label matches none of the forms, and the lookup at the end then finds
    // no input.
    std::string field;
    for (const char *prefix : {"nan:", "posinf:", "neginf:"}) {
        const std::string p = prefix;
        if (label.compare(0, p.size(), p) == 0) {
            // For "nan:latitude:x" the prefix has 4 characters and the next colon is at 12, so 8
            // characters from position 4 give "latitude". Without a second colon the count becomes
            // huge and substr stops at the end of the label.
            field = label.substr(p.size(), label.find(':', p.size()) - p.size());
        }
    }
    if (field.empty() && label.compare(0, 4, "bnd:") == 0) {
        const auto equals = label.find('=');
        // Without an equals sign, npos + 1 wraps to 0 and value is the whole label, so substr does
        // not throw; the npos test below then rejects the label.
        const std::string value = label.substr(equals + 1);
        if (equals != std::string::npos &&
            (value.rfind("nan", 0) == 0 || value.rfind("inf", 0) == 0 ||
             value.rfind("-inf", 0) == 0)) {
            // For "bnd:slope=nan" equals is 9, so 5 characters from position 4 give "slope".
            field = label.substr(4, equals - 4);
        }
    }
    for (const double_input &input : double_inputs) {
        if (field == input.name) {
            return &input;
        }
    }
    return nullptr;
}

// Subtracts the nearest whole number of periods, leaving a signed result of at most half a period
// either way: 359.9 with period 360 becomes -0.1. Callers take the absolute value.
double wrapped(double difference, double period) {
    return difference - period * std::round(difference / period);
}

// The weighted difference of a column and its tolerance.
struct judged {
    double difference;
    double tolerance;
};

judged judge(quantity kind, double expected, double actual, double expected_zenith) {
    const double difference = actual - expected;
    switch (kind) {
    case quantity::limited_degrees:
        return {std::fabs(wrapped(difference, 360.0)), 1e-6};
    // The weight uses the table's zenith, not the computed one. At a zenith of 0.01 degrees the
    // sine is about 0.000175, so an azimuth off by 0.005 degrees counts as about 8.7e-7 and
    // passes.
    case quantity::azimuth:
        return {std::fabs(wrapped(difference, 360.0)) *
                    std::fabs(std::sin(expected_zenith * qorv::libspa::pi / 180.0)),
                1e-6};
    case quantity::julian_day:
        return {std::fabs(difference), 1e-9};
    case quantity::local_hours:
        return {std::fabs(wrapped(difference, 24.0)), 1e-6};
    case quantity::plain:
        break;
    }
    return {std::fabs(difference), 1e-6};
}

// Must return void, because the ASSERT macros leave the function with a plain return. They end
// only this function, so a caller that added steps after it would still run them.
void check_reference_table(const std::string &file_name) {
    const csv_table table = read_csv(std::string(QORV_TEST_DATA_DIR) + "/" + file_name);
    ASSERT_FALSE(table.rows.empty()) << "cannot read " << file_name;
    const int rc_column = table.column("rc");
    const int case_column = table.column("case_id");
    const int kind_column = table.column("kind");
    const int zenith_column = table.column("zenith");
    // Only the return code and zenith columns are required; case_id and kind may be absent, with a
    // negative index, and are tested before each use.
    ASSERT_GE(rc_column, 0);
    ASSERT_GE(zenith_column, 0);

    // Pairs an output field with its place in the table and remembers its worst weighted
    // difference and the row where that occurred, for the summary.
    struct used_column {
        const spa_output_field *column;
        int index;
        double largest;
        std::string largest_at;
    };
    std::vector<used_column> used;
    for (const spa_output_field &column : spa_output_fields) {
        const int index = table.column(column.name);
        // An output the table has no column for is left out of the comparison without a failure.
        if (index >= 0) {
            used.push_back({&column, index, 0.0, ""});
        }
    }

    int disagreements = 0;
    int rows_compared = 0;
    // Counts every disagreement but prints only the first ten, so a broad failure stays readable;
    // the check at the end uses the full count.
    auto report = [&](const std::string &what) {
        if (++disagreements <= 10) {
            ADD_FAILURE() << file_name << ": " << what;
        }
    };

    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const std::vector<std::string> &row = table.rows[r];
        ASSERT_EQ(row.size(), table.header.size()) << file_name << " row " << r + 2;
        const std::string label = "row " + std::to_string(r + 2) + " (case " +
                                  (case_column >= 0 ? row[case_column] : "") + ", " +
                                  (kind_column >= 0 ? row[kind_column] : "") + ")";

        spa_data spa{};
        read_reference_inputs(table, row, spa);

        const int table_rc = static_cast<int>(csv_number(row[rc_column]));
        int expected_rc = table_rc;
        const double_input *subject = nullptr;
        // The case column is tried first, and the kind column only if that named no input.
        for (const int column : {case_column, kind_column}) {
            if (column >= 0 && subject == nullptr) {
                subject = non_finite_subject(row[column]);
            }
        }
        if (subject != nullptr) {
            // Guards against a label and its data drifting apart: a row said to be non-finite must
            // really hold such a value.
            ASSERT_FALSE(std::isfinite(spa.*subject->field)) << label;
            // Some inputs are validated only when the selector computes incidence. For the other
            // selectors the value goes unchecked and the table's own code stands.
            const bool checked = !subject->only_with_surface || spa.function == SPA_ZA_INC ||
                                 spa.function == SPA_ALL;
            if (checked) {
                expected_rc = subject->code;
            }
        }

        const int rc = spa_calculate(&spa);
        if (rc != expected_rc) {
            report(label + ": return code " + std::to_string(rc) + ", expected " +
                   std::to_string(expected_rc));
            continue;
        }
        if (rc != 0 || table_rc != 0) {
            continue; // nothing to compare: no outputs in the table or none written
        }
        ++rows_compared;
        const double expected_zenith = csv_number(row[zenith_column]);
        for (used_column &column : used) {
            const double expected = csv_number(row[column.index]);
            const double actual = spa.*column.column->field;
            // NaN on both sides counts as agreement and on one side as a disagreement. Either way
            // the row skips the arithmetic below, which NaN would spoil.
            if (std::isnan(expected) || std::isnan(actual)) {
                if (std::isnan(expected) != std::isnan(actual)) {
                    report(label + ": " + column.column->name + " = " + std::to_string(actual) +
                           ", expected " + row[column.index]);
                }
                continue;
            }
            const judged j = judge(column.column->kind, expected, actual, expected_zenith);
            // Written as a negated <= so that a NaN difference, such as infinity minus infinity,
            // is reported; a plain > would let it pass.
            if (!(j.difference <= j.tolerance)) {
                char text[160];
                // Seventeen significant digits identify a double exactly, so even a difference in
                // the last bit shows.
                std::snprintf(text, sizeof text, ": %s = %.17g, expected %.17g (difference %.3g)",
                              column.column->name, actual, expected, j.difference);
                report(label + text);
            }
            // Updated for passing rows too, so the summary shows how much of the tolerance is
            // used.
            if (j.difference > column.largest) {
                column.largest = j.difference;
                column.largest_at = label;
            }
        }
    }

    std::printf("%s: %zu rows, %d compared column by column, %d disagreements\n",
                file_name.c_str(), table.rows.size(), rows_compared, disagreements);
    std::printf("  %-14s %-12s %s\n", "column", "largest diff", "at");
    for (const used_column &column : used) {
        std::printf("  %-14s %-12.3g %s\n", column.column->name, column.largest,
                    column.largest_at.c_str());
    }
    EXPECT_EQ(disagreements, 0) << "(only the first ten are listed)";
}

// Tighter for the angles users read: within 5e-10 degrees of NREL's figures on every row it
// computes, the azimuth modulo 360 and unweighted.
TEST(SpaReferenceTable, ZenithAzimuthIncidenceAndElevationsWithinFiveTenBillionthsOfADegree) {
    for (const char *file_name : {"reference_public.csv", "reference_all_public.csv"}) {
        const csv_table table = read_csv(std::string(QORV_TEST_DATA_DIR) + "/" + file_name);
        ASSERT_FALSE(table.rows.empty()) << "cannot read " << file_name;
        const int rc_column = table.column("rc");
        struct angle_column {
            const char *name;
            double spa_data::*field;
            int index;
            double largest;
        };
        angle_column angles[] = {
            {"zenith", &spa_data::zenith, table.column("zenith"), 0.0},
            {"azimuth", &spa_data::azimuth, table.column("azimuth"), 0.0},
            {"incidence", &spa_data::incidence, table.column("incidence"), 0.0},
            {"e", &spa_data::e, table.column("e"), 0.0},
            {"e0", &spa_data::e0, table.column("e0"), 0.0}};
        for (const std::vector<std::string> &row : table.rows) {
            spa_data spa{};
            read_reference_inputs(table, row, spa);
            // Rows refused by either side are skipped here, since the other tests compare the
            // return codes.
            if (csv_number(row[rc_column]) != 0.0 || spa_calculate(&spa) != 0) {
                continue;
            }
            const bool incidence = spa.function == SPA_ZA_INC || spa.function == SPA_ALL;
            for (angle_column &angle : angles) {
                // Without a selector that computes incidence, the field is still the zero it was
                // initialised with and says nothing about accuracy.
                if (angle.index < 0 || (angle.field == &spa_data::incidence && !incidence)) {
                    continue;
                }
                const double expected = csv_number(row[angle.index]);
                // One wrap serves all five angles: for a small difference the nearest multiple of
                // 360 is zero, so nothing is removed.
                const double difference = std::fabs(wrapped(spa.*angle.field - expected, 360.0));
                angle.largest = std::max(angle.largest, difference);
            }
        }
        for (const angle_column &angle : angles) {
            if (angle.index < 0) {
                continue;
            }
            std::printf("%s: %s within %.3g degrees\n", file_name, angle.name, angle.largest);
            // Judged once per column after all rows, so a failure gives the worst difference but
            // not the row.
            EXPECT_LE(angle.largest, 5e-10) << file_name << ": " << angle.name;
        }
    }
}

TEST(SpaReferenceTable, ZenithAzimuthAndEveryIntermediate) {
    check_reference_table("reference_public.csv");
}

// A separate test per table, so a fatal failure in one does not keep the other from running.
TEST(SpaReferenceTable, IncidenceAndRiseTransitSet) {
    check_reference_table("reference_all_public.csv");
}

} // namespace
