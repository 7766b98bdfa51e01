#include "format/keywords.h"

#include <algorithm>
#include <array>

namespace braxo {

namespace {
constexpr std::array<bool, 256> kWordEnd = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 256; ++c) t[static_cast<std::size_t>(c)] = is_word_end(c);
  return t;
}();
constexpr unsigned kFirstLetters = [] {
  unsigned letters = 0;
  for (const std::string_view k : kKeywords) letters |= 1u << (k[0] - 'a');
  return letters;
}();
constexpr int kLongest = [] {
  std::size_t longest = 0;
  for (const std::string_view k : kKeywords) longest = std::max(longest, k.size());
  return static_cast<int>(longest);
}();
}  // namespace

FirstWord first_word_of(const unsigned char* text, int len) {
  int start = 0;
  while (start < len && !(text[start] >= 'a' && text[start] <= 'z') && text[start] != 0) ++start;
  if (start == len) return {0, -2};
  // Most words are no keyword at all: they start with another letter, or are longer.
  if (text[start] == 0 || ((kFirstLetters >> (text[start] - 'a')) & 1u) == 0) return {0, -1};
  int end = start;
  while (end < len && end - start <= kLongest && !kWordEnd[text[end]]) ++end;
  if (end - start > kLongest) return {0, -1};
  const std::string_view word(reinterpret_cast<const char*>(text + start),
                              static_cast<std::size_t>(end - start));
  return {keyword_bit(word), end};
}

}  // namespace braxo
