// The cockpit tables: insertion in index order, lookups by kind, ownership,
// and the report orders as strict weak orders with a fixed tie rule.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "QORMathematics/QORError.h"
#include "QORMathematics/QORZULCockpitTable.h"

namespace {

// Exercises the cockpit tables from single entries up to sorted reports. Contexts built here
// become entries, entries are joined into caller and callee pairs, and tables find them by hash
// and then by an equality that depends on the table's kind. The last part sorts one fixed set of
// entries, full of ties, zero divisors and NaN, with four comparison functions. It first proves
// that each function orders the set consistently, then checks the resulting sequence. Entries made
// with new are handed to a table or deleted by the fixture.
QORPEVMeasureContext Context(const char* type, const char* name, uint32_t code = 2) {
  QORPEVMeasureContext c;
  c._ClassCode = code;
  c._Type = QORUnicodeString(type);
  c._Name = QORUnicodeString(name);
  // The key adds both text hashes and leaves the class code out. Contexts that differ only in code
  // therefore share a key, and equality has to tell them apart.
  c._Key = static_cast<uint32_t>(c._Type.ComputeHashKey() + c._Name.ComputeHashKey());
  return c;
}

std::string Label(const QORZULCockpit* e) {
  // A pair reads caller first, as in "Feat-Pad>Command-Open", although the sort by names looks at
  // the callee first.
  if (e->IsPair()) return Label(e->_Caller) + ">" + Label(e->_Callee);
  return e->_Context._Type.GetString() + "-" + e->_Context._Name.GetString();
}

}  // namespace

TEST(CockpitTable, InsertionKeepsIndexOrderAndRefusesWithoutChange) {
  QORZULCockpitTable table(0, 16);
  auto* five = new QORZULCockpit(0, Context("Feat", "Pad"));
  // Index 0 marks an entry that is in no table; any other value here makes Insert refuse it.
  five->_Index = 5;
  EXPECT_THROW(table.Insert(*five), QORError::ThrowSmartPtr);
  EXPECT_EQ(table.GetNumberOfIndex(), 0);
  EXPECT_EQ(table.Locate(*five), nullptr);  // no dangling hash entry
  // The refused entry still belongs to the test, so the same object can be put right and inserted,
  // getting index 1.
  five->_Index = 0;
  EXPECT_EQ(table.Insert(*five), 1);
  EXPECT_EQ(five->_Index, 1u);

  // The twin lives on the stack: Locate needs only an equal entry, not the stored one, and the
  // refused Insert must not take ownership of it.
  QORZULCockpit twin(0, Context("Feat", "Pad"));
  EXPECT_EQ(table.Locate(twin), five);
  EXPECT_THROW(table.Insert(twin), QORError::ThrowSmartPtr);
  EXPECT_EQ(table.GetNumberOfIndex(), 1);

  QORZULCockpit* other = table.FindOrInsert(new QORZULCockpit(0, Context("Feat", "Hole")));
  EXPECT_EQ(other->_Index, 2u);
  // An equal entry already exists, so the stored one comes back and no index is used up. The test
  // keeps no pointer to its argument, leaving it to the call.
  EXPECT_EQ(table.FindOrInsert(new QORZULCockpit(0, Context("Feat", "Hole"))), other);
  EXPECT_EQ(table.GetByIndex(1), five);
  EXPECT_EQ(table.GetByIndex(2), other);
  // Valid indexes run from 1 to the count, here 2, so 0 is as wrong as 3.
  for (int bad : {0, 3, -1}) EXPECT_THROW(table.GetByIndex(bad), QORError::ThrowSmartPtr) << bad;
  table.ApplyDelete();
  EXPECT_EQ(table.GetNumberOfIndex(), 0);
  auto* again = new QORZULCockpit(0, Context("Feat", "Pad"));
  table.Insert(*again);
  EXPECT_EQ(again->_Index, 1u);  // indexes start again after ApplyDelete
}

