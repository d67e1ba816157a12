// Metadata items and their shared words: sharing through the dictionary,
// comparisons, byte counts per format, the item list and the item table.
#include <gtest/gtest.h>

#include "QORMathematics/QORError.h"
#include "QORMathematics/QORechMeta.h"

namespace {

// Items built from a name, a format and a quantity share one word when their descriptions are
// equal, and the word's use count follows the items holding it. A word leaves the dictionary with
// its last item. The dictionary is common to the process, so its size is compared with a starting
// value, or the test is skipped when other words are alive. Later tests use the same items for
// comparisons, byte counts, lists and a search table.
TEST(MetadataWords, ItemsOfOneDescriptionShareOneWordAndTheDictionaryGoesWithTheLast) {
  const int words = QORechWord::DictionarySize();
  {
    QORechMeta a(QORUnicodeString("Length"), 2, 3);
    QORechMeta b(QORUnicodeString("Length"), 2, 3);
    ASSERT_NE(a.GetWord(), nullptr);
    EXPECT_EQ(a.GetWord(), b.GetWord());
    EXPECT_EQ(a.GetWord()->GetUseCount(), 2);
    EXPECT_TRUE(a.GetWord()->IsInDictionary());
    EXPECT_EQ(QORechWord::DictionarySize(), words + 1);
    // The same name with an identifier is another word.
    QORechMeta withId(a, 3, 5);
    EXPECT_NE(withId.GetWord(), a.GetWord());
    EXPECT_NE(withId.ComputeHashKey(), a.ComputeHashKey());
    EXPECT_EQ(withId.GetIdentifier(), 5);
    EXPECT_EQ(QORechWord::DictionarySize(), words + 2);
    QORechMeta copy(a);
    EXPECT_EQ(copy.GetWord(), a.GetWord());
    EXPECT_EQ(a.GetWord()->GetUseCount(), 3);
    // The assignment moves one hold: a's word goes from 3 to 2, and withId's word from 1 to 2.
    copy = withId;
    EXPECT_EQ(a.GetWord()->GetUseCount(), 2);
    EXPECT_EQ(withId.GetWord()->GetUseCount(), 2);
  }
  EXPECT_EQ(QORechWord::DictionarySize(), words);
}

TEST(MetadataWords, TheDictionaryGoesWithItsLastWord) {
  // The dictionary can only reach 0 when no item outside this test holds a word.
  if (QORechWord::DictionarySize() != 0) GTEST_SKIP() << "words of other parts are alive";
  { QORechMeta only(QORUnicodeString("Only"), 7, 1); }
  EXPECT_EQ(QORechWord::DictionarySize(), 0);
  // Made again with the next word.
  QORechMeta again(QORUnicodeString("Again"), 7, 1);
  EXPECT_EQ(QORechWord::DictionarySize(), 1);
}

TEST(MetadataWords, ComparisonsAndEmptyItems) {
  QORechMeta a(QORUnicodeString("Alpha"), 1, 2);
  QORechMeta a3(QORUnicodeString("Alpha"), 1, 3);
  QORechMeta b(QORUnicodeString("Beta"), 1, 2);
  QORechMeta empty;
  EXPECT_TRUE(a == QORechMeta(a));
  EXPECT_TRUE(a != a3);
  // The two differ only in quantity, 2 against 3, which the near comparison leaves out.
  EXPECT_TRUE(a.IsNearlyEqual(a3));
  EXPECT_FALSE(a.IsNearlyEqual(b));
  EXPECT_FALSE(a == empty);
  EXPECT_TRUE(empty == QORechMeta());
  EXPECT_EQ(a.CompareLexicographic(b), -1);
  EXPECT_EQ(b.CompareLexicographic(a), 1);
  // Names and formats are equal, so the quantity decides: 2 comes before 3.
  EXPECT_EQ(a.CompareLexicographic(a3), -1);
  EXPECT_EQ(a.CompareLexicographic(a), 0);
  EXPECT_THROW(a.CompareLexicographic(empty), QORError::ThrowSmartPtr);
  EXPECT_EQ(empty.GetFormat(), 66);
  EXPECT_EQ(empty.GetIdentifier(), -1);
  EXPECT_EQ(empty.GetQuantity(), 0);
  EXPECT_EQ(empty.ComputeHashKey(), 0u);
  QORUnicodeString name("junk");
  // An item without a word returns an error code and also clears the caller's string, so "junk"
  // must be gone.
  EXPECT_EQ(empty.GetName(name), 120);
  EXPECT_TRUE(name.IsEmpty());
  EXPECT_EQ(a.GetName(name), 0);
  EXPECT_EQ(name, QORUnicodeString("Alpha"));
  EXPECT_EQ(static_cast<const QORUnicodeString&>(empty), QORUnicodeString());
  EXPECT_EQ(QORechMeta::HResultHandling(120, 2, nullptr), 120);
}

TEST(MetadataWords, BytesPerValueFollowTheFormat) {
  const struct {
    int format, quantity;
    int64_t bytes;
  } cases[] = {{0, 5, 0},   {1, 3, 12},  {4, 1, 4},     {2, 2, 16},    {18, 1, 8},  {6, 3, 6},
               {7, 9, 9},   {8, 1, 24},  {11, 2, 48},   {9, 2, 192},   {10, 1, 32}, {12, 1, 112},
               {16, 2, 32}, {19, 1, 20}, {15, 4, 32},   {17, 1, 8},    {3, 1, 8}};
  // The quantity multiplies the bytes of one value: format 1 takes 4 bytes, so 3 values need 12,
  // and format 9 takes 96, so 2 need 192. Format 0 needs none, even for 5 values.
  for (const auto& c : cases) {
    QORechMeta m(QORUnicodeString("v"), c.format, c.quantity);
    EXPECT_EQ(m.NeededBytesForValue(nullptr, nullptr), c.bytes) << c.format;
  }
  QORechMeta text(QORUnicodeString("t"), 5, 1);
  EXPECT_EQ(text.NeededBytesForValue(nullptr, nullptr), 4096);
  QORUnicodeString value("h\xC3\xA9llo");  // five characters, six bytes
  // Given the text itself, the result follows it and no longer the fixed 4096.
  EXPECT_EQ(text.NeededBytesForValue(nullptr, &value), 24);
  // Some pairs are refused for their quantity and not their format: format 19 works with 1 above
  // but not with 0, and text works with 1 but not with 2.
  const struct {
    int format, quantity;
  } refused[] = {{13, 1}, {14, 1}, {20, 1}, {-1, 1}, {5, 2}, {19, 0}};
  for (const auto& r : refused) {
    QORechMeta m(QORUnicodeString("r"), r.format, r.quantity);
    EXPECT_THROW(m.NeededBytesForValue(nullptr, nullptr), QORError::ThrowSmartPtr) << r.format;
  }
  EXPECT_THROW(QORechMeta().NeededBytesForValue(nullptr, nullptr), QORError::ThrowSmartPtr);
}

TEST(MetadataWords, ListsCopyShareLocateAndResize) {
  QORechMeta a(QORUnicodeString("A"), 1, 1);
  QORechMeta b(QORUnicodeString("B"), 1, 1);
  QORListValQORechMeta list;
  list.Append(a);
  list.Append(b);
  list.Append(a);
  // Two list entries and a itself hold the word.
  EXPECT_EQ(a.GetWord()->GetUseCount(), 3);
  EXPECT_EQ(list.Locate(a), 1);
  // Positions count from 1 and the start is included, so a search from 2 in A, B, A gives 3. Zero
  // means not found, also when the start lies past the end.
  EXPECT_EQ(list.Locate(a, 2), 3);
  EXPECT_EQ(list.Locate(b, 3), 0);
  EXPECT_EQ(list.Locate(a, 9), 0);
  QORListValQORechMeta copy(list);
  EXPECT_TRUE(copy == list);
  // Source and target are the same list, so the append must stop at the 3 items present at the
  // start, giving 6.
  copy.Append(copy);
  EXPECT_EQ(copy.Size(), 6);
  EXPECT_TRUE(copy != list);
  copy.Size(2, b);
  EXPECT_EQ(copy.Size(), 2);
  // The second argument only fills new places: shrinking left A, B, and growing to 4 gives A, B,
  // B, B.
  copy.Size(4, b);
  EXPECT_EQ(copy.Locate(b, 3), 3);
  copy = list;
  EXPECT_TRUE(copy == list);
  copy.RemoveAll();
  EXPECT_EQ(copy.Size(), 0);
  EXPECT_EQ(a.GetWord()->GetUseCount(), 3);
}

TEST(MetadataWords, TheItemTableTellsDistinctItemsApart) {
  QORechMeta a(QORUnicodeString("A"), 1, 1);
  QORechMeta b(QORUnicodeString("B"), 1, 1);
  QORechMeta a2(a);
  auto* table = new QORechMetaSearch(3);
  EXPECT_EQ(table->Insert(&a), 1);
  EXPECT_EQ(table->Insert(&b), 1);
  EXPECT_EQ(table->Insert(&a2), 0);  // the same word
  void** found = table->Locate(&a2);
  ASSERT_NE(found, nullptr);
  // The table keeps the pointers it was given, so a search with a2 gives back a, the equal item
  // inserted first.
  EXPECT_EQ(*found, &a);
  delete table;
}

}  // namespace
