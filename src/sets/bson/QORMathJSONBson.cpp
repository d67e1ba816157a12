#include "QORMathematics/QORMathJSONBson.h"

#include <bson/bson.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <istream>
#include <new>
#include <ostream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "platform/hostsys/QORSysWholeFile.h"
#include "sets/json/QORMathJSONMemory.h"

namespace QORMathJSON {

namespace {

constexpr const char* kSource = "QORMathJSONBson";

// ---- writing ---------------------------------------------------------------

bool IsWritten(const KOBSysJSONValue& v) {
  return v.GetType() >= KOBSysJSONBool && v.GetType() <= KOBSysJSONArrayType;
}

bool AppendValue(bson_t* doc, const char* key, const KOBSysJSONValue& v, int level);

// The members of an object, or the elements of an array keyed by their
// position among the elements written, so that the keys run 0, 1, 2, ... even
// when empty values are left out.
bool AppendMembers(bson_t* doc, const KOBSysJSONValue& v, int level) {
  if (v.GetType() == KOBSysJSONObjectType) {
    for (const KOBSysJSONPair& p : v.GetObject())
      if (!AppendValue(doc, p.GetKey().ConvertToChar(), p.GetValue(), level)) return false;
  } else if (v.GetType() == KOBSysJSONArrayType) {
    uint32_t n = 0;
    for (const KOBSysJSONValue& e : v.GetArray()) {
      if (!IsWritten(e)) continue;
      char buf[16];
      const char* key = nullptr;
      bson_uint32_to_string(n++, &key, buf, sizeof buf);
      if (!AppendValue(doc, key, e, level)) return false;
    }
  }
  return true;
}

// `level` is the nesting level of `doc`, 0 for the outermost document.
bool AppendValue(bson_t* doc, const char* key, const KOBSysJSONValue& v, int level) {
  switch (v.GetType()) {
    case KOBSysJSONDouble:
      return bson_append_double(doc, key, -1, v.GetDouble());
    case KOBSysJSONInteger:
      return bson_append_int64(doc, key, -1, v.GetInteger());
    case KOBSysJSONBool:
      return bson_append_bool(doc, key, -1, v.GetBool());
    case KOBSysJSONString: {
      const char* s = v.GetString().ConvertToChar();
      const std::size_t n = std::strlen(s);
      if (n > kMaxBsonBytes) return false;
      return bson_append_utf8(doc, key, -1, s, static_cast<int>(n));
    }
    case KOBSysJSONObjectType:
    case KOBSysJSONArrayType: {
      if (level + 1 > kMaxBsonDepth) return false;
      const bool isObject = v.GetType() == KOBSysJSONObjectType;
      bson_t child;
      if (!(isObject ? bson_append_document_begin(doc, key, -1, &child)
                     : bson_append_array_begin(doc, key, -1, &child)))
        return false;
      const bool ok = AppendMembers(&child, v, level + 1);
      const bool closed = isObject ? bson_append_document_end(doc, &child)
                                   : bson_append_array_end(doc, &child);
      return ok && closed;
    }
    default:
      return true;  // no BSON form: left out
  }
}

// The whole document of an object or array value, or one element.
bool Encode(const KOBSysJSONValue& value, const char* key, bool top, bson_t* doc) {
  bool ok;
  if (top)
    ok = (value.GetType() == KOBSysJSONObjectType || value.GetType() == KOBSysJSONArrayType) &&
         AppendMembers(doc, value, 0);
  else
    ok = AppendValue(doc, key ? key : "", value, 0);
  return ok && doc->len <= kMaxBsonBytes;
}

// ---- reading ---------------------------------------------------------------

enum class ReadStatus { Whole, Stopped, Refused };

// Where the elements of one document go.
struct Sink {
  explicit Sink(int type) : type(type) {}
  void Add(const char* key, KOBSysJSONValue&& v) {
    if (type == KOBSysJSONObjectType)
      object.Push(KOBSysJSONPair(key, std::move(v)));
    else if (type == KOBSysJSONArrayType)
      array.Push(std::move(v));
  }
  KOBSysJSONValue Take() {
    return type == KOBSysJSONArrayType ? KOBSysJSONValue(std::move(array))
                                       : KOBSysJSONValue(std::move(object));
  }
  int Count() const {
    return type == KOBSysJSONObjectType ? object.Count() : type == KOBSysJSONArrayType ? array.Count() : 0;
  }
  int type;
  KOBSysJSONObject object;
  KOBSysJSONArray array;
};

// Reads the elements of a framed document (libbson checked its size field
// and terminator). Elements ending past `limit` are not taken: they are the
// cut part of a truncated input.
ReadStatus ReadElements(const bson_t* doc, Sink& sink, int level, uint32_t limit) {
  bson_iter_t it;
  if (!bson_iter_init(&it, doc)) return ReadStatus::Refused;
  while (bson_iter_next(&it)) {
    if (it.next_off > limit) return ReadStatus::Stopped;
    const char* key = bson_iter_key(&it);
    KOBSysJSONValue v;
    switch (bson_iter_type(&it)) {
      case BSON_TYPE_DOUBLE:
        v.Set(bson_iter_double(&it));
        break;
      case BSON_TYPE_UTF8:
      case BSON_TYPE_CODE:
      case BSON_TYPE_SYMBOL: {
        uint32_t n = 0;
        const char* s = bson_iter_type(&it) == BSON_TYPE_UTF8   ? bson_iter_utf8(&it, &n)
                        : bson_iter_type(&it) == BSON_TYPE_CODE ? bson_iter_code(&it, &n)
                                                                : bson_iter_symbol(&it, &n);
        // libbson checked the declared length against the document; the
        // text is its char form, up to a zero byte inside.
        if (!s) return ReadStatus::Stopped;
        v.Set(s, false);
        break;
      }
      case BSON_TYPE_DOCUMENT:
      case BSON_TYPE_ARRAY:
      case BSON_TYPE_CODEWSCOPE: {
        const bson_type_t t = bson_iter_type(&it);
        uint32_t n = 0;
        const uint8_t* data = nullptr;
        if (t == BSON_TYPE_DOCUMENT) {
          bson_iter_document(&it, &n, &data);
        } else if (t == BSON_TYPE_ARRAY) {
          bson_iter_array(&it, &n, &data);
        } else {
          uint32_t codeLength = 0;
          bson_iter_codewscope(&it, &codeLength, &n, &data);
        }
        if (!data || level + 1 > kMaxBsonDepth) return ReadStatus::Stopped;
        bson_t child;
        if (!bson_init_static(&child, data, n)) return ReadStatus::Stopped;
        Sink inner(t == BSON_TYPE_ARRAY ? KOBSysJSONArrayType : KOBSysJSONObjectType);
        const ReadStatus st = ReadElements(&child, inner, level + 1, UINT32_MAX);
        if (st == ReadStatus::Refused) return ReadStatus::Stopped;
        sink.Add(key, inner.Take());
        if (st != ReadStatus::Whole) return ReadStatus::Stopped;
        continue;
      }
      case BSON_TYPE_BOOL:
        v.Set(bson_iter_bool(&it));
        break;
      case BSON_TYPE_DATE_TIME:
        v.Set(static_cast<long long>(bson_iter_date_time(&it)));
        break;
      case BSON_TYPE_INT32:
        v.Set(static_cast<int>(bson_iter_int32(&it)));
        break;
      case BSON_TYPE_TIMESTAMP: {
        // The eight bytes as one little-endian integer.
        uint32_t seconds = 0, increment = 0;
        bson_iter_timestamp(&it, &seconds, &increment);
        v.Set(static_cast<long long>((static_cast<uint64_t>(seconds) << 32) | increment));
        break;
      }
      case BSON_TYPE_INT64:
        v.Set(static_cast<long long>(bson_iter_int64(&it)));
        break;
      case BSON_TYPE_BINARY:
      case BSON_TYPE_UNDEFINED:
      case BSON_TYPE_OID:
      case BSON_TYPE_NULL:
      case BSON_TYPE_REGEX:
      case BSON_TYPE_DBPOINTER:
      case BSON_TYPE_DECIMAL128:
        v.Set(static_cast<const char*>(nullptr), false);
        break;
      case BSON_TYPE_MAXKEY:
      case BSON_TYPE_MINKEY:
        continue;
      default:
        return ReadStatus::Stopped;
    }
    sink.Add(key, std::move(v));
  }
  if (it.err_off == 0) return ReadStatus::Whole;
  // A terminator before the end the size field gives (libbson clears the
  // iterator's view of the bytes when it stops on an error).
  if (it.off < doc->len && bson_get_data(doc)[it.off] == 0) return ReadStatus::Refused;
  return ReadStatus::Stopped;
}

uint32_t ReadLE32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void WriteLE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Takes at most `n` bytes, growing the buffer only as bytes arrive, so that a
// size field that lies costs nothing.
void ReadUpTo(std::istream& in, std::vector<uint8_t>& buf, std::size_t n) {
  constexpr std::size_t kChunk = std::size_t(1) << 20;
  while (n > 0 && in) {
    const std::size_t want = std::min(n, kChunk);
    const std::size_t at = buf.size();
    buf.resize(at + want);
    in.read(reinterpret_cast<char*>(buf.data() + at), static_cast<std::streamsize>(want));
    const std::size_t got = static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0));
    buf.resize(at + got);
    if (got < want) break;
    n -= got;
  }
}

