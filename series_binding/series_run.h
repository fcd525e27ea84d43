// How the functions of qorv._series run the core: on the threads the caller asks for, without
// the interpreter lock, stopped by Ctrl-C.
#pragma once

#include "parallel_blocks.h"
#include "point_error.h"
#include "record_series.h"

#include <pybind11/pybind11.h>

#include <cstddef>
#include <functional>

namespace qorv {

// Runs job(options) for count points on the threads the argument `threads` gives (None: every
// one this process may use; or a positive int), with the interpreter lock released once there
// is more than a block to do; between blocks the calling thread takes the lock back briefly
// for pending signals, so that Ctrl-C stops the run (its KeyboardInterrupt is then raised
// here). A bad point raises ValueError, named by `names`. `options` gives the blocks and the
// points per thread.
void run_series(std::size_t count, pybind11::handle threads, const series::argument_names &names,
                const std::function<series::series_outcome(const series::run_options &)> &job,
                series::run_options options = {});

} // namespace qorv
