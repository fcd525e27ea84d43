// Memory for output columns, kept for the next call when freed. A fresh block's pages fault
// on first write (on these virtual machines 10-15 us for each 4 KiB page), which costs a call
// of 10^5 points as much as its SPA; reusing the last call's blocks leaves them faulted in.
#pragma once

#include <cstddef>

namespace qorv::series {

struct column_block {
    void *data = nullptr;  // uninitialised; null only when no memory could be had
    std::size_t bytes = 0; // the block's own size, at least what was asked for
};

// Blocks from this size up are mappings of their own, kept for reuse when released; smaller
// ones come from malloc. From 2 MiB up they are aligned to and asked to be backed by 2 MiB
// pages, so that the first writes fault once per 2 MiB rather than per 4 KiB.
constexpr std::size_t kept_from = std::size_t{64} << 10;
// What the kept blocks may hold at most, together: the oldest go back to the system first.
constexpr std::size_t kept_limit = std::size_t{128} << 20;

// At least `bytes` of memory, a kept block of about that size when there is one.
column_block take_column_block(std::size_t bytes);

// Gives back a block of take_column_block's: kept for reuse, or unmapped.
void give_back_column_block(column_block block);

// The bytes kept for reuse now.
std::size_t kept_column_bytes();

// Unmaps every kept block (at interpreter exit).
void release_kept_column_blocks();

} // namespace qorv::series
