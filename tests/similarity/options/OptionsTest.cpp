// Search options and turned-shape options: presets, records of every
// version, damaged records, dumps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "QORMathematics/QORIsTurnedOptions.h"
#include "QORMathematics/QORTrdByteReader.h"
#include "QORMathematics/QORTrdOptions.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Field order: isometry, translation, positive, negative, with invariant,
// best, full check, partial, tolerant.
Bytes Fields(const QORTrdOptions& o) {
  // Position matters to the callers: index 1 is translation and 8 tolerance, the two that the
  // short form drops, and index 4 is the invariant switch.
  return {o.GetOnlyIsometry(),      o.GetOnlyTranslation(), o.GetOnlyPositiveSimilarity(),
          o.GetOnlyNegativeSimilarity(), o.GetOnlyWithInvariant(), o.GetBestSimilarity(),
          o.GetFullGeometryCheck(),  o.GetPartialSearch(),   o.GetTolerantMode()};
}

Bytes Write(const QORTrdOptions& o, unsigned char shortForm) {
  unsigned char* buffer = nullptr;
  int length = -1;
  // Stream allocates the buffer and hands it over through its reference arguments; the caller
  // copies what it needs and releases it with ::operator delete.
  o.Stream(buffer, length, shortForm);
  Bytes b(buffer, buffer + length);
  ::operator delete(buffer);
  return b;
}

TEST(TrdOptions, PresetsHoldTheirNineSwitches) {
  struct Case {
    const QORTrdOptions& options;
    Bytes fields;
  };
  const Case cases[] = {
      {QORTrdOptionsDefault, {0, 0, 0, 0, 0, 1, 1, 0, 0}},
      {QORTrdOptionsOnlyIdentity, {1, 1, 1, 0, 1, 0, 1, 0, 0}},
      {QORTrdOptionsOnlyTranslation, {1, 1, 1, 0, 0, 0, 1, 0, 0}},
      {QORTrdOptionsOnlyIsometry, {1, 0, 0, 0, 0, 1, 1, 0, 0}},
      {QORTrdOptionsOnlyPositiveSimilarity, {0, 0, 1, 0, 0, 1, 1, 0, 0}},
      {QORTrdOptionsOnlyNegativeSimilarity, {0, 0, 0, 1, 0, 1, 1, 0, 0}},
      {QORTrdOptionsOnlyPositiveIsometry, {1, 0, 1, 0, 0, 1, 1, 0, 0}},
      {QORTrdOptionsOnlyNegativeIsometry, {1, 0, 0, 1, 0, 1, 1, 0, 0}},
      {QORTrdOptionsOnlyMirror, {1, 0, 0, 1, 1, 1, 1, 0, 0}},
  };
  EXPECT_EQ(Fields(QORTrdOptions()), cases[0].fields);
  for (const Case& c : cases) {
    EXPECT_EQ(Fields(c.options), c.fields);
    // Both forms read back; the short one loses translation and tolerance.
    for (unsigned char shortForm : {0, 1}) {
      const Bytes b = Write(c.options, shortForm);
      // The long form is 2 version bytes and 9 switches, the short one 7 switches with no version,
      // so the reader must be told which form it gets.
      ASSERT_EQ(b.size(), shortForm ? 7u : 11u);
      int pos = 0;
      const QORTrdOptions back(b.data(), pos, shortForm);
      EXPECT_EQ(pos, static_cast<int>(b.size()));
      Bytes expected = c.fields;
      if (shortForm) expected[1] = expected[8] = 0;
      EXPECT_EQ(Fields(back), expected);
    }
  }
  // Every switch through its setter, the ninth through the constructor.
  QORTrdOptions all(1, 1, 1, 1, 1, 1, 1, 1, 1);
  // All switches start at 1, so a setter that clears nothing leaves a 1 behind; the invariant
  // switch is not set here and keeps the constructor's 1.
  all.SetOnlyIsometry(0);
  all.SetOnlyTranslation(0);
  all.SetOnlyPositiveSimilarity(0);
  all.SetOnlyNegativeSimilarity(0);
  all.SetBestSimilarity(0);
  all.SetFullGeometryCheck(0);
  all.SetPartialSearch(0);
  all.SetTolerantMode(0);
  EXPECT_EQ(Fields(all), (Bytes{0, 0, 0, 0, 1, 0, 0, 0, 0}));
}