TEST(CockpitTable, EqualityFollowsTheTableKind) {
  // The kind selects what counts: 0x2 the type text, 0x6 type and name, 0x1 the class code alone,
  // and 0 both texts and the code.
  struct Case {
    int kind;
    const char *type1, *name1, *type2, *name2;
    uint32_t code1, code2;
    bool equal;
  } cases[] = {
      {0x2, "Feat", "Pad", "Feat", "Hole", 2, 2, true},   // Type: names do not count
      {0x6, "Feat", "Pad", "Feat", "Hole", 2, 2, false},  // Type and Name
      {0x6, "Feat", "Pad", "Feat", "Pad", 2, 4, true},    // codes do not count
      {0x1, "Feat", "Pad", "GM", "Hole", 2, 2, true},     // Root: the category only
      {0x1, "Feat", "Pad", "Feat", "Pad", 2, 4, false},
      {0x0, "Feat", "Pad", "Feat", "Pad", 2, 4, false},   // texts and codes
      {0x0, "Feat", "Pad", "Feat", "Pad", 2, 2, true},
  };
  for (const Case& c : cases) {
    QORZULCockpit a(c.kind, Context(c.type1, c.name1, c.code1)), b(c.kind, Context(c.type2, c.name2, c.code2));
    EXPECT_EQ(a == b, c.equal) << c.kind << " " << c.name1 << " " << c.code2;
    QORZULCockpitTable table(c.kind, 0);
    table.Insert(*new QORZULCockpit(c.kind, Context(c.type1, c.name1, c.code1)));
    // Goes through the hash as well as the comparison. Entries equal for a kind must also hash
    // alike for it: under 0x2, "Pad" and "Hole" have to lead to the same place, or Locate would
    // miss.
    EXPECT_EQ(table.Locate(b) != nullptr, c.equal) << c.kind;
  }
}

TEST(CockpitTable, PairsAndEntriesFromTexts) {
  QORZULCockpit caller("Pad", QORPEVMeasureDomain_Feat, nullptr), callee("Open", QORPEVMeasureDomain_Command, nullptr);
  EXPECT_EQ(caller._Context._Type.GetString(), "Feat");
  EXPECT_EQ(callee._Context._Type.GetString(), "Open");  // a command is typed by its operation
  EXPECT_EQ(caller.HashValue(), static_cast<uint32_t>(caller._Context._Key));
  QORZULCockpit pair(&caller, &callee);
  EXPECT_TRUE(pair.IsPair());
  // A sum is the same in both directions, so the hash alone cannot separate a pair from its
  // reverse.
  EXPECT_EQ(pair.HashValue(), caller.HashValue() + callee.HashValue());
  EXPECT_EQ(pair._Kind, 0u);
  EXPECT_FALSE(pair == caller);
  QORZULCockpit reversed(&callee, &caller);
  EXPECT_FALSE(pair == reversed);  // same hash, other direction
  EXPECT_THROW(QORZULCockpit(&caller, nullptr), QORError::ThrowSmartPtr);
  EXPECT_THROW(QORZULCockpit(nullptr, &callee), QORError::ThrowSmartPtr);
}

TEST(CockpitTable, ComparingADestroyedEntryRaises) {
  // Storage of its own lets the destructor run by hand while the bytes stay in place; alignas is
  // needed for the placement new.
  alignas(QORZULCockpit) unsigned char storage[sizeof(QORZULCockpit)];
  auto* gone = new (storage) QORZULCockpit(0, Context("Feat", "Pad"));
  // Taken before the destructor runs, since the entry can no longer be asked afterwards.
  const uint32_t hash = gone->HashValue();
  gone->~QORZULCockpit();
  QORZULCockpit alive(0, Context("Feat", "Pad"));
  // With equal hashes, the comparison below cannot be settled by a hash difference.
  ASSERT_EQ(alive.HashValue(), hash);
  EXPECT_THROW((void)(alive == *gone), QORError::ThrowSmartPtr);
}

TEST(CockpitTable, OperationsAndContexts) {
  QORZULCockOperation open("Open", "GM");
  EXPECT_EQ(open._Name.GetString(), "GM.Open");
  // A missing text gives an empty name rather than an exception, unlike a context without an
  // operation, which raises.
  EXPECT_EQ(QORZULCockOperation("Open", nullptr)._Name.GetString(), "");
  EXPECT_EQ(QORZULCockOperation(nullptr, "GM")._Name.GetString(), "");
  EXPECT_THROW(QORZULCockOperationContext(1, nullptr), QORError::ThrowSmartPtr);

  QORZULCockOperationTable operations(8);
  auto* op = new QORZULCockOperation("Open", "GM");
  operations.Insert(*op);
  EXPECT_EQ(operations.Locate(open), op);
  QORZULCockOperationContextTable contexts(8);
  auto* c1 = new QORZULCockOperationContext(1, op);
  contexts.Insert(*c1);
  EXPECT_EQ(contexts.Locate(QORZULCockOperationContext(1, &open)), c1);  // equal operations, not the same object
  EXPECT_EQ(contexts.Locate(QORZULCockOperationContext(2, op)), nullptr);
  EXPECT_EQ(QORZULCockOperationContext(2, op).HashValue(), op->HashValue() + 2);

  auto* c0 = new QORZULCockOperationContext(0, new QORZULCockOperation("Close", "GM"));
  // The operation goes into its own table as well, because the context only points to it and the
  // name list further down expects to find it there.
  operations.Insert(*c0->_Operation);
  contexts.Insert(*c0);
  QORListPtrQORZULCockOperationContext list = contexts.GetList();
  list.QuickSort([](QORZULCockOperationContext* a, QORZULCockOperationContext* b) {
    return SortQORZULCockOperationContextByString(a, b);
  });
  EXPECT_EQ(list[1], c0);  // level first
  QORListPtrQORZULCockOperation names = operations.GetList();
  names.QuickSort([](QORZULCockOperation* a, QORZULCockOperation* b) { return SortQORZULCockOperationByString(a, b); });
  EXPECT_EQ(names[1]->_Name.GetString(), "GM.Close");
  EXPECT_THROW(SortQORZULCockOperationByString(op, nullptr), QORError::ThrowSmartPtr);
}

