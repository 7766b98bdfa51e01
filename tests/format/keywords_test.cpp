/*
 * Checks the keyword lookup that classifies a piece of text by its first word. first_word_bit
 * turns the text into a bit and in_list tests that bit against a list; first_word_of also says
 * from which length on the answer is settled.
 */
#include "format/keywords.h"

#include <gtest/gtest.h>

namespace braxo {
namespace {

bool match(std::string_view text, KeywordList list) {
  return in_list(
      first_word_bit(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size())),
      list);
}

// Characters before the first lowercase letter are skipped, so "Xif" and "2do" match, while "If"
// leaves only "f". A letter, a digit or a byte such as 0x80 right after a keyword spoils the
// match, but an underscore ends the word. A zero byte ends the search: before "if" it hides the
// word, after it the match stands.
TEST(Keywords, MatchesTheFirstLowercaseWordOnly) {
  struct Case {
    std::string_view text;
    KeywordList list;
    int expected;
  } cases[] = {
      {"", if_words, 0},
      {"}", if_words, 0},
      {"X = 1", type_words, 0},
      {"if", if_words, 1},
      {"if(", if_words, 1},
      {"if ", if_words, 1},
      {"if_x", if_words, 1},
      {"ifx", if_words, 0},
      {"if2", if_words, 0},
      {"if\x80", if_words, 0},
      {"i", if_words, 0},
      {"  else", else_words, 1},
      {"Xif", if_words, 1},
      {"2do", do_else_words, 1},
      {"If", if_words, 0},
      {"IF", if_words, 0},
      {"Else", else_words, 0},
      {"x else", else_words, 0},
      {"int_count", type_words, 1},
      {"do_it", do_else_words, 1},
      {"default:", label_words, 1},
      {"defaults:", label_words, 0},
      {std::string_view("\0if", 3), if_words, 0},
      {std::string_view("if\0", 3), if_words, 1},
      {"str s", type_words, 1},
      {"long", type_words, 1},
      {"while (", control_words, 1},
      {"switch", do_switch_words, 1},
      {"double", do_else_words, 0},
      {"case 1:", label_words, 1},
      {"for(", for_words, 1},
      {"format", for_words, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << '"');
    EXPECT_EQ(match(c.text, c.list), c.expected);
  }
}

// The formatter keeps an answer once settled; appending to the text must not change a settled one.
TEST(Keywords, SaysWhenMoreTextCanChangeTheAnswer) {
  struct Case {
    std::string_view text;
    // -2 while no word has begun, -1 when no keyword can come of it any more, otherwise the length
    // at which the word ends.
    int settled_at;
  } cases[] = {
      {"", -2},
      {"  ", -2},
      {"do", 2},
      {"do ", 2},
      {"do_x", 2},
      {"dox", 3},
      {"x", -1},
      {"Xdo(", 3},
      {"total", -1},
      {"defaults", -1},
      {"int x", 3},
      {"intx", 4},
      {std::string_view("\0do", 3), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto* text = reinterpret_cast<const unsigned char*>(c.text.data());
    const int len = static_cast<int>(c.text.size());
    const FirstWord w = first_word_of(text, len);
    EXPECT_EQ(w.settled_at, c.settled_at);
    // A word that touches the end of the text is still open: "do" may become "dox". With "do " the
    // word ends at 2 of 3 characters, so nothing appended can change it.
    if (w.settled_at == len || w.settled_at == -2) continue;
    // Settled: whatever follows (after the word's end character, when there is one), the same.
    for (const std::string_view more : {"x", " ", "do", "(", "int"}) {
      std::string longer(c.text);
      longer += more;
      EXPECT_EQ(first_word_bit(reinterpret_cast<const unsigned char*>(longer.data()),
                               static_cast<int>(longer.size())),
                w.bit)
          << "after " << more;
    }
  }
}

}  // namespace
}  // namespace braxo
