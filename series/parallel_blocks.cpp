#include "parallel_blocks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <sched.h>
#include <unistd.h>

namespace qorv::series {

namespace {

// The blocks [0, blocks), in one run of consecutive blocks per thread: each thread takes the
// blocks of its own run in order, then helps with the others'. Threads apart write apart, so
// that the first writes to a new 2 MiB page of an output column are one thread's: two threads
// on neighbouring blocks would both wait while the page is zeroed.
class block_queue {
  public:
    block_queue(std::size_t count, std::size_t block, unsigned threads)
        : count_(count), block_(block), runs_(threads) {
        const std::size_t blocks = (count + block - 1) / block;
        for (unsigned k = 0; k < threads; ++k) {
            runs_[k].next.store(blocks * k / threads, std::memory_order_relaxed);
            runs_[k].end = blocks * (k + 1) / threads;
        }
    }

    // The next block for the thread of `slot` to run, or false when none is left to begin.
    bool take(unsigned slot, std::size_t &begin, std::size_t &end, std::size_t &index) {
        const std::size_t threads = runs_.size();
        for (std::size_t k = 0; k < threads && !cancelled(); ++k) {
            run &from = runs_[(slot + k) % threads];
            if (from.next.load(std::memory_order_relaxed) >= from.end) {
                continue;
            }
            index = from.next.fetch_add(1, std::memory_order_relaxed);
            if (index < from.end && index <= last_.load(std::memory_order_relaxed)) {
                begin = index * block_;
                end = std::min(count_, begin + block_);
                return true;
            }
        }
        return false;
    }
    // No block after `index` is begun.
    void stop_after(std::size_t index) {
        std::size_t last = last_.load(std::memory_order_relaxed);
        while (index < last && !last_.compare_exchange_weak(last, index)) {
        }
    }
    void cancel() { cancelled_.store(true); }
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

  private:
    struct run {
        alignas(64) std::atomic<std::size_t> next{0}; // a line of its own: each thread's
        std::size_t end = 0;
    };
    const std::size_t count_;
    const std::size_t block_;
    std::vector<run> runs_;
    std::atomic<std::size_t> last_{static_cast<std::size_t>(-1)};
    std::atomic<bool> cancelled_{false};
};

using block_work = std::function<bool(std::size_t, std::size_t, unsigned)>;

// The other threads still taking blocks, which the calling thread waits for.
struct running_threads {
    std::mutex mutex;
    std::condition_variable ended;
    unsigned count = 0;

    void end_one() {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            --count;
        }
        ended.notify_one();
    }
};

void run_worker(block_queue &queue, const block_work &work, unsigned slot,
                running_threads &running) {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t index = 0;
    while (queue.take(slot, begin, end, index)) {
        if (!work(begin, end, slot)) {
            queue.stop_after(index);
        }
    }
    running.end_one();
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
    const unsigned threads = threads_for(count, options);
    // Only a run that asks keep_going can be forked under (and getpid is a system call, which
    // a call of one point would notice).
    const pid_t owner = options.keep_going ? getpid() : 0;
    const auto forked = [&options, owner] { return options.keep_going && getpid() != owner; };
    block_queue queue(count, std::max<std::size_t>(1, options.block), threads);
    std::vector<std::thread> others;
    running_threads running;
    running.count = threads - 1;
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
            if (!options.keep_going() || forked()) {
                queue.cancel();
            }
            next_poll = clock::now() + interval;
        }
    };
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t index = 0;
    for (poll(); queue.take(0, begin, end, index); poll()) {
        if (!work(begin, end, 0)) {
            queue.stop_after(index);
        }
    }
    // Woken as the last of the others ends rather than at a tick, which would cost a short
    // run up to a tick; asking keep_going at most every interval, and at least 1 ms apart.
    if (options.keep_going) {
        std::unique_lock<std::mutex> lock(running.mutex);
        while (running.count > 0) {
            const auto until = std::max(next_poll, clock::now() + std::chrono::milliseconds(1));
            if (!running.ended.wait_until(lock, until,
                                          [&running] { return running.count == 0; })) {
                lock.unlock();
                poll();
                if (forked()) { // the mutex may have been held by a thread not here
                    break;
                }
                lock.lock();
            }
        }
    }
    // A process forked by keep_going (a signal handler's os.fork()) has this thread alone:
    // the others went on in the parent, and would be waited for forever. Their handles are
    // let go without a join (it has been cancelled), and the run ends stopped.
    if (forked()) {
        new std::vector<std::thread>(std::move(others)); // never joined nor destroyed
        return false;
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
