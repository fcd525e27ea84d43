#include "parallel_blocks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <sched.h>

namespace qorv::series {

namespace {

class block_queue {
  public:
    block_queue(std::size_t count, std::size_t block)
        : count_(count), block_(block), blocks_((count + block - 1) / block) {}

    // The next block to run, or false when none is left to begin.
    bool take(std::size_t &begin, std::size_t &end, std::size_t &index) {
        index = next_.fetch_add(1, std::memory_order_relaxed);
        if (index >= blocks_ || index > last_.load(std::memory_order_relaxed)) {
            return false;
        }
        begin = index * block_;
        end = std::min(count_, begin + block_);
        return true;
    }
    // No block after `index` is begun.
    void stop_after(std::size_t index) {
        std::size_t last = last_.load(std::memory_order_relaxed);
        while (index < last && !last_.compare_exchange_weak(last, index)) {
        }
    }
    void cancel() {
        cancelled_.store(true);
        stop_after(0);
        next_.store(blocks_);
    }
    bool cancelled() const { return cancelled_.load(); }

  private:
    const std::size_t count_;
    const std::size_t block_;
    const std::size_t blocks_;
    std::atomic<std::size_t> next_{0};
    std::atomic<std::size_t> last_{static_cast<std::size_t>(-1)};
    std::atomic<bool> cancelled_{false};
};

using block_work = std::function<bool(std::size_t, std::size_t, unsigned)>;

void run_worker(block_queue &queue, const block_work &work, unsigned slot,
                std::atomic<unsigned> &running) {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t index = 0;
    while (queue.take(begin, end, index)) {
        if (!work(begin, end, slot)) {
            queue.stop_after(index);
        }
    }
    running.fetch_sub(1);
}

} // namespace

unsigned threads_for(std::size_t count, const run_options &options) {
    const std::size_t worth =
        std::max<std::size_t>(1, count / std::max<std::size_t>(1, options.per_thread));
    return static_cast<unsigned>(std::min<std::size_t>(std::max(1u, options.threads), worth));
}

bool run_blocks(std::size_t count, const run_options &options, const block_work &work) {
    if (count == 0) {
        return true;
    }
    block_queue queue(count, std::max<std::size_t>(1, options.block));
    const unsigned threads = threads_for(count, options);
    std::vector<std::thread> others;
    std::atomic<unsigned> running{threads - 1}; // the other threads still taking blocks
    const auto join_others = [&others] {
        for (std::thread &thread : others) {
            thread.join();
        }
    };
    try {
        others.reserve(threads - 1);
        for (unsigned slot = 1; slot < threads; ++slot) {
            others.emplace_back(run_worker, std::ref(queue), std::cref(work), slot,
                                std::ref(running));
        }
    } catch (...) { // no thread to be had: stop those that started
        queue.cancel();
        join_others();
        throw;
    }

    // The calling thread runs blocks too, and asks keep_going before each of them (first at
    // once) and while it waits for the other threads: it is asked whenever the calling thread
    // gets to run, however the blocks were shared out.
    using clock = std::chrono::steady_clock;
    const auto interval = std::chrono::milliseconds(options.poll_interval_ms);
    auto next_poll = clock::now();
    const auto poll = [&] {
        if (options.keep_going && !queue.cancelled() && clock::now() >= next_poll) {
            if (!options.keep_going()) {
                queue.cancel();
            }
            next_poll = clock::now() + interval;
        }
    };
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t index = 0;
    for (poll(); queue.take(begin, end, index); poll()) {
        if (!work(begin, end, 0)) {
            queue.stop_after(index);
        }
    }
    while (options.keep_going && running.load() > 0) {
        poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    join_others();
    return !queue.cancelled();
}

unsigned available_threads() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace qorv::series
