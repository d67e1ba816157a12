/*
 * Tests writing JSON values as text, in compact, pretty and indented layouts, and reading them
 * back from strings and files. Most cases compare the exact text first and then load it again, so
 * that a layout is also proven to be valid JSON for the same value. Failures are expected as
 * false, an empty string or an empty value, and documents nested deeper than KOBSysJSON::kMaxDepth
 * are refused as a whole. Files go to temporary paths that the tests remove themselves.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "JSONValues.h"
#include "QORMathematics/QORMathJSONText.h"

namespace {

KOBSysJSONValue Num(double d) { return qortest::JSONOf(d); }

KOBSysJSONValue Point(double x, double y, double z) {
  KOBSysJSONObject o;
  o.Push(KOBSysJSONPair("X", x));
  o.Push(KOBSysJSONPair("Y", y));
  o.Push(KOBSysJSONPair("Z", z));
  return KOBSysJSONValue(o);
}

KOBSysJSONValue Box() {
  KOBSysJSONObject o;
  o.Push(KOBSysJSONPair("LowPoint", Point(0, 0, 0)));
  o.Push(KOBSysJSONPair("HighPoint", Point(1, 1, 1)));
  return KOBSysJSONValue(o);
}

// The format is given as a number, so the expected layouts below rest on 7 selecting the indented
// text.
std::string Indented(const KOBSysJSONValue& v) {
  return QORMathJSON::toString(v, static_cast<QORMathJSON::JSONTextFormatEnum>(7));
}

std::string TempPath(const char* name) { return qortest::TempPath("qor_json_", name); }

using qortest::ReadAll;

}  // namespace

TEST(QORMathJSONText, IndentedLayouts) {
  KOBSysJSONArray numbers;
  numbers.Push(Num(1));
  numbers.Push(Num(2.5));
  KOBSysJSONArray objects;
  objects.Push(Point(1, 2, 3));
  objects.Push(KOBSysJSONValue(KOBSysJSONObject()));
  KOBSysJSONArray nested;
  nested.Push(KOBSysJSONValue(numbers));
  KOBSysJSONObject holder;
  holder.Push(KOBSysJSONPair("A", KOBSysJSONValue(objects)));
  // The layout depends on the content. An object at the top or as a member starts on a new line,
  // an array stays on the line of its key, scalars in an array share one line, and objects or
  // arrays inside an array get a line each. The separator keeps its space even before a line
  // break, hence the blank after the comma.
  const struct {
    KOBSysJSONValue v;
    const char* text;
  } cases[] = {
      {Box(),
       "\n{\n \"LowPoint\":\n {\n  \"X\":0.0,\n  \"Y\":0.0,\n  \"Z\":0.0\n },\n"
       " \"HighPoint\":\n {\n  \"X\":1.0,\n  \"Y\":1.0,\n  \"Z\":1.0\n }\n}"},
      {KOBSysJSONValue(KOBSysJSONObject()), "\n{\n}"},
      {KOBSysJSONValue(KOBSysJSONArray()), "[]"},
      {KOBSysJSONValue(numbers), "[1.0, 2.5]"},
      {KOBSysJSONValue(objects),
       "[\n {\n  \"X\":1.0,\n  \"Y\":2.0,\n  \"Z\":3.0\n }, \n {\n }\n]"},
      {KOBSysJSONValue(nested), "[\n [1.0, 2.5]\n]"},
      {KOBSysJSONValue(holder),
       "\n{\n \"A\":[\n  {\n   \"X\":1.0,\n   \"Y\":2.0,\n   \"Z\":3.0\n  }, \n  {\n  }\n ]\n}"},
      {Num(0.5), "0.5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Indented(c.v), c.text);
    KOBSysJSONValue back;
    // The leading line break and the trailing blanks must be plain white space to the parser.
    std::string t = Indented(c.v);
    EXPECT_EQ(KOBSysJSON::Load(back, t.c_str()), S_OK) << t;
    EXPECT_EQ(back, c.v) << t;
  }
  // Deeper start and another unit.
  QORUnicodeString text("=");
  // The text is appended after the equals sign. Starting at level 1 with a tab as unit puts one
  // tab before the braces and two before the members, and with these arguments no line break comes
  // first.
  QORMathJSON::writeIndentedText(Point(1, 2, 3), text, QORUnicodeString("\t"), 1, true);
  EXPECT_STREQ(text.ConvertToChar(), "=\t{\n\t\t\"X\":1.0,\n\t\t\"Y\":2.0,\n\t\t\"Z\":3.0\n\t}");
}

TEST(QORMathJSONText, StringifyFormats) {
  EXPECT_EQ(QORMathJSON::toString(Point(1, 2, 3), QORMathJSON::JSONTextCompact),
            R"({"X":1.0,"Y":2.0,"Z":3.0})");
  EXPECT_EQ(QORMathJSON::toString(Point(1, 2, 3), QORMathJSON::JSONTextPretty),
            "{\n  \"X\": 1.0,\n  \"Y\": 2.0,\n  \"Z\": 3.0\n}");
}

// Keys from outside (a BSON file, say) must not change the structure.
TEST(QORMathJSONText, HostileKeysAreEscapedAndReadBack) {
  // Written without escapes, this key would close its own string and turn one member into two, "a"
  // and "b".
  KOBSysJSONObject o;
  o.Push(KOBSysJSONPair("a\":1,\"b", 2.0));
  o.Push(KOBSysJSONPair("back\\slash\n", 3.0));
  KOBSysJSONValue v(o);
  std::string t = Indented(v);
  EXPECT_EQ(t, "\n{\n \"a\\\":1,\\\"b\":2.0,\n \"back\\\\slash\\n\":3.0\n}");
  KOBSysJSONValue back;
  ASSERT_EQ(KOBSysJSON::Load(back, t.c_str()), S_OK);
  EXPECT_EQ(back, v);
}

TEST(QORMathJSONText, FilesRoundTrip) {
  const std::string path = TempPath("box.json");
  ASSERT_TRUE(QORMathJSON::writeToFile(Box(), path.c_str()));
  std::string bytes = ReadAll(path);
  // The file holds the indented text plus one final line break, which toString does not add.
  EXPECT_EQ(bytes, Indented(Box()) + "\n");
  EXPECT_EQ(QORMathJSON::readFromFile(path.c_str()), Box());
  // An existing file is replaced.
  ASSERT_TRUE(QORMathJSON::writeToFile(Num(2), path.c_str()));
  // The new text is much shorter than the box, so bytes left over from the old content would show
  // here.
  EXPECT_EQ(ReadAll(path), "2.0\n");
  std::remove(path.c_str());
}

TEST(QORMathJSONText, FileFailures) {
  EXPECT_FALSE(QORMathJSON::writeToFile(Box(), "/nonexistent-dir/qor/box.json"));
  EXPECT_FALSE(QORMathJSON::writeToFile(Box(), nullptr));
  // A full device: the write or the close fails.
  if (std::FILE* f = std::fopen("/dev/full", "w")) {
    // Opening the device is only a probe; on a system without it the check is skipped.
    std::fclose(f);
    EXPECT_FALSE(QORMathJSON::writeToFile(Box(), "/dev/full"));
  }
  EXPECT_TRUE(QORMathJSON::readFromFile("/nonexistent-dir/qor/box.json").IsEmpty());
  EXPECT_TRUE(QORMathJSON::readFromFile(nullptr).IsEmpty());
  // A file that does not parse gives the empty value, not half of it.
  const std::string path = TempPath("bad.json");
  // The temporary stream is closed at the end of this statement, so the broken text is complete on
  // disk before it is read.
  std::ofstream(path) << "{\"LowPoint\":{\"X\":0.0,\"Y\":";
  EXPECT_TRUE(QORMathJSON::readFromFile(path.c_str()).IsEmpty());
  std::remove(path.c_str());
}

// Text is written only as deep as the reader reads it back.
TEST(QORMathJSONText, NestingBeyondTheReaderIsNotWritten) {
  const std::string path = TempPath("deep.json");
  // The first two depths lie on either side of the limit. The third is deep enough to strain the
  // stack of a writer that recursed without a bound.
  for (const int depth : {KOBSysJSON::kMaxDepth, KOBSysJSON::kMaxDepth + 1, 100000}) {
    const KOBSysJSONValue v = qortest::JSONChain(depth);
    const bool fits = depth <= KOBSysJSON::kMaxDepth;
    for (auto format : {QORMathJSON::JSONTextCompact, QORMathJSON::JSONTextPretty, QORMathJSON::JSONTextIndented}) {
      const std::string t = QORMathJSON::toString(v, format);
      // A value that is too deep gives no text at all; a truncated text could not be told from a
      // real result.
      EXPECT_EQ(t.empty(), !fits) << depth;
      if (fits) {
        KOBSysJSONValue back;
        EXPECT_EQ(KOBSysJSON::Load(back, t.c_str()), S_OK) << depth;
        EXPECT_EQ(back, v) << depth;
      }
    }
    QORUnicodeString text("=");
    QORMathJSON::writeIndentedText(v, text, QORUnicodeString(" "), 0, false);
    // A refused value must leave the caller's text as it was, here the single equals sign.
    EXPECT_EQ(text.GetString() == "=", !fits) << depth;
    // The file of the previous round has to go first, otherwise the access check below could find
    // it and take it for the result of this write.
    std::remove(path.c_str());
    EXPECT_EQ(QORMathJSON::writeToFile(v, path.c_str()), fits) << depth;
    // A refused write must not leave even an empty file behind.
    EXPECT_EQ(::access(path.c_str(), F_OK) == 0, fits) << depth;
    if (fits) {
      EXPECT_EQ(QORMathJSON::readFromFile(path.c_str()), v);
    }
  }
  std::remove(path.c_str());
}