ReadStatus ReadDocument(std::istream& in, Sink& sink) {
  std::vector<uint8_t> buf;
  ReadUpTo(in, buf, 4);
  if (buf.size() < 4) return ReadStatus::Stopped;
  const int32_t size = static_cast<int32_t>(ReadLE32(buf.data()));
  if (size < 5 || static_cast<std::size_t>(size) > kMaxBsonBytes) return ReadStatus::Refused;
  ReadUpTo(in, buf, static_cast<std::size_t>(size) - 4);
  const uint32_t arrived = static_cast<uint32_t>(buf.size());
  const bool cut = arrived < static_cast<uint32_t>(size);
  if (cut) {
    // Frame what arrived as a document of its own; the elements that do not
    // end inside it are dropped.
    buf.push_back(0);
    WriteLE32(buf.data(), static_cast<uint32_t>(buf.size()));
  }
  bson_t doc;
  if (!bson_init_static(&doc, buf.data(), buf.size())) return ReadStatus::Refused;
  const ReadStatus st = ReadElements(&doc, sink, 0, cut ? arrived : UINT32_MAX);
  return cut && st == ReadStatus::Whole ? ReadStatus::Stopped : st;
}

}  // namespace

bool writeBsonElement(std::ostream& out, const char* key, const KOBSysJSONValue& value,
                      bool top) {
  bson_t doc;
  bson_init(&doc);
  bool ok = Encode(value, key, top, &doc);
  if (ok) {
    const uint8_t* data = bson_get_data(&doc);
    // One element is the document's bytes without its size and terminator.
    const std::size_t from = top ? 0 : 4;
    const std::size_t to = top ? doc.len : doc.len - 1;
    try {
      out.write(reinterpret_cast<const char*>(data + from), static_cast<std::streamsize>(to - from));
      ok = static_cast<bool>(out);
    } catch (const std::exception&) {
      ok = false;
    }
  }
  bson_destroy(&doc);
  return ok;
}

