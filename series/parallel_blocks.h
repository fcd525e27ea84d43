// Runs a job over the points [0, count) in blocks, on several threads.
#pragma once

#include <cstddef>
#include <functional>

namespace qorv::series {

struct run_options {
    unsigned threads = 1;          // at most this many threads, the calling one included
    std::size_t block = 256;       // points per block
    std::size_t per_thread = 8192; // fewest points that make another thread worth starting
    // Asked on the calling thread before each of its blocks and while it waits for the other
    // threads, at once and then at most every `poll_interval_ms`; when it returns false no
    // further block is begun anywhere (and it is not asked again).
    std::function<bool()> keep_going;
    unsigned poll_interval_ms = 20;
};

// The threads run_blocks uses for count points, the calling one included: [1, options.threads].
unsigned threads_for(std::size_t count, const run_options &options);

// Calls work(begin, end, slot) for consecutive blocks, where slot in [0, threads_for(count,
// options)) is the thread's own (for scratch memory the caller has set aside). Each thread has
// a run of consecutive blocks of its own, the calling thread the first, which it takes in
// increasing order before it helps with the others' runs. work must not throw; it returns false to
// stop the run: no block after the one it was given is begun then, and the blocks before it are
// all done. Returns false when keep_going stopped the run. Every thread started has ended when it
// returns, but in a process that keep_going forked (from a signal handler): there the other
// threads do not exist, and the run ends stopped without waiting for them.
bool run_blocks(
    std::size_t count, const run_options &options,
    const std::function<bool(std::size_t begin, std::size_t end, unsigned slot)> &work);

// The threads this process may run on: its CPU affinity, at least 1.
unsigned available_threads();

} // namespace qorv::series
