// Dictionary of the system services: texts to untyped values, in insertion
// order (a removal moves the last entry into the hole). Keys are copied;
// values are not owned.
#ifndef QORMathematics_QORHashDico_h
#define QORMathematics_QORHashDico_h

#include <string>
#include <unordered_map>
#include <vector>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORUnicodeString.h"

class QOR_API QORHashDico {
 public:
  explicit QORHashDico(int size = 16);
  virtual ~QORHashDico() = default;

  // 1 when inserted, 0 when the key is there already (its value is kept).
  int Insert(const QORUnicodeString& key, void* value);
  // Sets the value of the key, inserting it when absent.
  void Replace(const QORUnicodeString& key, void* value);
  // The key's value, null when absent (a stored null reads the same: use
  // Contains to tell them apart).
  void* Locate(const QORUnicodeString& key) const;
  bool Contains(const QORUnicodeString& key) const;
  // The key's value removed, null when absent.
  void* Remove(const QORUnicodeString& key);
  void RemoveAll();
  int Size() const { return static_cast<int>(_Entries.size()); }
  // Key and value at position 1 .. Size(); null outside.
  const QORUnicodeString* GetKey(int pos) const;
  void* GetValue(int pos) const;

 private:
  struct Entry {
    QORUnicodeString key;
    void* value;
  };
  std::vector<Entry> _Entries;
  std::unordered_map<std::string, std::size_t> _Index;
};

#endif
