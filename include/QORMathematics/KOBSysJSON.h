// The JSON value model: values, objects (ordered members, duplicates kept),
// arrays, and the text form of each. Objects and arrays are owned by the value
// that holds them and copied deeply.
//
// Text read by KOBSysJSON::Load must be strict JSON (RFC 8259) in UTF-8, at
// most KOBSysJSON::kMaxTextBytes bytes, nesting objects and arrays at most
// KOBSysJSON::kMaxDepth deep. Integers that do not fit a signed 64-bit integer
// become doubles; "null" becomes the empty value. On any failure the value is
// left empty.
#ifndef QORMathematics_KOBSysJSON_h
#define QORMathematics_KOBSysJSON_h

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORUnicodeString.h"

class KOBSysJSONObject;
class KOBSysJSONArray;
class KOBSysJSONPair;
namespace qor::json {
class Nesting;  // the library's walks over nested values
}

// Type codes of a value.
enum KOBSysJSONType : int {
  KOBSysJSONEmpty = 0,
  KOBSysJSONBool = 1,
  KOBSysJSONInteger = 2,
  KOBSysJSONDouble = 3,
  KOBSysJSONString = 4,
  KOBSysJSONObjectType = 5,
  KOBSysJSONArrayType = 6,
};

class QOR_API KOBSysJSONBase {
 public:
  virtual ~KOBSysJSONBase() = default;
  // Appends the JSON text of this value to `text`: S_OK, or E_FAIL with the
  // text unchanged when objects and arrays nest deeper than
  // KOBSysJSON::kMaxDepth, as such text would not read back. With `compact`
  // true the text has no spaces or line breaks; with false each member and
  // element sits on its own line, each nesting level indented by `indent` (two spaces
  // when `indent` is empty). Keys and strings are escaped per RFC 8259 and
  // bytes that are not well-formed UTF-8 are written as U+FFFD, so the text
  // always reads back. Doubles are written in their shortest exact form and
  // always with a '.' or an exponent, so they read back as doubles; infinities
  // and NaN, which JSON lacks, are written as null. The empty value is null.
  HRESULT Stringify(QORUnicodeString& text, bool compact, QORUnicodeString indent) const;

 protected:
  virtual void WriteText(std::string& out, bool compact, const std::string& indent,
                         int depth) const = 0;
  // The nested values' text, reached through the base.
  static void Write(const KOBSysJSONBase& b, std::string& out, bool compact,
                    const std::string& indent, int depth);
};

class QOR_API KOBSysJSONValue : public KOBSysJSONBase {
 public:
  KOBSysJSONValue();
  KOBSysJSONValue(const KOBSysJSONValue& other);
  KOBSysJSONValue(KOBSysJSONValue&& other) noexcept;
  KOBSysJSONValue& operator=(const KOBSysJSONValue& other);
  KOBSysJSONValue& operator=(KOBSysJSONValue&& other) noexcept;
  explicit KOBSysJSONValue(const KOBSysJSONObject& object);
  explicit KOBSysJSONValue(KOBSysJSONObject&& object);
  explicit KOBSysJSONValue(const KOBSysJSONArray& array);
  explicit KOBSysJSONValue(KOBSysJSONArray&& array);
  ~KOBSysJSONValue() override;

  void Set(bool b);
  void Set(int n);
  void Set(long n);
  void Set(long long n);
  void Set(double d);
  // A null text makes the empty value. The flag is reserved (pass false).
  void Set(const char* text, bool flag = false);
  // A text of any bytes, NULs included.
  void Set(const QORUnicodeString& text);
  void Set(const KOBSysJSONObject& object);
  void Set(KOBSysJSONObject&& object);
  void Set(const KOBSysJSONArray& array);
  void Set(KOBSysJSONArray&& array);
  // Back to the empty value.
  void Clear();

  // One of the KOBSysJSONType codes.
  int GetType() const { return _Type; }
  bool IsEmpty() const { return _Type == KOBSysJSONEmpty; }
  // Each reader gives its type's content, or false, 0, 0.0, the empty text,
  // an empty object or an empty array when the value is of another type.
  bool GetBool() const;
  int64_t GetInteger() const;
  double GetDouble() const;
  const QORUnicodeString& GetString() const;
  const KOBSysJSONObject& GetObject() const;
  const KOBSysJSONArray& GetArray() const;

  // Same type and content, members and elements in the same order; doubles
  // compare by value. Copying, comparing and destroying take a value of any
  // depth: they walk it without recursion.
  bool operator==(const KOBSysJSONValue& other) const;
  bool operator!=(const KOBSysJSONValue& other) const { return !(*this == other); }

