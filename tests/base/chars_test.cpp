// The byte classes every reader of a script shares, and the one place where the classic
// keyword test reads a word's end otherwise than a token's.
#include "base/chars.h"

#include <gtest/gtest.h>

namespace braxo {
namespace {

TEST(Chars, WordsTokensAndKeywordsAgreeButOnTheUnderscore) {
  const struct {
    int c;
    bool word;          // goes on with an identifier or number token
    bool ends_keyword;  // ends a keyword for the classic rules
    bool header_name;   // may stand in a header line's file name
  } rows[] = {
      {'a', true, false, true},   {'Z', true, false, true},   {'7', true, false, true},
      {'_', true, true, true},    {0xB4, true, false, false}, {0xFF, true, false, false},
      {' ', false, true, true},   {'(', false, true, false},  {'^', false, true, false},
      {'/', false, true, false},  {'"', false, true, false},  {'$', false, true, true},
      {'\t', false, true, false}, {0, false, true, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.c);
    EXPECT_EQ(chars::is_word_char(row.c), row.word);
    EXPECT_EQ(chars::ends_keyword(row.c), row.ends_keyword);
    EXPECT_EQ(chars::is_header_name_char(row.c), row.header_name);
  }
  // A char of a signed type is its byte: no table read before its start.
  EXPECT_TRUE(chars::is_word_char(static_cast<char>(0xB4)));
  EXPECT_TRUE(chars::trims(static_cast<char>(0xB4)));
  EXPECT_FALSE(chars::trims('!'));
}

}  // namespace
}  // namespace braxo
