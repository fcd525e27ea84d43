#include "sun_position_grid.h"

#include "position_columns.h"
#include "record_inputs.h"

#include "spa_series.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

namespace qorv::series {

namespace {

// The instants whose halves a thread makes together: a block of the sums' vector lanes.
constexpr std::size_t instants_together = 32;
// The most instants whose halves a call's threads share (about 1.4 MB of them). Sharing saves
// only the groups where two threads' runs meet, a group a thread: worth it among few instants,
// while among many it would hold every instant's halves for the call where each thread keeps 32.
constexpr std::size_t most_shared_instants = 4096;

// The sites' halves in blocks of SPA_SITE_BLOCK side by side (site s in lane s % SPA_SITE_BLOCK
// of block s / SPA_SITE_BLOCK), as spa_calculate_block_points takes them, and
// spa_calculate_site's codes.
struct site_blocks {
    std::vector<spa_site_block> blocks;
    std::vector<int> codes;

    explicit site_blocks(std::size_t count)
        : blocks((count + SPA_SITE_BLOCK - 1) / SPA_SITE_BLOCK), codes(count) {}
};

// A thread's scratch: a block of sites' records and halves, and with a single instant its
// block of sites. The calling thread's is on its stack; the other threads' are set aside
// before they start, not on their stacks: a thread that ends gives its stack's pages back, and
// each call's new threads would fault them in again (10-15 us a page on these virtual
// machines). (On the heap, the calling thread's could be trimmed and faulted in anew.)
struct thread_scratch {
    // spa_calculate_sites and spa_calculate_instants read the sites' or the instants' fields
    // alone; zeroing whole records would cost as much as the sites' halves themselves, so they
    // are left uninitialised
    spa_data records[std::max<std::size_t>(SPA_SITE_BLOCK, instants_together)];
    spa_site halves[SPA_SITE_BLOCK];
    spa_site_block block;
    int codes[SPA_SITE_BLOCK];
    // The halves of the instants [first_instant, first_instant + instant_count), read once
    // from their inputs: each one's time, spa_calculate_instant's code and half.
    std::size_t first_instant = 0;
    std::size_t instant_count = 0;
    double seconds[instants_together];
    int instant_codes[instants_together];
    spa_instant instants[instants_together];
    time_inputs_memo memo;
};

// The halves of instants [first, first + count), count at most instants_together, read once
// from their inputs: each one's time, spa_calculate_instant's code and half; `records` are
// count records to make them in.
void make_instants(const position_inputs &in, std::size_t first, std::size_t count,
                   spa_data *records, time_inputs_memo &memo, double *seconds, int *codes,
                   spa_instant *halves) {
    for (std::size_t k = 0; k < count; ++k) {
        seconds[k] = in.times[first + k];
        fill_time_inputs(in.site, first + k, seconds[k], 0.0, records[k], &memo);
    }
    spa_calculate_instants(records, halves, codes, count);
}

// make_instants into the scratch's own instants.
void make_own_instants(const position_inputs &in, std::size_t first, std::size_t count,
                       thread_scratch &scratch) {
    make_instants(in, first, count, scratch.records, scratch.memo, scratch.seconds,
                  scratch.instant_codes, scratch.instants);
    scratch.first_instant = first;
    scratch.instant_count = count;
}

// The blocks and codes of sites [first, first + count), a block at a time from site first. A
// surface is checked whenever it is given; its incidence is only computed when asked for.
void make_sites(const position_inputs &in, int function, bool incidence_wanted, std::size_t first,
                std::size_t count, thread_scratch &scratch, spa_site_block *blocks, int *codes) {
    const bool surface = function == SPA_ZA_INC;
    for (std::size_t begin = 0; begin < count; begin += SPA_SITE_BLOCK) {
        const std::size_t n = std::min<std::size_t>(SPA_SITE_BLOCK, count - begin);
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t s = first + begin + k;
            spa_data &record = scratch.records[k];
            fill_site_inputs(in.site, s, record);
            record.slope = surface ? in.slope[s] : 0.0;
            record.azm_rotation = surface ? in.azm_rotation[s] : 0.0;
            record.function = function;
        }
        spa_calculate_sites(scratch.records, scratch.halves, codes + begin, n);
        for (std::size_t k = 0; k < n; ++k) {
            if (codes[begin + k] != 0) {
                // a bad site's terms are not made: zeros for them; its inputs stay, for its
                // message
                spa_site &bad = scratch.halves[k];
                bad.sin_latitude = bad.cos_latitude = bad.sin_longitude = bad.cos_longitude = 0.0;
                bad.sin_slope = bad.cos_slope = bad.x = bad.y = bad.refraction_factor = 0.0;
                bad.published = 0;
            } else if (!incidence_wanted) {
                scratch.halves[k].function = SPA_ZA;
            }
        }
        spa_site_block_of(scratch.halves, static_cast<int>(n), &blocks[begin / SPA_SITE_BLOCK]);
    }
}

// The halves of a call's instants that its threads share, made a group of instants_together
// at a time (from a multiple of it) by the first thread to need them, so that no group is made
// twice however the runs of points cut the instants.
class shared_instants {
  public:
    explicit shared_instants(std::size_t instants)
        : groups_(new std::atomic<int>[(instants + instants_together - 1) / instants_together]()) {
        made_.seconds.resize(instants);
        made_.codes.resize(instants);
        made_.halves.resize(instants);
    }

