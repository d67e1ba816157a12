/*
 * Runs two value sets, one of signed 32-bit and one of unsigned 64-bit elements, through the same
 * typed tests of growth, insertion, indexed access, cursor walking and copying. Of builds a set
 * from a list and Content reads it back by index, so a test can state its expected elements as a
 * plain vector. Several operations exist in a form that returns a status and a form that raises,
 * and Raised turns the latter into an id and its strings for comparison.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "RaisedError.h"
#include "QORMathematics/QORMathInputError.h"
#include "QORMathematics/QORMathSetOfLongs.h"
#include "QORMathematics/QORMathSetOfQORULONGPTRs.h"

namespace {

template <class S>
std::vector<typename S::Element> Content(const S& s) {
  std::vector<typename S::Element> out;
  for (int i = 0; i < s.GetNumberOfElements(); ++i) out.push_back(s.GetElement(i));
  return out;
}

template <class S>
S Of(std::vector<typename S::Element> v) {
  return S(static_cast<int>(v.size()), v.data());
}

// Runs call and returns the QORMathInputError it raised (id 0 when none).
template <class F>
std::pair<uint32_t, std::vector<std::string>> Raised(F call) {
  return qortest::RaisedError<QORMathInputError::ThrowSmartPtr>(call);
}

// Literals in the typed tests must be valid for both element types, so negative elements and
// elements above 32 bits appear in the separate tests below.
template <class S>
class ValueSet : public ::testing::Test {};
using SetTypes = ::testing::Types<QORMathSetOfLongs, QORMathSetOfQORULONGPTRs>;
TYPED_TEST_SUITE(ValueSet, SetTypes);

TYPED_TEST(ValueSet, AppendsDoubleTheCapacityAndAddSetGrowsExactly) {
  TypeParam s;
  EXPECT_EQ(s.GetMaxNumberOfElements(), 0);
  // Capacity after each append: 0 grows to 1, a full set doubles, and the fourth append fits in 4.
  // The fifth finds 4 full and moves to 8.
  const int expected[] = {1, 2, 4, 4, 8};
  for (int i = 0; i < 5; ++i) {
    s.AddElement(10 + i);
    EXPECT_EQ(s.GetMaxNumberOfElements(), expected[i]) << i;
  }
  TypeParam full = Of<TypeParam>({1, 2, 3, 4});
  // Four elements plus three need 7 places, and the capacity becomes 7 where doubling would give
  // 8.
  full.AddSet(Of<TypeParam>({5, 6, 7}));
  EXPECT_EQ(full.GetMaxNumberOfElements(), 7);
  EXPECT_EQ(Content(full), (std::vector<typename TypeParam::Element>{1, 2, 3, 4, 5, 6, 7}));

  TypeParam a = Of<TypeParam>({1});
  // The second argument is the first source index to take: from {9} index 1 leaves nothing, from
  // {5, 6, 7} it leaves 6 and 7.
  a.AddSet(Of<TypeParam>({9}), 1);
  EXPECT_EQ(Content(a), (std::vector<typename TypeParam::Element>{1}));
  a.AddSet(Of<TypeParam>({5, 6, 7}), 1);
  EXPECT_EQ(Content(a), (std::vector<typename TypeParam::Element>{1, 6, 7}));
  // Appending a set to itself reads the elements before the storage grows.
  a.AddSet(a);
  EXPECT_EQ(Content(a), (std::vector<typename TypeParam::Element>{1, 6, 7, 1, 6, 7}));
}

TYPED_TEST(ValueSet, ResetKeepsTheStorage) {
  TypeParam s = Of<TypeParam>({1, 2, 3, 4});
  s.Reset();
  EXPECT_EQ(s.GetNumberOfElements(), 0);
  for (int i = 0; i < 4; ++i) s.AddElement(i);
  EXPECT_EQ(s.GetMaxNumberOfElements(), 4);
}

TYPED_TEST(ValueSet, InsertionAndItsErrors) {
  TypeParam s = Of<TypeParam>({1, 2, 3});
  EXPECT_EQ(s.InsertNewElement(9, 1), S_OK);
  // An index equal to the count appends, so the valid range has one more value than there are
  // elements. {1, 2, 3} becomes {1, 9, 2, 3}, then {1, 9, 2, 3, 8}, then {7, 1, 9, 2, 3, 8}.
  EXPECT_EQ(s.InsertNewElement(8, s.GetNumberOfElements()), S_OK);
  EXPECT_EQ(s.InsertNewElement(7, 0), S_OK);
  EXPECT_EQ(Content(s), (std::vector<typename TypeParam::Element>{7, 1, 9, 2, 3, 8}));
  EXPECT_EQ(s.InsertNewElement(5, s.GetNumberOfElements() + 1), E_FAIL);
  EXPECT_EQ(s.InsertNewElement(5, -1), E_FAIL);
  EXPECT_EQ(s.GetNumberOfElements(), 6);

  const auto error = Raised([&] { s.InsertElement(5, 7); });
  EXPECT_EQ(error.first, 0x20009u);
  ASSERT_EQ(error.second.size(), 2u);
  EXPECT_NE(error.second[0].find("::InsertElement"), std::string::npos);
  EXPECT_EQ(error.second[1], "with an index between 0 and the set number of points");
  const bool longs = sizeof(typename TypeParam::Element) == 4;
  EXPECT_EQ(error.second[0], longs ? "QORMathSetOfLongs::InsertElement" : "QORMathSetOfQORULONGPTRs::InsertElement");
}

TYPED_TEST(ValueSet, AccessByPosition) {
  TypeParam s = Of<TypeParam>({4, 7, 4});
  int index = -5;
  EXPECT_EQ(s.Find(4, &index), 1);
  EXPECT_EQ(index, 0);
  // A failed search leaves index alone; it still holds 0 from the previous hit, which was the
  // first of the two 4s.
  EXPECT_EQ(s.Find(9, &index), 0);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(s.Find(7, nullptr), 1);

  typename TypeParam::Element out = 99;
  EXPECT_EQ(s.GetElement(3, out), E_FAIL);
  EXPECT_EQ(s.GetElement(-1, out), E_FAIL);
  EXPECT_EQ(out, 99u);
  EXPECT_EQ(s.GetElement(1, out), S_OK);
  EXPECT_EQ(out, 7u);
  // The value comes first and the position second, so this aims at position 3 of a three-element
  // set. The accepted calls below turn {4, 7, 4} into {4, 7, 5}, then {6, 7, 5}, and the swap
  // gives {7, 6, 5}.
  s.SetElement(1, 3);  // ignored
  EXPECT_EQ(s.SetOneElement(1, 3), E_FAIL);
  EXPECT_EQ(s.SetOneElement(5, 2), S_OK);
  s.SetElement(6, 0);
  s.SwapElements(0, 1);
  s.SwapElements(0, 3);  // out of range: ignored
  EXPECT_EQ(Content(s), (std::vector<typename TypeParam::Element>{7, 6, 5}));

  const auto error = Raised([&] { s.GetElement(3); });
  EXPECT_EQ(error.first, 0x20007u);
  EXPECT_EQ(error.second, (std::vector<std::string>{"Wrong Index", "GetElement"}));

  // GetElements hands out an array that the caller must delete, and null for an empty set.
  std::unique_ptr<typename TypeParam::Element[]> copy(s.GetElements());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy[2], 5u);
  EXPECT_EQ(TypeParam().GetElements(), nullptr);
}

TYPED_TEST(ValueSet, CursorWalksOnceAndRefusesOutsideTheElements) {
  TypeParam s = Of<TypeParam>({1, 2, 3});
  typename TypeParam::Element v = 0;
  // Beginning places the cursor before the first element, so Next must succeed once before a read
  // or write through the cursor.
  s.Beginning();
  EXPECT_EQ(s.GetCurrentElement(v), E_FAIL);
  EXPECT_EQ(Raised([&] { s.GetElement(); }),
            (std::pair<uint32_t, std::vector<std::string>>{0x20008u, {"Next", "GetElement"}}));
  EXPECT_EQ(Raised([&] { s.SetElement(1); }),
            (std::pair<uint32_t, std::vector<std::string>>{0x20008u, {"Next", "SetElement"}}));
  int steps = 0;
  while (s.Next()) {
    ++steps;
    ASSERT_EQ(s.GetCurrentElement(v), S_OK);
    EXPECT_EQ(s.SetCurrentElement(v * 10), S_OK);
    EXPECT_EQ(s.GetElement(), v * 10);
  }
  EXPECT_EQ(steps, 3);
  // Past the end the cursor stays put and every cursor operation refuses.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.Next(), 0);
  EXPECT_EQ(s.GetCurrentElement(v), E_FAIL);
  EXPECT_EQ(s.SetCurrentElement(1), E_FAIL);
  EXPECT_EQ(Raised([&] { s.GetElement(); }).first, 0x20008u);
  EXPECT_EQ(Raised([&] { s.SetElement(1); }).first, 0x20008u);
  EXPECT_EQ(Content(s), (std::vector<typename TypeParam::Element>{10, 20, 30}));
}

TYPED_TEST(ValueSet, CopiesOwnTheirStorage) {
  TypeParam s = Of<TypeParam>({1, 2, 3});
  s.AddElement(4);
  s.Beginning();
  s.Next();
  TypeParam c(s);
  EXPECT_EQ(c.GetMaxNumberOfElements(), s.GetMaxNumberOfElements());
  EXPECT_EQ(c.GetElement(), 1u);  // the cursor comes along
  c.SetElement(9, 0);
  EXPECT_EQ(s.GetElement(0), 1u);

  TypeParam small;
  small = s;
  // Assignment into an empty set ends with room for just the 4 elements, whereas the copy
  // constructor above matches the source's capacity.
  EXPECT_EQ(small.GetMaxNumberOfElements(), 4);
  EXPECT_EQ(Content(small), Content(s));
  TypeParam& same = small;
  small = same;
  EXPECT_EQ(Content(small), Content(s));

  TypeParam reserved(8);
  EXPECT_EQ(reserved.GetMaxNumberOfElements(), 8);
  TypeParam empty(reserved);
  EXPECT_EQ(empty.GetMaxNumberOfElements(), 0);
  empty.AddElement(5);
  EXPECT_EQ(Content(empty), (std::vector<typename TypeParam::Element>{5}));
  EXPECT_EQ(TypeParam(-2).GetMaxNumberOfElements(), 0);
  EXPECT_EQ(TypeParam(0, nullptr).GetNumberOfElements(), 0);
}

TYPED_TEST(ValueSet, InvertReversesAroundTheMiddle) {
  TypeParam s = Of<TypeParam>({1, 2, 3, 4, 5});
  s.AutoInvert();
  EXPECT_EQ(Content(s), (std::vector<typename TypeParam::Element>{5, 4, 3, 2, 1}));
  TypeParam one = Of<TypeParam>({7});
  one.AutoInvert();
  EXPECT_EQ(Content(one), (std::vector<typename TypeParam::Element>{7}));
  TypeParam none;
  none.AutoInvert();
  none.Sort();
  EXPECT_EQ(none.GetNumberOfElements(), 0);
}

TEST(SetOfLongs, SortsSignedAndPointerSetsSortUnsigned) {
  QORMathSetOfLongs s = Of<QORMathSetOfLongs>({3, -1, 2, -1});
  s.Sort();
  EXPECT_EQ(Content(s), (std::vector<int32_t>{-1, -1, 2, 3}));
  // Read as signed, 1ull << 63 and UINT64_MAX would be negative and sort before 0, so this input
  // tells the two comparisons apart.
  QORMathSetOfQORULONGPTRs p = Of<QORMathSetOfQORULONGPTRs>({1ull << 63, 5, UINT64_MAX, 0});
  p.Sort();
  EXPECT_EQ(Content(p), (std::vector<uint64_t>{0, 5, 1ull << 63, UINT64_MAX}));
}

TEST(SetOfLongs, SetReplacesTheStorage) {
  QORMathSetOfLongs s;
  for (int i = 0; i < 3; ++i) s.AddElement(i);
  s.Beginning();
  s.Next();
  // A size of zero or less is refused without giving up the old storage: 3 elements and capacity 4
  // remain.
  EXPECT_EQ(s.Set(0), E_FAIL);
  EXPECT_EQ(s.Set(-3), E_FAIL);
  EXPECT_EQ(s.GetNumberOfElements(), 3);
  EXPECT_EQ(s.GetMaxNumberOfElements(), 4);

  // A failed Set(n, values) still resets the cursor.
  EXPECT_EQ(s.Set(0, nullptr), E_FAIL);
  int v = 0;
  EXPECT_EQ(s.GetCurrentElement(v), E_FAIL);
  EXPECT_EQ(s.GetNumberOfElements(), 3);

  const int values[] = {4, 5, 6, 7};
  EXPECT_EQ(s.Set(4, values), S_OK);
  EXPECT_EQ(Content(s), (std::vector<int32_t>{4, 5, 6, 7}));
  EXPECT_EQ(s.GetMaxNumberOfElements(), 4);
  // Its own elements as the source.
  std::unique_ptr<int[]> own(s.GetElements());
  EXPECT_EQ(s.Set(2, own.get() + 2), S_OK);
  EXPECT_EQ(Content(s), (std::vector<int32_t>{6, 7}));

  // Set without values reserves room: the old elements are gone, the count is 0 and the capacity
  // 5.
  EXPECT_EQ(s.Set(5), S_OK);
  EXPECT_EQ(s.GetNumberOfElements(), 0);
  EXPECT_EQ(s.GetMaxNumberOfElements(), 5);
}

}  // namespace
