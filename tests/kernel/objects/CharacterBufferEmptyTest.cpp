#include <gtest/gtest.h>

#include "QORMathematics/QORechSetOfChar.h"

// A buffer that took an empty text holds a chunk with nothing in it; its copy
// holds no chunk. Both hold the same (empty) byte sequence.
TEST(CharacterBufferEmpty, EmptyTextEqualsItsCopy) {
  for (bool keep : {false, true}) {
    QORechSetOfChar filled;
    filled.Fill("", 0, keep);
    QORechSetOfChar copy;
    copy.Fill(filled);
    QORechSetOfChar none;
    EXPECT_EQ(copy.HasSameContents(filled), 1) << keep;
    EXPECT_EQ(filled.HasSameContents(copy), 1) << keep;
    if (!keep) EXPECT_EQ(filled.HasSameContents(none), 1);
    else EXPECT_EQ(filled.HasSameContents(none), 0);
  }
}