    // Instant t's group, made here unless another thread has begun it: false then (and the
    // caller makes its own).
    bool has(const position_inputs &in, std::size_t t, thread_scratch &scratch) {
        std::atomic<int> &group = groups_[t / instants_together];
        int state = group.load(std::memory_order_acquire);
        if (state == unmade && group.compare_exchange_strong(state, making)) {
            const std::size_t first = t / instants_together * instants_together;
            make_instants(in, first, std::min(instants_together, made_.seconds.size() - first),
                          scratch.records, scratch.memo, &made_.seconds[first],
                          &made_.codes[first], &made_.halves[first]);
            group.store(made, std::memory_order_release);
            return true;
        }
        return state == made;
    }
    const instant_halves &halves() const { return made_; }

  private:
    enum : int { unmade, making, made };
    instant_halves made_;
    std::unique_ptr<std::atomic<int>[]> groups_;
};

} // namespace

bool make_grid_instants(std::size_t instants, const position_inputs &in,
                        const run_options &options, instant_halves &made) {
    made.seconds.assign(instants, 0.0);
    made.codes.assign(instants, 0);
    made.halves.assign(instants, spa_instant{});
    run_options runs = options;
    runs.block = (std::max<std::size_t>(options.block, 1) + instants_together - 1) /
                 instants_together * instants_together;
    return run_blocks(instants, runs, [&](std::size_t begin, std::size_t end, unsigned) {
        spa_data records[instants_together];
        time_inputs_memo memo;
        for (std::size_t t = begin; t < end; t += instants_together) {
            make_instants(in, t, std::min(instants_together, end - t), records, memo,
                          &made.seconds[t], &made.codes[t], &made.halves[t]);
        }
        return true;
    });
}

run_options grid_run_options() {
    run_options options;
    // A thread's start and join cost 20-100 us here, 2000-4000 of a grid's points: measured
    // in one run (100 instants x 30 to 100 sites, one thread against two, interleaved), two
    // threads were as fast as one at 2000-3000 points and 1.3x at 10^4. Each thread gets at
    // least the points of a break-even grid and more, so that a late start on a loaded host
    // still pays: a grid of 10^4 points runs on two.
    options.per_thread = 4096;
    return options;
}

