// Walks over nested values with a stack of their own rather than the call
// stack: a value built in code may nest far deeper than any reader allows.
#ifndef QOR_platform_json_KOBSysJSONNesting_h
#define QOR_platform_json_KOBSysJSONNesting_h

#include "QORMathematics/KOBSysJSON.h"

namespace qor::json {

class Nesting {
 public:
  // True when objects and arrays nest at most `limit` deep in the value (a
  // number or text: 0; an empty array: 1), which also holds the object or
  // array itself when given one.
  static bool Within(const KOBSysJSONBase& value, int limit);
  static bool Within(const KOBSysJSONValue& value, int limit);

  // Destroys what the value holds, one container at a time.
  static void Dismantle(KOBSysJSONValue& value) noexcept;
  // Gives `to`, which holds the other fields of `from` already, copies of
  // the object or array of `from`.
  static void CopyContainers(const KOBSysJSONValue& from, KOBSysJSONValue& to);
  static bool Equal(const KOBSysJSONValue& a, const KOBSysJSONValue& b);

 private:
  // The next value of the object or array a frame walks; null at its end.
  template <class Frame>
  static auto Next(Frame& f) -> decltype(&f.array->_Values[0]);
};

}  // namespace qor::json

#endif
