/*
 * Keeps key and value pairs in a dense vector for access by position, with an index from key text
 * to vector slot. The two must change together: an index value is the 0-based slot of its key,
 * while GetKey and GetValue count from 1. Removal reorders the entries, so a position holds only
 * until the next Remove.
 */
#include "QORMathematics/QORHashDico.h"

QORHashDico::QORHashDico(int size) {
  if (size > 0 && size <= (1 << 20)) _Index.reserve(static_cast<std::size_t>(size));
}

int QORHashDico::Insert(const QORUnicodeString& key, void* value) {
  // A key already present is refused and keeps its value.
  if (!_Index.emplace(key.GetString(), _Entries.size()).second) return 0;
  _Entries.push_back({key, value});
  return 1;
}

void QORHashDico::Replace(const QORUnicodeString& key, void* value) {
  auto it = _Index.find(key.GetString());
  if (it == _Index.end())
    Insert(key, value);
  else
    _Entries[it->second].value = value;
}

void* QORHashDico::Locate(const QORUnicodeString& key) const {
  auto it = _Index.find(key.GetString());
  return it == _Index.end() ? nullptr : _Entries[it->second].value;
}

bool QORHashDico::Contains(const QORUnicodeString& key) const {
  return _Index.count(key.GetString()) != 0;
}

void* QORHashDico::Remove(const QORUnicodeString& key) {
  auto it = _Index.find(key.GetString());
  if (it == _Index.end()) return nullptr;
  std::size_t hole = it->second;
  void* value = _Entries[hole].value;
  _Index.erase(it);
  // The last entry fills the hole: removing A from A, B, C leaves C, B. The test avoids moving an
  // entry onto itself.
  if (hole + 1 != _Entries.size()) {
    _Entries[hole] = std::move(_Entries.back());
    _Index[_Entries[hole].key.GetString()] = hole;
  }
  _Entries.pop_back();
  return value;
}

void QORHashDico::RemoveAll() {
  _Entries.clear();
  _Index.clear();
}

const QORUnicodeString* QORHashDico::GetKey(int pos) const {
  return pos >= 1 && pos <= Size() ? &_Entries[static_cast<std::size_t>(pos - 1)].key : nullptr;
}

void* QORHashDico::GetValue(int pos) const {
  return pos >= 1 && pos <= Size() ? _Entries[static_cast<std::size_t>(pos - 1)].value : nullptr;
}