series_outcome sun_position_grid(std::size_t instants, std::size_t sites,
                                 const position_inputs &in, const position_outputs &out,
                                 const run_options &options, const instant_halves *made) {
    const bool incidence = in.slope.present() && in.azm_rotation.present();
    const int function = incidence ? SPA_ZA_INC : SPA_ZA;
    if (instants == 0 || sites == 0) {
        return {};
    }

    // Blocks of whole instants' runs where the sites are few: each instant's half is then
    // made by one thread rather than by every thread that meets a part of its points.
    const std::size_t count = instants * sites;
    run_options instant_runs = options;
    instant_runs.block = std::max(options.block, std::min(sites, std::size_t{4096}));
    const unsigned threads = threads_for(count, instant_runs); // at least the sites' run's
    thread_scratch calling_thread_scratch;
    const std::unique_ptr<thread_scratch[]> other_threads_scratch(
        threads > 1 ? new thread_scratch[threads - 1] : nullptr);
    const auto scratch = [&](unsigned slot) -> thread_scratch & {
        return slot == 0 ? calling_thread_scratch : other_threads_scratch[slot - 1];
    };

    // The sites' blocks first, when more than one instant uses them (each thread's run of
    // sites whole blocks); with a single instant each run of points makes its own.
    const bool shared_sites = instants > 1;
    const bool incidence_wanted = out.incidence.present();
    site_blocks shared(shared_sites ? sites : 0);
    if (shared_sites) {
        run_options site_runs = options;
        site_runs.block = (std::max<std::size_t>(options.block, 1) + SPA_SITE_BLOCK - 1) /
                          SPA_SITE_BLOCK * SPA_SITE_BLOCK;
        const bool completed =
            run_blocks(sites, site_runs, [&](std::size_t begin, std::size_t end, unsigned slot) {
                make_sites(in, function, incidence_wanted, begin, end - begin, scratch(slot),
                           &shared.blocks[begin / SPA_SITE_BLOCK], &shared.codes[begin]);
                return true;
            });
        if (!completed) {
            return {false, {}};
        }
    }

    // The instants' halves are made instants_together at a time: on one thread into its
    // scratch, as it meets them; on several, into halves they share, by the first thread to
    // need each group (a thread whose group another is making makes its own copy rather than
    // wait). A run of an instant's points goes to spa_calculate_block_points a block of sites
    // at a time.
    std::unique_ptr<shared_instants> shared_halves(made == nullptr && threads > 1 &&
                                                           instants <= most_shared_instants
                                                       ? new shared_instants(instants)
                                                       : nullptr);
    first_point_error error;
    const bool completed =
        run_blocks(count, instant_runs, [&](std::size_t begin, std::size_t end, unsigned slot) {
            thread_scratch &own = scratch(slot);
            for (std::size_t i = begin; i < end;) {
                const std::size_t t = i / sites;
                const std::size_t first_site = i % sites;
                const std::size_t lane = shared_sites ? first_site % SPA_SITE_BLOCK : 0;
                const std::size_t n =
                    std::min({SPA_SITE_BLOCK - lane, end - i, sites - first_site});
                const instant_halves *from = made;
                if (from == nullptr && t - own.first_instant >= own.instant_count) {
                    if (shared_halves != nullptr && shared_halves->has(in, t, own)) {
                        from = &shared_halves->halves();
                    } else {
                        make_own_instants(in, t, std::min(instants_together, instants - t), own);
                    }
                }
                const std::size_t k = from != nullptr ? t : t - own.first_instant;
                const double seconds = from != nullptr ? from->seconds[k] : own.seconds[k];
                const int instant_code = from != nullptr ? from->codes[k] : own.instant_codes[k];
                const spa_instant &instant = from != nullptr ? from->halves[k] : own.instants[k];
                if (first_site == 0 && out.times != nullptr) { // one thread's, each instant
                    out.times[t] = seconds;
                }
                const spa_site_block *block = &own.block;
                const int *codes = own.codes;
                if (shared_sites) {
                    block = &shared.blocks[first_site / SPA_SITE_BLOCK];
                    codes = &shared.codes[first_site];
                } else {
                    make_sites(in, function, incidence_wanted, first_site, n, own, &own.block,
                               own.codes);
                }
                // The points before the first bad one are computed and written.
                std::size_t good = 0;
                const bool finite = std::isfinite(seconds);
                const bool instant_good = finite && instant_code == 0;
                while (good < n && instant_good && codes[good] == 0) {
                    ++good;
                }
                write_block_positions(out, i, instant, *block, static_cast<int>(lane),
                                      static_cast<int>(good));
                if (good < n) {
                    point_error bad{i + good, not_finite_time, {}};
                    spa_site site;
                    spa_site_of_block(block, static_cast<int>(lane + good), &site);
                    spa_record_of(&instant, &site, &bad.record);
                    if (finite) {
                        spa_data checked = bad.record;
                        bad.code = spa_calculate(&checked);
                    }
                    error.offer(bad);
                    return false;
                }
                i += n;
            }
            return true;
        });
    return {completed, error.take()};
}

} // namespace qorv::series