 protected:
  void WriteText(std::string& out, bool compact, const std::string& indent,
                 int depth) const override;

 private:
  friend class qor::json::Nesting;
  int _Type = KOBSysJSONEmpty;
  bool _Bool = false;
  int64_t _Integer = 0;
  double _Double = 0.0;
  QORUnicodeString _String;
  std::unique_ptr<KOBSysJSONObject> _Object;
  std::unique_ptr<KOBSysJSONArray> _Array;
};

class QOR_API KOBSysJSONPair {
 public:
  KOBSysJSONPair(const char* key, KOBSysJSONValue&& value);
  KOBSysJSONPair(const char* key, const KOBSysJSONValue& value);
  // A member holding a double.
  KOBSysJSONPair(const char* key, double number);

  const QORUnicodeString& GetKey() const { return _Key; }
  const KOBSysJSONValue& GetValue() const { return _Value; }
  KOBSysJSONValue& GetValue() { return _Value; }
  bool operator==(const KOBSysJSONPair& o) const { return _Key == o._Key && _Value == o._Value; }

 private:
  friend class qor::json::Nesting;
  QORUnicodeString _Key;
  KOBSysJSONValue _Value;
};

class QOR_API KOBSysJSONObject : public KOBSysJSONBase {
 public:
  KOBSysJSONObject() = default;
  KOBSysJSONObject(const KOBSysJSONObject&) = default;
  KOBSysJSONObject(KOBSysJSONObject&&) noexcept = default;
  KOBSysJSONObject& operator=(const KOBSysJSONObject&) = default;
  KOBSysJSONObject& operator=(KOBSysJSONObject&&) noexcept = default;

  // Appends the member at the end (a key already present is kept twice).
  // With `stored`, receives the stored member, valid until the next Push.
  HRESULT Push(KOBSysJSONPair&& pair, KOBSysJSONPair** stored = nullptr);
  HRESULT Push(const KOBSysJSONPair& pair, KOBSysJSONPair** stored = nullptr);

  // The value of the first member with this key; the empty value when none
  // has it (or the key is null).
  const KOBSysJSONValue& operator[](const char* key) const;

  int Count() const { return static_cast<int>(_Members.size()); }
  // Members in insertion order, from 0.
  const KOBSysJSONPair& At(int index) const { return _Members[static_cast<std::size_t>(index)]; }
  std::vector<KOBSysJSONPair>::const_iterator begin() const { return _Members.begin(); }
  std::vector<KOBSysJSONPair>::const_iterator end() const { return _Members.end(); }

  bool operator==(const KOBSysJSONObject& o) const { return _Members == o._Members; }

 protected:
  void WriteText(std::string& out, bool compact, const std::string& indent,
                 int depth) const override;

 private:
  friend class qor::json::Nesting;
  std::vector<KOBSysJSONPair> _Members;
};

class QOR_API KOBSysJSONArray : public KOBSysJSONBase {
 public:
  KOBSysJSONArray() = default;
  KOBSysJSONArray(const KOBSysJSONArray&) = default;
  KOBSysJSONArray(KOBSysJSONArray&&) noexcept = default;
  KOBSysJSONArray& operator=(const KOBSysJSONArray&) = default;
  KOBSysJSONArray& operator=(KOBSysJSONArray&&) noexcept = default;

  HRESULT Push(const KOBSysJSONValue& value);
  HRESULT Push(KOBSysJSONValue&& value);

  int Count() const { return static_cast<int>(_Values.size()); }
  // Elements in order, from 0.
  const KOBSysJSONValue& At(int index) const { return _Values[static_cast<std::size_t>(index)]; }
  std::vector<KOBSysJSONValue>::const_iterator begin() const { return _Values.begin(); }
  std::vector<KOBSysJSONValue>::const_iterator end() const { return _Values.end(); }

  bool operator==(const KOBSysJSONArray& o) const { return _Values == o._Values; }

 protected:
  void WriteText(std::string& out, bool compact, const std::string& indent,
                 int depth) const override;

 private:
  friend class qor::json::Nesting;
  std::vector<KOBSysJSONValue> _Values;
};

class QOR_API KOBSysJSON {
 public:
  static constexpr std::size_t kMaxTextBytes = std::size_t(64) << 20;
  static constexpr int kMaxDepth = 512;

  // Parses one whole JSON text (null-terminated, or of `length` bytes) into
  // `value`: S_OK, or E_INVALIDARG for a null text, E_FAIL for text that is
  // not JSON or breaks a limit, E_OUTOFMEMORY; the value is empty on failure.
  static HRESULT Load(KOBSysJSONValue& value, const char* text);
  static HRESULT Load(KOBSysJSONValue& value, const char* text, std::size_t length);
};

#endif
