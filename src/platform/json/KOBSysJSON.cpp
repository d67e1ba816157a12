// The value model and its text form.
#include "QORMathematics/KOBSysJSON.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/json/KOBSysJSONNesting.h"
#include "platform/strings/QORUtf8.h"

namespace {

// One shared empty value, so that a lookup without a match can still return a reference that stays
// valid.
const KOBSysJSONValue& EmptyValue() {
  static const KOBSysJSONValue empty;
  return empty;
}

// RFC 8259 string: quotes, backslash and control characters escaped; bytes
// that are not well-formed UTF-8 become U+FFFD so the text always parses.
void WriteQuoted(std::string& out, const std::string& s) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* end = p + s.size();
  while (p < end) {
    unsigned char c = *p;
    if (c < 0x80) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          if (c < 0x20) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 15];
          } else {
            out += static_cast<char>(c);
          }
      }
      ++p;
      continue;
    }
    char32_t code = 0;
    std::size_t n = qor::utf8::SequenceLength(p, end, &code);
    // Both tests are needed: a genuine U+FFFD in the input is three bytes long and is copied as it
    // stands, while a replacement of length 1 marks a malformed byte.
    if (code == qor::utf8::kReplacement && n == 1)
      qor::utf8::Append(out, qor::utf8::kReplacement);
    else
      out.append(reinterpret_cast<const char*>(p), n);
    p += n;
  }
  out += '"';
}

void WriteDouble(std::string& out, double d) {
  // JSON has no form for NaN or infinity, so these are written as null and lose their number type
  // when read back.
  if (!std::isfinite(d)) {
    out += "null";
    return;
  }
  char buf[64];
  // Gives the shortest digits that read back as the same double. 0.1 becomes 0.1 and 2.0 becomes
  // 2, which then gets its .0 below; 1e+30 already has an exponent and is left alone.
  auto r = std::to_chars(buf, buf + sizeof buf, d);
  std::string_view t(buf, static_cast<std::size_t>(r.ptr - buf));
  out.append(t);
  // Keep it a double when read back.
  if (t.find_first_of(".eE") == std::string_view::npos) out += ".0";
}

void NewLine(std::string& out, const std::string& indent, int depth) {
  out += '\n';
  for (int i = 0; i < depth; ++i) out += indent;
}

}  // namespace

// Values, objects and arrays reach their children through this call, and the dynamic type of b
// decides which WriteText runs.
void KOBSysJSONBase::Write(const KOBSysJSONBase& b, std::string& out, bool compact,
                           const std::string& indent, int depth) {
  b.WriteText(out, compact, indent, depth);
}

HRESULT KOBSysJSONBase::Stringify(QORUnicodeString& text, bool compact,
                                  QORUnicodeString indent) const {
  // Checked first: the text is written by recursion, bounded by this depth.
  if (!qor::json::Nesting::Within(*this, KOBSysJSON::kMaxDepth)) return E_FAIL;
  std::string out;
  // An empty indent means two spaces per level; the unit has no effect in compact form.
  const std::string unit = indent.IsEmpty() ? std::string("  ") : indent.GetString();
  WriteText(out, compact, unit, 0);
  // Appended, so what text held before is kept. A tree that is too deep returns earlier and leaves
  // text unchanged.
  text += QORUnicodeString(out);
  return S_OK;
}

// ---- value ----

KOBSysJSONValue::KOBSysJSONValue() = default;
// Scalars and moved-from values hold no container, so they skip the dismantling.
KOBSysJSONValue::~KOBSysJSONValue() {
  if (_Object || _Array) qor::json::Nesting::Dismantle(*this);
}

// The scalar parts are copied here, but _Object and _Array start out null. Until CopyContainers
// has filled them, _Type may already name a container that is not there.
KOBSysJSONValue::KOBSysJSONValue(const KOBSysJSONValue& o)
    : _Type(o._Type), _Bool(o._Bool), _Integer(o._Integer), _Double(o._Double), _String(o._String) {
  if (o._Object || o._Array) qor::json::Nesting::CopyContainers(o, *this);
}

KOBSysJSONValue::KOBSysJSONValue(KOBSysJSONValue&& o) noexcept
    : _Type(o._Type), _Bool(o._Bool), _Integer(o._Integer), _Double(o._Double),
      _String(std::move(o._String)), _Object(std::move(o._Object)), _Array(std::move(o._Array)) {
  // The source's container pointers are null after the move. Were its type left as object or
  // array, GetObject or GetArray would dereference null.
  o._Type = KOBSysJSONEmpty;
}

