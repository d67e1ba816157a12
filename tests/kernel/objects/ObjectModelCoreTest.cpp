// Atoms and sets of the object-model core: keys, data comparison, sharing by
// counters, replacement in a set, duplicates by intent and differentials.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "QORMathematics/QORDUFCore.h"
#include "QORMathematics/QORError.h"

namespace {

// Atoms are made from a head and grouped in sets, from which other sets are derived by comparing
// two of them or by picking intents. Atoms and sets are created with a counter of 0; a set raises
// the counter of an atom it takes and lowers it when it lets go. An atom that never entered a set
// is therefore ended by one DecreaseCounter. Comparisons answer 0 for equal and 1 for different,
// and give no order.
QORDUFCoreHead Head(uint32_t id, uint16_t sub = 0, uint8_t kind = 3, uint8_t intent = 1) {
  return QORDUFCoreHead(id, sub, kind, intent);
}

QORDUFCoreAtom* WithData(QORBaseUnknown* host, uint32_t id, const char* bytes) {
  QORDUFCoreAtom* a = QORDUFCoreAtom::Create(host, Head(id));
  // Null bytes leave the atom with no data object at all. Otherwise the text is stored without its
  // terminator, and the new data object is handed to the atom.
  if (bytes) a->SetData(new QORDUFCoreDataByCopy(std::strlen(bytes), bytes));
  return a;
}

// Intent of every atom of a set, by identifier.
std::vector<std::pair<uint32_t, int>> Intents(const QORDUFCoreSet* s) {
  // The pairs keep the order of the iterator, so the expected lists below check that order as well
  // as the contents.
  std::vector<std::pair<uint32_t, int>> out;
  QORDUFCoreSetIterator it;
  while (QORDUFCoreAtom* a = s->Next(it)) {
    QORDUFCoreHead h;
    a->GetHead(h);
    out.emplace_back(h._Id, a->GetINTENT());
  }
  return out;
}

TEST(ObjectModelCore, AtomKeysFollowTheirKind) {
  QORDUFCoreAtom* a = QORDUFCoreAtom::Create(nullptr, Head(7, 1, 1));
  QORDUFCoreAtom* b = QORDUFCoreAtom::Create(nullptr, Head(7, 2, 1));
  QORDUFCoreAtom* c = QORDUFCoreAtom::Create(nullptr, Head(7, 1, 3));
  QORDUFCoreAtom* d = QORDUFCoreAtom::Create(nullptr, Head(7, 2, 3));
  // For kind 1 the second number is part of the key, so 7/1 and 7/2 differ. For kind 3 it is
  // ignored, and the same numbers are equal.
  EXPECT_EQ(a->Compare(b), 1);
  EXPECT_EQ(a->Compare(a), 0);
  EXPECT_EQ(c->Compare(d), 0);
  EXPECT_EQ(a->Compare(c), 1);  // another kind
  EXPECT_EQ(a->HashKey(), 7u);
  EXPECT_THROW(a->Compare(nullptr), QORError::ThrowSmartPtr);
  // Kind 2 is refused when the atom is created.
  EXPECT_THROW(QORDUFCoreAtom::Create(nullptr, Head(7, 0, 2)), QORError::ThrowSmartPtr);
  for (QORDUFCoreAtom* x : {a, b, c, d}) x->DecreaseCounter();
}

TEST(ObjectModelCore, DataCompareByValue) {
  QORDUFCoreDataByCopy abc(3, "abc"), abc2(3, "abc"), abd(3, "abd"), four(4, "abcd"), none(0, nullptr);
  // A size without a source gives that many zero bytes, not an empty block.
  QORDUFCoreDataByCopy zeros(3, nullptr);
  EXPECT_EQ(abc.CompareValue(&abc2), 0);
  EXPECT_EQ(abc.CompareValue(&abd), 1);
  EXPECT_EQ(abc.CompareValue(&four), 1);
  EXPECT_EQ(abc.CompareValue(&none), 1);
  EXPECT_EQ(none.CompareValue(&none), 0);
  EXPECT_EQ(zeros.CompareValue(&abc), 1);
  uint64_t size = 0;
  const void* bytes = nullptr;
  zeros.GetValue(size, bytes);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(std::memcmp(bytes, "\0\0\0", 3), 0);
  QORDUFCoreDataByCopy copy(abd);
  copy = abc;
  EXPECT_EQ(copy.CompareValue(&abc), 0);
  EXPECT_THROW(abc.CompareValue(nullptr), QORError::ThrowSmartPtr);
  // A size no block can hold is the out-of-memory error.
  EXPECT_THROW(QORDUFCoreDataByCopy(UINT64_MAX, nullptr), QORError::ThrowSmartPtr);

  QORDUFCoreAtom* a = WithData(nullptr, 1, "abc");
  QORDUFCoreAtom* b = WithData(nullptr, 1, "abc");
  QORDUFCoreAtom* c = WithData(nullptr, 1, nullptr);
  QORDUFCoreAtom* d = WithData(nullptr, 1, nullptr);
  EXPECT_EQ(a->CompareData(b), 0);
  // Data on one side only counts as a difference, while two atoms without data are equal.
  EXPECT_EQ(a->CompareData(c), 1);
  EXPECT_EQ(c->CompareData(d), 0);
  for (QORDUFCoreAtom* x : {a, b, c, d}) x->DecreaseCounter();
}

TEST(ObjectModelCore, AtomsHoldTheHostImplementationAndClonesShareIt) {
  auto* host = new QORBaseUnknown;
  QORDUFCoreAtom* a = QORDUFCoreAtom::Create(host, Head(5, 0, 3, 1));
  a->SetData(new QORDUFCoreDataByCopy(2, "xy"));
  EXPECT_EQ(a->GetObject(), host);
  // One reference comes from creating the host and one from the atom.
  EXPECT_EQ(host->GetRefCount(), 2u);
  EXPECT_EQ(a->ProvideWithStatus(1), a);
  // The atom is returned unchanged for the intent it already has. Another intent gives a new atom
  // that shares the host, raising its count to 3, but carries no data.
  QORDUFCoreAtom* two = a->ProvideWithStatus(2);
  ASSERT_NE(two, a);
  EXPECT_EQ(two->GetINTENT(), 2);
  EXPECT_EQ(two->GetData(), nullptr);
  EXPECT_EQ(two->GetObject(), host);
  EXPECT_EQ(host->GetRefCount(), 3u);
  // Clearing the object gives its reference back at once, so ending two must not release the host
  // again: the count goes 3, 2, and then 1 when a ends.
  two->SetObject(nullptr);
  EXPECT_EQ(host->GetRefCount(), 2u);
  two->DecreaseCounter();
  a->DecreaseCounter();
  EXPECT_EQ(host->GetRefCount(), 1u);
  host->Release();
}

TEST(ObjectModelCore, AnEqualAtomReplacesTheOneInTheSet) {
  QORDUFCoreSet* s = QORDUFCoreSet::Create(42);
  EXPECT_EQ(s->GetStamp(), 42u);
  QORDUFCoreAtom* first = QORDUFCoreAtom::Create(nullptr, Head(1));
  QORDUFCoreAtom* kept = QORDUFCoreAtom::Create(nullptr, Head(1));
  kept->IncreaseCounter();  // held outside the set too
  EXPECT_EQ(s->Add(first), first);
  // Adding the atom already in the set must not count it twice.
  EXPECT_EQ(s->Add(first), first);
  EXPECT_EQ(first->GetCounter(), 1u);
  // The keys are equal, so kept takes the place of first, whose only hold was the set's. The
  // counter of kept becomes 2, one for the test and one for the set.
  s->Add(kept);
  QORDUFCoreAtom* probe = QORDUFCoreAtom::Create(nullptr, Head(1));
  EXPECT_EQ(s->Locate(probe), kept);  // first was destroyed
  probe->DecreaseCounter();
  EXPECT_EQ(kept->GetCounter(), 2u);
  // The starting 9 shows that Statistics overwrites the total and does not add to it.
  uint32_t total = 9;
  s->Statistics(&total);
  EXPECT_EQ(total, 1u);
  EXPECT_THROW(s->Add(nullptr), QORError::ThrowSmartPtr);
  // Raised from 0 to 1 first, so that the next line brings it back to 0 and ends the set.
  s->IncreaseCounter();
  s->DecreaseCounter();  // the set goes, and its hold on kept
  EXPECT_EQ(kept->GetCounter(), 1u);
  kept->DecreaseCounter();
}

TEST(ObjectModelCore, DifferentialsMarkEachAtom) {
  auto build = [](std::initializer_list<std::pair<uint32_t, const char*>> atoms) {
    QORDUFCoreSet* s = QORDUFCoreSet::Create(1);
    for (const auto& [id, data] : atoms) s->Add(WithData(nullptr, id, data));
    return s;
  };
  QORDUFCoreSet* first = build({{'A', "a"}, {'B', "b"}});
  QORDUFCoreSet* changed = build({{'B', "B'"}, {'C', "c"}});
  QORDUFCoreSet* same = build({{'B', "b"}, {'C', "c"}});
  using V = std::vector<std::pair<uint32_t, int>>;
  // Intent 2 marks an atom found only in the first set or with changed data, 8 one found only in
  // the second, and 1 an unchanged one. Against changed, A is gone and B has new data, so both get
  // 2, and C gets 8. Against same, B is unchanged: it appears with 1 when data is checked or
  // unchanged atoms are kept, and is left out when both flags are 0.
  const struct {
    const QORDUFCoreSet* second;
    unsigned char checkData, keepUnchanged;
    V expected;
  } cases[] = {
      {changed, 1, 0, V{{'A', 2}, {'B', 2}, {'C', 8}}},
      {same, 1, 0, V{{'A', 2}, {'B', 1}, {'C', 8}}},
      {same, 0, 0, V{{'A', 2}, {'C', 8}}},
      {same, 0, 1, V{{'A', 2}, {'B', 1}, {'C', 8}}},
  };
  for (const auto& c : cases) {
    QORDUFCoreSet* d = QORDUFCoreSet::CreateDifferential(9, first, c.second, c.checkData, c.keepUnchanged);
    EXPECT_EQ(Intents(d), c.expected);
    EXPECT_EQ(d->GetStamp(), 9u);
    // i4 starts at 7 so that the 0 expected below can only come from the call.
    uint32_t total = 0, i1 = 0, i2 = 0, i4 = 7, i8 = 0;
    d->Statistics(&total, &i1, &i2, &i4, &i8);
    EXPECT_EQ(total, c.expected.size());
    EXPECT_EQ(i4, 0u);
    EXPECT_EQ(i1 + i2 + i8, total);
    delete d;
  }
  EXPECT_EQ(QORDUFCoreSet::CreateDifferential(1, nullptr, nullptr, 1, 1), nullptr);
  // With no first set, every atom of the second counts as added. With neither set the result is
  // null, not an empty set.
  QORDUFCoreSet* onlySecond = QORDUFCoreSet::CreateDifferential(1, nullptr, same, 1, 1);
  EXPECT_EQ(Intents(onlySecond), (V{{'B', 8}, {'C', 8}}));

  QORDUFCoreSet* d = QORDUFCoreSet::CreateDifferential(9, first, changed, 1, 0);
  // From A 2, B 2 and C 8 only the atoms of intent 2 are taken, so C is missing.
  QORDUFCoreSet* twos = QORDUFCoreSet::Duplicate(d, 1, 2);
  EXPECT_EQ(Intents(twos), (V{{'A', 2}, {'B', 2}}));
  EXPECT_THROW(QORDUFCoreSet::Duplicate(d, 2, 2), QORError::ThrowSmartPtr);
  EXPECT_THROW(QORDUFCoreSet::Duplicate(nullptr, 1, 2), QORError::ThrowSmartPtr);
  // The counters of these sets were never raised, so they are deleted directly.
  for (QORDUFCoreSet* s : {first, changed, same, onlySecond, d, twos}) delete s;
}

TEST(ObjectModelCore, Objectives) {
  QORDUFCoreObjective o(1);
  EXPECT_EQ(o.GetCurrentMaxVersion(), 999);
  o.SetCurrentMaxVersion(3);
  // The copy takes the limit set by the call, 3, and not the default 999.
  QORDUFCoreObjective copy = o;
  EXPECT_EQ(copy.GetCurrentMaxVersion(), 3);
  EXPECT_EQ(QORDUFCoreObjective(4, 12).GetObjective(), 4);
  EXPECT_THROW(QORDUFCoreObjective(2), QORError::ThrowSmartPtr);
}

}  // namespace
