// The shape signature: its stream with and without dictionary and
// compression, damaged and short-restoring copies, the obsolete forms, and
// the similarity of two signatures.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <vector>

#include "../search/BodyFaces.h"
#include "QORMathematics/QORError.h"
#include "QORMathematics/QORSoftwareConfiguration.h"
#include "QORMathematics/QORTrdOptions.h"
#include "QORMathematics/QORTrdReport.h"
#include "QORMathematics/QORTrdSSet.h"
#include "platform/compress/QORSysCompress.h"

using qortest::Body;
using Bytes = std::vector<unsigned char>;

namespace {

// Stream allocates the buffer with new[] and leaves it to the caller, so the bytes are copied into
// a vector before the delete[]. Every byte comparison in these tests goes through this copy.
Bytes Write(QORTrdSSet& s, int level) {
  unsigned char* buffer = nullptr;
  int length = -1;
  EXPECT_EQ(s.Stream(buffer, length, level), S_OK);
  Bytes out(buffer, buffer + length);
  delete[] buffer;
  return out;
}

// The header's integers sit at odd offsets such as 1, 13 and 17, so they are copied out with
// memcpy instead of being read through a cast pointer. The caller must keep at + 4 within the
// vector.
int Int(const Bytes& b, int at) {
  int v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

void PutInt(Bytes& b, int at, int v) { std::memcpy(b.data() + at, &v, 4); }

QORSoftwareConfiguration config;

}  // namespace

TEST(TrdSignature, EmptySignaturesHaveTheFixedLayout) {
  QORTrdDic* none = nullptr;
  // The header takes 21 bytes: the form byte, the set count at 1, the scale at 5, the raw payload
  // length at 13 (0 when nothing is compressed) and one more integer at 17.
  QORTrdSSet plain(2.5, QORListPtrQORTrdSet(), none);
  const Bytes b = Write(plain, 6);  // nothing to compress
  ASSERT_EQ(b.size(), 21u);
  EXPECT_EQ(b[0], 3);
  double scale;
  std::memcpy(&scale, b.data() + 5, 8);
  EXPECT_EQ(scale, 2.5);
  // The OR is 0 only if all three integers are 0, so one check covers them.
  EXPECT_EQ(Int(b, 1) | Int(b, 13) | Int(b, 17), 0);

  QORTrdDic* dic = new QORTrdDic;
  // The constructor takes the dictionary pointer by reference, takes the object over and nulls the
  // caller's pointer. Deleting dic here afterwards would do nothing.
  QORTrdSSet indexed(1.0, QORListPtrQORTrdSet(), dic);
  EXPECT_EQ(dic, nullptr);
  const Bytes v4 = Write(indexed, 0);
  // The form byte becomes 4 when a dictionary is present. The 8 extra bytes are its empty record,
  // two counts of 0, hence 21 + 8 = 29.
  ASSERT_EQ(v4.size(), 29u);
  EXPECT_EQ(v4[0], 4);
  const Bytes packed = Write(indexed, 9);
  // The raw length counts only what follows the header, here the 8 bytes of the empty dictionary
  // record.
  EXPECT_EQ(Int(packed, 13), 8);
  // With 1 as second argument the constructor takes the array over and nulls p, so it needs an
  // array of its own from new[]; the vector's memory could not be given away.
  unsigned char* p = new unsigned char[packed.size()];
  std::memcpy(p, packed.data(), packed.size());
  QORTrdSSet back(p, 1);
  EXPECT_EQ(p, nullptr);
  ASSERT_NE(back.GetDictionary(), nullptr);
  EXPECT_EQ(Write(back, 0), v4);
}

TEST(TrdSignature, BodyRoundTripsPlainIndexedAndCompressed) {
  Body body;
  qortest::MakeBody(body);
  for (bool indexed : {false, true}) {
    auto s = qortest::Signature(body, 10.0, indexed);
    const Bytes plain = Write(*s, 0);
    EXPECT_EQ(Int(plain, 13), 0);
    // The call still succeeds, and the bytes equal those of level 0, raw length 0 included.
    EXPECT_EQ(Write(*s, 10), plain);  // a level the compressor refuses: stored as it is
    const Bytes packed = Write(*s, 6);
    EXPECT_EQ(Int(packed, 13), static_cast<int>(plain.size()) - 21);
    EXPECT_LT(packed.size(), plain.size());
    for (const Bytes* b : {&plain, &packed}) {
      QORTrdDic* none = nullptr;
      // The target starts with scale 0 and no dictionary, so the 10.0 and the dictionary found
      // below can only come from the stream.
      QORTrdSSet back(0.0, QORListPtrQORTrdSet(), none);
      ASSERT_EQ(back.ReadStream(b->data(), static_cast<int>(b->size())), S_OK);
      EXPECT_EQ(back.GetSets().Size(), 4);
      EXPECT_EQ(back.GetScale(), 10.0);
      EXPECT_EQ(back.GetDictionary() != nullptr, indexed);
      // Both copies are written again at level 0, so the plain and the compressed form are held
      // against the same bytes and the compressor's own output is never compared.
      EXPECT_EQ(Write(back, 0), plain) << indexed;
    }
  }
}

TEST(TrdSignature, DamagedCopiesGiveAnEmptySignature) {
  Body body;
  qortest::MakeBody(body);
  auto s = qortest::Signature(body, 10.0, true);
  const Bytes plain = Write(*s, 0), packed = Write(*s, 6);
  auto refused = [&body](const Bytes& b, int length) {
    QORTrdDic* none = nullptr;
    // The target starts with real sets. Finding none afterwards shows that a refused read empties
    // the signature and doesn't leave the old contents in place.
    QORTrdSSet target(1.0, qortest::FaceSets(body), none);
    const HRESULT rc = target.ReadStream(b.data(), length);
    EXPECT_EQ(target.GetSets().Size(), 0);
    EXPECT_EQ(target.GetDictionary(), nullptr);
    return rc == E_FAIL;
  };
  // Cuts at 0, 7 and 14 fall inside the 21-byte header and the later ones in the payload. Each cut
  // stays below the full size, so none of these streams is complete.
  for (const Bytes* b : {&plain, &packed})
    for (int cut = 0; cut < static_cast<int>(b->size()); cut += 7) EXPECT_TRUE(refused(*b, cut)) << cut;

  // A stored raw length larger than what the payload restores to: the sets
  // would be read from bytes nobody wrote.
  Bytes longer = packed;
  PutInt(longer, 13, Int(packed, 13) + 16);
  EXPECT_TRUE(refused(longer, static_cast<int>(longer.size())));
  Bytes shorter = packed;
  // One byte too few is refused as well: the raw length must match the restored size exactly, not
  // just bound it.
  PutInt(shorter, 13, Int(packed, 13) - 1);
  EXPECT_TRUE(refused(shorter, static_cast<int>(shorter.size())));
  // Restored to the right length but with a set count the payload does not
  // hold, and one with bytes left over.
  Bytes count = plain;
  // The stream holds four sets. With a count of 3 the bytes of the fourth remain unread, and
  // leftover bytes count as damage.
  PutInt(count, 1, 3);
  EXPECT_TRUE(refused(count, static_cast<int>(count.size())));
  // A raw length no deflate stream of that size can restore to is refused
  // before anything is allocated for it.
  Bytes bomb = packed;
  PutInt(bomb, 13, 0x7fffffff);
  EXPECT_TRUE(refused(bomb, static_cast<int>(bomb.size())));
  Bytes negative = plain;
  PutInt(negative, 1, -1);
  EXPECT_TRUE(refused(negative, static_cast<int>(negative.size())));

  // The trusting form gives the same empty signature, the scale as read.
  unsigned char* p = longer.data();
  // This constructor gets no length and has no return code, so an empty set list is the only sign
  // of failure. The 0 leaves the memory with the vector it points into.
  QORTrdSSet trusted(p, 0);
  EXPECT_EQ(trusted.GetSets().Size(), 0);
  EXPECT_EQ(trusted.GetScale(), 10.0);
}

TEST(TrdSignature, SimilarityOfTwoSignatures) {
  Body body, moved, other;
  qortest::MakeBody(body);
  qortest::Move(body, qortest::DirectMotion(), moved);
  // One signature is plain and the other uses a dictionary, so the match below also shows that the
  // storage form has no influence on the comparison.
  auto a = qortest::Signature(body, 10.0, false), b = qortest::Signature(moved, 10.0, true);
  QORTrdReport report;
  // Comparing a signature with itself succeeds without filling the report. This must run while the
  // report is still new, or the 0.0 below would prove nothing.
  EXPECT_EQ(a->IsSimilar(config, *a, 1.0, QORTrdOptionsDefault, report), S_OK);
  EXPECT_EQ(report.GetSimilarity(), 0.0);  // untouched
  ASSERT_EQ(a->IsSimilar(config, *b, 1.0, QORTrdOptionsDefault, report), S_OK);
  EXPECT_NEAR(report.GetSimilarity(), 1.0, 1e-12);
  QORMathTransformation T;
  report.GetTransformation(T);
  double c[12], e[12];
  T.GetCoef(c, 12);
  qortest::DirectMotion().GetCoef(e, 12);
  // The reported motion carries the first signature's body onto the second's: nine matrix
  // coefficients, then three of translation.
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(c[i], e[i], 1e-6) << i;

  // Without the ring the bodies agree only in part. The required similarity of 0.5 lets the pair
  // pass, and the report must then show less than 1.
  auto partial = qortest::Signature(moved, 10.0, false, /*withRing=*/false);
  QORTrdReport smaller;
  ASSERT_EQ(a->IsSimilar(config, *partial, 0.5, QORTrdOptionsDefault, smaller), S_OK);
  EXPECT_LT(smaller.GetSimilarity(), 1.0);

  // A relative difference of 1e-6 between the scales is already too much. The answer is S_FALSE, a
  // valid "not similar", and not an error code.
  auto rescaled = qortest::Signature(moved, 10.00001, false);
  EXPECT_EQ(a->IsSimilar(config, *rescaled, 1.0, QORTrdOptionsDefault, report), S_FALSE);
  // The forms without a configuration fail even for the pair that matched above.
  EXPECT_EQ(a->IsSimilar(*b, 1.0, report), E_FAIL);
  EXPECT_EQ(a->IsSimilar(*b, 1.0, QORTrdOptionsDefault, report), E_FAIL);
}

TEST(TrdSignature, ObsoleteFormsRaise) {
  testing::internal::CaptureStdout();
  char text[] = "x";
  // The braces matter: QORTrdSSet(text) as a statement would declare a variable named text instead
  // of calling the constructor.
  EXPECT_THROW(QORTrdSSet{text}, QORError::ThrowSmartPtr);
  QORTrdDic* none = nullptr;
  QORTrdSSet s(1.0, QORListPtrQORTrdSet(), none);
  // The char* type selects the obsolete overload; with unsigned char* the call would go to the
  // working Stream.
  char* buffer = nullptr;
  int length = 0;
  EXPECT_THROW(s.Stream(buffer, length, 0), QORError::ThrowSmartPtr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error: QORTrdSSet(char* ioStream) is deprecated.\n"
            "Error: QORTrdSSet::Stream(char*& oStream, ... is deprecated.\n");

  std::ostringstream os;
  s.Dump(&os);
  EXPECT_EQ(os.str(), "Scale=1\n");
  // Nothing is asserted here: the test passes if a null stream is accepted without a crash.
  s.Dump(nullptr);
}
