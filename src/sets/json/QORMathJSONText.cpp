#include "QORMathematics/QORMathJSONText.h"

#include <new>
#include <string>

#include "platform/hostsys/QORSysWholeFile.h"
#include "platform/json/KOBSysJSONNesting.h"
#include "sets/json/QORMathJSONMemory.h"

namespace QORMathJSON {

namespace {

constexpr const char* kSource = "QORMathJSONText";

// Only what the reader takes back is written.
bool Writable(const KOBSysJSONValue& value) { return qor::json::Nesting::Within(value, KOBSysJSON::kMaxDepth); }

std::string Repeat(const QORUnicodeString& unit, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += unit.GetString();
  return s;
}

// A key that needs no escaping comes out exactly as stored.
void AppendKey(QORUnicodeString& text, const QORUnicodeString& key) {
  KOBSysJSONValue k;
  k.Set(key);
  k.Stringify(text, true, QORUnicodeString(""));
}

// The layout itself; the depth of the value is checked once, before.
void Indented(const KOBSysJSONValue& value, QORUnicodeString& text, const QORUnicodeString& unit,
              int depth, bool inArray) {
  const std::string a = Repeat(unit, depth);
  const std::string b = a + unit.GetString();
  if (value.GetType() == KOBSysJSONObjectType) {
    if (!inArray) text += "\n";
    text += (a + "{\n").c_str();
    const KOBSysJSONObject& o = value.GetObject();
    for (int i = 0; i < o.Count(); ++i) {
      if (i) text += ",\n";
      text += b.c_str();
      AppendKey(text, o.At(i).GetKey());
      text += ":";
      Indented(o.At(i).GetValue(), text, unit, depth + 1, false);
    }
    if (o.Count()) text += "\n";
    text += (a + "}").c_str();
  } else if (value.GetType() == KOBSysJSONArrayType) {
    text += "[";
    bool nested = false;
    const KOBSysJSONArray& arr = value.GetArray();
    for (int i = 0; i < arr.Count(); ++i) {
      if (i) text += ", ";
      const KOBSysJSONValue& e = arr.At(i);
      if (e.GetType() == KOBSysJSONObjectType || e.GetType() == KOBSysJSONArrayType) {
        nested = true;
        text += "\n";
        if (e.GetType() == KOBSysJSONArrayType) text += b.c_str();
      }
      Indented(e, text, unit, depth + 1, true);
    }
    if (nested) text += ("\n" + a).c_str();
    text += "]";
  } else {
    value.Stringify(text, true, QORUnicodeString(""));
  }
}

// The text of a value already known to be writable.
std::string Text(const KOBSysJSONValue& value, JSONTextFormatEnum format) {
  QORUnicodeString text;
  // The value's own text is that of a copy, which is the value itself.
  if (format == 0 || format == 1)
    value.Stringify(text, format == 0, QORUnicodeString(""));
  else
    Indented(value, text, QORUnicodeString(" "), 0, false);
  return std::string(text.ConvertToChar());
}

}  // namespace

std::string toString(const KOBSysJSONValue& value, JSONTextFormatEnum format) {
  if (!Writable(value)) return std::string();
  try {
    return Text(value, format);
  } catch (const std::bad_alloc&) {
    qor::sets::RaiseNoMoreMemory(0, kSource, __LINE__);
  }
}

void writeIndentedText(const KOBSysJSONValue& value, QORUnicodeString& text,
                       const QORUnicodeString& unit, int depth, bool inArray) {
  if (!Writable(value)) return;
  try {
    Indented(value, text, unit, depth, inArray);
  } catch (const std::bad_alloc&) {
    qor::sets::RaiseNoMoreMemory(0, kSource, __LINE__);
  }
}

bool writeToFile(const KOBSysJSONValue& value, const char* path) {
  if (!path || !Writable(value)) return false;
  std::string text;
  try {
    text = Text(value, JSONTextIndented) + '\n';
  } catch (const std::bad_alloc&) {
    qor::sets::RaiseNoMoreMemory(0, kSource, __LINE__);
  }
  return qor::hostsys::ReplaceFile(path, text.data(), text.size());
}

KOBSysJSONValue readFromFile(const char* path) {
  KOBSysJSONValue value;
  if (!path) return value;
  std::string text;
  qor::hostsys::FileRead read;
  try {
    read = qor::hostsys::ReadRegularFile(path, KOBSysJSON::kMaxTextBytes, text);
  } catch (const std::bad_alloc&) {
    qor::sets::RaiseNoMoreMemory(KOBSysJSON::kMaxTextBytes, kSource, __LINE__);
  }
  // What cannot be read, or is too long for Load, gives the empty value.
  if (read != qor::hostsys::FileRead::Read) return value;
  // Out of memory is not bad text: nothing half-read is handed back.
  if (KOBSysJSON::Load(value, text.data(), text.size()) == E_OUTOFMEMORY)
    qor::sets::RaiseNoMoreMemory(text.size(), kSource, __LINE__);
  return value;
}

}  // namespace QORMathJSON
