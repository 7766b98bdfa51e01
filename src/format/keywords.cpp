#include "format/keywords.h"

#include "format/formatter.h"

namespace braxo {

namespace {
constexpr bool word_end_table_entry(int c) { return is_word_end(c); }
constexpr std::array<bool, 256> kWordEnd = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 256; ++c) t[static_cast<std::size_t>(c)] = word_end_table_entry(c);
  return t;
}();
}  // namespace

unsigned first_word_bit(const unsigned char* text, int len) {
  int start = 0;
  while (start < len && !(text[start] >= 'a' && text[start] <= 'z') && text[start] != 0) ++start;
  // Most words are no keyword at all: only these letters start one.
  if (start == len) return 0;
  constexpr unsigned kFirstLetters = (1u << ('c' - 'a')) | (1u << ('d' - 'a')) | (1u << ('e' - 'a')) |
                                     (1u << ('f' - 'a')) | (1u << ('i' - 'a')) | (1u << ('l' - 'a')) |
                                     (1u << ('s' - 'a')) | (1u << ('w' - 'a'));
  if (text[start] == 0 || ((kFirstLetters >> (text[start] - 'a')) & 1u) == 0) return 0;
  // No keyword is longer than 7 letters.
  int end = start;
  while (end < len && end - start <= 7 && !kWordEnd[text[end]]) ++end;
  if (end == start || end - start > 7) return 0;
  const std::string_view w(reinterpret_cast<const char*>(text + start),
                           static_cast<std::size_t>(end - start));
  switch (w.size()) {
    case 2: return w == "if" ? kWordIf : w == "do" ? kWordDo : 0u;
    case 3: return w == "int" ? kWordInt : w == "str" ? kWordStr : w == "for" ? kWordFor : 0u;
    case 4:
      return w == "else"   ? kWordElse
             : w == "char" ? kWordChar
             : w == "long" ? kWordLong
             : w == "case" ? kWordCase
                           : 0u;
    case 5: return w == "while" ? kWordWhile : 0u;
    case 6: return w == "switch" ? kWordSwitch : 0u;
    case 7: return w == "default" ? kWordDefault : 0u;
    default: return 0u;
  }
}

std::int16_t Formatter::match_keyword(KeywordList list) const {
  return static_cast<std::int16_t>(match_keyword_in(line_buf.data(), line_len, list));
}

}  // namespace braxo
