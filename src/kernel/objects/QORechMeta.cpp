/*
 * Describes data items by shared, use-counted words made of a name, format, quantity and
 * identifier. Making a QORechMeta builds a temporary probe word, looks it up in a process-wide
 * dictionary, and shares the word found or enters a new one. The last QORechMeta to drop a word
 * deletes it, and the last dictionary word takes the dictionary with it. The lists own heap copies
 * of QORechMeta at positions counted from 1.
 */
#include "QORMathematics/QORechMeta.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "QORMathematics/QORSysSimpleHashTable.h"
#include "QORMathematics/QORZULError.h"
#include "kernel/hooks/QORKernelHooks.h"
#include "kernel/memory/QORZULPooledNew.h"

namespace {

// A soft error of the metadata classes: reported through the throw hook.
void Reported() { QORechMeta::HResultHandling(120, 2, nullptr); }

uint32_t DictionaryHash(void* p) {
  if (!p) {
    Reported();
    return 0;
  }
  return static_cast<QORechWord*>(p)->GetHashKey();
}

// The host table's convention: non-zero when equal.
int DictionaryEqual(void* a, void* b) {
  if (!a || !b) {
    Reported();
    return -1;
  }
  return *static_cast<QORechWord*>(a) == *static_cast<QORechWord*>(b) ? 1 : 0;
}

// Returned by reference, so that the word constructor can create the table and the destructor can
// delete it and set it back to null.
QORSysSimpleHashTable*& Dictionary() {
  static QORSysSimpleHashTable* dictionary = nullptr;
  return dictionary;
}

// A static, because the conversion to a string reference needs a name that outlives the call.
const QORUnicodeString& EmptyName() {
  static const QORUnicodeString empty;
  return empty;
}

}  // namespace

// ---- QORechWord

QORechWord::QORechWord(const QORUnicodeString& name, QORechFormat format, uint16_t temporary, int32_t quantity,
                       int32_t identifier)
    : _Name(name), _Format(format), _Quantity(quantity), _HashKey(0), _UseCount(0), _Flags(0),
      _Identifier(identifier) {
  // An identifier of -1 means none. Any other is written in front of the name for the hash: 12
  // with the name Len hashes 12Len. The comparison does not read the identifier, so it tells words
  // apart through this key alone.
  if (identifier == -1) {
    _HashKey = _Name.ComputeHashKey();
  } else {
    char prefix[16];
    // The longest value, -2147483648, takes 11 characters and the closing zero, which fits in 16.
    std::snprintf(prefix, sizeof prefix, "%d", identifier);
    _HashKey = (QORUnicodeString(prefix) + _Name).ComputeHashKey();
  }
  _HashKey ^= static_cast<uint32_t>(format);
  // A probe stays out of the dictionary; its flag remains 0, so its destructor leaves the table
  // alone.
  if (temporary) return;
  QORSysSimpleHashTable*& d = Dictionary();
  if (!d) d = new QORSysSimpleHashTable(128, &DictionaryHash, &DictionaryEqual);
  // Insertion comes last, as the table hashes the word by the key just computed. A refused word is
  // reported but can still be used and shared outside the dictionary.
  if (d->Insert(this))
    _Flags |= 1;
  else
    Reported();
}

QORechWord::QORechWord() : _Format(0), _Quantity(0), _HashKey(0), _UseCount(0), _Flags(0), _Identifier(0) {}

QORechWord::~QORechWord() {
  if (!(_Flags & 1)) return;
  QORSysSimpleHashTable*& d = Dictionary();
  if (d) {
    // Done while the name and key are still whole, since the table needs them to find the entry.
    if (d->Remove(this) != this) Reported();
    if (d->Size() == 0) {
      delete d;
      d = nullptr;
    }
  }
  _Flags &= static_cast<uint16_t>(~1u);
}

void* QORechWord::operator new(std::size_t bytes) {
  void* p = std::malloc(bytes ? bytes : 1);
  if (!p) throw std::bad_alloc();
  return p;
}

void QORechWord::operator delete(void* p) noexcept { std::free(p); }
void* QORechWord::operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  return std::malloc(bytes ? bytes : 1);
}
void QORechWord::operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

bool QORechWord::operator==(const QORechWord& o) const {
  if (this == &o) return true;
  // The key is compared first because it is cheap and settles the usual mismatch; the quantity is
  // not part of the key and needs its own test.
  return _HashKey == o._HashKey && _Format == o._Format && _Quantity == o._Quantity && _Name == o._Name;
}

bool QORechWord::IsNearlyEqual(const QORechWord& o) const {
  // Leaves out the quantity and the identifier, so the key, which depends on the identifier,
  // cannot be used here.
  return this == &o || (_Format == o._Format && _Name == o._Name);
}

int QORechWord::DictionarySize() {
  QORSysSimpleHashTable* d = Dictionary();
  return d ? d->Size() : 0;
}

// ---- QORechMeta

