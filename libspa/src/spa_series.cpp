// spa_calculate_series: spa_calculate on many records, the sums of the valid ones evaluated a
// block of records at a time (series_sums.cpp), the steps after them a block of records at a
// time in vector lanes (observer_block.cpp), with spa_calculate's own functions, so every
// record gets the bits spa_calculate gives it.
#include "spa_series.h"
#include "input_checks.h"
#include "spa_engine.h"

namespace qorv::libspa {
namespace {

// The valid records waiting for their sums, at most a block of them.
class pending_block {
  public:
    pending_block(vector_width width, const spa_site *site, bool eot)
        : width_(width), site_(site), eot_(eot) {}

    // eot: where the record's equation of time goes, if asked for
    void add(spa_data *record, double *eot) {
        const sum_arguments at = record_sum_arguments(*record);
        arguments_.jme[size_] = at.jme;
        arguments_.jce[size_] = at.jce;
        for (int k = 0; k < 5; ++k) {
            arguments_.x_deg[k][size_] = at.x_deg[k];
        }
        at_[size_] = at;
        records_[size_] = record;
        eot_out_[size_] = eot;
        if (++size_ == record_block) {
            complete();
        }
    }

    // Evaluates the sums of the pending records and completes them. A full block takes its
    // sums a block at a time; the records of a partial one (the end of a series) each take
    // theirs across their terms, as spa_calculate does, which costs less than the lanes a
    // partial block would leave idle. Both give the same bits.
    void complete() {
        periodic_sums sums[record_block];
        if (size_ == record_block) {
            block_periodic_sums_with(width_, arguments_, sums);
        } else {
            for (int j = 0; j < size_; ++j) {
                library_periodic_sums(at_[j].jme, at_[j].jce, at_[j].x_deg, &sums[j]);
            }
        }
        calculate_checked_block(width_, records_, at_, sums, size_, site_,
                                eot_ ? eot_out_ : nullptr);
        size_ = 0;
    }

  private:
    vector_width width_;
    const spa_site *site_;
    bool eot_;
    int size_ = 0;
    record_block_arguments arguments_;
    sum_arguments at_[record_block];
    spa_data *records_[record_block];
    double *eot_out_[record_block];
};

} // namespace

// As spa_calculate: rounding-sensitive records through calculate_textbook (which checks them
// too), then the input checks, then the calculation. A site of spa_calculate_site's with code 0
// has passed its checks and knows whether it takes the published procedure, so its records are
// checked for their time inputs alone: the first check a record fails is a time input's then.
void calculate_series_with(vector_width width, const spa_site *site, spa_data *records, int *codes,
                           double *eot, std::size_t count) {
    pending_block pending(width, site, eot != nullptr);
    for (std::size_t i = 0; i < count; ++i) {
        spa_data *record = &records[i];
        double *record_eot = eot != nullptr ? &eot[i] : nullptr;
        if (site != nullptr) {
            site_inputs_into(*site, *record);
        }
        if (site != nullptr ? site->published != 0 : rounding_sensitive(*record)) {
            codes[i] = calculate_textbook(record);
            if (codes[i] == 0 && record_eot != nullptr) {
                *record_eot = spa_equation_of_time(record);
            }
            continue;
        }
        codes[i] = site != nullptr ? validate_instant_inputs(*record) : validate_inputs(*record);
        if (codes[i] == 0) {
            pending.add(record, record_eot);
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
