// Late-bound entry points of a real companion library, and of missing ones.
#include <gtest/gtest.h>

#include "HostRunner.h"
#include "QORMathematics/QORListValQORBaseUnknown_var.h"
#include "QORMathematics/QORZULDynamic.h"

namespace {

// Functions are bound by library and entry name, and the address found is kept in the caller's
// record, so a later load gives the same one. Failures leave the record null, and a declared
// address is returned without a lookup. The remaining tests send a request through an installed
// bridge and compare the output of a host process. Answer stands in for a loaded function when an
// address is declared.
int Answer() { return 42; }

TEST(LateBinding, LoadFindsACompanionEntryPointAndKeepsIt) {
  QORZULWhereFct record{"QORTestCompanion", "QORTestCompanion_Answer", nullptr};
  void* f = QORZULDynamic::Load(record);
  ASSERT_NE(f, nullptr);
  // Nothing checks the signature behind the void pointer, so this cast must match the companion's
  // function exactly.
  EXPECT_EQ(reinterpret_cast<int (*)()>(f)(), 42);
  EXPECT_EQ(record._Address, f);
  EXPECT_EQ(QORZULDynamic::Load(record), f);

  void* twice = QORZULDynamicFunction("QORTestCompanion", "QORTestCompanion_Twice");
  ASSERT_NE(twice, nullptr);
  EXPECT_EQ(reinterpret_cast<int (*)(int)>(twice)(21), 42);
}

TEST(LateBinding, MissingLibrariesAndEntriesGiveNullAndAreLookedUpAgain) {
  QORZULWhereFct noLibrary{"QORNoSuchCompanion", "Anything", nullptr};
  EXPECT_EQ(QORZULDynamic::Load(noLibrary), nullptr);
  EXPECT_EQ(noLibrary._Address, nullptr);
  // The record is still null after the first failure, so a repeated call cannot mistake that
  // failure for an address.
  EXPECT_EQ(QORZULDynamic::Load(noLibrary), nullptr);
  QORZULWhereFct noEntry{"QORTestCompanion", "QORTestCompanion_Missing", nullptr};
  EXPECT_EQ(QORZULDynamic::Load(noEntry), nullptr);
  QORZULWhereFct unnamed{nullptr, "QORTestCompanion_Answer", nullptr};
  EXPECT_EQ(QORZULDynamic::Load(unnamed), nullptr);
  EXPECT_EQ(QORZULDynamicFunction(nullptr, "x"), nullptr);
  EXPECT_EQ(QORZULDynamicFunction("QORTestCompanion", nullptr), nullptr);
  // A path is never a library name.
  EXPECT_EQ(QORZULDynamicFunction("../QORTestCompanion", "QORTestCompanion_Answer"), nullptr);
  // The product's companions are not installed here.
  EXPECT_EQ(QORZULDynamic::Load(QORZULDynamic::DebugJQT), nullptr);
}

TEST(LateBinding, DeclaredAddressesNeedNoLookup) {
  QORZULWhereFct record{"QORNoSuchCompanion", "Anything", nullptr};
  // A null address is refused and leaves the record open for a later declaration.
  EXPECT_FALSE(QORZULDynamic::Declare(record, nullptr));
  EXPECT_EQ(record._Address, nullptr);
  void* p = reinterpret_cast<void*>(&Answer);
  EXPECT_TRUE(QORZULDynamic::Declare(record, p));
  EXPECT_EQ(QORZULDynamic::Load(record), p);
}

struct Bridge : QORZULGeometricObjectsBridge {
  HRESULT CleanGenericData(QORListValQORBaseUnknown_var& a, QORListValQORBaseUnknown_var& b) override {
    // S_FALSE for two empty lists differs from the E_FAIL given without a bridge, so the result
    // shows who answered.
    return a.Size() + b.Size() == 0 ? S_FALSE : S_OK;
  }
};

TEST(LateBinding, CleanRequestsGoToTheInstalledBridge) {
  QORListValQORBaseUnknown_var a, b;
  EXPECT_EQ(QORZULGeometricObjectsBridge::QORZULQORechExt_CleanGenericData(a, b), E_FAIL);
  {
    Bridge bridge;
    QORZULGeometricObjectsBridge::_pGeometricObjectsBridge = &bridge;
    EXPECT_EQ(QORZULGeometricObjectsBridge::QORZULQORechExt_CleanGenericData(a, b), S_FALSE);
  }
  // Nothing here resets the pointer, so the end of the bridge's life does it. Otherwise it would
  // point to a destroyed local.
  EXPECT_EQ(QORZULGeometricObjectsBridge::_pGeometricObjectsBridge, nullptr);
}

TEST(LateBinding, LibraryRegisterCountsFirstAndRepeatedDeclarations) {
  auto r = qortest::RunHost("library_register");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "56 1 0 1\n56 2 1 1 0 1 1\n56 2 2\n") << r.out;
}

}  // namespace
