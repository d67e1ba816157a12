// Small builders of JSON values and file helpers shared by the JSON, text and
// BSON tests.
#ifndef QOR_tests_support_JSONValues_h
#define QOR_tests_support_JSONValues_h

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include <QORMathematics/KOBSysJSON.h>

namespace qortest {

// A value set from x (bool, int, long long, double, text).
template <class T>
KOBSysJSONValue JSONOf(T x) {
  KOBSysJSONValue v;
  v.Set(x);
  return v;
}

// A string value of any bytes, NULs included.
inline KOBSysJSONValue JSONBytes(const std::string& bytes) {
  KOBSysJSONValue v;
  v.Set(QORUnicodeString(bytes));
  return v;
}

// The number `leaf` inside `depth` containers, arrays and objects in turn,
// built by moves so that any depth costs linear time.
inline KOBSysJSONValue JSONChain(int depth, int leaf = 1) {
  KOBSysJSONValue v = JSONOf(leaf);
  for (int i = 0; i < depth; ++i) {
    if (i % 2) {
      KOBSysJSONObject o;
      o.Push(KOBSysJSONPair("n", std::move(v)));
      v = KOBSysJSONValue(std::move(o));
    } else {
      KOBSysJSONArray a;
      a.Push(std::move(v));
      v = KOBSysJSONValue(std::move(a));
    }
  }
  return v;
}

// A path in the test temporary directory, unique to this process.
inline std::string TempPath(const char* prefix, const char* name) {
  return std::string(::testing::TempDir()) + prefix + std::to_string(::getpid()) + name;
}

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace qortest

#endif
