#include "column_memory.h"

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <mutex>

#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace qorv::series {

namespace {

constexpr std::size_t page = std::size_t{4} << 10;
constexpr std::size_t huge_page = std::size_t{2} << 20;
constexpr std::size_t most_kept_blocks = 64;

// Under AddressSanitizer, the bytes of a mapped block past what its column asked for are
// unaddressable, so that the column's overflows are reported as a malloc'd column's are.
void mark_addressable(column_block block, std::size_t bytes_asked) {
#if defined(__SANITIZE_ADDRESS__)
    ASAN_UNPOISON_MEMORY_REGION(block.data, bytes_asked);
    ASAN_POISON_MEMORY_REGION(static_cast<char *>(block.data) + bytes_asked,
                              block.bytes - bytes_asked);
#else
    static_cast<void>(block);
    static_cast<void>(bytes_asked);
#endif
}

void unmap(column_block block) {
    mark_addressable(block, block.bytes); // a later mapping there starts addressable
    munmap(block.data, block.bytes);
}

std::size_t rounded_up(std::size_t bytes, std::size_t unit) {
    return (bytes + unit - 1) / unit * unit;
}

// A mapping of `bytes` (a whole number of pages), on 2 MiB pages where it is that large:
// mapped 2 MiB longer, the unaligned head and tail going back at once.
void *new_mapping(std::size_t bytes) {
    const std::size_t slack = bytes >= huge_page ? huge_page : 0;
    void *mapping =
        mmap(nullptr, bytes + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) {
        return nullptr;
    }
    if (slack == 0) {
        return mapping;
    }
    char *const first = static_cast<char *>(mapping);
    const std::size_t head = (huge_page - reinterpret_cast<std::uintptr_t>(first) % huge_page) %
                             huge_page; // [0, huge_page)
    if (head != 0) {
        munmap(first, head);
    }
    if (slack - head != 0) {
        munmap(first + head + bytes, slack - head);
    }
    madvise(first + head, bytes, MADV_HUGEPAGE); // advice only: without it, 4 KiB pages
    return first + head;
}

// The blocks given back, oldest first, and their sum.
struct kept_blocks {
    std::mutex mutex;
    std::deque<column_block> blocks;
    std::size_t bytes = 0;

    // The smallest kept block of at least `bytes_wanted`, of which a quarter at most is spare.
    bool take(std::size_t bytes_wanted, column_block &found) {
        const std::lock_guard<std::mutex> lock(mutex);
        auto best = blocks.end();
        for (auto block = blocks.begin(); block != blocks.end(); ++block) {
            if (block->bytes >= bytes_wanted && block->bytes - block->bytes / 4 <= bytes_wanted &&
                (best == blocks.end() || block->bytes < best->bytes)) {
                best = block;
            }
        }
        if (best == blocks.end()) {
            return false;
        }
        found = *best;
        bytes -= found.bytes;
        blocks.erase(best);
        return true;
    }

    // Keeps `block`; the oldest blocks beyond the limits are unmapped.
    void keep(column_block block) {
        std::deque<column_block> released;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            blocks.push_back(block);
            bytes += block.bytes;
            while (bytes > kept_limit || blocks.size() > most_kept_blocks) {
                bytes -= blocks.front().bytes;
                released.push_back(blocks.front());
                blocks.pop_front();
            }
        }
        for (const column_block &old : released) {
            unmap(old);
        }
    }
};

kept_blocks &kept() {
    static kept_blocks *const blocks = new kept_blocks; // outlives every column
    return *blocks;
}

} // namespace

column_block take_column_block(std::size_t bytes) {
    if (bytes < kept_from) {
        return {std::malloc(bytes > 0 ? bytes : 1), bytes};
    }
    const std::size_t size = rounded_up(bytes, bytes >= huge_page ? huge_page : page);
    column_block block{nullptr, size};
    if (!kept().take(size, block)) {
        block.data = new_mapping(size);
        if (block.data == nullptr) {
            return block;
        }
    }
    mark_addressable(block, bytes);
    return block;
}

void give_back_column_block(column_block block) {
    if (block.data == nullptr || block.bytes < kept_from) {
        std::free(block.data);
    } else if (block.bytes > kept_limit) {
        unmap(block);
    } else {
        kept().keep(block);
    }
}

std::size_t kept_column_bytes() {
    const std::lock_guard<std::mutex> lock(kept().mutex);
    return kept().bytes;
}

void release_kept_column_blocks() {
    std::deque<column_block> released;
    {
        const std::lock_guard<std::mutex> lock(kept().mutex);
        released.swap(kept().blocks);
        kept().bytes = 0;
    }
    for (const column_block &block : released) {
        unmap(block);
    }
}

} // namespace qorv::series
