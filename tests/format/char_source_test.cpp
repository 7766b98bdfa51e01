#include <gtest/gtest.h>

#include "support/harness.h"

namespace braxo {
namespace {

using test::Bench;

TEST(CharSource, ExpandsTabsToEightColumnStops) {
  struct Case {
    std::string_view name, input;
    int spaces;  // spaces the tab becomes
  } cases[] = {
      {"column 0", "\tx", 8},
      {"column 5", "abcde\tx", 3},
      {"column 8", "abcdefgh\tx", 8},
      {"after a line end", "ab\n\tx", 8},
      {"after a lone cr", "ab\r\tx", 8},
      {"column 2", "ab\tx", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bench b(c.input);
    std::string got;
    for (std::int16_t ch = b.f.next_char(); ch != -1; ch = b.f.next_char()) got += static_cast<char>(ch);
    const std::size_t tab = c.input.find('\t');
    EXPECT_EQ(got, std::string(c.input.substr(0, tab)) +
                       std::string(static_cast<std::size_t>(c.spaces), ' ') + "x\n");
  }
}

TEST(CharSource, CharacterAfterTabIsReadAtTheTabStop) {
  Bench b("ab\tc");
  for (int i = 0; i < 8; ++i) b.f.next_char();  // a, b and six spaces
  EXPECT_EQ(b.f.input_column, 8);
  EXPECT_EQ(b.f.next_char(), 'c');
  EXPECT_EQ(b.f.input_column, 9);
}

TEST(CharSource, PushbackComesBeforeOwedTabSpaces) {
  Bench b("\tx");
  EXPECT_EQ(b.f.next_char(), ' ');
  b.f.pushback_char = 'q';
  EXPECT_EQ(b.f.next_char(), 'q');
  for (int i = 0; i < 7; ++i) EXPECT_EQ(b.f.next_char(), ' ');
  EXPECT_EQ(b.f.next_char(), 'x');
}

TEST(CharSource, PrevNonblankSkipsSpacesAndKeepsLineFeeds) {
  Bench b("x;  \n\n");
  for (int i = 0; i < 4; ++i) b.f.next_char();  // x ; space space
  EXPECT_EQ(b.f.next_char(), '\n');
  EXPECT_EQ(b.f.prev_nonblank, ';');
  EXPECT_EQ(b.f.next_char(), '\n');
  EXPECT_EQ(b.f.prev_nonblank, '\n') << "after an empty line";
}

TEST(CharSource, RedeliveredCharacterLeavesPrevNonblank) {
  Bench b("ab\n");
  b.f.next_char();
  b.f.next_char();
  b.f.peek();  // the line feed, read with prev_nonblank 'b'
  b.f.last_char = 'z';
  EXPECT_EQ(b.f.next_char(), '\n');
  EXPECT_EQ(b.f.prev_nonblank, 'b');
}

TEST(CharSource, EndOfInputInsideARuleIsPremature) {
  Bench b("a");
  b.f.in_statement = 1;
  EXPECT_EQ(b.f.next_char(), 'a');
  EXPECT_EQ(b.f.next_char(), '\n') << "the last line is closed first";
  try {
    b.f.next_char();
    FAIL() << "the end of input while a rule runs must be fatal";
  } catch (const Fatal& f) {
    EXPECT_EQ(f.status, 4);
    EXPECT_EQ(f.message, "\n\a\aInput file ends prematurely. Cannot continue!!\n");
  }
}

TEST(CharSource, EndOfInputInTheMainLoopIsNormal) {
  Bench b("");
  EXPECT_EQ(b.f.next_char(), -1);
  EXPECT_EQ(b.f.next_char(), -1);
}

}  // namespace
}  // namespace braxo
