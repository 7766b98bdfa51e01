#include "format/keywords.h"

#include <array>
#include <cstdint>

#include "format/formatter.h"

namespace braxo {

namespace {
constexpr std::array<bool, 256> kWordEnd = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 256; ++c) t[static_cast<std::size_t>(c)] = is_word_end(c);
  return t;
}();

// A word of at most eight bytes packed into one integer, first byte lowest.
constexpr std::uint64_t packed(std::string_view w) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < w.size(); ++i) v |= std::uint64_t{static_cast<unsigned char>(w[i])} << (8 * i);
  return v;
}

constexpr std::size_t kLongest = [] {
  std::size_t longest = 0;
  for (const Keyword& k : kKeywords) longest = k.word.size() > longest ? k.word.size() : longest;
  return longest;
}();
static_assert(kLongest <= 8);

// The keywords by first letter, at most two each, packed: a word is looked up with one or two
// integer compares.
struct Candidates {
  std::uint64_t word[2];
  unsigned bit[2];
};
constexpr std::array<Candidates, 26> kByLetter = [] {
  std::array<Candidates, 26> t{};
  for (const Keyword& k : kKeywords) {
    Candidates& c = t[static_cast<std::size_t>(k.word[0] - 'a')];
    const int slot = c.bit[0] == 0 ? 0 : 1;
    c.word[slot] = packed(k.word);
    c.bit[slot] = k.bit;
  }
  return t;
}();
constexpr bool fits_two_per_letter = [] {
  int count[26]{};
  for (const Keyword& k : kKeywords) {
    if (++count[k.word[0] - 'a'] > 2) return false;
  }
  return true;
}();
static_assert(fits_two_per_letter);
}  // namespace

unsigned first_word_bit(const unsigned char* text, int len) {
  int start = 0;
  while (start < len && !(text[start] >= 'a' && text[start] <= 'z') && text[start] != 0) ++start;
  if (start == len || text[start] == 0) return 0;
  const Candidates& c = kByLetter[static_cast<std::size_t>(text[start] - 'a')];
  // Most words are no keyword at all: they start with another letter, or are longer.
  if (c.bit[0] == 0) return 0;
  std::uint64_t word = 0;
  std::size_t n = 0;
  for (int i = start; i < len && !kWordEnd[text[i]]; ++i, ++n) {
    if (n == kLongest) return 0;
    word |= std::uint64_t{text[i]} << (8 * n);
  }
  if (word == c.word[0]) return c.bit[0];
  if (word == c.word[1]) return c.bit[1];
  return 0;
}

std::int16_t Formatter::match_keyword(KeywordList list) const {
  return static_cast<std::int16_t>(match_keyword_in(line_buf.data(), line_len, list));
}

}  // namespace braxo
