/*
 * Holds an ordered list of strings in a vector, with positions counted from 1 and 0 meaning not
 * found. A position out of range is reported through QORFatalErrorSimple, naming the broken
 * condition, before the vector is touched. RemoveValue relies on Locate to find the first match
 * and erases only that one.
 */
#include "QORMathematics/QORListValQORUnicodeString.h"

#include <algorithm>

#include "QORMathematics/QORError.h"

QORListValQORUnicodeString::QORListValQORUnicodeString(int capacity) {
  if (capacity > 0 && capacity <= (1 << 20)) _Items.reserve(static_cast<std::size_t>(capacity));
}

QORUnicodeString& QORListValQORUnicodeString::operator[](int pos) {
  if (pos < 1 || pos > Size())
    QORFatalErrorSimple("iPos > 0 && iPos <= _Size", "QORListValQORUnicodeString", __LINE__);
  return _Items[static_cast<std::size_t>(pos - 1)];
}

const QORUnicodeString& QORListValQORUnicodeString::operator[](int pos) const {
  // The non-const overload only checks and indexes, so nothing is changed through the cast.
  return const_cast<QORListValQORUnicodeString&>(*this)[pos];
}

void QORListValQORUnicodeString::Append(const QORUnicodeString& s) { _Items.push_back(s); }

void QORListValQORUnicodeString::Append(const QORListValQORUnicodeString& other) {
  // Copying first lets a list be appended to itself, since insert must not read from the vector it
  // grows.
  std::vector<QORUnicodeString> copy(other._Items);
  _Items.insert(_Items.end(), copy.begin(), copy.end());
}

void QORListValQORUnicodeString::InsertAt(int pos, const QORUnicodeString& s) {
  // Size() + 1 is allowed and appends.
  if (pos < 1 || pos > Size() + 1)
    QORFatalErrorSimple("iPos >= 1 && iPos <= _Size+1", "QORListValQORUnicodeString", __LINE__);
  _Items.insert(_Items.begin() + (pos - 1), s);
}

int QORListValQORUnicodeString::Locate(const QORUnicodeString& s, int start) const {
  for (int i = start < 1 ? 1 : start; i <= Size(); ++i)
    if (_Items[static_cast<std::size_t>(i - 1)] == s) return i;
  return 0;
}

int QORListValQORUnicodeString::RemoveValue(const QORUnicodeString& s) {
  int pos = Locate(s);
  if (pos) _Items.erase(_Items.begin() + (pos - 1));
  return pos;
}

void QORListValQORUnicodeString::RemovePosition(int pos) {
  if (pos < 1 || pos > Size())
    QORFatalErrorSimple("iPos > 0 && iPos <= _Size", "QORListValQORUnicodeString", __LINE__);
  _Items.erase(_Items.begin() + (pos - 1));
}

void QORListValQORUnicodeString::QuickSort(CompareFunction compare) {
  // Equal strings keep their order; a null compare falls back to SortCompare.
  std::stable_sort(_Items.begin(), _Items.end(),
                   [compare](const QORUnicodeString& a, const QORUnicodeString& b) {
                     return compare ? compare(&a, &b) < 0 : a.SortCompare(b) < 0;
                   });
}
