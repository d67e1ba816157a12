// The chunked character buffer: chunk sizes, kept pieces, reading it back in
// every form, and comparisons across different chunk breaks.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <sstream>
#include <string>

#include "HostRunner.h"
#include "QORMathematics/QORechSetOfChar.h"
#include "platform/hostsys/QORSysFile.h"

namespace {

// Fills buffers with plain, kept and oversized pieces and reads them back as string, single block,
// stream and file. The bytes must come out the same whichever reader is used and wherever the
// chunks break. A kept piece brings a closing zero that counts as content, so expected values
// include it. This helper joins all chunks through the string writer and serves as the common
// measure.
std::string Contents(const QORechSetOfChar& b) {
  std::string s;
  b.Write(s);
  return s;
}

TEST(CharacterBuffer, KeptPiecesAreStableTerminatedCopiesOfTheirLengthOnly) {
  QORechSetOfChar b;
  EXPECT_TRUE(b.IsEmpty());
  EXPECT_EQ(b.Fill(nullptr), nullptr);
  // Null text and length 0 both return null, as does any piece that is not kept.
  EXPECT_EQ(b.Fill("abc", 0, false), nullptr);
  // "dex": only two bytes are taken, and the kept copy ends with its own zero.
  const char* de = b.Fill("dex", 2, true);
  ASSERT_NE(de, nullptr);
  EXPECT_STREQ(de, "de");
  // 3 bytes of "abc", 2 of "de" and the zero of the kept copy.
  EXPECT_EQ(b.GetUsedBytes(), 6u);
  EXPECT_EQ(Contents(b), std::string("abcde\0", 6));
  EXPECT_EQ(b.GetChunkCount(), 1);
  EXPECT_EQ(b.GetChunkCapacity(0), 32768u);
  // Chunks never move: the kept piece survives more chunks.
  std::string big(70000, 'x');
  // More than twice the first chunk's capacity, so further chunks have to be added while de is
  // still in use.
  b.Fill(big.c_str(), big.size());
  EXPECT_STREQ(de, "de");
  b.Empty();
  EXPECT_TRUE(b.IsEmpty());
  EXPECT_EQ(b.GetUsedBytes(), 0u);
}

TEST(CharacterBuffer, LargePiecesGetTheirOwnChunkAndEveryReaderSeesAllBytes) {
  std::string text(40000, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
  QORechSetOfChar b;
  b.Fill(text.c_str(), text.size());
  EXPECT_EQ(b.GetChunkCount(), 1);
  // A piece above 32768 bytes gets a chunk of exactly its own size. That chunk is full at once, so
  // the next byte opens one of the usual size.
  EXPECT_EQ(b.GetChunkCapacity(0), 40000u);
  b.Fill("!", 1);
  EXPECT_EQ(b.GetChunkCount(), 2);
  EXPECT_EQ(b.GetChunkCapacity(1), 32768u);
  const std::string expected = text + "!";

  uint64_t size = 99;
  // The joined block belongs to the caller, who frees it with operator delete.
  char* block = b.GetContinuousBuffer(size);
  ASSERT_EQ(size, 40001u);
  EXPECT_EQ(std::string(block, size), expected);
  ::operator delete(block);
  EXPECT_EQ(Contents(b), expected);
  std::ostringstream os;
  EXPECT_EQ(b.Write(os), 0);
  EXPECT_EQ(os.str(), expected);
  QORechSetOfChar copy;
  copy.Fill(b);
  EXPECT_EQ(Contents(copy), expected);
  EXPECT_EQ(copy.HasSameContents(b), 1);

  const std::string dir = qortest::MakeTempDir("setofchar");
  const std::string path = dir + "/out.bin";
  int file = 0;
  ASSERT_EQ(QORFOpen(path.c_str(), "wb", &file), S_OK);
  EXPECT_EQ(b.Write(file), 40001u);
  // Closed before the file is read back, so that no bytes are still waiting in a buffer.
  QORFClose(file);
  EXPECT_EQ(qortest::ReadFile(path), expected);

  QORechSetOfChar empty;
  // Starts at a nonzero value to show that an empty buffer sets the size as well.
  size = 7;
  EXPECT_EQ(empty.GetContinuousBuffer(size), nullptr);
  EXPECT_EQ(size, 0u);
}

TEST(CharacterBuffer, ZeroBytesOfKeptPiecesReachTheStreamUnformatted) {
  QORechSetOfChar b;
  b.Fill("ab", 2, true);
  b.Fill("cd", 2, true);
  std::ostringstream os;
  // Formatted output would be padded to 40 characters; the expected 6 bytes show that the width is
  // ignored.
  os.width(40);
  b.Write(os);
  EXPECT_EQ(os.str(), std::string("ab\0cd\0", 6));
}

TEST(CharacterBuffer, SameContentsDoesNotDependOnChunkBreaks) {
  std::string text(50000, 'q');
  text[33000] = 'Z';
  QORechSetOfChar one, split, other, shorter, empty1, empty2;
  one.Fill(text.c_str(), text.size());
  // Pieces of 100, 40000 and 9900 bytes, so the breaks differ from those of the single piece.
  split.Fill(text.c_str(), 100);
  split.Fill(text.c_str() + 100, 40000);
  split.Fill(text.c_str() + 40100, text.size() - 40100);
  ASSERT_GT(split.GetChunkCount(), 1);
  std::string changed = text;
  // Only the last byte differs, so the comparison has to run to the very end.
  changed[49999] = 'r';
  other.Fill(changed.c_str(), changed.size());
  shorter.Fill(text.c_str(), text.size() - 1);
  const struct {
    const QORechSetOfChar* a;
    const QORechSetOfChar* b;
    int same;
  } cases[] = {{&one, &split, 1}, {&split, &one, 1}, {&one, &other, 0}, {&one, &shorter, 0},
               {&empty1, &empty2, 1}, {&empty1, &one, 0}, {&one, &one, 1}};
  for (const auto& c : cases) EXPECT_EQ(c.a->HasSameContents(*c.b), c.same);
}

TEST(CharacterBuffer, FillingFromItselfCopiesWhatItHeld) {
  QORechSetOfChar b;
  b.Fill("xyz", 3);
  // Copies only the 3 bytes held at the start, not those being added: 3 + 3 and a zero make 7.
  const char* last = b.Fill(b, true);
  EXPECT_STREQ(last, "xyz");
  EXPECT_EQ(Contents(b), std::string("xyzxyz\0", 7));
}

}  // namespace
