// Ordered list of texts (copies), positions from 1 to Size(); a position
// outside that range stops the process.
#ifndef QORMathematics_QORListValQORUnicodeString_h
#define QORMathematics_QORListValQORUnicodeString_h

#include <vector>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORUnicodeString.h"

class QOR_API QORListValQORUnicodeString {
 public:
  // Negative, 0 or positive.
  typedef int (*CompareFunction)(const QORUnicodeString* a, const QORUnicodeString* b);

  explicit QORListValQORUnicodeString(int capacity = 0);
  virtual ~QORListValQORUnicodeString() = default;

  bool operator==(const QORListValQORUnicodeString& o) const { return _Items == o._Items; }
  bool operator!=(const QORListValQORUnicodeString& o) const { return _Items != o._Items; }

  QORUnicodeString& operator[](int pos);
  const QORUnicodeString& operator[](int pos) const;
  int Size() const { return static_cast<int>(_Items.size()); }

  void Append(const QORUnicodeString& s);
  void Append(const QORListValQORUnicodeString& other);
  void InsertAt(int pos, const QORUnicodeString& s);  // pos 1 .. Size() + 1
  // Position of the first equal text at or after start, 0 when absent.
  int Locate(const QORUnicodeString& s, int start = 1) const;
  // The former position of the first equal text, removed; 0 when absent.
  int RemoveValue(const QORUnicodeString& s);
  void RemovePosition(int pos);
  void RemoveAll() { _Items.clear(); }
  // Stable sort; ascending code-point order when compare is null.
  void QuickSort(CompareFunction compare = nullptr);

 private:
  std::vector<QORUnicodeString> _Items;
};

#endif