void QORechMeta::Share(QORechWord* w) {
  // Overwrites the pointer without dropping a word already held, so the caller must hold none.
  _Word = w;
  if (w) w->_UseCount.fetch_add(1, std::memory_order_relaxed);
}

void QORechMeta::Drop() {
  QORechWord* w = _Word;
  _Word = nullptr;
  // Whoever takes the count from 1 to 0 deletes the word. The acquire and release ordering makes
  // what other threads did with the word visible before it is destroyed.
  if (w && w->_UseCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete w;
}

void QORechMeta::Make(const QORUnicodeString& name, QORechFormat format, int32_t quantity, int32_t identifier) {
  _Word = nullptr;
  // The 1 marks the word as temporary: it lives on the stack and must not enter the dictionary it
  // is used to search.
  QORechWord probe(name, format, 1, quantity, identifier);
  if (QORSysSimpleHashTable* d = Dictionary()) {
    if (auto* found = static_cast<QORechWord*>(d->Locate(&probe))) {
      if (!found->IsInDictionary()) Reported();
      Share(found);
      return;
    }
  }
  // A new word has a use count of 0 until Share below raises it to 1. When storage runs out, the
  // hook is called and this object is left without a word.
  QORechWord* w = new (std::nothrow) QORechWord(name, format, 0, quantity, identifier);
  if (!w) {
    qor::kernel::Upward().thrown();
    return;
  }
  Share(w);
}

QORechMeta::QORechMeta(const QORUnicodeString& name, QORechFormat format, int32_t quantity) {
  Make(name, format, quantity, -1);
}

QORechMeta::QORechMeta(const QORechMeta& other, int32_t quantity, int32_t identifier) : _Word(nullptr) {
  // A quantity of -1 keeps the other's word as it is, and the identifier is then ignored. Any
  // other quantity looks up or makes a word with the same name and format.
  if (quantity == -1) {
    Share(other._Word);
  } else if (other._Word) {
    Make(other._Word->_Name, other._Word->_Format, quantity, identifier);
  } else {
    Make(QORUnicodeString(), 66, quantity, identifier);
  }
}

QORechMeta::QORechMeta(QORechWord& word) : _Word(nullptr) { Share(&word); }

QORechMeta::~QORechMeta() { Drop(); }

QORechMeta& QORechMeta::operator=(const QORechMeta& other) {
  if (this == &other || _Word == other._Word) return *this;
  QORechWord* keep = other._Word;
  if (keep) keep->_UseCount.fetch_add(1, std::memory_order_relaxed);
  Drop();
  _Word = keep;
  return *this;
}

int QORechMeta::operator==(const QORechMeta& other) const {
  // Two objects without a word are equal, and nothing is reported; a word against none is reported
  // and unequal.
  if (_Word == other._Word) return 1;
  if (!_Word || !other._Word) {
    Reported();
    return 0;
  }
  return _Word->_HashKey == other._Word->_HashKey && *_Word == *other._Word ? 1 : 0;
}

bool QORechMeta::IsNearlyEqual(const QORechMeta& other) const {
  if (!_Word || !other._Word) {
    Reported();
    return false;
  }
  return _Word->IsNearlyEqual(*other._Word);
}

// Orders by name, then format, then quantity, and returns exactly -1, 0 or 1. Words that differ in
// their identifier alone give 0 here, although the equality test can tell them apart.
int QORechMeta::CompareLexicographic(const QORechMeta& other) const {
  if (!_Word || !other._Word) QORZULnull();
  if (_Word == other._Word) return 0;
  const int byName = _Word->_Name.SortCompare(other._Word->_Name);
  if (byName) return byName < 0 ? -1 : 1;
  if (_Word->_Format != other._Word->_Format) return _Word->_Format < other._Word->_Format ? -1 : 1;
  if (_Word->_Quantity != other._Word->_Quantity) return _Word->_Quantity < other._Word->_Quantity ? -1 : 1;
  return 0;
}

int32_t QORechMeta::GetName(QORUnicodeString& out) const {
  if (!_Word) {
    // The output is emptied on failure too, so the caller does not go on with an old name.
    out = QORUnicodeString();
    Reported();
    return 120;
  }
  out = _Word->_Name;
  return 0;
}

QORUnicodeString QORechMeta::GetName() const {
  QORUnicodeString s;
  GetName(s);
  return s;
}

// The reference stays good as long as the word lives; dropping the last QORechMeta that shares it
// ends that.
QORechMeta::operator const QORUnicodeString&() const { return _Word ? _Word->_Name : EmptyName(); }

int64_t QORechMeta::NeededBytesForValue(const void*, const void* value) const {
  if (!_Word) QORZULnull();
  // Widened to 64 bits before the products: format 2 with a quantity of 1000000000 gives
  // 8000000000, which 32 bits cannot hold.
  const int64_t q = _Word->_Quantity;
  switch (_Word->_Format) {
    case 0: return 0;
    case 1: case 4: return 4 * q;
    case 2: case 3: case 15: case 17: case 18: return 8 * q;
    case 5:
      if (q != 1) QORZULnull();
      // The value of a text item is a QORUnicodeString: the caller's word.
      if (!value) return 4096;
      // Four bytes for a character and four more at the end: a text of 10 characters gives 44.
      // Without a value the length is unknown, and the line above answers 4096.
      return 4 * static_cast<int64_t>(static_cast<const QORUnicodeString*>(value)->GetLengthInChar()) + 4;
    case 6: return 2 * q;
    case 7: return q;
    case 8: case 11: return 24 * q;
    case 9: return 96 * q;
    case 10: return 32 * q;
    case 12: return 112 * q;
    case 16: return 16 * q;
    case 19:
      if (q <= 0) QORZULnull();
      return 20 * q;
    default: QORZULnull();  // 13, 14, negative and above 19
  }
}

int32_t QORechMeta::HResultHandling(int32_t result, int, void*) {
  // Results 0 and 1 pass quietly. The cast makes negative results large, so they reach the hook as
  // well as positive ones such as 120.
  if (static_cast<uint32_t>(result) > 1) qor::kernel::Upward().thrown();
  return result;
}

// ---- QORListValQORechMeta

QORListValQORechMeta::QORListValQORechMeta(const QORListValQORechMeta& o) { Append(o); }

QORListValQORechMeta& QORListValQORechMeta::operator=(const QORListValQORechMeta& o) {
  if (this == &o) return *this;
  // Copied before this list is emptied, so that a throw while copying leaves the old items in
  // place.
  QORListValQORechMeta copy(o);
  RemoveAll(QORCollec::KeepAllocation);
  for (int i = 1; i <= copy.Size(); ++i) Append(*copy[i]);
  return *this;
}

QORListValQORechMeta::~QORListValQORechMeta() { RemoveAll(); }

// The list owns this heap copy, which shares the word of the item; RemoveAll and Size delete it.
void QORListValQORechMeta::Append(const QORechMeta& item) { _Items.Append(new QORechMeta(item)); }

void QORListValQORechMeta::Append(const QORListValQORechMeta& list) {
  // Counted first: appending a list to itself copies what it held.
  const int n = list.Size();
  for (int i = 1; i <= n; ++i) Append(*list[i]);
}

void QORListValQORechMeta::RemoveAll(QORCollec::MemoryHandling how) {
  // The items go before the array is emptied, because the array holds plain pointers and this loop
  // still reads them.
  for (int i = 1; i <= _Items.Size(); ++i) delete static_cast<QORechMeta*>(_Items[i]);
  _Items.RemoveAll(how);
}

// Sets the length. Going from 5 to 3 deletes positions 5 and 4, from the tail so that the others
// keep their places; going up appends copies of the filler. A negative length counts as 0.
void QORListValQORechMeta::Size(int n, const QORechMeta& filler) {
  if (n < 0) n = 0;
  while (_Items.Size() > n) {
    delete static_cast<QORechMeta*>(_Items[_Items.Size()]);
    _Items.RemovePosition(_Items.Size());
  }
  while (_Items.Size() < n) Append(filler);
}

// Gives the first matching position at or after the start, or 0 when there is none, which works
// because positions begin at 1.
int QORListValQORechMeta::Locate(const QORechMeta& item, int from) const {
  if (from < 1) from = 1;
  for (int i = from; i <= _Items.Size(); ++i) {
    const QORechMeta* e = (*this)[i];
    if (!e) {
      Reported();
      continue;
    }
    if (*e == item) return i;
  }
  return 0;
}

// Order matters: the lists are compared position by position, and the same items in another order
// count as different.
int QORListValQORechMeta::operator!=(const QORListValQORechMeta& o) const {
  if (Size() != o.Size()) return 1;
  for (int i = 1; i <= Size(); ++i) {
    const QORechMeta* a = (*this)[i];
    const QORechMeta* b = o[i];
    if (a == b) continue;
    if (!a || !b) {
      Reported();
      return 1;
    }
    if (*a != *b) return 1;
  }
  return 0;
}

// ---- QORechMetaSearch

namespace {
unsigned int MetaSearchHash(void* item) {
  if (!item) QORZULnull();
  return static_cast<QORechMeta*>(item)->ComputeHashKey();
}

// 0 when the two items' words are equal.
int MetaSearchCompare(void* a, void* b) {
  if (!a || !b) QORZULnull();
  // The opposite sense to DictionaryEqual, which gives 1 for equal words; the two functions cannot
  // stand in for each other.
  return *static_cast<QORechMeta*>(a) == *static_cast<QORechMeta*>(b) ? 0 : 1;
}
}  // namespace

QORZUL_DEFINE_POOLED_NEW_N(QORechMetaSearch, "G7XP", 16)

QORechMetaSearch::QORechMetaSearch(int size) : QORZULHashTable(size, &MetaSearchHash, &MetaSearchCompare) {}

QORechMetaSearch::~QORechMetaSearch() { RemoveAll(); }
