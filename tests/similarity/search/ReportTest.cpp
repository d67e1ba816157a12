// The search report: ownership of alternatives, tags, the mapping queries,
// its stream (round trips, a report reused for a second search, damaged
// copies) and its dump.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

#include "FakeRep.h"
#include "QORMathematics/QORTrdByteReader.h"
#include "QORMathematics/QORTrdReport.h"

using qortest::FakeRep;
using qortest::Map;

namespace {

// Reps of both sides, owned.
struct Sides {
  // Side 0's reps come first, then side 1's: with Sides(2, 2), owned[2] is the first rep of side
  // 1.
  std::vector<std::unique_ptr<FakeRep>> owned;
  // Borrowed pointers into owned, so a Sides must outlive the use of its reps through a report.
  QORListPtrQORTrdRep reps[2];
  Sides(int n0, int n1) {
    for (int s = 0; s < 2; ++s)
      for (int k = 1; k <= (s ? n1 : n0); ++k) {
        // The tag tells side and place: 101, 102 and so on for side 0, 201, 202 and so on for side
        // 1.
        owned.push_back(std::make_unique<FakeRep>(100 * (s + 1) + k));
        reps[s].Append(owned.back().get());
      }
  }
};

QORMathTransformation SomeMotion() {
  return QORMathTransformation(QORMathVector(1, 2, 3)) * QORMathTransformation(0.3, QORMathLine());
}

// 3 reps on side 0, 4 on side 1: 1<->2 fully, 2<~>1 partially, 3 and two
// side-1 reps unmapped.
void Fill(QORTrdReport& r, Sides& sides, double similarity) {
  // Entry k holds the partner's index on the other side, counted from 1; a negative one is a
  // partial match and 0 is none. The two maps must mirror each other: m0[1] = 2 goes with m1[2] =
  // 1, and m0[2] = -1 with m1[1] = -2.
  QORRawCollint m0 = Map({2, -1, 0}), m1 = Map({-2, 1, 0, 0});
  r.Set(SomeMotion(), similarity, sides.reps[0], sides.reps[1], m0, m1);
  r.SetRepTag();
}

// Stream allocates the buffer and leaves it to the caller, so the bytes are copied out before it
// is released with the plain operator delete.
std::vector<unsigned char> Bytes(const QORTrdReport& r) {
  unsigned char* buffer = nullptr;
  int length = -1;
  r.Stream(buffer, length);
  std::vector<unsigned char> out(buffer, buffer + length);
  ::operator delete(buffer);
  return out;
}

// A length of -2 stands for the whole vector; 0 could not, as it is itself a cut to be tested. A
// read that succeeds must also have used up every byte, or the reader and writer disagree on the
// layout.
HRESULT Read(const std::vector<unsigned char>& bytes, QORTrdReport& r, int length = -2) {
  QORTrdByteReader reader(bytes.data(), 0, length == -2 ? static_cast<int>(bytes.size()) : length);
  const HRESULT rc = r.ReadStream(reader);
  if (rc == S_OK) {
    EXPECT_EQ(reader.Position(), static_cast<int>(bytes.size()));
  }
  return rc;
}

// Copies the bytes instead of casting the pointer, so the offset needs no alignment.
int Int(const std::vector<unsigned char>& b, int at) {
  int v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

}  // namespace

TEST(TrdReport, EmptyReportStreamsAsTheFixedPart) {
  QORTrdReport r;
  EXPECT_FALSE(r.IsFullyIsometric());
  const auto bytes = Bytes(r);
  // The last 20 of the 124 bytes are five 4-byte counts, all 0 here: map entries and reps of side
  // 0, the same for side 1, then alternatives.
  ASSERT_EQ(bytes.size(), 124u);
  QORTrdReport back;
  ASSERT_EQ(Read(bytes, back), S_OK);
  EXPECT_EQ(back.GetSimilarity(), 0.0);
  EXPECT_EQ(Bytes(back), bytes);
}

TEST(TrdReport, RoundTripKeepsMapsTagsTransformationAndAlternatives) {
  Sides sides(3, 4);
  QORTrdReport r;
  Fill(r, sides, 0.75);
  QORTrdReport* alt = r.Clone();
  r.Append(alt);
  // Append takes the report over and nulls the caller's pointer, so it cannot be deleted twice.
  EXPECT_EQ(alt, nullptr);

  const auto bytes = Bytes(r);
  // Each report takes 124 bytes plus 4 for each of its 7 map entries and 7 tags, so 180. The
  // alternative is nested as a whole report: 2 * 180 = 360.
  ASSERT_EQ(bytes.size(), 360u);
  int position = 0;
  QORTrdReport back(bytes.data(), position);
  EXPECT_EQ(position, 360);
  EXPECT_EQ(back.GetSimilarity(), 0.75);
  QORMathTransformation T, U;
  r.GetTransformation(T);
  back.GetTransformation(U);
  double a[12], b[12];
  T.GetCoef(a, 12);
  U.GetCoef(b, 12);
  // Compares bit for bit: the stream must not round a coefficient.
  EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
  int f0, f1, p0, p1, n0, n1;
  back.GetMatchedFacesCount(f0, f1, p0, p1, n0, n1);
  EXPECT_EQ(std::vector<int>({f0, f1, p0, p1, n0, n1}), std::vector<int>({1, 1, 1, 1, 1, 2}));
  // Reps are not streamed: their counts come back as 0, nothing else moves.
  std::vector<unsigned char> again = Bytes(back), expected = bytes;
  // The first map's count is at 104 and its three entries end at 120, where the rep count follows.
  // Three tags, a count and four entries later comes the other, at 156. The alternative repeats
  // both 180 bytes further on, at 300 and 336.
  for (int at : {120, 156, 300, 336}) std::memset(expected.data() + at, 0, 4);
  EXPECT_EQ(Int(bytes, 120), 3);
  EXPECT_EQ(Int(bytes, 156), 4);
  EXPECT_EQ(again, expected);
  QORListPtrQORTrdReport alts;
  back.GetAlternatives(alts);
  ASSERT_EQ(alts.Size(), 1);
  EXPECT_EQ(alts[1]->GetSimilarity(), 0.75);
  delete alts[1];
}

// A report reused for a second search keeps the first search's tags; its
// stream must still carry one tag per map entry, or the reader misparses.
TEST(TrdReport, ReusedReportStaysReadable) {
  Sides first(5, 5), second(2, 3);
  QORTrdReport r;
  QORRawCollint m0 = Map({1, 2, 3, 4, 5}), m1 = Map({1, 2, 3, 4, 5});
  r.Set(QORMathTransformation(), 1.0, first.reps[0], first.reps[1], m0, m1);
  r.SetRepTag();
  // Smaller than the first search on both sides, so the kept tags outnumber the map entries.
  QORRawCollint k0 = Map({2, 0}), k1 = Map({0, 1, 0});
  r.Set(SomeMotion(), 0.5, second.reps[0], second.reps[1], k0, k1);
  r.SetRepTag();  // keeps the five tags of each side

  QORTrdReport* alt = r.Clone();
  r.Append(alt);
  const auto bytes = Bytes(r);
  // The second maps have 2 + 3 = 5 entries, each with 4 bytes of index and 4 of tag. Writing all
  // ten kept tags would make each report 20 bytes longer.
  EXPECT_EQ(bytes.size(), 2u * (124 + 8 * 5));
  QORTrdReport back;
  ASSERT_EQ(Read(bytes, back), S_OK);
  QORListPtrQORTrdReport alts;
  back.GetAlternatives(alts);
  ASSERT_EQ(alts.Size(), 1);
  EXPECT_EQ(alts[1]->GetSimilarity(), 0.5);
  delete alts[1];
  std::ostringstream dump;
  r.Dump(&dump);  // tags indexed by map position must not stop the process
  EXPECT_NE(dump.str().find("[0][1] 101\t<->\t[1][2] 202"), std::string::npos) << dump.str();
}

TEST(TrdReport, DamagedCopiesAreRefusedAndLeaveTheReportAsItWas) {
  Sides sides(3, 4);
  QORTrdReport r;
  Fill(r, sides, 0.75);
  QORTrdReport* alt = r.Clone();
  r.Append(alt);
  const auto bytes = Bytes(r);

  QORTrdReport target;
  // The target's 0.25 differs from the 0.75 in the bytes, so a refused read that had already
  // stored something would show.
  Fill(target, sides, 0.25);
  for (int cut = 0; cut < static_cast<int>(bytes.size()); ++cut) {
    ASSERT_EQ(Read(bytes, target, cut), E_FAIL) << cut;
    ASSERT_EQ(target.GetSimilarity(), 0.25);
  }
  // Counts the remaining bytes cannot hold, and alternatives nested past
  // the limit (each level a whole 124-byte report announcing one more).
  auto huge = bytes;
  // Makes the first map's count 0x7f7f7f7f, which is positive, so a check for negative counts
  // alone would let it through.
  std::memset(huge.data() + 104, 0x7f, 4);
  EXPECT_EQ(Read(huge, target), E_FAIL);
  std::vector<unsigned char> deep;
  // Builds kMaxStreamDepth + 1 nested reports, one more than is accepted. In an empty report byte
  // 120 is the low byte of the alternatives count, and the innermost announces none.
  for (int level = 0; level <= QORTrdReport::kMaxStreamDepth; ++level) {
    std::vector<unsigned char> one = Bytes(QORTrdReport());
    one[120] = level < QORTrdReport::kMaxStreamDepth ? 1 : 0;
    deep.insert(deep.end(), one.begin(), one.end());
  }
  EXPECT_EQ(Read(deep, target), E_FAIL);
  // Drops the innermost report. The next line clears the alternatives count in the last four bytes
  // of the new innermost one, which leaves exactly the permitted depth.
  deep.resize(deep.size() - 124);
  deep[deep.size() - 4] = 0;
  EXPECT_EQ(Read(deep, target), S_OK);
}

TEST(TrdReport, OwnershipCloneAndTags) {
  Sides sides(3, 4);
  QORTrdReport r;
  Fill(r, sides, 1.0);
  for (int i = 0; i < 2; ++i) {
    QORTrdReport* alt = r.Clone();
    r.Append(alt);
  }
  // r has two alternatives by now, yet its clone carries none. That is why appending a report's
  // own clone does not nest deeper each time.
  std::unique_ptr<QORTrdReport> clone(r.Clone());
  QORListPtrQORTrdReport none;
  clone->GetAlternatives(none);
  EXPECT_EQ(none.Size(), 0);

  // Must be copied before GetAlternatives empties r, as the checks below expect the copy to have
  // both alternatives.
  QORTrdReport copy(r);
  QORListPtrQORTrdReport alts, again;
  r.GetAlternatives(alts);
  r.GetAlternatives(again);
  EXPECT_EQ(alts.Size(), 2);
  // The first call handed the alternatives over to the caller, so a second finds none.
  EXPECT_EQ(again.Size(), 0);
  for (int i = 1; i <= alts.Size(); ++i) delete alts[i];

  // Filled tags stay; assignment replaces the alternatives by deep copies.
  sides.owned[0]->tag = 999;
  // The rep's tag is 999 by now, but the copy already has 101 and must keep it.
  copy.SetRepTag();
  std::ostringstream dump;
  copy.Dump(&dump);
  EXPECT_NE(dump.str().find("RepTag[0]=[1]101, [2]102, [3]103, "), std::string::npos);
  QORTrdReport assigned;
  assigned = copy;
  assigned.GetAlternatives(alts);
  // alts still held the two pointers deleted above, so 2 and not 4 shows that the call replaces
  // the list's content.
  EXPECT_EQ(alts.Size(), 2);
  for (int i = 1; i <= alts.Size(); ++i) delete alts[i];
}

TEST(TrdReport, MappingQueries) {
  Sides sides(3, 4);
  QORTrdReport r;
  Fill(r, sides, 1.0);
  QORListPtrQORTrdRep f0, f1, p0, p1, n0, n1;
  EXPECT_EQ(r.GetFullyMappedRep(f0, f1), S_OK);
  r.GetPartiallyMappedRep(p0, p1);
  r.GetNotMappedRep(n0, n1);
  auto rep = [&](int s, int k) { return sides.reps[s][k]; };
  ASSERT_EQ(f0.Size(), 1);
  EXPECT_EQ(f0[1], rep(0, 1));
  // The two lists run in parallel: the same index in f0 and f1 is one pair.
  EXPECT_EQ(f1[1], rep(1, 2));
  ASSERT_EQ(p0.Size(), 1);
  EXPECT_EQ(p0[1], rep(0, 2));
  EXPECT_EQ(p1[1], rep(1, 1));
  ASSERT_EQ(n0.Size(), 1);
  EXPECT_EQ(n0[1], rep(0, 3));
  ASSERT_EQ(n1.Size(), 2);
  EXPECT_EQ(n1[1], rep(1, 3));

  int m0, c0, m1, c1;
  r.GetMatchedFacesCount(m0, c0, m1, c1);
  // Here the counts are matched and total for each side: 1 of 3 and 1 of 4. Partial matches are
  // left out.
  EXPECT_EQ(std::vector<int>({m0, c0, m1, c1}), std::vector<int>({1, 3, 1, 4}));
  EXPECT_FALSE(r.IsFullyIsometric());

  // Partial pairs count as unmatched.
  QORListPtrQORTrdRep un[2];
  r.GetUnMatchedReps(un);
  // Side 0 leaves reps 2 and 3, side 1 leaves 1, 3 and 4. Locate gives 0 for a rep that is not in
  // the list.
  EXPECT_EQ(un[0].Size(), 2);
  EXPECT_EQ(un[0].Locate(rep(0, 1)), 0);
  EXPECT_EQ(un[1].Size(), 3);
  EXPECT_EQ(un[1].Locate(rep(1, 2)), 0);

  QORListPtrQORTrdReport reports;
  reports.Append(&r);
  reports.Append(nullptr);
  reports.Append(&r);
  QORRawCollint out;
  QORTrdReport::GetMappedIndexes(reports, 1, out);
  // Seed 1 maps to 2 in both listed reports, and the null between them adds no entry.
  EXPECT_EQ(out == Map({2, 2}), 1);
  QORTrdReport::GetMappedIndexes(reports, 2, out);  // partial: not a used seed
  // Entry 2 is -1, so nothing is added. The call also does not clear out, which still holds the
  // two earlier indexes.
  EXPECT_EQ(out.Size(), 2);

  // A report read back has maps but no reps: the queries see no reps.
  int position = 0;
  const auto bytes = Bytes(r);
  QORTrdReport back(bytes.data(), position);
  QORListPtrQORTrdRep none[2];
  back.GetUnMatchedReps(none);
  EXPECT_EQ(none[0].Size() + none[1].Size(), 0);
}

TEST(TrdReport, DumpWarnsOfARepMappedTwiceAndColoursTheReps) {
  Sides sides(2, 2);
  QORTrdReport r;
  // Both reps of side 0 claim rep 2 of side 1, while m1 gives it only one partner. The maps
  // disagree on purpose, to bring about the warning.
  QORRawCollint m0 = Map({2, 2}), m1 = Map({0, 1});
  r.Set(QORMathTransformation(), 1.0, sides.reps[0], sides.reps[1], m0, m1);
  r.SetRepTag();
  std::ostringstream os;
  r.Dump(&os);
  const std::string text = os.str();
  // The counts follow each side's own map, so side 0 has two fully mapped reps and side 1 only
  // one.
  EXPECT_EQ(text.rfind("Similarity=1\nnbFullyMapped / nbPartiallyMapped / nbNotMapped :\n  [0] 2 / 0 / 0\n"
                       "  [1] 1 / 0 / 1\n\nTransformation=",
                       0),
            0u)
      << text;
  EXPECT_NE(text.find("[0][1] 101\t<->\t[1][2] 202\n[0][2] 102\t<->\t[1][2] 202\t# WARNING # [1][2]202 was "
                      "already mapped !\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("-------------------- NotMapped[1] = 1 --------------------\n[1][1] 201, \n"), std::string::npos);
  EXPECT_EQ(sides.owned[0]->colour, std::vector<int>({0, 15, 0}));
  // owned[2] is rep 201, left unmapped, and owned[3] is rep 202, mapped twice; each case has its
  // own colour, different from that of a rep mapped once.
  EXPECT_EQ(sides.owned[2]->colour, std::vector<int>({15, 7, 0}));
  EXPECT_EQ(sides.owned[3]->colour, std::vector<int>({0, 15, 7}));
}
