// The compiled term tables read back equal to the CSVs they are generated from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "csv_table.h"
#include "spa_terms.h"

namespace {

using namespace qorv::libspa::terms;

// The rows of a CSV of libspa/tools/, after its header.
std::vector<std::vector<std::string>> csv_rows(const std::string &file_name) {
    // Rows come back as text, so callers convert the numeric cells with csv_number. The directory
    // macro must expand to a string.
    return read_csv(std::string(QORV_LIBSPA_TOOLS_DIR) + "/" + file_name).rows;
}

TEST(SpaTermTables, EarthPeriodicTermsEqualTheCsv) {
    const auto rows = csv_rows("earth_periodic_terms.csv");
    // A fatal check, because the loops below index rows by table position and would run past the
    // end of a shorter CSV.
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(earth_term_count));
    const char *names[series_count] = {"L0", "L1", "L2", "L3", "L4", "L5", "B0",
                                       "B1", "R0", "R1", "R2", "R3", "R4"};
    // Series s fills the half-open range from series_first[s] to series_first[s + 1], so
    // series_first needs series_count + 1 entries. The same i indexes the CSV, whose rows must
    // therefore follow the order of names.
    for (int s = 0; s < series_count; ++s) {
        for (int i = series_first[s]; i < series_first[s + 1]; ++i) {
            const auto &row = rows[i];
            ASSERT_EQ(row.size(), 5u);
            EXPECT_EQ(row[0], names[s]) << "row " << i;
            // The CSV's term number restarts at 0 in each series: the third row of a series must
            // hold 2.
            EXPECT_EQ(csv_number(row[1]), i - series_first[s]) << "row " << i;
            // Exact equality, with no tolerance: one changed bit in a coefficient's value fails.
            EXPECT_EQ(earth_a[i], csv_number(row[2])) << "row " << i;
            EXPECT_EQ(earth_b[i], csv_number(row[3])) << "row " << i;
            EXPECT_EQ(earth_c[i], csv_number(row[4])) << "row " << i;
        }
    }
}

TEST(SpaTermTables, NutationTermsEqualTheCsv) {
    const auto rows = csv_rows("nutation_terms.csv");
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(nutation_term_count));
    // Same order as the CSV's columns after the row number, so columns[k] pairs with cell k + 1:
    // nutation_a, at k = 5, is read from cell 6.
    const double *const columns[9] = {nutation_y0, nutation_y1, nutation_y2,
                                      nutation_y3, nutation_y4, nutation_a,
                                      nutation_b,  nutation_c,  nutation_d};
    for (int i = 0; i < nutation_term_count; ++i) {
        const auto &row = rows[i];
        ASSERT_EQ(row.size(), 10u);
        EXPECT_EQ(csv_number(row[0]), i);
        for (int k = 0; k < 9; ++k) {
            EXPECT_EQ(columns[k][i], csv_number(row[1 + k])) << "row " << i << " column " << k;
        }
    }
}

// The padding after the last term contributes nothing.
TEST(SpaTermTables, PaddingTermsAreZero) {
    // Zero amplitude is enough here, since it multiplies the cosine whatever earth_b and earth_c
    // hold.
    for (int i = earth_term_count; i < earth_term_storage; ++i) {
        EXPECT_EQ(earth_a[i], 0.0) << i;
    }
    for (int i = nutation_term_count; i < nutation_term_storage; ++i) {
        EXPECT_EQ(nutation_a[i], 0.0) << i;
        EXPECT_EQ(nutation_b[i], 0.0) << i;
        EXPECT_EQ(nutation_c[i], 0.0) << i;
        EXPECT_EQ(nutation_d[i], 0.0) << i;
    }
}

} // namespace
