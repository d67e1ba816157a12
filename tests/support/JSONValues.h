// Small builders of JSON values and file helpers shared by the JSON, text and
// BSON tests.
#ifndef QOR_tests_support_JSONValues_h
#define QOR_tests_support_JSONValues_h

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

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
