/*
 * Checks the JSON values, their text form and the parser against each other. Values are built in
 * code, written by Stringify and read back by KOBSysJSON::Load, and the result must equal the
 * original in both the compact and the indented layout. Other tests fix the exact text, the input
 * that must be refused and the limits on depth and size. Types are compared as numbers: 0 null, 1
 * boolean, 2 integer, 3 double, 4 string, 5 object, 6 array.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "JSONValues.h"
#include "QORMathematics/KOBSysJSON.h"

namespace {

// Stringify appends, so each call starts from a fresh string. Its result code is dropped here;
// tests that expect a refusal call Stringify themselves.
std::string Text(const KOBSysJSONBase& v, bool compact = true, const char* indent = "") {
  QORUnicodeString t;
  v.Stringify(t, compact, QORUnicodeString(indent));
  return t.GetString();
}

// Passes the length along with the bytes, so a zero byte inside the text reaches the parser. After
// a failed load the returned value is null, which callers without an hr see as type 0.
KOBSysJSONValue Parse(const std::string& s, HRESULT* hr = nullptr) {
  KOBSysJSONValue v;
  HRESULT r = KOBSysJSON::Load(v, s.data(), s.size());
  if (hr) *hr = r;
  return v;
}

KOBSysJSONValue Num(double d) { return qortest::JSONOf(d); }
KOBSysJSONValue Int(long long n) { return qortest::JSONOf(n); }
KOBSysJSONValue Str(const std::string& s) { return qortest::JSONBytes(s); }

// A value of every type, with hostile keys, duplicates and nesting.
KOBSysJSONValue Sample() {
  KOBSysJSONObject inner;
  inner.Push(KOBSysJSONPair("X", 0.1));
  inner.Push(KOBSysJSONPair("X", Int(-1)));  // duplicate keys are kept
  KOBSysJSONArray arr;
  // Both ends of the 64-bit range would lose digits if integers passed through a double, which is
  // exact only up to 2^53.
  arr.Push(Int(std::numeric_limits<long long>::min()));
  arr.Push(Int(std::numeric_limits<long long>::max()));
  arr.Push(Num(0.1 + 0.2));  // needs 17 digits
  arr.Push(Num(-0.0));
  arr.Push(Num(1e300));
  // The smallest positive double, which a careless conversion would turn into zero.
  arr.Push(Num(5e-324));
  arr.Push(Num(2.0));
  arr.Push(KOBSysJSONValue());
  arr.Push(KOBSysJSONValue(KOBSysJSONObject()));
  arr.Push(KOBSysJSONValue(KOBSysJSONArray()));
  arr.Push(KOBSysJSONValue(inner));
  KOBSysJSONValue t, f;
  t.Set(true);
  f.Set(false);
  KOBSysJSONObject top;
  top.Push(KOBSysJSONPair("bool", t));
  top.Push(KOBSysJSONPair("no", f));
  top.Push(KOBSysJSONPair("text", Str("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80")));
  top.Push(KOBSysJSONPair("ctl", Str(std::string("a\"b\\c\n\t\x01\x1f", 10))));
  top.Push(KOBSysJSONPair("nul", Str(std::string("a\0b", 3))));
  // Written without escapes, this key would close the object and open a member named evil. Escaped
  // properly, it stays a single key.
  top.Push(KOBSysJSONPair("k\"}, \"evil\": {\\\n", Int(7)));
  top.Push(KOBSysJSONPair("", Int(0)));
  top.Push(KOBSysJSONPair("list", KOBSysJSONValue(arr)));
  return KOBSysJSONValue(top);
}

}  // namespace

TEST(KOBSysJSONValue, TypesAndReaders) {
  KOBSysJSONValue v;
  EXPECT_EQ(v.GetType(), 0);
  v.Set(true);
  EXPECT_EQ(v.GetType(), 1);
  EXPECT_TRUE(v.GetBool());
  v.Set(5);
  EXPECT_EQ(v.GetType(), 2);
  v.Set(1LL << 40);
  EXPECT_EQ(v.GetType(), 2);
  EXPECT_EQ(v.GetInteger(), 1LL << 40);
  // The getters do not convert: an integer is not read as a double, and the caller gets 0.0
  // instead of an error.
  EXPECT_EQ(v.GetDouble(), 0.0);  // wrong type reads as the default
  v.Set(2.5);
  EXPECT_EQ(v.GetType(), 3);
  v.Set("abc");
  EXPECT_EQ(v.GetType(), 4);
  EXPECT_STREQ(v.GetString().ConvertToChar(), "abc");
  v.Set(nullptr, false);
  EXPECT_EQ(v.GetType(), 0);
  // Asking a null value for its object or array gives an empty one, so chained lookups need no
  // type check in between.
  EXPECT_EQ(v.GetObject().Count(), 0);
  EXPECT_EQ(v.GetArray().Count(), 0);
}

TEST(KOBSysJSONValue, CopiesAreDeep) {
  KOBSysJSONValue a = Sample();
  KOBSysJSONValue b(a);
  KOBSysJSONValue c;
  c = a;
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
  a.Set(1);  // the copies keep their own members
  // Sample puts eleven elements in the list. Changing a must not touch them, or the copy would
  // share its members.
  EXPECT_EQ(b.GetObject()["list"].GetArray().Count(), 11);
  EXPECT_EQ(b, c);
}

TEST(KOBSysJSONObject, OrderLookupAndStoredPair) {
  KOBSysJSONObject o;
  KOBSysJSONPair* stored = nullptr;
  // The second argument receives the address of the pair kept inside the object, not of the
  // temporary passed in. It is read before any further push.
  o.Push(KOBSysJSONPair("b", 1.0), &stored);
  ASSERT_NE(stored, nullptr);
  EXPECT_STREQ(stored->GetKey().ConvertToChar(), "b");
  o.Push(KOBSysJSONPair("a", Int(2)));
  o.Push(KOBSysJSONPair("b", Int(3)));
  ASSERT_EQ(o.Count(), 3);
  EXPECT_STREQ(o.At(0).GetKey().ConvertToChar(), "b");
  EXPECT_STREQ(o.At(1).GetKey().ConvertToChar(), "a");
  // The first "b" holds 1.0 and the second the integer 3, so the type alone tells which one the
  // lookup found.
  EXPECT_EQ(o["b"].GetType(), 3);  // the first of two
  EXPECT_EQ(o["a"].GetInteger(), 2);
  EXPECT_EQ(o["missing"].GetType(), 0);
  EXPECT_EQ(o[nullptr].GetType(), 0);
}

TEST(KOBSysJSONText, CompactAndIndentedLayouts) {
  KOBSysJSONObject o;
  o.Push(KOBSysJSONPair("a", 1.0));
  KOBSysJSONArray arr;
  arr.Push(Int(1));
  arr.Push(Str("x"));
  o.Push(KOBSysJSONPair("b", KOBSysJSONValue(arr)));
  o.Push(KOBSysJSONPair("c", KOBSysJSONValue(KOBSysJSONObject())));
  KOBSysJSONValue v(o);
  // A whole double keeps its ".0", otherwise the reader would take it back as an integer and the
  // type would change.
  EXPECT_EQ(Text(v), R"({"a":1.0,"b":[1,"x"],"c":{}})");
  // The indent is repeated once per level, so the array's elements get two tabs. An empty object
  // stays on one line.
  EXPECT_EQ(Text(v, false, "\t"), "{\n\t\"a\": 1.0,\n\t\"b\": [\n\t\t1,\n\t\t\"x\"\n\t],\n\t\"c\": {}\n}");
  EXPECT_EQ(Text(v, false, ""), "{\n  \"a\": 1.0,\n  \"b\": [\n    1,\n    \"x\"\n  ],\n  \"c\": {}\n}");
  // Stringify appends.
  QORUnicodeString t("x=");
  Int(3).Stringify(t, true, QORUnicodeString(""));
  EXPECT_STREQ(t.ConvertToChar(), "x=3");
}

TEST(KOBSysJSONText, Scalars) {
  // NaN and infinity have no JSON form and become null. Control characters are escaped, while the
  // slash and 0x7F pass unchanged. Each byte that is not valid UTF-8 becomes one U+FFFD: 0xFF
  // gives one, and the cut-off pair E2 82 gives two.
  const struct {
    KOBSysJSONValue v;
    const char* text;
  } cases[] = {
      {Num(0.1 + 0.2), "0.30000000000000004"},
      {Num(2.0), "2.0"},
      {Num(-0.0), "-0.0"},
      {Num(1e300), "1e+300"},
      {Num(std::nan("")), "null"},
      {Num(-INFINITY), "null"},
      {Int(-9223372036854775807LL - 1), "-9223372036854775808"},
      {KOBSysJSONValue(), "null"},
      {Str(std::string("q\"\\/\b\f\n\r\t\x01\x7f", 11)), R"("q\"\\/\b\f\n\r\t\u0001)" "\x7f\""},
      {Str(std::string("a\0b", 3)), R"("a\u0000b")"},
      {Str("\xC3\xA9\xFF" "a\xE2\x82"), "\"\xC3\xA9\xEF\xBF\xBD" "a\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(c.v), c.text);
}

TEST(KOBSysJSONText, RoundTripsBothLayouts) {
  const KOBSysJSONValue v = Sample();
  for (bool compact : {true, false}) {
    // Starts as a failure, so S_OK must come from the load.
    HRESULT hr = E_FAIL;
    KOBSysJSONValue back = Parse(Text(v, compact, " "), &hr);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(back, v) << Text(v, compact, " ");
    EXPECT_EQ(Text(back), Text(v));
  }
  // -0.0 keeps its sign and the hostile key stays one member.
  KOBSysJSONValue back = Parse(Text(v));
  // -0.0 and 0.0 compare equal as doubles, so only the sign bit shows that the sign was kept.
  EXPECT_TRUE(std::signbit(back.GetObject()["list"].GetArray().At(3).GetDouble()));
  EXPECT_EQ(back.GetObject()["k\"}, \"evil\": {\\\n"].GetInteger(), 7);
  EXPECT_EQ(back.GetObject()["nul"].GetString().GetLengthInByte(), 3);
}

TEST(KOBSysJSONLoad, AcceptedText) {
  HRESULT hr = E_FAIL;
  KOBSysJSONValue v = Parse(" {\"a\" : [1, -2, 3.5e2, true, null, \"\\u00e9\\ud83d\\ude00\"],\r\n \"a\": {}} ", &hr);
  ASSERT_EQ(hr, S_OK);
  ASSERT_EQ(v.GetType(), 5);
  ASSERT_EQ(v.GetObject().Count(), 2);
  const KOBSysJSONArray& a = v.GetObject()["a"].GetArray();
  ASSERT_EQ(a.Count(), 6);
  EXPECT_EQ(a.At(1).GetInteger(), -2);
  EXPECT_EQ(a.At(2).GetType(), 3);
  EXPECT_EQ(a.At(2).GetDouble(), 350.0);
  EXPECT_EQ(a.At(4).GetType(), 0);
  EXPECT_EQ(a.At(5).GetString().GetString(), "\xC3\xA9\xF0\x9F\x98\x80");
  // Beyond the signed 64-bit range: the nearest double.
  v = Parse("18446744073709551615");
  // The text is 2^64 - 1, and the nearest double is 2^64. One digit string further down, 2^63 - 1
  // still fits and stays an integer.
  EXPECT_EQ(v.GetType(), 3);
  EXPECT_EQ(v.GetDouble(), 18446744073709551615.0);
  v = Parse("9223372036854775807");
  EXPECT_EQ(v.GetType(), 2);
  // The null-terminated form.
  EXPECT_EQ(KOBSysJSON::Load(v, "[1]"), S_OK);
  EXPECT_EQ(v.GetArray().Count(), 1);
}

TEST(KOBSysJSONLoad, BadTextLeavesTheValueEmpty) {
  // Besides broken syntax, the list has numbers too large for a double, halves of surrogate pairs
  // standing alone, an overlong UTF-8 form (C0 AF) and a surrogate encoded as UTF-8 (ED A0 80).
  const char* bad[] = {
      "", " ", "{", "[1,]", "{\"a\":1,}", "{\"a\" 1}", "[1] [2]", "[1] x", "01", "1.", "+1",
      "NaN", "Infinity", "1e999", "-1e400", "'a'", "\"a", "\"\\x\"", "\"\\ud800\"",
      "\"\\udc00x\"", "\"a\nb\"", "\"\xFF\"", "\"\xC0\xAF\"", "\"\xED\xA0\x80\"", "[true, fals]",
      "/* c */ 1", "{1:2}", "[\"a\"\x00]",
  };
  for (const char* b : bad) {
    KOBSysJSONValue v;
    // A value set beforehand shows that a failed load clears the target instead of leaving the old
    // content.
    v.Set(3);
    std::string s(b);
    // Building s from a C string stops at the zero byte, so the last entry arrives as an unclosed
    // array. It is rebuilt with all six bytes so that the zero byte itself is what gets tested.
    if (std::string(b) == "[\"a\"") s = std::string("[\"a\"\0]", 6);
    EXPECT_NE(KOBSysJSON::Load(v, s.data(), s.size()), S_OK) << b;
    EXPECT_EQ(v.GetType(), 0) << b;
  }
  KOBSysJSONValue v;
  v.Set(3);
  EXPECT_EQ(KOBSysJSON::Load(v, nullptr), E_INVALIDARG);
  EXPECT_EQ(v.GetType(), 0);
}