// A table of entries with ties on every key: each order must be a strict weak
// order (the merge sort of the lists relies on it), and sorting keeps the
// index order of entries that compare 0, so two identical runs give one
// report.
class CockpitOrders : public ::testing::Test {
 protected:
  // Rows repeat names and numbers on purpose, so that each order meets ties, and include zero
  // counts and NaN, where a plain division or comparison would go wrong.
  void SetUp() override {
    struct Row {
      const char *type, *name;
      uint64_t depthSum, depthCount, history, calls;
      double elapsed, cpu;
    } rows[] = {
        {"Feat", "Pad", 3, 3, 2, 3, 30, 5},     {"Feat", "Pad", 0, 0, 0, 0, 10, 5},
        {"Command", "Open", 3, 3, 0, 3, 30, 9}, {"Feat", "Hole", 6, 3, 1, 0, 30, 9},
        {"GM", "Geo", 0, 2, 4, 2, 10, 2},       {"Feat", "Pad", 6, 0, 7, 2, NAN, 1},
        {"Afr", "Zed", 1, 1, 0, 1, 0, 0},       {"Afr", "Zed", 1, 1, 9, 1, 0, 0},
        {"GM", "Geo", 0, 2, 4, 2, NAN, 2},
    };
    for (const Row& r : rows) {
      auto* e = new QORZULCockpit(0, Context(r.type, r.name));
      e->_Context._DepthSum = r.depthSum;
      e->_Context._DepthCount = r.depthCount;
      e->_Context._MinimalHistory = r.history;
      e->_DepthSum = r.depthSum;
      // The context and the entry carry the same depth sum but different divisors. The sixth row
      // is 6/0 by its depth count, so it sorts last by depth, yet 6/2 = 3 by its calls, ahead of
      // the fourth row's 6/0.
      e->_Calls = r.calls;
      e->_Sum._Exclusive._Elapsed = r.elapsed;
      e->_Sum._Exclusive._CPU = r.cpu;
      entries.push_back(e);
    }
    pairs.push_back(new QORZULCockpit(entries[0], entries[2]));
    pairs.push_back(new QORZULCockpit(entries[3], entries[2]));
    pairs.push_back(new QORZULCockpit(entries[0], entries[4]));
    // 4/2 and 2/1 give equal means, so these two pairs must be separated by name; the third has
    // 0/0.
    pairs[0]->_DepthSum = 4, pairs[0]->_Calls = 2;
    pairs[1]->_DepthSum = 2, pairs[1]->_Calls = 1;
    pairs[2]->_DepthSum = 0, pairs[2]->_Calls = 0;
    all = entries;
    // Pairs go into the middle, at positions 3 to 5, so pairs coming first in a result is the work
    // of the order and not of the input. Later entries move up by three: the fourth row becomes
    // #6.
    all.insert(all.begin() + 3, pairs.begin(), pairs.end());
  }
  void TearDown() override {
    // Pairs are deleted first because they were built on the entries.
    for (QORZULCockpit* p : pairs) delete p;
    for (QORZULCockpit* e : entries) delete e;
  }

