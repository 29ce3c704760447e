// ZeroedArray: a table that starts zero without a pass of zeros over it.
#include "platform/largebuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Small blocks come from the heap, where freed memory is dirty; large ones from the system. Each
// size is first allocated, dirtied and freed, so a table that reused the block without clearing
// it would show the dirt.
TEST(ZeroedArray, StartsZeroWhereverItsMemoryComesFrom) {
    for (size_t count : {size_t(1), size_t(1000), size_t(300000), size_t(3) << 20}) {
        SCOPED_TRACE(count);
        void* dirty = std::malloc(count * sizeof(uint32_t));
        ASSERT_NE(dirty, nullptr);
        std::memset(dirty, 0xA5, count * sizeof(uint32_t));
        std::free(dirty);
        ZeroedArray<uint32_t> table(count);
        ASSERT_EQ(table.size(), count);
        EXPECT_TRUE(
            std::all_of(table.data(), table.data() + count, [](uint32_t v) { return v == 0; }));
        table[count - 1] = 7;
        ZeroedArray<uint32_t> moved(std::move(table));
        // The moved-from table must hold nothing, or its destructor would free the block too.
        EXPECT_EQ(table.size(), 0u);      // NOLINT(bugprone-use-after-move): checks that state
        EXPECT_EQ(table.data(), nullptr); // NOLINT(bugprone-use-after-move): checks that state
        EXPECT_EQ(moved.size(), count);
        EXPECT_EQ(moved[count - 1], 7u);
    }
    EXPECT_EQ(ZeroedArray<uint32_t>(0).size(), 0u);
}

} // namespace
