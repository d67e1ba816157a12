/*
 * Fixes how strings held as UTF-8 are built from wide, UTF-16, byte and numeric input, and how
 * they are searched, cut, compared and hashed. Positions and lengths count characters from 0,
 * except where a length in bytes is asked for. A byte that belongs to no well-formed sequence
 * counts as one character, so any input has a defined length.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "QORMathematics/QORString.h"
#include "QORMathematics/QORUnicodeString.h"

TEST(QORUnicodeString, WideAndUtf16InputBecomesUtf8) {
  // e-acute (2 bytes), euro (3 bytes), G clef (4 bytes, a surrogate pair in UTF-16)
  QORUnicodeString w(L"a\u00e9\u20ac\U0001D11E");
  EXPECT_STREQ(w.ConvertToChar(), "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E");
  EXPECT_EQ(w.GetLengthInChar(), 4);
  // 1 + 2 + 3 + 4 bytes for the four characters.
  EXPECT_EQ(w.GetLengthInByte(), 10);
  EXPECT_EQ(QORUnicodeString(u"a\u00e9\u20ac\U0001D11E"), w);
  EXPECT_EQ(w.ConvertToWide(), std::wstring(L"a\u00e9\u20ac\U0001D11E"));
  EXPECT_EQ(QORUnicodeString(L"abc", 2), QORUnicodeString("ab"));

  // Lone surrogates and values beyond Unicode are replaced, never passed on.
  const char16_t lone[] = {u'x', 0xD800, u'y', 0};
  // The unpaired surrogate turns into U+FFFD, EF BF BD in UTF-8, and the y after it is kept.
  EXPECT_STREQ(QORUnicodeString(lone).ConvertToChar(), "x\xEF\xBF\xBDy");
  const wchar_t big[] = {static_cast<wchar_t>(0x110000), 0};
  EXPECT_STREQ(QORUnicodeString(big).ConvertToChar(), "\xEF\xBF\xBD");
  EXPECT_TRUE(QORUnicodeString(static_cast<const wchar_t*>(nullptr)).IsEmpty());
}

TEST(QORUnicodeString, IllFormedBytesAreKeptAndCountOneEach) {
  // A truncated sequence, an overlong slash and a lone continuation byte.
  QORUnicodeString s("\xE2\x82" "a\xC0\xAF\x80");
  // E2 82 lacks its third byte, C0 AF is overlong and 80 has no lead byte: five single characters,
  // and with the a at index 2 that makes six.
  EXPECT_EQ(s.GetLengthInByte(), 6);
  EXPECT_EQ(s.GetLengthInChar(), 6);
  EXPECT_EQ(s.SubString(2, 1), QORUnicodeString("a"));
  // A needle never matches inside a character of the text.
  QORUnicodeString e("\xC3\xA9" "b\xA9");
  // The text is e-acute, b and a stray A9. The A9 that ends the first character is passed over, so
  // the match is character 2.
  EXPECT_EQ(e.SearchSubString("\xA9"), 2);
}

TEST(QORUnicodeString, BuildingFromBytesStopsAtTheLengthOrNul) {
  EXPECT_EQ(QORUnicodeString("abcdef", 3), QORUnicodeString("abc"));
  EXPECT_EQ(QORUnicodeString("ab\0cd", 5), QORUnicodeString("ab"));
  EXPECT_TRUE(QORUnicodeString(static_cast<const char*>(nullptr)).IsEmpty());
  EXPECT_TRUE(QORUnicodeString("abc", 0).IsEmpty());
  EXPECT_STREQ(QORUnicodeString(QORUnicodeChar('_'), 40).ConvertToChar(),
               std::string(40, '_').c_str());
  EXPECT_STREQ(QORUnicodeString(QORUnicodeChar(0x20AC), 2).ConvertToChar(), "\xE2\x82\xAC\xE2\x82\xAC");
}

TEST(QORUnicodeString, SubstringsSearchAndReplaceCountCharacters) {
  QORUnicodeString s("\xC3\xA9t\xC3\xA9.QORPEVMeasure.csv");  // "été.QORPEVMeasure.csv"
  // Three characters in five bytes stand before the first dot, so it is at 3. QORPEVMeasure fills
  // 4 to 16, which puts the second dot at 17.
  EXPECT_EQ(s.SearchSubString("."), 3);
  EXPECT_EQ(s.SearchSubString(".", 4), 17);
  EXPECT_EQ(s.SearchSubString(".", 0, 2), 17);  // mode 2: the last one
  EXPECT_EQ(s.SearchSubString("zz"), -1);
  EXPECT_EQ(s.SearchSubString(""), -1);
  EXPECT_EQ(s.SearchSubString(".", 99), -1);
  EXPECT_EQ(s.SubString(0, 3), QORUnicodeString("\xC3\xA9t\xC3\xA9"));
  EXPECT_EQ(s.SubString(18), QORUnicodeString("csv"));
  EXPECT_TRUE(s.SubString(50, 2).IsEmpty());
  // A negative start counts as 0 and does not use up the count: one character is still returned.
  EXPECT_EQ(s.SubString(-3, 1), QORUnicodeString("\xC3\xA9"));

  QORUnicodeString name("run.QORPEVMeasure.csv");
  // The result is the position of the match, 3, whereas ReplaceAll returns how many replacements
  // it made.
  EXPECT_EQ(name.ReplaceSubString(".QORPEVMeasure.csv", ".QORPEVMeasure.Previous.csv"), 3);
  EXPECT_EQ(name, QORUnicodeString("run.QORPEVMeasure.Previous.csv"));

  QORUnicodeString fw("a.tst.b.tst.tst");
  EXPECT_EQ(fw.ReplaceAll(".tst", ""), 3);
  EXPECT_EQ(fw, QORUnicodeString("a.b"));
  QORUnicodeString grow("aa");
  EXPECT_EQ(grow.ReplaceAll("a", "aa"), 2);  // replaced text is not searched again
  EXPECT_EQ(grow, QORUnicodeString("aaaa"));
}

TEST(QORUnicodeString, ComparisonsAndHashKeys) {
  QORUnicodeString a("@Operations"), b("@Operations"), c("@operations"), d("@OpRelations");
  // Compare grades the match: 2 for identical, 1 for equal apart from case, 0 for different.
  // SortCompare is the one where 0 means equal.
  EXPECT_EQ(a.Compare(b), 2);
  EXPECT_EQ(a.Compare(c), 1);
  EXPECT_EQ(a.Compare(d), 0);
  EXPECT_LT(d.SortCompare(a), 0);  // 'R' < 'e'
  EXPECT_EQ(a.SortCompare(b), 0);
  // U+00E9 is 233 and z is 122. Comparing the bytes as signed chars would reverse this, as C3
  // would be negative.
  EXPECT_GT(QORUnicodeString("\xC3\xA9").SortCompare("z"), 0);  // code-point order
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(d < a);
  EXPECT_TRUE(a > d);
  EXPECT_EQ(a.ComputeHashKey(), b.ComputeHashKey());
  EXPECT_NE(a.ComputeHashKey(), c.ComputeHashKey());
  EXPECT_EQ(QORUnicodeString("a").ComputeHashKey(), 0xE40C292Cu);  // FNV-1a, fixed across runs
}

TEST(QORUnicodeString, BuildFromNumTakesOnlyOneFittingConversion) {
  QORUnicodeString s;
  EXPECT_EQ(s.BuildFromNum(1234, "JQT_%d"), S_OK);
  EXPECT_EQ(s, QORUnicodeString("JQT_1234"));
  EXPECT_EQ(s.BuildFromNum(-7), S_OK);
  EXPECT_EQ(s, QORUnicodeString("-7"));
  EXPECT_EQ(s.BuildFromNum(int64_t{1} << 40, "%ld"), S_OK);
  EXPECT_EQ(s, QORUnicodeString("1099511627776"));
  // 2.50 is padded to five places, hence the leading space, and %% is plain text, not a second
  // conversion.
  EXPECT_EQ(s.BuildFromNum(2.5, "%5.2f%%"), S_OK);
  EXPECT_EQ(s, QORUnicodeString(" 2.50%"));

  s = "kept";
  // %s and %n would use the number as a pointer, "%d %d" and %*d need a further argument, %f needs
  // a double, and a lone % is incomplete. A refused format leaves the string as it was, which is
  // checked after the loop.
  for (const char* bad : std::initializer_list<const char*>{"%s", "%d %d", "no conversion", "%n", "%*d", "%f", "%", "%99999d", nullptr})
    EXPECT_EQ(s.BuildFromNum(3, bad), E_INVALIDARG) << (bad ? bad : "null");
  EXPECT_EQ(s.BuildFromNum(3.0, "%d"), E_INVALIDARG);
  EXPECT_EQ(s, QORUnicodeString("kept"));
}

TEST(QORUnicodeString, AppendAndOperators) {
  QORUnicodeString s("a");
  s.Append("b").Append(QORUnicodeString(L"\u00e9"));
  s += "c";
  s += static_cast<const char*>(nullptr);
  // The literal is split because \xA9c would be read as one hex escape.
  EXPECT_EQ(s, QORUnicodeString("ab\xC3\xA9" "c"));
  EXPECT_EQ(QORUnicodeString("x") + "y" + QORUnicodeString("z"), QORUnicodeString("xyz"));
  std::ostringstream out;
  out << s;
  EXPECT_EQ(out.str(), "ab\xC3\xA9" "c");
}

TEST(QORString, ToUpperTouchesAsciiLettersOnly) {
  QORString s("abc-\xC3\xA9z");
  s.ToUpper();
  // The bytes C3 A9 pass through unchanged while the z after them is raised.
  EXPECT_EQ(s, QORString("ABC-\xC3\xA9Z"));
  EXPECT_NE(s, QORString("abc"));
  std::ostringstream out;
  out << s;
  EXPECT_EQ(out.str(), "ABC-\xC3\xA9Z");
  EXPECT_EQ(QORString("abcdef", 2), QORString("ab"));
}
