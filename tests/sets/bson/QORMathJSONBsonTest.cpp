/*
 * Builds JSON values in code, encodes them as BSON in memory or in files, reads them back and
 * compares the two. Malformed input is put together byte by byte, or cut from fixture files, to
 * pin what the reader keeps: it returns false on damage but leaves the members read before it in
 * the caller's value. That value is also the target of the read, so most tests start it as an
 * empty object that can take members.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "JSONValues.h"
#include "QORMathematics/QORMathJSONBson.h"

namespace {

using Members = std::vector<std::pair<std::string, KOBSysJSONValue>>;

KOBSysJSONValue Obj(const Members& members) {
  KOBSysJSONObject o;
  for (const auto& [k, v] : members) o.Push(KOBSysJSONPair(k.c_str(), v));
  return KOBSysJSONValue(std::move(o));
}

KOBSysJSONValue Arr(const std::vector<KOBSysJSONValue>& values) {
  KOBSysJSONArray a;
  for (const auto& v : values) a.Push(v);
  return KOBSysJSONValue(std::move(a));
}

// The argument's C++ type picks the JSON type: V(1) is an integer, written as int64, while V(1.0)
// is a double.
template <class T>
KOBSysJSONValue V(T x) {
  return qortest::JSONOf(x);
}

// Writes as no element at all, and is what the reader gives for element types it does not
// represent, such as binary or regex.
const KOBSysJSONValue kEmpty;

// For failure messages.
std::string Text(const KOBSysJSONValue& v) {
  QORUnicodeString text;
  v.Stringify(text, true, QORUnicodeString(""));
  return text.ConvertToChar();
}

// The null key goes with the top flag, since the outermost document has no name. A failed write is
// reported but does not stop the test, so partial bytes may be returned.
std::string Encode(const KOBSysJSONValue& v) {
  std::ostringstream out;
  EXPECT_TRUE(QORMathJSON::writeBsonElement(out, nullptr, v, true));
  return out.str();
}

// Gives the value alone, so damage cannot be told from a short document; tests that need the
// result flag call readBsonDocument.
KOBSysJSONValue Decode(const std::string& bytes) {
  std::istringstream in(bytes);
  return QORMathJSON::fromBson(in);
}

// Takes int so that values such as 0xFF can be listed without a narrowing error, and appends one
// char at a time so that zero bytes survive.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s += static_cast<char>(c);
  return s;
}

// A document around the given element bytes, its size field computed.
std::string Doc(const std::string& elements) {
  // The size counts itself and the closing zero, 4 + 1 on top of the elements, so a document
  // without elements has size 5.
  const uint32_t n = static_cast<uint32_t>(elements.size() + 5);
  std::string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char>(n >> (8 * i));
  return s + elements + '\0';
}

std::string Int32Element(const std::string& key, int32_t n) {
  // The zero after the key is added as a char, since a string literal holding only a zero would
  // append nothing. Below, n becomes unsigned before the shift, so a negative number gives its
  // two's complement bytes, low byte first.
  std::string s = "\x10" + key + '\0';
  for (int i = 0; i < 4; ++i) s += static_cast<char>(static_cast<uint32_t>(n) >> (8 * i));
  return s;
}

std::string Fixture(const char* name) {
  const std::string bytes = qortest::ReadAll(std::string(QOR_SOURCE_DIR) + "/tests/sets/bson/fixtures/" + name);
  EXPECT_FALSE(bytes.empty()) << name;
  return bytes;
}

std::string TempPath(const char* name) { return qortest::TempPath("qor_bson_", name); }

// True when every member of `part` is the member at the same place in
// `whole`.
bool IsPrefix(const KOBSysJSONValue& part, const KOBSysJSONValue& whole) {
  const KOBSysJSONObject& p = part.GetObject();
  const KOBSysJSONObject& w = whole.GetObject();
  if (p.Count() > w.Count()) return false;
  for (int i = 0; i < p.Count(); ++i)
    if (!(p.At(i) == w.At(i))) return false;
  return true;
}

}  // namespace

TEST(QORMathJSONBson, WritesTheFormatsBytes) {
  EXPECT_EQ(Encode(Obj({})), Bytes({5, 0, 0, 0, 0}));
  // 16 is 4 for the size, 1 for the type, 2 for the key and its zero, 8 for the double and 1 for
  // the terminator. The double 1.0 is 0x3FF0000000000000, stored low byte first.
  EXPECT_EQ(Encode(Obj({{"a", V(1.0)}})),
            Bytes({16, 0, 0, 0, 1, 'a', 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0}));
  // [true, 2] as a nested document keyed "0" and "1", the integer as int64.
  const std::string arrayDoc = Bytes({4, 'k', 0, 20, 0, 0, 0, 8, '0', 0, 1, 0x12, '1', 0,
                                      2, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(Encode(Obj({{"k", Arr({V(true), V(2)})}})), Doc(arrayDoc));
  // Empty values are left out; the sizes and the array keys stay right.
  EXPECT_EQ(Encode(Obj({{"x", kEmpty}, {"k", Arr({V(true), kEmpty, V(2)})}, {"y", kEmpty}})),
            Doc(arrayDoc));
  EXPECT_EQ(Encode(Obj({{"s", V("ab")}})), Doc(Bytes({2, 's', 0, 3, 0, 0, 0, 'a', 'b', 0})));
  // One element without the top flag: type, key, payload.
  std::ostringstream one;
  EXPECT_TRUE(QORMathJSON::writeBsonElement(one, "b", V(false), false));
  EXPECT_EQ(one.str(), Bytes({8, 'b', 0, 0}));
  std::ostringstream none;
  // An empty value counts as written although no byte goes out, so leaving it out does not fail
  // the enclosing document.
  EXPECT_TRUE(QORMathJSON::writeBsonElement(none, "e", kEmpty, false));
  EXPECT_EQ(none.str(), "");
}

TEST(QORMathJSONBson, RoundTripsValues) {
  const double third = 1.0 / 3.0;
  // An empty out means that the value must come back equal to in.
  struct Case {
    const char* name;
    KOBSysJSONValue in, out;
  };
  const KOBSysJSONValue nested =
      Obj({{"a", Obj({{"b", Arr({Arr({}), Obj({}), Arr({V(1), Arr({V(2.5)})})})}})}});
  const std::vector<Case> cases = {
      {"scalars", Obj({{"t", V(true)}, {"f", V(false)}, {"i", V(7)}, {"d", V(-0.5)}, {"s", V("x")}}),
       {}},
      {"large integers",
       Obj({{"max", V(std::numeric_limits<long long>::max())},
            {"min", V(std::numeric_limits<long long>::min())},
            {"neg", V(-1)}}),
       {}},
      {"doubles of 17 digits",
       Obj({{"third", V(third)}, {"tiny", V(5e-324)}, {"max", V(1.7976931348623157e308)},
            {"inf", V(std::numeric_limits<double>::infinity())}, {"tenth", V(0.1)}}),
       {}},
      {"non-ASCII text", Obj({{"t", V("h\xC3\xA9llo \xE2\x9C\x93 \xF0\x9F\x98\x80")}, {"e", V("")}}),
       {}},
      {"hostile keys",
       Obj({{"", V(1)}, {"a\"b", V(2)}, {"\\", V(3)}, {"\n\t\x01", V(4)},
            {"\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87", V(5)}, {"a", V(6)}, {"a", V(7)}}),
       {}},
      {"nesting and empty containers", nested, {}},
      {"empty values left out", Obj({{"e", kEmpty}, {"a", Arr({kEmpty, V(1), kEmpty})}}),
       Obj({{"a", Arr({V(1)})}})},
      {"texts cut at a zero byte", Obj({{"s", qortest::JSONBytes(std::string("ab\0cd", 5))}}),
       Obj({{"s", V("ab")}})},
  };
  for (const Case& c : cases) {
    const KOBSysJSONValue& expected = c.out.IsEmpty() ? c.in : c.out;
    EXPECT_EQ(Decode(Encode(c.in)), expected) << c.name;
  }
  // Bit for bit, negative zero included.
  const KOBSysJSONValue back = Decode(Encode(Obj({{"z", V(-0.0)}, {"t", V(third)}})));
  // Equality cannot tell -0.0 from 0.0, so the sign bit is looked at by itself.
  EXPECT_TRUE(std::signbit(back.GetObject()["z"].GetDouble()));
  EXPECT_EQ(back.GetObject()["t"].GetDouble(), third);
}

TEST(QORMathJSONBson, NestingIsBounded) {
  // Builds the given number of nested objects inside an outermost one: chain(1) is {n: {leaf: 1}}.
  // The bound therefore counts nested documents without the outermost.
  auto chain = [](int levels) {
    KOBSysJSONValue v = Obj({{"leaf", V(1)}});
    for (int i = 1; i < levels; ++i) v = Obj({{"n", v}});
    return Obj({{"n", v}});
  };
  const KOBSysJSONValue deepest = chain(QORMathJSON::kMaxBsonDepth);
  EXPECT_EQ(Decode(Encode(deepest)), deepest);
  std::ostringstream out;
  EXPECT_FALSE(QORMathJSON::writeBsonElement(out, nullptr, chain(QORMathJSON::kMaxBsonDepth + 1),
                                             true));
  EXPECT_FALSE(QORMathJSON::toBsonFile(chain(QORMathJSON::kMaxBsonDepth + 1), TempPath("deep")));
  // Far deeper values built in code stop at the bound too.
  EXPECT_FALSE(QORMathJSON::writeBsonElement(out, nullptr, qortest::JSONChain(100000), true));

  // A document nested deeper than the bound is read down to the bound.
  std::string doc = Doc(Int32Element("leaf", 1));
  // Wraps from the inside out, each pass adding an embedded document (type 3) under the key n,
  // until there are 10 levels more than the bound allows.
  for (int i = 0; i < QORMathJSON::kMaxBsonDepth + 10; ++i) doc = Doc("\x03n" + std::string(1, '\0') + doc);
  std::istringstream in(doc);
  KOBSysJSONValue v{KOBSysJSONObject()};
  EXPECT_FALSE(QORMathJSON::readBsonDocument(in, v));
  int depth = 0;
  for (const KOBSysJSONValue* p = &v; p->GetType() == KOBSysJSONObjectType && p->GetObject().Count();
       p = &p->GetObject()["n"])
    ++depth;
  EXPECT_EQ(depth, QORMathJSON::kMaxBsonDepth);
}

TEST(QORMathJSONBson, ReadsEveryElementType) {
  const KOBSysJSONValue v = Decode(Fixture("all_types.bson"));
  // Element types with no JSON counterpart keep their key with an empty value, so the members
  // after them stay in place. Code with scope keeps only its scope. The int64 is -(2^53 + 1),
  // which a double cannot hold, so a detour through double would show.
  const KOBSysJSONValue expected = Obj({
      {"double", V(1.5)},
      {"string", V("h\xC3\xA9llo \xE2\x9C\x93")},
      {"document", Obj({{"x", V(1.5)}, {"y", V("z")}})},
      {"array", Arr({V(2.5), V("two"), V(true)})},
      {"binary", kEmpty},
      {"undefined", kEmpty},
      {"objectid", kEmpty},
      {"true", V(true)},
      {"false", V(false)},
      {"datetime", V(1577934245000LL)},
      {"null", kEmpty},
      {"regex", kEmpty},
      {"dbpointer", kEmpty},
      {"code", V("return 1;")},
      {"symbol", V("sym")},
      {"codewscope", Obj({{"x", V(2)}})},
      {"int32", V(123)},
      {"int32neg", V(-5)},
      {"timestamp", V(static_cast<long long>((1700000000ULL << 32) | 7))},
      {"int64", V(-9007199254740993LL)},
      {"decimal128", kEmpty},
      {"last", V(7)},
  });
  EXPECT_EQ(v, expected);
  EXPECT_EQ(v.GetObject()["int32"].GetType(), KOBSysJSONInteger);

  // Written back, an int32 becomes an int64 element.
  const std::string again = Encode(Obj({{"int32", v.GetObject()["int32"]}}));
  EXPECT_EQ(again, Doc(Bytes({0x12, 'i', 'n', 't', '3', '2', 0, 123, 0, 0, 0, 0, 0, 0, 0})));

  EXPECT_EQ(Decode(Fixture("empty.bson")), Obj({}));
  EXPECT_EQ(Decode(Fixture("nested.bson")),
            Obj({{"a", Obj({{"b", Obj({{"c", Arr({Obj({{"d", Arr({V(1), Arr({V(2), Arr({V(3)})})})}}),
                                                  Arr({}), Obj({})})}})}})},
                 {"after", V("x")}}));
}

TEST(QORMathJSONBson, TruncatedInputKeepsTheElementsRead) {
  for (const char* name : {"all_types.bson", "nested.bson"}) {
    const std::string whole = Fixture(name);
    const KOBSysJSONValue full = Decode(whole);
    int longest = 0;
    // Tries every cut, from no bytes to all but the last. Each must be reported as a failure, yet
    // a longer input may never yield fewer members. A member cut partway has to be missing, since
    // a partial value would differ from the full one at its place.
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
      std::istringstream in(whole.substr(0, cut));
      KOBSysJSONValue part{KOBSysJSONObject()};
      EXPECT_FALSE(QORMathJSON::readBsonDocument(in, part)) << name << " cut at " << cut;
      EXPECT_TRUE(IsPrefix(part, full)) << name << " cut at " << cut;
      EXPECT_GE(part.GetObject().Count(), longest) << name << " cut at " << cut;
      longest = part.GetObject().Count();
    }
    // Cut just before the terminator, every member is there.
    EXPECT_EQ(longest, full.GetObject().Count()) << name;
  }
}

TEST(QORMathJSONBson, DamagedDocuments) {
  const std::string a = Int32Element("a", 1);
  const std::string b = Int32Element("b", 2);
  const KOBSysJSONValue justA = Obj({{"a", V(1)}});
  const KOBSysJSONValue none = Obj({});
  auto withSize = [](std::string doc, int32_t size) {
    for (int i = 0; i < 4; ++i) doc[i] = static_cast<char>(static_cast<uint32_t>(size) >> (8 * i));
    return doc;
  };
  std::string noTerminator = Doc(a + b);
  noTerminator.back() = 1;
  struct Case {
    const char* name;
    std::string bytes;
    KOBSysJSONValue expected;
  };
  // Damage to the outer frame yields nothing, while damage inside an element keeps a and drops b.
  // Size short of the elements: a takes 7 bytes, so a declared 12 ends on the first byte of b,
  // 0x10 instead of zero. Terminator before the end: the declared 19 does end on a zero, the top
  // byte of b's number, but the zero at offset 11 closes the list too early.
  const std::vector<Case> cases = {
      {"size below 5", withSize(Doc(a), 4), none},
      {"negative size", withSize(Doc(a), -1), none},
      {"size above the bound",
       withSize(Doc(a), static_cast<int32_t>(QORMathJSON::kMaxBsonBytes + 1)), none},
      {"size short of the elements", withSize(Doc(a + b), static_cast<int32_t>(a.size() + 5)),
       none},
      {"last byte not zero", noTerminator, none},
      {"terminator before the end", withSize(Doc(a) + b, static_cast<int32_t>(a.size() + 5 + b.size())),
       none},
      {"unknown element type", Doc(a + "\x20" "x" + std::string(1, '\0') + b), justA},
      {"string of negative length", Doc(a + Bytes({2, 's', 0, 0xFF, 0xFF, 0xFF, 0xFF, 0}) + b),
       justA},
      {"string without its zero byte", Doc(a + Bytes({2, 's', 0, 2, 0, 0, 0, 'x', 'y'}) + b),
       justA},
      {"nested size past its parent", Doc(a + Bytes({3, 'd', 0, 0x40, 0, 0, 0, 0}) + b), justA},
      {"nested document not ending in zero", Doc(a + Bytes({3, 'd', 0, 5, 0, 0, 0, 7}) + b), justA},
      {"nested terminator before its end",
       Doc(a + Bytes({3, 'd', 0, 9, 0, 0, 0, 0, 8, 'c', 0, 0}) + b), justA},
      {"boolean byte other than 0 or 1", Doc(a + Bytes({8, 't', 0, 2}) + b), justA},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.bytes);
    KOBSysJSONValue v{KOBSysJSONObject()};
    EXPECT_FALSE(QORMathJSON::readBsonDocument(in, v)) << c.name;
    EXPECT_EQ(v, c.expected) << c.name << ": " << Text(v);
  }
}

// Zero bytes are legal inside BSON strings: the string is taken by its
// declared length, kept up to its first zero byte, and the read goes on.
TEST(QORMathJSONBson, StringsHoldingZeroBytes) {
  // Follows each string, and is found only if the reader skips the full declared length rather
  // than stopping at the first zero.
  const std::string after = Int32Element("after", 4);
  const struct {
    const char* name;
    std::string element;
    const char* text;
  } cases[] = {
      {"utf8", Bytes({2, 's', 0, 6, 0, 0, 0, 'a', 'b', 0, 'c', 'd', 0}), "ab"},
      {"zero first", Bytes({2, 's', 0, 3, 0, 0, 0, 0, 'c', 0}), ""},
      {"code", Bytes({0x0D, 's', 0, 4, 0, 0, 0, 'a', 0, 'd', 0}), "a"},
      {"symbol", Bytes({0x0E, 's', 0, 4, 0, 0, 0, 'a', 'b', 0, 0}), "ab"},
  };
  for (const auto& c : cases) {
    std::istringstream in(Doc(c.element + after));
    KOBSysJSONValue v{KOBSysJSONObject()};
    EXPECT_TRUE(QORMathJSON::readBsonDocument(in, v)) << c.name;
    EXPECT_EQ(v, Obj({{"s", V(c.text)}, {"after", V(4)}})) << c.name << ": " << Text(v);
  }
  // The same inside an array and a nested document.
  const std::string inner = Doc(Bytes({2, '0', 0, 4, 0, 0, 0, 'x', 0, 'y', 0}) + Int32Element("1", 5));
  const std::string zero(1, '\0');
  // The literal before d is split because d is a hex digit and would otherwise be read as part of
  // the escape.
  const KOBSysJSONValue v = Decode(Doc("\x04l" + zero + inner + "\x03" "d" + zero + inner));
  EXPECT_EQ(v, Obj({{"l", Arr({V("x"), V(5)})}, {"d", Obj({{"0", V("x")}, {"1", V(5)}})}})) << Text(v);
}

TEST(QORMathJSONBson, TakesOneDocumentIntoItsTarget) {
  // Exactly the document's bytes leave the stream.
  const std::string two = Doc(Int32Element("a", 1)) + Doc(Int32Element("b", 2));
  std::istringstream in(two);
  EXPECT_EQ(QORMathJSON::fromBson(in), Obj({{"a", V(1)}}));
  EXPECT_EQ(QORMathJSON::fromBson(in), Obj({{"b", V(2)}}));
  EXPECT_EQ(QORMathJSON::fromBson(in), Obj({}));

  const std::string doc = Doc(Int32Element("a", 1) + Int32Element("b", 2));
  // The target's type decides what is kept: an object gains the members after its own, an array
  // gains the values without their keys.
  KOBSysJSONValue object = Obj({{"z", V(0)}});
  std::istringstream in1(doc);
  EXPECT_TRUE(QORMathJSON::readBsonDocument(in1, object));
  EXPECT_EQ(object, Obj({{"z", V(0)}, {"a", V(1)}, {"b", V(2)}}));
  KOBSysJSONValue array = Arr({V(0)});
  std::istringstream in2(doc);
  EXPECT_TRUE(QORMathJSON::readBsonDocument(in2, array));
  EXPECT_EQ(array, Arr({V(0), V(1), V(2)}));
  // A target that is neither object nor array stays as it was, but the document is still read to
  // its last byte and counts as a success.
  KOBSysJSONValue number = V(9);
  std::istringstream in3(doc);
  EXPECT_TRUE(QORMathJSON::readBsonDocument(in3, number));
  EXPECT_EQ(number, V(9));
  EXPECT_EQ(in3.peek(), std::char_traits<char>::eof());
}

TEST(QORMathJSONBson, Files) {
  const KOBSysJSONValue value = Obj({{"a", V(1.0)}, {"l", Arr({V("x"), V(true)})}});
  std::string path = TempPath("file.bson");
  ASSERT_TRUE(QORMathJSON::toBsonFile(value, path));
  EXPECT_EQ(qortest::ReadAll(path), Encode(value));
  EXPECT_EQ(QORMathJSON::fromBsonFile(path), value);
  // Only objects are written; the file is left alone.
  EXPECT_FALSE(QORMathJSON::toBsonFile(Arr({V(1)}), path));
  EXPECT_FALSE(QORMathJSON::toBsonFile(V(1.0), path));
  EXPECT_EQ(QORMathJSON::fromBsonFile(path), value);
  std::remove(path.c_str());

  std::string missing = TempPath("no/such/dir.bson");
  EXPECT_FALSE(QORMathJSON::toBsonFile(value, missing));
  EXPECT_EQ(QORMathJSON::fromBsonFile(missing), Obj({}));
  // A full disk is a failure.
  if (std::ifstream("/dev/full")) {
    // /dev/full opens normally and fails only when data reaches it. So short a document fits in a
    // stream buffer, so the result has to be taken after the flush. Where the device is absent,
    // the check is skipped.
    EXPECT_FALSE(QORMathJSON::toBsonFile(value, "/dev/full"));
  }
}
