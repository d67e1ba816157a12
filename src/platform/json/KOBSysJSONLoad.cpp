// JSON text into the value model: nlohmann-json's strict parser drives our
// SAX handler, which builds the values itself (so duplicate keys and member
// order are kept) and enforces the depth limit. The parser is iterative, so
// deep input cannot exhaust the stack before the limit stops it.
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "QORMathematics/KOBSysJSON.h"

namespace {

class Builder {
 public:
  using json = nlohmann::json;

  bool null() { return Add(KOBSysJSONValue()); }
  bool boolean(bool b) {
    KOBSysJSONValue v;
    v.Set(b);
    return Add(std::move(v));
  }
  bool number_integer(json::number_integer_t n) {
    KOBSysJSONValue v;
    v.Set(static_cast<long long>(n));
    return Add(std::move(v));
  }
  // Beyond the signed range: kept as the nearest double.
  bool number_unsigned(json::number_unsigned_t n) {
    KOBSysJSONValue v;
    if (n <= static_cast<json::number_unsigned_t>(std::numeric_limits<long long>::max()))
      v.Set(static_cast<long long>(n));
    else
      v.Set(static_cast<double>(n));
    return Add(std::move(v));
  }
  bool number_float(json::number_float_t d, const json::string_t&) {
    if (!std::isfinite(d)) return false;
    KOBSysJSONValue v;
    v.Set(static_cast<double>(d));
    return Add(std::move(v));
  }
  // Every byte is kept, NULs from \u0000 included (the char form of the
  // text stops at the first one).
  bool string(json::string_t& s) {
    KOBSysJSONValue v;
    v.Set(QORUnicodeString(std::move(s)));
    return Add(std::move(v));
  }
  bool binary(json::binary_t&) { return false; }
  bool start_object(std::size_t) {
    if (_Stack.size() >= static_cast<std::size_t>(KOBSysJSON::kMaxDepth)) return false;
    _Stack.push_back(Frame{KOBSysJSONObject(), std::string()});
    return true;
  }
  bool key(json::string_t& k) {
    _Stack.back().key = std::move(k);
    return true;
  }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) {
    if (_Stack.size() >= static_cast<std::size_t>(KOBSysJSON::kMaxDepth)) return false;
    _Stack.push_back(Frame{KOBSysJSONArray(), std::string()});
    return true;
  }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

  bool done() const { return _Done && _Stack.empty(); }
  KOBSysJSONValue& result() { return _Result; }

 private:
  struct Frame {
    std::variant<KOBSysJSONObject, KOBSysJSONArray> container;
    std::string key;
  };

  bool Add(KOBSysJSONValue&& v) {
    if (_Stack.empty()) {
      if (_Done) return false;
      _Result = std::move(v);
      _Done = true;
      return true;
    }
    Frame& f = _Stack.back();
    if (auto* o = std::get_if<KOBSysJSONObject>(&f.container))
      o->Push(KOBSysJSONPair(f.key.c_str(), std::move(v)));
    else
      std::get<KOBSysJSONArray>(f.container).Push(std::move(v));
    return true;
  }

  bool Close() {
    if (_Stack.empty()) return false;
    KOBSysJSONValue v;
    if (auto* o = std::get_if<KOBSysJSONObject>(&_Stack.back().container))
      v.Set(std::move(*o));
    else
      v.Set(std::move(std::get<KOBSysJSONArray>(_Stack.back().container)));
    _Stack.pop_back();
    return Add(std::move(v));
  }

  std::vector<Frame> _Stack;
  KOBSysJSONValue _Result;
  bool _Done = false;
};

}  // namespace

HRESULT KOBSysJSON::Load(KOBSysJSONValue& value, const char* text) {
  value.Clear();
  if (!text) return E_INVALIDARG;
  return Load(value, text, std::strlen(text));
}

HRESULT KOBSysJSON::Load(KOBSysJSONValue& value, const char* text, std::size_t length) {
  value.Clear();
  if (!text) return E_INVALIDARG;
  if (length > kMaxTextBytes) return E_FAIL;
  try {
    Builder b;
    bool ok = nlohmann::json::sax_parse(text, text + length, &b,
                                        nlohmann::json::input_format_t::json, true);
    if (!ok || !b.done()) return E_FAIL;
    value = std::move(b.result());
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}
