/*
 * Takes a private heap through its life: blocks of four sizes are allocated, measured and walked,
 * a second heap is asked about a block that it does not own, and the first heap is destroyed with
 * three blocks still inside.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/os/QORPrivateHeap.h"

using qor::os::PrivateHeap;

TEST(PrivateHeap, BlocksAreSizedWalkedAndDestroyedWithTheHeap) {
  PrivateHeap* h = PrivateHeap::Create();
  ASSERT_NE(h, nullptr);
  std::vector<void*> blocks;
  for (size_t n : {1u, 16u, 100u, 4096u}) {
    void* p = h->Alloc(n);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    std::memset(p, 0xab, n);
    EXPECT_EQ(h->Size(p), n);
    blocks.push_back(p);
  }
  EXPECT_EQ(h->BlockCount(), 4u);
  EXPECT_TRUE(h->Validate());
  size_t walked = 0, bytes = 0;
  h->Walk([&](void*, size_t n) { ++walked, bytes += n; });
  EXPECT_EQ(walked, 4u);
  EXPECT_EQ(bytes, 1u + 16 + 100 + 4096);

  PrivateHeap* other = PrivateHeap::Create();
  EXPECT_FALSE(other->Free(blocks[0]));  // not its block
  // SIZE_MAX marks a block the heap does not own, because 0 could be read as a size.
  EXPECT_EQ(other->Size(blocks[0]), SIZE_MAX);
  PrivateHeap* live[8];
  // At least two, not exactly two: h and other are both live here.
  EXPECT_GE(PrivateHeap::Enumerate(live, 8), 2u);
  PrivateHeap::Destroy(other);

  EXPECT_TRUE(h->Free(blocks[1]));
  EXPECT_EQ(h->BlockCount(), 3u);
  // Blocks still in the heap go with it (the leak checker would say otherwise).
  PrivateHeap::Destroy(h);
}