TEST(KOBSysJSONLoad, Limits) {
  // The limit is inclusive: kMaxDepth nested arrays load, and one more fails.
  const int max = KOBSysJSON::kMaxDepth;
  std::string deep = std::string(max, '[') + std::string(max, ']');
  KOBSysJSONValue v = Parse(deep);
  EXPECT_EQ(v.GetType(), 6);
  std::string tooDeep = std::string(max + 1, '[') + std::string(max + 1, ']');
  HRESULT hr = S_OK;
  v = Parse(tooDeep, &hr);
  EXPECT_EQ(hr, E_FAIL);
  EXPECT_EQ(v.GetType(), 0);
  // Far deeper than the limit (an unclosed run) stops at once, without
  // exhausting the stack.
  v = Parse(std::string(1 << 20, '['), &hr);
  EXPECT_EQ(hr, E_FAIL);
  // Longer than the size limit: refused before parsing (the bytes are never
  // read, so a short buffer with a long length would also be refused).
  std::string big = "1";
  EXPECT_EQ(KOBSysJSON::Load(v, big.data(), KOBSysJSON::kMaxTextBytes + 1), E_FAIL);
  EXPECT_EQ(v.GetType(), 0);
}

// Values built in code may nest far deeper than text allows: copying,
// comparing and destroying them must not run out of stack, and their text is
// refused beyond the depth the reader takes back.
TEST(KOBSysJSONValue, DeepValues) {
  constexpr int kDeep = 300000;  // far beyond what the call stack holds
  {
    // Both values are destroyed at the end of this block, so the teardown of the deep chain is
    // tested as well.
    const KOBSysJSONValue a = qortest::JSONChain(kDeep);
    const KOBSysJSONValue copy(a);
    EXPECT_TRUE(copy == a);
    EXPECT_FALSE(qortest::JSONChain(kDeep, 2) == a) << "the leaves differ";
    // The leading "=" shows that a refused Stringify adds nothing, not even the opening brackets.
    QORUnicodeString text("=");
    for (const bool compact : {true, false})
      EXPECT_EQ(a.Stringify(text, compact, QORUnicodeString("")), E_FAIL);
    EXPECT_EQ(text.GetString(), "=");
  }
  const int max = KOBSysJSON::kMaxDepth;
  for (const int depth : {max, max + 1}) {
    const KOBSysJSONValue v = qortest::JSONChain(depth);
    KOBSysJSONArray holder;
    // The holding array adds one level, so a chain one shorter reaches the same total depth. The
    // limit must count the same way for a value and for a bare array.
    holder.Push(qortest::JSONChain(depth - 1));
    const bool fits = depth <= max;
    const KOBSysJSONBase* forms[] = {&v, &holder};
    for (const KOBSysJSONBase* b : forms) {
      QORUnicodeString text;
      EXPECT_EQ(b->Stringify(text, false, QORUnicodeString(" ")), fits ? S_OK : E_FAIL) << depth;
      EXPECT_EQ(text.IsEmpty(), !fits) << depth;
    }
    if (fits) {
      // Whatever the writer accepts at the deepest level, the reader must take back.
      EXPECT_EQ(Parse(Text(v)), v);
    }
  }
}
