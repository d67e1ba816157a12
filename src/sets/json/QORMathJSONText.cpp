#include "QORMathematics/QORMathJSONText.h"

#include <new>
#include <string>

#include "platform/hostsys/QORSysWholeFile.h"
#include "sets/json/QORMathJSONMemory.h"

namespace QORMathJSON {

namespace {

constexpr const char* kSource = "QORMathJSONText";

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

}  // namespace

std::string toString(const KOBSysJSONValue& value, JSONTextFormatEnum format) {
  try {
    QORUnicodeString text;
    if (format == 0 || format == 1) {
      KOBSysJSONValue copy(value);
      copy.Stringify(text, format == 0, QORUnicodeString(""));
    } else {
      writeIndentedText(value, text, QORUnicodeString(" "), 0, false);
    }
    return std::string(text.ConvertToChar());
  } catch (const std::bad_alloc&) {
    qor::sets::RaiseNoMoreMemory(0, kSource, __LINE__);
  }
}

void writeIndentedText(const KOBSysJSONValue& value, QORUnicodeString& text,
                       const QORUnicodeString& unit, int depth, bool inArray) {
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
      writeIndentedText(o.At(i).GetValue(), text, unit, depth + 1, false);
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
      writeIndentedText(e, text, unit, depth + 1, true);
    }
    if (nested) text += ("\n" + a).c_str();
    text += "]";
  } else {
    value.Stringify(text, true, QORUnicodeString(""));
  }
}

bool writeToFile(const KOBSysJSONValue& value, const char* path) {
  if (!path) return false;
  std::string text;
  try {
    text = toString(value, JSONTextIndented) + '\n';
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
