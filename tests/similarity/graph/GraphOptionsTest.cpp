// Graph search options: the record of every version, cut records, the box,
// the faces and the dump.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <vector>

#include "QORMathematics/QORTrdByteReader.h"
#include "QORMathematics/QORVGraphOptions.h"

namespace {

using Bytes = std::vector<unsigned char>;

// In stream order: over-constrained, alternative, relax, grow, local.
Bytes Switches(const QORVGraphOptions& o) {
  return {o.GetAllowOverConstrainedInstance(), o.GetAllowFindingAlternativeMapping(), o.GetRelaxLinkCheck(),
          o.GetDeactivateGrowInstance(), o.GetLocalSearchOnly()};
}

TEST(GraphOptions, StreamsVersionFourAndReadsItBack) {
  unsigned char* buffer = nullptr;
  int length = 0;
  QORVGraphOptionsDefault.Stream(buffer, length);
  // A record is the version in two bytes, low byte first, then one byte per switch: 7 bytes for
  // version 4.
  EXPECT_EQ(Bytes(buffer, buffer + length), (Bytes{4, 0, 0, 0, 0, 0, 0}));
  // Stream allocates the buffer, and the caller releases it with free.
  std::free(buffer);

  // Each switch lands in its own byte.
  const QORVGraphOptions set(1, 0, 1, 0, 1);  // over-constrained, alternative, local
  set.Stream(buffer, length);
  ASSERT_EQ(length, 7);
  EXPECT_EQ(Bytes(buffer, buffer + length), (Bytes{4, 0, 1, 1, 0, 0, 1}));
  // The reading constructor starts at pos and moves it past the record.
  int pos = 0;
  const QORVGraphOptions back(buffer, pos);
  EXPECT_EQ(pos, 7);
  EXPECT_EQ(Switches(back), Switches(set));
  std::free(buffer);
}

TEST(GraphOptions, EachVersionReadsItsOwnSwitches) {
  struct Case {
    Bytes stream;
    int advance;
    Bytes switches;
  };
  // Each row holds the record, the bytes consumed and the switches expected. Versions 1 to 4 own
  // 1, 3, 4 and 5 switches; a 9 marks a byte that the version must leave alone. Version 1 thus
  // advances 2 + 1 = 3. An unknown version consumes its two version bytes and leaves the switches
  // off.
  const Case cases[] = {
      {{1, 0, 1, 9, 9, 9, 9}, 3, {1, 0, 0, 0, 0}},
      {{2, 0, 1, 1, 1, 9, 9}, 5, {1, 1, 1, 0, 0}},
      {{3, 0, 1, 0, 1, 1, 9}, 6, {1, 0, 1, 1, 0}},
      {{4, 0, 0, 1, 0, 1, 1}, 7, {0, 1, 0, 1, 1}},
      {{0, 0, 1, 1, 1, 1, 1}, 2, {0, 0, 0, 0, 0}},
      {{5, 0, 1, 1, 1, 1, 1}, 2, {0, 0, 0, 0, 0}},
      {{0xFF, 0xFF, 1, 1, 1, 1, 1}, 2, {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    int pos = 0;
    const QORVGraphOptions o(c.stream.data(), pos);
    EXPECT_EQ(pos, c.advance) << int(c.stream[0]);
    EXPECT_EQ(Switches(o), c.switches) << int(c.stream[0]);
  }
}

TEST(GraphOptions, CutRecordFailsAndChangesNothing) {
  // Version 4 with two of its five switches. Both are 1 where the options hold 0, so storing them
  // before the failure would show.
  const Bytes cut{4, 0, 1, 1};
  QORVGraphOptions o(0, 1, 0, 1, 0);
  QORTrdByteReader reader(cut.data(), 0, static_cast<int>(cut.size()));
  EXPECT_EQ(o.ReadStream(reader), E_FAIL);
  EXPECT_EQ(Switches(o), (Bytes{0, 0, 1, 1, 0}));
}

TEST(GraphOptions, BoxGrowsByATenthAndEmptyStaysEmpty) {
  QORVGraphOptions o;
  EXPECT_TRUE(o.GetLocalSearchBoxForInstance().IsEmpty());
  o.SetLocalSearchBoxForInstance(QORMathBox(0, 1, 0, 1, 0, 1));
  double x0, x1, y0, y1, z0, z1;
  ASSERT_EQ(o.GetLocalSearchBoxForInstance().GetLimits(x0, x1, y0, y1, z0, z1), S_OK);
  // The getter returns the enlarged box: each side of the unit box has moved outwards by 0.1.
  EXPECT_DOUBLE_EQ(x0, -0.1);
  EXPECT_DOUBLE_EQ(y0, -0.1);
  EXPECT_DOUBLE_EQ(z0, -0.1);
  EXPECT_DOUBLE_EQ(x1, 1.1);
  EXPECT_DOUBLE_EQ(y1, 1.1);
  EXPECT_DOUBLE_EQ(z1, 1.1);
  // Copies keep the box and the faces.
  QORRawCollPV face;
  // The address serves only as a distinct pointer value.
  face.Append(&x0);
  o.SetFacesForReuse(face);
  const QORVGraphOptions copy(o);
  EXPECT_FALSE(copy.GetLocalSearchBoxForInstance().IsEmpty());
  QORRawCollPV faces;
  copy.GetFacesForReuse(faces);
  EXPECT_EQ(faces.Size(), 1);

  // An empty box replaces the earlier one and is not enlarged into a valid box.
  o.SetLocalSearchBoxForInstance(QORMathBox());
  EXPECT_TRUE(o.GetLocalSearchBoxForInstance().IsEmpty());
}

TEST(GraphOptions, FacesAccumulate) {
  int a = 0, b = 0;
  QORVGraphOptions o;
  QORRawCollPV one, two;
  one.Append(&a);
  two.Append(&b);
  o.SetFacesForReuse(one);
  o.SetFacesForReuse(two);
  QORRawCollPV out;
  out.Append(nullptr);  // not emptied by the getter
  o.GetFacesForReuse(out);
  ASSERT_EQ(out.Size(), 3);
  // The collection counts from 1, so the null is out[1] and the faces follow in the order they
  // were set.
  EXPECT_EQ(out[2], &a);
  EXPECT_EQ(out[3], &b);
}

TEST(GraphOptions, DumpNamesTheFiveSwitchesInOrder) {
  std::ostringstream os;
  QORVGraphOptionsDefault.Dump(&os);
  // Each entry ends with a space, the last one included.
  EXPECT_EQ(os.str(),
            "AllowOverConstrainedInstance=F AllowFindingAlternativeMapping=F RelaxLinkCheck=F "
            "DeactivateGrowInstance=F SearchInLocalAreaOnly=F ");
  std::ostringstream on;
  QORVGraphOptions(0, 0, 0, 0, 1).Dump(&on);
  EXPECT_NE(on.str().find("SearchInLocalAreaOnly=T "), std::string::npos);
}

}  // namespace
