// The loop that sun_positions and sun_rise_transit_set share: each block of points becomes a
// block of records, spa_calculate_series_at evaluates them, and each point's results are written
// out or its error is kept.
#pragma once

#include "parallel_blocks.h"
#include "point_error.h"
#include "record_inputs.h"

#include "spa_series.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

namespace qorv::series {

struct series_outcome {
    bool completed = true;            // false: stopped by keep_going
    std::optional<point_error> error; // the first bad point in index order
};

// Where spa_calculate_series_columns writes the results of a block of points [begin, begin +
// block): at(begin, doubles, block) gives the columns (element k for point begin + k), with
// `doubles` the thread's doubles_per_point() * block doubles for them to use, and
// written(columns, begin, count) follows for the block's first `count` points, those that
// succeeded.
class record_columns {
  public:
    virtual std::size_t doubles_per_point() const = 0;
    virtual spa_point_columns at(std::size_t begin, double *doubles, std::size_t block) const = 0;
    virtual void written(const spa_point_columns &columns, std::size_t begin,
                         std::size_t count) const = 0;

  protected:
    ~record_columns() = default;
};

// What spa_calculate_series_at can spare the records: the terms of the one site of every
// point (spa_calculate_site's, of the inputs fill_inputs writes), and whether each record's
// equation of time is wanted; or, with columns, each point's results written straight into
// them, not into its record.
struct record_savings {
    const spa_site *site = nullptr;
    bool eot = false;
    const record_columns *columns = nullptr;
};

// fill_inputs(i, record, memo) writes point i's inputs into a record (every input the selector
// reads; with savings.site, the time inputs alone will do, as the site's are written in from
// it), fill_record_inputs' through the memo of the thread's block, and returns the time or
// date it read for them, and write(i, record, time, eot) stores
// a successful point's results (eot: its equation of time, with savings.eot; with
// savings.columns, the results are in them already, not in the record, and their block's
// written() follows). Each input is read
// once: a point whose buffer another thread changes meanwhile is checked and computed from the
// same values.
template <class FillInputs, class Write>
series_outcome calculate_records(std::size_t count, const run_options &options,
                                 const FillInputs &fill_inputs, const Write &write,
                                 const record_savings &savings = {}) {
    // One block of records and codes per thread, set aside before any thread starts; each
    // point's inputs are written into its slot in place.
    run_options blocks = options;
    blocks.block = std::max<std::size_t>(1, std::min(options.block, count));
    const std::size_t block = blocks.block;
    std::vector<spa_data> records(threads_for(count, blocks) * block);
    std::vector<int> codes(records.size());
    std::vector<double> times(records.size());
    std::vector<double> eot(savings.eot ? records.size() : 0);
    const std::size_t doubles_per_point =
        savings.columns != nullptr ? savings.columns->doubles_per_point() : 0;
    std::vector<double> doubles(doubles_per_point * records.size());
    const auto block_doubles = [&](unsigned slot) {
        return doubles.data() + slot * doubles_per_point * block;
    };
    first_point_error error;
    const bool completed =
        run_blocks(count, blocks, [&](std::size_t begin, std::size_t end, unsigned slot) {
            spa_data *block_records = records.data() + slot * block;
            int *block_codes = codes.data() + slot * block;
            double *block_times = times.data() + slot * block;
            double *block_eot = savings.eot ? eot.data() + slot * block : nullptr;
            time_inputs_memo memo;
            for (std::size_t i = begin; i < end; ++i) {
                block_times[i - begin] = fill_inputs(i, block_records[i - begin], memo);
            }
            spa_point_columns columns{};
            if (savings.columns != nullptr) {
                columns = savings.columns->at(begin, block_doubles(slot), block);
                spa_calculate_series_columns(savings.site, block_records, block_codes, &columns,
                                             end - begin);
            } else {
                spa_calculate_series_at(savings.site, block_records, block_codes, block_eot,
                                        end - begin);
            }
            for (std::size_t i = begin; i < end; ++i) {
                const spa_data &spa = block_records[i - begin];
                const double time = block_times[i - begin];
                const int code = std::isfinite(time) ? block_codes[i - begin] : not_finite_time;
                if (code != 0) {
                    if (savings.columns != nullptr) {
                        savings.columns->written(columns, begin, i - begin);
                    }
                    error.offer({i, code, spa});
                    return false;
                }
                write(i, spa, time, savings.eot ? block_eot[i - begin] : std::nan(""));
            }
            if (savings.columns != nullptr) {
                savings.columns->written(columns, begin, end - begin);
            }
            return true;
        });
    return {completed, error.take()};
}

// The blocks and threads for a run of calculate_records: a record costs some 400 ns, so from
// a few thousand points another thread is worth its start (some 70 us).
inline run_options record_run_options() {
    run_options options;
    options.per_thread = 2048;
    return options;
}

} // namespace qorv::series
