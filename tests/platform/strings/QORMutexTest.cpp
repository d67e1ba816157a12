/*
 * Checks that one thread may nest its locks and that four threads counting under the lock lose no
 * increment.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "QORMathematics/QORMutex.h"

TEST(QORMutex, ExcludesOtherThreadsAndMayBeRetaken) {
  QORMutex m(0, 1, 0);
  m.Lock();
  m.Lock();  // the holder may lock again, as with the host's mutex
  m.Unlock();
  m.Unlock();

  // A plain long: only the lock keeps the 4 * 20000 increments whole.
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        m.Lock();
        ++counter;
        m.Unlock();
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(counter, 80000);
}
