// The keyword lists that the rules ask the pending text about.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace braxo {

// Every keyword that any list holds, one bit each: a word's bits say which keyword it is.
enum KeywordBit : unsigned {
  kWordChar = 1u << 0,
  kWordInt = 1u << 1,
  kWordLong = 1u << 2,
  kWordStr = 1u << 3,
  kWordIf = 1u << 4,
  kWordElse = 1u << 5,
  kWordDo = 1u << 6,
  kWordFor = 1u << 7,
  kWordWhile = 1u << 8,
  kWordCase = 1u << 9,
  kWordDefault = 1u << 10,
  kWordSwitch = 1u << 11,
};

struct Keyword {
  std::string_view word;
  unsigned bit;
};
inline constexpr Keyword kKeywords[] = {
    {"char", kWordChar}, {"int", kWordInt},     {"long", kWordLong},       {"str", kWordStr},
    {"if", kWordIf},     {"else", kWordElse},   {"do", kWordDo},           {"for", kWordFor},
    {"while", kWordWhile}, {"case", kWordCase}, {"default", kWordDefault}, {"switch", kWordSwitch},
};

// The bit of one keyword; 0 for a word that is none.
constexpr unsigned keyword_bit(std::string_view w) {
  for (const Keyword& k : kKeywords) {
    if (k.word == w) return k.bit;
  }
  return 0;
}

// A list of lowercase words, held as the bits of its words.
struct KeywordList {
  unsigned bits;
};

constexpr KeywordList make_list(std::span<const std::string_view> words) {
  unsigned bits = 0;
  for (const std::string_view w : words) {
    // A word missing from kKeywords would never match; this stops the build instead.
    if (keyword_bit(w) == 0) throw "a list word that kKeywords lacks";
    bits |= keyword_bit(w);
  }
  return {bits};
}

inline constexpr std::string_view type_word_list[] = {"char", "int", "long", "str"};
inline constexpr std::string_view if_word_list[] = {"if"};
inline constexpr std::string_view else_word_list[] = {"else"};
inline constexpr std::string_view do_else_word_list[] = {"do", "else"};
inline constexpr std::string_view control_word_list[] = {"for", "if", "while"};
inline constexpr std::string_view for_word_list[] = {"for"};
inline constexpr std::string_view label_word_list[] = {"case", "default"};
inline constexpr std::string_view do_switch_word_list[] = {"do", "switch"};

inline constexpr KeywordList type_words = make_list(type_word_list);
inline constexpr KeywordList if_words = make_list(if_word_list);
inline constexpr KeywordList else_words = make_list(else_word_list);
inline constexpr KeywordList do_else_words = make_list(do_else_word_list);
inline constexpr KeywordList control_words = make_list(control_word_list);
inline constexpr KeywordList for_words = make_list(for_word_list);
inline constexpr KeywordList label_words = make_list(label_word_list);
inline constexpr KeywordList do_switch_words = make_list(do_switch_word_list);

// A character that ends a word: below 128 and neither an ASCII letter nor a digit.
// Bytes 128 to 255 belong to no class, so they continue a word; '_' ends one.
constexpr bool is_word_end(int c) {
  return c < 128 && !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
}

// The keyword bit of the first lowercase word of text[0..len): the word starts at the first
// lowercase letter (a NUL before it stops the scan) and runs to a word-end character or the end.
// A list matches when it holds that word, followed by the end or a word-end character.
unsigned first_word_bit(const unsigned char* text, int len);

// 1 when the word with these keyword bits is a word of the list, else 0.
constexpr std::int16_t in_list(unsigned word, KeywordList list) { return (word & list.bits) != 0 ? 1 : 0; }

// 1 when the first lowercase word of text[0..len) is a word of the list, else 0.
inline int match_keyword_in(const unsigned char* text, int len, KeywordList list) {
  return in_list(first_word_bit(text, len), list);
}

}  // namespace braxo
