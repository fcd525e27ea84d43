// The loop that sun_positions and sun_rise_transit_set share: each block of points becomes a
// block of records, spa_calculate_series evaluates them, and each point's results are written
// out or its error is kept.
#pragma once

#include "parallel_blocks.h"
#include "point_error.h"

#include "spa_series.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace qorv::series {

struct series_outcome {
    bool completed = true;            // false: stopped by keep_going
    std::optional<point_error> error; // the first bad point in index order
};

// record_of(i) gives point i's record, time_is_finite(i) whether its time or date is a finite
// number, and write(i, record) stores a successful point's results.
template <class RecordOf, class TimeIsFinite, class Write>
series_outcome calculate_records(std::size_t count, const run_options &options,
                                 const RecordOf &record_of, const TimeIsFinite &time_is_finite,
                                 const Write &write) {
    // One block of records and codes per thread, set aside before any thread starts.
    const std::size_t block = options.block;
    std::vector<spa_data> records(threads_for(count, options) * block);
    std::vector<int> codes(records.size());
    first_point_error error;
    const bool completed =
        run_blocks(count, options, [&](std::size_t begin, std::size_t end, unsigned slot) {
            spa_data *block_records = records.data() + slot * block;
            int *block_codes = codes.data() + slot * block;
            for (std::size_t i = begin; i < end; ++i) {
                block_records[i - begin] = record_of(i);
            }
            spa_calculate_series(block_records, block_codes, end - begin);
            for (std::size_t i = begin; i < end; ++i) {
                const spa_data &spa = block_records[i - begin];
                const int code = time_is_finite(i) ? block_codes[i - begin] : not_finite_time;
                if (code != 0) {
                    error.offer({i, code, spa});
                    return false;
                }
                write(i, spa);
            }
            return true;
        });
    return {completed, error.take()};
}

} // namespace qorv::series
