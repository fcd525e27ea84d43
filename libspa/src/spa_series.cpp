// spa_calculate_series: spa_calculate on many records, the sums of the valid ones evaluated a
// block of records at a time (series_sums.cpp), the steps after them a block of records at a
// time in vector lanes (observer_block.cpp), with spa_calculate's own functions, so every
// record gets the bits spa_calculate gives it; spa_calculate_series_columns writes them from
// the lanes into columns.
#include "spa_series.h"
#include "input_checks.h"
#include "spa_engine.h"

namespace qorv::libspa {
namespace {

// The valid records waiting for their sums, at most a block of them.
// With columns, each record's results go to its element of them, not to the record.
class pending_block {
  public:
    pending_block(vector_width width, const spa_site *site, bool eot,
                  const spa_point_columns *columns)
        : width_(width), site_(site), eot_(eot), columns_(columns) {}

    // The record of index i; eot: where its equation of time goes, if asked for
    void add(spa_data *record, std::size_t i, double *eot) {
        records_[size_] = record;
        index_[size_] = i;
        eot_out_[size_] = eot;
        if (++size_ == record_block) {
            complete();
        }
    }

    // Evaluates the sums of the pending records and completes them.
    void complete() {
        sum_arguments at[record_block];
        block_sum_arguments(records_, size_, at);
        periodic_sums sums[record_block];
        record_block_sums(width_, at, size_, sums);
        if (columns_ != nullptr) {
            calculate_checked_block_columns(width_, records_, at, sums, size_, site_, *columns_,
                                            index_);
        } else {
            calculate_checked_block(width_, records_, at, sums, size_, site_,
                                    eot_ ? eot_out_ : nullptr);
        }
        size_ = 0;
    }

  private:
    vector_width width_;
    const spa_site *site_;
    bool eot_;
    const spa_point_columns *columns_;
    int size_ = 0;
    spa_data *records_[record_block];
    std::size_t index_[record_block];
    double *eot_out_[record_block];
};

// A record that calculate_textbook completed, into element i of the columns.
void put_record(const spa_point_columns &columns, std::size_t i, const spa_data &record) {
    spa_point point = point_of_record(record);
    if (!with_incidence(record.function)) {
        point.incidence = 0.0;
    }
    put_point(columns, i, point);
    if (columns.jd != nullptr) {
        columns.jd[i] = record.jd;
    }
}

} // namespace

void record_block_sums(vector_width width, const sum_arguments at[], int count,
                       periodic_sums sums[]) {
    if (count < record_block) {
        for (int j = 0; j < count; ++j) {
            library_periodic_sums(at[j].jme, at[j].jce, at[j].x_deg, &sums[j]);
        }
        return;
    }
    record_block_arguments arguments;
    for (int j = 0; j < record_block; ++j) {
        arguments.jme[j] = at[j].jme;
        arguments.jce[j] = at[j].jce;
        for (int k = 0; k < 5; ++k) {
            arguments.x_deg[k][j] = at[j].x_deg[k];
        }
    }
    block_periodic_sums_with(width, arguments, sums);
}

// As spa_calculate: rounding-sensitive records through calculate_textbook (which checks them
// too), then the input checks, then the calculation. A site of spa_calculate_site's with code 0
// has passed its checks and knows whether it takes the published procedure, so its records are
// checked for their time inputs alone: the first check a record fails is a time input's then.
void calculate_series_with(vector_width width, const spa_site *site, spa_data *records, int *codes,
                           double *eot, std::size_t count, const spa_point_columns *columns) {
    pending_block pending(width, site, eot != nullptr, columns);
    for (std::size_t i = 0; i < count; ++i) {
        spa_data *record = &records[i];
        double *record_eot = eot != nullptr ? &eot[i] : nullptr;
        if (site != nullptr) {
            site_inputs_into(*site, *record);
        }
        if (site != nullptr ? site->published != 0 : rounding_sensitive(*record)) {
            codes[i] = calculate_textbook(record);
            if (codes[i] == 0 && columns != nullptr) {
                put_record(*columns, i, *record);
            } else if (codes[i] == 0 && record_eot != nullptr) {
                *record_eot = spa_equation_of_time(record);
            }
            continue;
        }
        codes[i] = site != nullptr ? validate_instant_inputs(*record) : validate_inputs(*record);
        if (codes[i] == 0) {
            pending.add(record, i, record_eot);
        }
    }
    pending.complete();
}

} // namespace qorv::libspa

extern "C" void spa_calculate_series(spa_data *records, int *codes, size_t count) {
    using namespace qorv::libspa;
    calculate_series_with(process_vector_width(), nullptr, records, codes, nullptr, count);
}

extern "C" void spa_calculate_series_at(const spa_site *site, spa_data *records, int *codes,
                                        double *eot, size_t count) {
    using namespace qorv::libspa;
    calculate_series_with(process_vector_width(), site, records, codes, eot, count);
}

extern "C" void spa_calculate_series_columns(const spa_site *site, spa_data *records, int *codes,
                                             const spa_point_columns *columns, size_t count) {
    using namespace qorv::libspa;
    static const vector_width widest = widest_vector_width();
    calculate_series_with(widest, site, records, codes, nullptr, count, columns);
}