KOBSysJSONValue& KOBSysJSONValue::operator=(const KOBSysJSONValue& o) {
  if (this != &o) {
    // The full copy comes first because o may be a part of this value's own tree, and because a
    // copy that throws must leave this value as it was.
    KOBSysJSONValue copy(o);
    *this = std::move(copy);
  }
  return *this;
}

KOBSysJSONValue& KOBSysJSONValue::operator=(KOBSysJSONValue&& o) noexcept {
  if (this != &o) {
    _Type = o._Type;
    _Bool = o._Bool;
    _Integer = o._Integer;
    _Double = o._Double;
    _String = std::move(o._String);
    _Object = std::move(o._Object);
    _Array = std::move(o._Array);
    o._Type = KOBSysJSONEmpty;
  }
  return *this;
}

KOBSysJSONValue::KOBSysJSONValue(const KOBSysJSONObject& object) { Set(object); }
KOBSysJSONValue::KOBSysJSONValue(KOBSysJSONObject&& object) { Set(std::move(object)); }
KOBSysJSONValue::KOBSysJSONValue(const KOBSysJSONArray& array) { Set(array); }
KOBSysJSONValue::KOBSysJSONValue(KOBSysJSONArray&& array) { Set(std::move(array)); }

// The Set overloads that store a payload clear first, so nothing of the former type stays behind
// and _Type alone tells which member counts.
void KOBSysJSONValue::Clear() {
  _Type = KOBSysJSONEmpty;
  _Bool = false;
  _Integer = 0;
  _Double = 0.0;
  _String = QORUnicodeString();
  _Object.reset();
  _Array.reset();
}

void KOBSysJSONValue::Set(bool b) {
  Clear();
  _Type = KOBSysJSONBool;
  _Bool = b;
}
void KOBSysJSONValue::Set(int n) { Set(static_cast<long long>(n)); }
void KOBSysJSONValue::Set(long n) { Set(static_cast<long long>(n)); }
void KOBSysJSONValue::Set(long long n) {
  Clear();
  _Type = KOBSysJSONInteger;
  _Integer = n;
}
void KOBSysJSONValue::Set(double d) {
  Clear();
  _Type = KOBSysJSONDouble;
  _Double = d;
}
void KOBSysJSONValue::Set(const char* text, bool) {
  Clear();
  // A null pointer leaves the value empty, which is written as null and not as an empty string.
  if (!text) return;
  _Type = KOBSysJSONString;
  _String = QORUnicodeString(std::string(text));
}
void KOBSysJSONValue::Set(const QORUnicodeString& text) {
  // GetString returns a reference to _String itself, so v.Set(v.GetString()) would store an empty
  // text if Clear ran before this copy.
  QORUnicodeString copy(text);
  Clear();
  _Type = KOBSysJSONString;
  _String = std::move(copy);
}
// Copied before clearing: the argument may live inside this value.
void KOBSysJSONValue::Set(const KOBSysJSONObject& object) { Set(KOBSysJSONObject(object)); }
void KOBSysJSONValue::Set(KOBSysJSONObject&& object) {
  // Allocated before Clear, so running out of memory here leaves the old content in place.
  auto moved = std::make_unique<KOBSysJSONObject>(std::move(object));
  Clear();
  _Type = KOBSysJSONObjectType;
  _Object = std::move(moved);
}
void KOBSysJSONValue::Set(const KOBSysJSONArray& array) { Set(KOBSysJSONArray(array)); }
void KOBSysJSONValue::Set(KOBSysJSONArray&& array) {
  auto moved = std::make_unique<KOBSysJSONArray>(std::move(array));
  Clear();
  _Type = KOBSysJSONArrayType;
  _Array = std::move(moved);
}

// The getters never convert between types: a value holding the integer 3 gives 0.0 from GetDouble,
// and one holding 3.0 gives 0 from GetInteger. A caller that must tell a real zero or false from a
// mismatch has to check the type.
bool KOBSysJSONValue::GetBool() const { return _Type == KOBSysJSONBool && _Bool; }
int64_t KOBSysJSONValue::GetInteger() const { return _Type == KOBSysJSONInteger ? _Integer : 0; }
double KOBSysJSONValue::GetDouble() const { return _Type == KOBSysJSONDouble ? _Double : 0.0; }
const QORUnicodeString& KOBSysJSONValue::GetString() const {
  static const QORUnicodeString empty;
  return _Type == KOBSysJSONString ? _String : empty;
}
// A value of another type yields the shared empty object, so lookups can be chained through absent
// levels without testing each one.
const KOBSysJSONObject& KOBSysJSONValue::GetObject() const {
  static const KOBSysJSONObject empty;
  return _Type == KOBSysJSONObjectType ? *_Object : empty;
}
const KOBSysJSONArray& KOBSysJSONValue::GetArray() const {
  static const KOBSysJSONArray empty;
  return _Type == KOBSysJSONArrayType ? *_Array : empty;
}