  using Order = int (*)(const QORZULCockpit*, const QORZULCockpit*);
  // Tries every triple of the 12 elements. Swapping the arguments must exactly negate the result,
  // not merely change its direction.
  void ExpectStrictWeak(Order order, const char* what) {
    const size_t n = all.size();
    for (size_t i = 0; i < n; ++i) {
      EXPECT_EQ(order(all[i], all[i]), 0) << what;
      for (size_t j = 0; j < n; ++j) {
        const int ij = order(all[i], all[j]);
        EXPECT_EQ(ij, -order(all[j], all[i])) << what << " " << Label(all[i]) << " " << Label(all[j]);
        for (size_t k = 0; k < n; ++k) {
          const int jk = order(all[j], all[k]), ik = order(all[i], all[k]);
          if (ij < 0 && jk < 0) {
            EXPECT_LT(ik, 0) << what << " " << i << j << k;
          }
          // Ties must carry over too. A NaN that compared equal to everything would tie with both
          // 10 and 30, which are not tied with each other, and a merge sort could then give any
          // sequence.
          if (ij == 0 && jk == 0) {
            EXPECT_EQ(ik, 0) << what << " " << i << j << k;
          }
        }
      }
    }
  }
  std::vector<std::string> Sorted(Order order) {
    QORListPtrQORZULCockpit list;
    for (QORZULCockpit* e : all) list.Append(e);
    // The lambda captures nothing and reaches the order through this static. The assignment stays
    // separate because a static initializer runs once and would keep the first order for later
    // calls.
    static Order current;
    current = order;
    list.QuickSort([](QORZULCockpit* a, QORZULCockpit* b) { return current(a, b); });
    std::vector<std::string> out;
    // The position tells entries with the same label apart, such as Feat-Pad#0, #1 and #8. List
    // indexes start at 1, positions at 0.
    for (int i = 1; i <= list.Size(); ++i) out.push_back(Label(list[i]) + "#" + std::to_string(Position(list[i])));
    return out;
  }
  size_t Position(const QORZULCockpit* e) const {
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i] == e) return i;
    // Lies outside the 12 positions, so an unknown entry shows up as a mismatch.
    return 99;
  }

  // The first two vectors own their objects; the third only refers to them and is never deleted
  // from.
  std::vector<QORZULCockpit*> entries, pairs, all;
};

TEST_F(CockpitOrders, EachIsAStrictWeakOrder) {
  ExpectStrictWeak(&SortQORZULCockpitByString, "names");
  ExpectStrictWeak(&SortQORZULCockpitByDepthAndString, "depth");
  ExpectStrictWeak(&SortQORZULCockpitByMeanDepth, "mean depth");
  ExpectStrictWeak(&SortQORZULCockpitByRatioLucid, "ratio");
  EXPECT_THROW(SortQORZULCockpitByString(all[0], nullptr), QORError::ThrowSmartPtr);
  EXPECT_THROW(SortQORZULCockpitByRatioLucid(nullptr, all[0]), QORError::ThrowSmartPtr);
}

TEST_F(CockpitOrders, TiesKeepTheIndexOrder) {
  // Pairs first (by callee, then caller), then type and name; equal names keep
  // their positions.
  EXPECT_EQ(Sorted(&SortQORZULCockpitByString),
            (std::vector<std::string>{"Feat-Hole>Command-Open#4", "Feat-Pad>Command-Open#3", "Feat-Pad>GM-Geo#5",
                                      "Afr-Zed#9", "Afr-Zed#10", "Command-Open#2", "Feat-Hole#6", "Feat-Pad#0",
                                      "Feat-Pad#1", "Feat-Pad#8", "GM-Geo#7", "GM-Geo#11"}));
  // Mean depth: zero sums first, then 1/1 and 3/3 before 6/3, a sum over no
  // count last; equal means by known history, then names.
  EXPECT_EQ(Sorted(&SortQORZULCockpitByDepthAndString),
            (std::vector<std::string>{"Feat-Hole>Command-Open#4", "Feat-Pad>Command-Open#3", "Feat-Pad>GM-Geo#5",
                                      "GM-Geo#7", "GM-Geo#11", "Feat-Pad#1", "Feat-Pad#0", "Afr-Zed#10", "Afr-Zed#9",
                                      "Command-Open#2", "Feat-Hole#6", "Feat-Pad#8"}));
  // Depth sum over calls; pairs first: 0/0, then 2/1 and 4/2 tied and put
  // in order by their names.
  EXPECT_EQ(Sorted(&SortQORZULCockpitByMeanDepth),
            (std::vector<std::string>{"Feat-Pad>GM-Geo#5", "Feat-Hole>Command-Open#4", "Feat-Pad>Command-Open#3",
                                      "GM-Geo#7", "GM-Geo#11", "Feat-Pad#1", "Afr-Zed#9", "Afr-Zed#10",
                                      "Command-Open#2", "Feat-Pad#0", "Feat-Pad#8", "Feat-Hole#6"}));
  // Larger elapsed first, then larger CPU; a NaN after every number.
  const std::vector<std::string> lucid = Sorted(&SortQORZULCockpitByRatioLucid);
  // Three entries share elapsed 30: #2 and #6 with CPU 9, then #0 with CPU 5. Only both ends of
  // the sequence are checked.
  EXPECT_EQ(lucid.front(), "Command-Open#2") << ::testing::PrintToString(lucid);
  EXPECT_EQ(lucid[1], "Feat-Hole#6");
  EXPECT_EQ(lucid[2], "Feat-Pad#0");
  EXPECT_EQ(lucid[lucid.size() - 2], "GM-Geo#11");  // two NaN: the larger CPU first
  EXPECT_EQ(lucid.back(), "Feat-Pad#8");
}