bool toBsonFile(const KOBSysJSONValue& value, std::string path) {
  if (value.GetType() != KOBSysJSONObjectType) return false;
  bson_t doc;
  bson_init(&doc);
  bool ok = Encode(value, nullptr, true, &doc) && qor::hostsys::ReplaceFile(path, bson_get_data(&doc), doc.len);
  bson_destroy(&doc);
  return ok;
}

bool readBsonDocument(std::istream& in, KOBSysJSONValue& target) {
  ReadStatus st = ReadStatus::Stopped;
  KOBSysJSONValue read;
  bool changed = false;
  try {
    Sink sink(target.GetType());
    if (target.GetType() == KOBSysJSONObjectType) sink.object = target.GetObject();
    if (target.GetType() == KOBSysJSONArrayType) sink.array = target.GetArray();
    const int before = sink.Count();
    try {
      st = ReadDocument(in, sink);
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception&) {
      // A stream that throws ends the input.
      st = ReadStatus::Stopped;
    }
    changed = st != ReadStatus::Refused && sink.Count() != before;
    if (changed) read = sink.Take();
  } catch (const std::bad_alloc&) {
    // Out of memory is not damaged input: the target keeps what it held.
    qor::sets::RaiseNoMoreMemory(0, kSource, __LINE__);
  }
  if (st == ReadStatus::Refused) return false;
  if (changed) target = std::move(read);
  return st == ReadStatus::Whole;
}

namespace {

KOBSysJSONValue EmptyObject() {
  try {
    return KOBSysJSONValue{KOBSysJSONObject()};
  } catch (const std::bad_alloc&) {
    qor::sets::RaiseNoMoreMemory(sizeof(KOBSysJSONObject), kSource, __LINE__);
  }
}

}  // namespace

KOBSysJSONValue fromBson(std::istream& in) {
  KOBSysJSONValue v = EmptyObject();
  readBsonDocument(in, v);
  return v;
}

KOBSysJSONValue fromBsonFile(std::string& path) {
  // The document is at most kMaxBsonBytes: no more of the file is read.
  std::string bytes;
  qor::hostsys::FileRead read = qor::hostsys::FileRead::Failed;
  try {
    read = qor::hostsys::ReadRegularFile(path, kMaxBsonBytes, bytes);
  } catch (const std::bad_alloc&) {
    qor::sets::RaiseNoMoreMemory(kMaxBsonBytes, kSource, __LINE__);
  }
  if (read != qor::hostsys::FileRead::Read && read != qor::hostsys::FileRead::TooLarge) return EmptyObject();
  // The bytes read as a stream, without a second copy.
  struct Bytes : std::streambuf {
    explicit Bytes(std::string& b) { setg(b.data(), b.data(), b.data() + b.size()); }
  } buffer(bytes);
  std::istream in(&buffer);
  return fromBson(in);
}

}  // namespace QORMathJSON
