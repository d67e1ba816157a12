// The id and string parameters of the error that a call raises as the smart
// pointer Ptr (id 0 and no parameters when it raises none).
#ifndef QOR_tests_support_RaisedError_h
#define QOR_tests_support_RaisedError_h

#include <QORMathematics/QORError.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qortest {

template <class Ptr, class F>
std::pair<uint32_t, std::vector<std::string>> RaisedError(F call) {
  try {
    call();
  } catch (const Ptr& e) {
    const auto& p = e->GetErrParams();
    return {e->GetId(), std::vector<std::string>(p.GetStrings(), p.GetStrings() + p.GetStringCount())};
  }
  return {0, {}};
}

}  // namespace qortest

#endif
