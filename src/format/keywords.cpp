#include "format/keywords.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

namespace braxo {

namespace {
constexpr std::array<bool, 256> kWordEnd = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 256; ++c) t[static_cast<std::size_t>(c)] = ends_keyword(c);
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
// The keywords as this file's own copy: the shared list is for the compiler, which folds it into
// the keyword lists, and a copy of internal linkage is all the search needs at run time.
constexpr auto kWords = [] {
  std::array<std::string_view, std::size(kKeywords)> t{};
  for (std::size_t k = 0; k < t.size(); ++k) t[k] = kKeywords[k];
  return t;
}();

// The keywords by their first letter, at most two each: the keyword test runs at almost every
// blank, and a word is compared with those alone, letter by letter.
struct Candidates {
  std::uint8_t count = 0;
  std::uint8_t index[2] = {};
};
constexpr auto kByLetter = [] {
  std::array<Candidates, 26> t{};
  for (std::size_t k = 0; k < std::size(kKeywords); ++k) {
    Candidates& c = t[static_cast<std::size_t>(kKeywords[k][0] - 'a')];
    if (c.count == 2) throw "more than two keywords with one first letter";
    c.index[c.count++] = static_cast<std::uint8_t>(k);
  }
  return t;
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
  const int n = end - start;
  const Candidates& c = kByLetter[static_cast<std::size_t>(text[start] - 'a')];
  for (int j = 0; j < c.count; ++j) {
    const std::string_view k = kWords[c.index[j]];
    if (static_cast<int>(k.size()) != n) continue;
    int i = 1;
    while (i < n && text[start + i] == static_cast<unsigned char>(k[static_cast<std::size_t>(i)])) ++i;
    if (i == n) return {1u << c.index[j], end};
  }
  return {0, end};
}

}  // namespace braxo