bool KOBSysJSONValue::operator==(const KOBSysJSONValue& o) const { return qor::json::Nesting::Equal(*this, o); }

void KOBSysJSONValue::WriteText(std::string& out, bool compact, const std::string& indent,
                                int depth) const {
  switch (_Type) {
    case KOBSysJSONBool: out += _Bool ? "true" : "false"; break;
    case KOBSysJSONInteger: out += std::to_string(_Integer); break;
    case KOBSysJSONDouble: WriteDouble(out, _Double); break;
    case KOBSysJSONString: WriteQuoted(out, _String.GetString()); break;
    // Depth is passed on unchanged because the opening bracket stays on the current line; the
    // container adds one level for its own children.
    case KOBSysJSONObjectType: Write(*_Object, out, compact, indent, depth); break;
    case KOBSysJSONArrayType: Write(*_Array, out, compact, indent, depth); break;
    default: out += "null"; break;
  }
}

// ---- pair, object, array ----

KOBSysJSONPair::KOBSysJSONPair(const char* key, KOBSysJSONValue&& value)
    : _Key(key), _Value(std::move(value)) {}
KOBSysJSONPair::KOBSysJSONPair(const char* key, const KOBSysJSONValue& value)
    : _Key(key), _Value(value) {}
// The number is stored as a double even when it is whole, so 3 is written as 3.0 and GetInteger on
// it gives 0.
KOBSysJSONPair::KOBSysJSONPair(const char* key, double number) : _Key(key) { _Value.Set(number); }

// Keys are not compared with those already present, so duplicates are kept in the order they were
// pushed. The pointer handed back through stored refers to the element inside _Members, not to the
// argument.
HRESULT KOBSysJSONObject::Push(KOBSysJSONPair&& pair, KOBSysJSONPair** stored) {
  _Members.push_back(std::move(pair));
  if (stored) *stored = &_Members.back();
  return S_OK;
}
HRESULT KOBSysJSONObject::Push(const KOBSysJSONPair& pair, KOBSysJSONPair** stored) {
  _Members.push_back(pair);
  if (stored) *stored = &_Members.back();
  return S_OK;
}

// A linear search in which the first of several equal keys wins. strcmp stops at a NUL, so only
// the part of a key before it takes part. A null or unknown key gives the shared empty value.
const KOBSysJSONValue& KOBSysJSONObject::operator[](const char* key) const {
  if (key)
    for (const auto& m : _Members)
      if (std::strcmp(m.GetKey().ConvertToChar(), key) == 0) return m.GetValue();
  return EmptyValue();
}

void KOBSysJSONObject::WriteText(std::string& out, bool compact, const std::string& indent,
                                 int depth) const {
  out += '{';
  bool first = true;
  for (const auto& m : _Members) {
    // The comma goes before each member but the first, so none trails at the end.
    if (!first) out += ',';
    first = false;
    if (!compact) NewLine(out, indent, depth + 1);
    WriteQuoted(out, m.GetKey().GetString());
    out += compact ? ":" : ": ";
    Write(m.GetValue(), out, compact, indent, depth + 1);
  }
  // The closing brace returns to the parent's indentation. An empty object skips this and stays {}
  // on one line.
  if (!compact && !_Members.empty()) NewLine(out, indent, depth);
  out += '}';
}

HRESULT KOBSysJSONArray::Push(const KOBSysJSONValue& value) {
  _Values.push_back(value);
  return S_OK;
}
HRESULT KOBSysJSONArray::Push(KOBSysJSONValue&& value) {
  _Values.push_back(std::move(value));
  return S_OK;
}

// Same layout as an object without keys: [1,2] in compact form, otherwise each element on its own
// line one level deeper than the brackets.
void KOBSysJSONArray::WriteText(std::string& out, bool compact, const std::string& indent,
                                int depth) const {
  out += '[';
  bool first = true;
  for (const auto& v : _Values) {
    if (!first) out += ',';
    first = false;
    if (!compact) NewLine(out, indent, depth + 1);
    Write(v, out, compact, indent, depth + 1);
  }
  if (!compact && !_Values.empty()) NewLine(out, indent, depth);
  out += ']';
}
