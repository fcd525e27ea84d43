#include "column_memory.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using qorv::series::column_block;
using qorv::series::give_back_column_block;
using qorv::series::kept_column_bytes;
using qorv::series::kept_from;
using qorv::series::kept_limit;
using qorv::series::release_kept_column_blocks;
using qorv::series::take_column_block;

constexpr std::size_t mib = std::size_t{1} << 20;

class ColumnMemory : public testing::Test {
  protected:
    void SetUp() override { release_kept_column_blocks(); }
    void TearDown() override { release_kept_column_blocks(); }
};

// A block given back serves the next request of about its size, written or not; one a quarter
// or more too large, or too small, does not.
TEST_F(ColumnMemory, ReusesABlockOfAboutTheSizeAsked) {
    struct reuse_case {
        std::size_t first, second;
        bool reused;
    };
    for (const reuse_case &c : std::vector<reuse_case>{{800 << 10, 800 << 10, true},
                                                       {800 << 10, 700 << 10, true},
                                                       {800 << 10, 500 << 10, false},
                                                       {800 << 10, 900 << 10, false},
                                                       {8 * mib, 8 * mib - 1, true},
                                                       {8 * mib, 4 * mib, false},
                                                       {kept_from, kept_from, true}}) {
        SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
        const column_block first = take_column_block(c.first);
        ASSERT_NE(first.data, nullptr);
        std::memset(first.data, 1, c.first);
        give_back_column_block(first);
        EXPECT_EQ(kept_column_bytes(), first.bytes);
        const column_block second = take_column_block(c.second);
        ASSERT_NE(second.data, nullptr);
        EXPECT_GE(second.bytes, c.second);
        EXPECT_EQ(second.data == first.data, c.reused);
        give_back_column_block(second);
        release_kept_column_blocks();
        EXPECT_EQ(kept_column_bytes(), 0u);
    }
}

// Small blocks are the allocator's and are not kept; 2 MiB and more are aligned to 2 MiB.
TEST_F(ColumnMemory, SmallBlocksAreNotKeptLargeOnesAreAligned) {
    for (const std::size_t bytes : {std::size_t{0}, std::size_t{1}, kept_from - 1}) {
        const column_block block = take_column_block(bytes);
        ASSERT_NE(block.data, nullptr);
        give_back_column_block(block);
        EXPECT_EQ(kept_column_bytes(), 0u) << bytes;
    }
    for (const std::size_t bytes : {2 * mib, 3 * mib + 5, 40 * mib}) {
        const column_block block = take_column_block(bytes);
        ASSERT_NE(block.data, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.data) % (2 * mib), 0u) << bytes;
        EXPECT_EQ(block.bytes % (2 * mib), 0u) << bytes;
        std::memset(block.data, 0, bytes); // every byte asked for is there
        give_back_column_block(block);
    }
}

#if defined(__SANITIZE_ADDRESS__)
// Past the bytes asked for, a mapped block is unaddressable, also when it is reused for fewer.
TEST_F(ColumnMemory, ItsSpareBytesAreUnaddressableUnderTheSanitizer) {
    for (const std::size_t bytes : {std::size_t{100000}, 3 * mib + 5, 3 * mib - 4096}) {
        const column_block block = take_column_block(bytes);
        char *const data = static_cast<char *>(block.data);
        EXPECT_FALSE(__asan_address_is_poisoned(data + bytes - 1)) << bytes;
        EXPECT_TRUE(__asan_address_is_poisoned(data + bytes)) << bytes;
        give_back_column_block(block);
    }
}
#endif

// The kept blocks stay within the limit, the oldest going first; a block larger than the
// limit goes straight back to the system.
TEST_F(ColumnMemory, KeepsNoMoreThanItsLimit) {
    const std::size_t block_bytes = 16 * mib;
    std::vector<column_block> blocks;
    for (std::size_t kept = 0; kept <= kept_limit; kept += block_bytes) {
        blocks.push_back(take_column_block(block_bytes));
    }
    for (const column_block &block : blocks) {
        give_back_column_block(block);
        EXPECT_LE(kept_column_bytes(), kept_limit);
    }
    EXPECT_EQ(kept_column_bytes(), kept_limit / block_bytes * block_bytes);
    // The newest are the ones kept.
    const column_block again = take_column_block(block_bytes);
    EXPECT_NE(again.data, blocks.front().data);
    give_back_column_block(again);

    release_kept_column_blocks();
    give_back_column_block(take_column_block(kept_limit + 1));
    EXPECT_EQ(kept_column_bytes(), 0u);
}

} // namespace
