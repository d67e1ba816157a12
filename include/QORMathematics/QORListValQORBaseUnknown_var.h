// A list of host object holders, positions from 1.
#ifndef QORMathematics_QORListValQORBaseUnknown_var_h
#define QORMathematics_QORListValQORBaseUnknown_var_h

#include <vector>

#include "QORMathematics/QORBaseUnknown.h"

class QOR_API QORListValQORBaseUnknown_var {
 public:
  int Size() const { return static_cast<int>(_Items.size()); }
  void Append(const QORBaseUnknown_var& v) { _Items.push_back(v); }
  // Position 1..Size(); another position gives an empty holder.
  QORBaseUnknown_var operator[](int pos) const {
    return pos >= 1 && pos <= Size() ? _Items[static_cast<size_t>(pos - 1)] : QORBaseUnknown_var();
  }
  void RemoveAll() { _Items.clear(); }

 private:
  std::vector<QORBaseUnknown_var> _Items;
};

#endif