TEST(TrdOptions, RecordBytesAndOlderVersions) {
  // Record order is not Fields order: version, low byte first, then isometry, positive, negative,
  // with invariant, best, full check, partial, and only then translation and tolerance. Version 0
  // stops after partial and version 1 after translation; the absent switches read as 0.
  EXPECT_EQ(Write(QORTrdOptionsOnlyMirror, 0), (Bytes{2, 0, 1, 0, 1, 1, 1, 1, 0, 0, 0}));
  EXPECT_EQ(Write(QORTrdOptionsOnlyMirror, 1), (Bytes{1, 0, 1, 1, 1, 1, 0}));

  struct Case {
    Bytes record;
    Bytes fields;
  };
  const Case cases[] = {
      {{1, 0, 1, 0, 0, 0, 1, 1, 0, 1}, {1, 1, 0, 0, 0, 1, 1, 0, 0}},           // version 1
      {{0, 0, 0, 1, 1, 0, 0, 0, 1}, {0, 0, 1, 1, 0, 0, 0, 1, 0}},              // version 0
      {{7, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1}, {0, 1, 0, 0, 0, 0, 0, 0, 1}},        // later: as 2
      {{0xFF, 0xFF, 1, 1, 1, 1, 1, 1, 1}, {1, 0, 1, 1, 1, 1, 1, 1, 0}},        // negative: as 0
  };
  for (const Case& c : cases) {
    int pos = 0;
    // This constructor takes no length and so relies on a complete record; pos moves by what the
    // version implies, 9 bytes for 0, 10 for 1 and 11 for 2 or later.
    const QORTrdOptions o(c.record.data(), pos, 0);
    EXPECT_EQ(pos, static_cast<int>(c.record.size()));
    EXPECT_EQ(Fields(o), c.fields);
    // Any cut of the record is refused and leaves the options alone.
    for (size_t cut = 0; cut < c.record.size(); ++cut) {
      // The starting preset differs from each of the four records, so switches stored before the
      // read failed would show.
      QORTrdOptions keep(QORTrdOptionsOnlyMirror);
      QORTrdByteReader r(c.record.data(), 0, static_cast<int>(cut));
      EXPECT_EQ(keep.ReadStream(r, 0), E_FAIL);
      EXPECT_EQ(Fields(keep), Fields(QORTrdOptionsOnlyMirror));
    }
  }
  const Bytes shortRecord = {1, 0, 0, 0, 0, 0, 0};
  QORTrdOptions s;
  // Six bytes are one too few for the short form; after the failure the same object still takes
  // the whole record.
  QORTrdByteReader r(shortRecord.data(), 0, 6);
  EXPECT_EQ(s.ReadStream(r, 1), E_FAIL);
  QORTrdByteReader whole(shortRecord.data(), 0, 7);
  EXPECT_EQ(s.ReadStream(whole, 1), S_OK);
  EXPECT_EQ(s.GetOnlyIsometry(), 1);
}

TEST(TrdOptions, DumpWritesEachSwitchAsTOrF) {
  std::ostringstream os;
  QORTrdOptionsDefault.Dump(&os);
  EXPECT_EQ(os.str(),
            "OnlyIsometry=F, OnlyTranslation=F, OnlyPositiveSimilarity=F, OnlyNegativeSimilarity=F, "
            "OnlyWithInvariant=F, BestSimilarity=T, FullGeometryCheck=T, PartialSearch=F, TolerantMode=F");
}

TEST(IsTurnedOptions, RecordDefaultsAndDump) {
  struct Case {
    unsigned char disks;
    short convexity;
    Bytes record;
    // Convexity is stored as its low byte and read back unsigned: -1 becomes 0xFF and returns as
    // 255, 0x1234 returns as 0x34. The dump names 0 No and 1 Convex, and the other two values here
    // Concave.
    short back;
    const char* dump;
  };
  const Case cases[] = {
      {1, 0, {1, 0, 1, 0}, 0, "IncludeDisks=T, RestrictToConvexity=No"},
      {0, 1, {1, 0, 0, 1}, 1, "IncludeDisks=F, RestrictToConvexity=Convex"},
      {1, -1, {1, 0, 1, 0xFF}, 255, "IncludeDisks=T, RestrictToConvexity=Concave"},
      {2, 0x1234, {1, 0, 2, 0x34}, 0x34, "IncludeDisks=T, RestrictToConvexity=Concave"},
  };
  EXPECT_EQ(QORIsTurnedOptionsDefault.GetIncludeDisks(), 1);
  EXPECT_EQ(QORIsTurnedOptionsDefault.GetRestrictToConvexity(), 0);
  for (const Case& c : cases) {
    QORIsTurnedOptions o;
    o.SetIncludeDisks(c.disks);
    o.SetRestrictToConvexity(c.convexity);
    unsigned char* buffer = nullptr;
    int length = 0;
    o.Stream(buffer, length);
    ASSERT_EQ(length, 4);
    EXPECT_EQ(Bytes(buffer, buffer + 4), c.record);
    // This buffer goes back through free, unlike the one from QORTrdOptions::Stream; the release
    // must match the allocation.
    std::free(buffer);

    Bytes record = c.record;
    record[0] = 0x39;  // the version is not looked at
    record[1] = 0x80;
    int pos = 0;
    const QORIsTurnedOptions back(record.data(), pos);
    EXPECT_EQ(pos, 4);
    // The disks byte is kept as given, so 2 comes back as 2 although the dump shows only T.
    EXPECT_EQ(back.GetIncludeDisks(), c.disks);
    EXPECT_EQ(back.GetRestrictToConvexity(), c.back);
    std::ostringstream os;
    back.Dump(&os);
    EXPECT_EQ(os.str(), c.dump);
    for (int cut = 0; cut < 4; ++cut) {
      // At cut 3 the disks byte can be read and only convexity is missing; keep must still hold 0,
      // which tells for the records with 1 or 2 there.
      QORIsTurnedOptions keep(0, 1);
      QORTrdByteReader r(record.data(), 0, cut);
      EXPECT_EQ(keep.ReadStream(r), E_FAIL);
      EXPECT_EQ(keep.GetIncludeDisks(), 0);
      EXPECT_EQ(keep.GetRestrictToConvexity(), 1);
    }
  }
}

}  // namespace
