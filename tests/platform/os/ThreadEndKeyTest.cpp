// The end function of a per-thread value runs when its thread ends, once per
// value set, and again for a value set from the end function itself.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/os/QOROsThreadEnd.h"

namespace {

std::atomic<int> g_ends{0};
qor::os::ThreadEndKey* g_key = nullptr;

void End(void* value) {
  g_ends++;
  // The first end sets a value again: it must be ended too.
  if (value == reinterpret_cast<void*>(uintptr_t(1))) g_key->Set(reinterpret_cast<void*>(uintptr_t(2)));
}

TEST(ThreadEndKey, EndsEachThreadsValueAndOneSetDuringTheEnd) {
  static qor::os::ThreadEndKey key(&End);
  g_key = &key;
  g_ends = 0;
  std::thread([] { EXPECT_TRUE(g_key->Set(reinterpret_cast<void*>(uintptr_t(7)))); }).join();
  EXPECT_EQ(g_ends.load(), 1);
  std::thread([] {}).join();  // no value: nothing to end
  EXPECT_EQ(g_ends.load(), 1);
  std::thread([] { g_key->Set(reinterpret_cast<void*>(uintptr_t(1))); }).join();
  EXPECT_EQ(g_ends.load(), 3);
  key.Delete();
  std::thread([] { EXPECT_FALSE(g_key->Set(reinterpret_cast<void*>(uintptr_t(7)))); }).join();
  EXPECT_EQ(g_ends.load(), 3);
}

}  // namespace
