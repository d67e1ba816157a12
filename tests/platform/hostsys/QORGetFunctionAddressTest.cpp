#include <gtest/gtest.h>

#include <filesystem>

#include "HostRunner.h"
#include "platform/hostsys/QORGetFunctionAddress.h"
#include "platform/os/QOROwnModule.h"

namespace fs = std::filesystem;

TEST(QORGetFunctionAddress, FindsTheEntryPointOfARealCompanion) {
  QORFunctionHandle* h =
      QORGetFunctionAddress("QORTestCompanion", "QORTestCompanion_Twice", nullptr, 0, 1, 0);
  ASSERT_NE(h, nullptr);
  ASSERT_NE(h->address, nullptr);
  EXPECT_EQ(reinterpret_cast<int (*)(int)>(h->address)(21), 42);
  // The handle's first word is the address, and equal lookups share it.
  EXPECT_EQ(*reinterpret_cast<void**>(h), h->address);
  EXPECT_EQ(QORGetFunctionAddress("QORTestCompanion", "QORTestCompanion_Twice", nullptr, -1, 1, 0), h);
}

TEST(QORGetFunctionAddress, MissingLibraryEntryOrNameGivesNull) {
  EXPECT_EQ(QORGetFunctionAddress("QORNoSuchCompanion", "Anything", nullptr, 0, 1, 0), nullptr);
  EXPECT_EQ(QORGetFunctionAddress("QORTestCompanion", "QORNoSuchEntry", nullptr, 0, 1, 0), nullptr);
  EXPECT_EQ(QORGetFunctionAddress(nullptr, "QORTestCompanion_Answer", nullptr, 0, 1, 0), nullptr);
  EXPECT_EQ(QORGetFunctionAddress("QORTestCompanion", nullptr, nullptr, 0, 1, 0), nullptr);
  EXPECT_EQ(QORGetFunctionAddress("QORTestCompanion", "", nullptr, 0, 1, 0), nullptr);
  // A missing entry point is looked up again, not remembered as missing.
  EXPECT_NE(QORGetFunctionAddress("QORTestCompanion", "QORTestCompanion_Answer", nullptr, 0, 1, 0),
            nullptr);
}

TEST(QORGetFunctionAddress, NamesHoldingAPathAreRefused) {
  std::string bin = qortest::BinDir();
  for (const std::string& name :
       {bin + "/libQORTestCompanion.so", std::string("../bin/QORTestCompanion"),
        std::string("./QORTestCompanion"), std::string(".QORTestCompanion"),
        std::string("QOR/TestCompanion"), std::string("QORTest..Companion")})
    EXPECT_EQ(QORGetFunctionAddress(name.c_str(), "QORTestCompanion_Answer", nullptr, 0, 1, 0),
              nullptr)
        << name;
}

TEST(QORGetFunctionAddress, OwnDirectoryIsWhereTheBinariesAre) {
  EXPECT_EQ(fs::canonical(qor::os::OwnModuleDirectory()), fs::canonical(qortest::BinDir()));
}

// A companion that the loader could find through its search path or the work
// directory, but that is not beside the library, must stay unfound.
TEST(QORGetFunctionAddress, NeverUsesTheLoaderSearchPathOrWorkDirectory) {
  std::string dir = qortest::MakeTempDir("latebind");
  fs::copy_file(qortest::BinDir() + "/libQORTestCompanion.so", dir + "/libQORElsewhere.so");
  qortest::HostOptions o;
  o.env["LD_LIBRARY_PATH"] = dir;
  o.workDir = dir;
  auto r = qortest::RunHost("late_bind", {"QORElsewhere"}, o);
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_EQ(r.out, "missing\n");

  r = qortest::RunHost("late_bind", {"QORTestCompanion"}, o);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "answer 42\n");
  fs::remove_all(dir);
}

#include <thread>
#include <vector>

// Companions are looked up from many threads at once (the task runner's
// entry points, the debug hooks): all must get the one shared handle.
TEST(QORGetFunctionAddress, ConcurrentLookupsShareOneHandle) {
  std::vector<QORFunctionHandle*> got(8, nullptr);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&got, t] {
      for (int i = 0; i < 50; ++i)
        got[t] = QORGetFunctionAddress("QORTestCompanion", "QORTestCompanion_Answer", nullptr, 0, 1, 0);
    });
  for (auto& th : threads) th.join();
  for (QORFunctionHandle* h : got) {
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h, got[0]);
  }
}
