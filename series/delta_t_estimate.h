// TT - UT1 estimated from the date: the polynomial expressions of Espenak and Meeus ("Five
// Millennium Canon of Solar Eclipses: -1999 to +3000", NASA/TP-2006-214141), the ones behind
// NASA's eclipse tables.
#pragma once

namespace qorv::series {

// The decimal year of the expressions: year + (month - 0.5) / 12, the middle of the month
// (of the calendar the date is written in).
double decimal_year(int year, int month);

// Delta T in seconds at a decimal year. The expressions cover -1999 to +3000; outside, the
// long-term parabola -20 + 32 u^2 (u in centuries from 1820) goes on. Their uncertainty is
// about 0.8 u^2 seconds before 1900 (4 s in 1600, 4 minutes at year 0, 20 minutes at -2000),
// under a second in the 20th century, and beyond 2005 every value is a prediction.
double estimated_delta_t(double decimal_year);

// estimated_delta_t(decimal_year(year, month)), kept for the last month asked for: the points
// of a series mostly share their month with the point before.
class monthly_delta_t {
  public:
    double of(int year, int month) {
        if (year != year_ || month != month_) {
            year_ = year;
            month_ = month;
            value_ = estimated_delta_t(decimal_year(year, month));
        }
        return value_;
    }

  private:
    int year_ = 0;
    int month_ = 0; // none yet
    double value_ = 0.0;
};

} // namespace qorv::series
