// Metadata words: a metadata item (QORechMeta) names a kind of value: name,
// value format, quantity and an optional identifier. Items with the same
// description share one QORechWord, kept unique in a process-wide dictionary
// and freed with the last item that shares it. Items and the dictionary are
// used by one thread at a time; only the words' use counts are atomic.
#ifndef QORMathematics_QORechMeta_h
#define QORMathematics_QORechMeta_h

#include <atomic>
#include <cstdint>
#include <new>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORRawColl.h"
#include "QORMathematics/QORUnicodeString.h"
#include "QORMathematics/QORZULHashTable.h"
#include "QORMathematics/QORZULPooledNew.h"

// Value format of a metadata item, 0 to 19; 66 answers for an empty item.
typedef int32_t QORechFormat;

class QOR_API QORechWord {
 public:
  // A temporary word (temporary != 0) stays out of the dictionary.
  QORechWord(const QORUnicodeString& name, QORechFormat format, uint16_t temporary, int32_t quantity,
             int32_t identifier);
  QORechWord();
  QORechWord(const QORechWord&) = delete;
  QORechWord& operator=(const QORechWord&) = delete;
  ~QORechWord();

  // C heap storage.
  static void* operator new(std::size_t bytes);
  static void operator delete(void* p) noexcept;
  static void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept;
  static void operator delete(void* p, const std::nothrow_t&) noexcept;

  // The same word, or equal hash key, format, quantity and name.
  bool operator==(const QORechWord& o) const;
  // The same word, or equal format and name.
  bool IsNearlyEqual(const QORechWord& o) const;
  int32_t GetName(QORUnicodeString& out) const {
    out = _Name;
    return 0;
  }
  const QORUnicodeString& Name() const { return _Name; }
  int32_t GetQuantity() const { return _Quantity; }
  QORechFormat GetFormat() const { return _Format; }
  int32_t GetIdentifier() const { return _Identifier; }
  uint32_t GetHashKey() const { return _HashKey; }
  int32_t GetUseCount() const { return _UseCount.load(std::memory_order_relaxed); }
  bool IsInDictionary() const { return (_Flags & 1) != 0; }

  // Number of words in the dictionary; 0 when it does not exist.
  static int DictionarySize();

 private:
  friend class QORechMeta;
  QORUnicodeString _Name;
  QORechFormat _Format;
  int32_t _Quantity;
  uint32_t _HashKey;
  std::atomic<int32_t> _UseCount;
  uint16_t _Flags;
  int32_t _Identifier;
};

class QOR_API QORechMeta {
 public:
  QORechMeta() noexcept : _Word(nullptr) {}
  QORechMeta(const QORUnicodeString& name, QORechFormat format, int32_t quantity);
  // quantity -1 shares other's word; otherwise the item for other's name and
  // format with this quantity and identifier.
  QORechMeta(const QORechMeta& other, int32_t quantity, int32_t identifier);
  QORechMeta(const QORechMeta& other) : QORechMeta(other, -1, -1) {}
  explicit QORechMeta(QORechWord& word);
  ~QORechMeta();
  QORechMeta& operator=(const QORechMeta& other);

  int operator==(const QORechMeta& other) const;
  int operator!=(const QORechMeta& other) const { return !(*this == other); }
  bool IsNearlyEqual(const QORechMeta& other) const;
  // Names (host string order), then formats, then quantities.
  int CompareLexicographic(const QORechMeta& other) const;

  uint32_t ComputeHashKey() const { return _Word ? _Word->_HashKey : 0; }
  QORechFormat GetFormat() const { return _Word ? _Word->_Format : 66; }
  int32_t GetIdentifier() const { return _Word ? _Word->_Identifier : -1; }
  int32_t GetQuantity() const { return _Word ? _Word->_Quantity : 0; }
  QORechWord* GetWord() const { return _Word; }
  // 0, or 120 for an empty item (out is then empty).
  int32_t GetName(QORUnicodeString& out) const;
  QORUnicodeString GetName() const;
  operator const QORUnicodeString&() const;

  // Bytes of one value of the item. value is read only for format 5, as a
  // QORUnicodeString; transformation is not used.
  int64_t NeededBytesForValue(const void* transformation, const void* value) const;

  // The result; above 1 (as unsigned) the debug hook qorzulthrow is called
  // first.
  static int32_t HResultHandling(int32_t result, int errorType, void* error);

 private:
  void Make(const QORUnicodeString& name, QORechFormat format, int32_t quantity, int32_t identifier);
  void Share(QORechWord* w);
  void Drop();
  QORechWord* _Word;
};

// Heap-allocated items, 1-based.
class QOR_API QORListValQORechMeta {
 public:
  QORListValQORechMeta() = default;
  QORListValQORechMeta(const QORListValQORechMeta& o);
  QORListValQORechMeta& operator=(const QORListValQORechMeta& o);
  ~QORListValQORechMeta();

  int Size() const { return _Items.Size(); }
  // The item at 1 .. Size() (outside: a fatal stop of the host collection).
  QORechMeta* operator[](int pos) const { return static_cast<QORechMeta*>(_Items[pos]); }
  void Append(const QORechMeta& item);
  void Append(const QORListValQORechMeta& list);
  void RemoveAll(QORCollec::MemoryHandling how = QORCollec::ReleaseAllocation);
  // Grows with copies of filler, or shrinks releasing the removed items.
  void Size(int n, const QORechMeta& filler);
  // First position at or after from holding an equal item; 0 when none.
  int Locate(const QORechMeta& item, int from = 1) const;
  int operator!=(const QORListValQORechMeta& o) const;
  int operator==(const QORListValQORechMeta& o) const { return !(*this != o); }

 private:
  QORRawCollPV _Items;
};

// A hash table of items (not owned), hashed by their words' keys and equal
// when their words are.
class QOR_API QORechMetaSearch : public QORZULHashTable {
  QORZUL_DECLARE_POOLED_NEW()

 public:
  explicit QORechMetaSearch(int size = 0);
  ~QORechMetaSearch() override;
};

#endif
