// The keyword lists that the rules ask the pending text about.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string_view>

#include "base/chars.h"

namespace braxo {

// Every keyword that any list holds. A keyword's bit is 1 shifted by its place here, so a
// word's bit says which keyword it is and a list is the bits of its words.
inline constexpr std::string_view kKeywords[] = {
    "char", "int", "long", "str", "if", "else", "do", "for", "while", "case", "default", "switch",
};

// The bit of one keyword; 0 for a word that is none.
constexpr unsigned keyword_bit(std::string_view w) {
  for (unsigned i = 0; i < std::size(kKeywords); ++i) {
    if (kKeywords[i] == w) return 1u << i;
  }
  return 0;
}

// A list of lowercase words, held as the bits of its words.
struct KeywordList {
  unsigned bits;
};

constexpr KeywordList make_list(std::initializer_list<std::string_view> words) {
  unsigned bits = 0;
  for (const std::string_view w : words) {
    // A word missing from kKeywords would never match; this stops the build instead.
    if (keyword_bit(w) == 0) throw "a list word that kKeywords lacks";
    bits |= keyword_bit(w);
  }
  return {bits};
}

inline constexpr KeywordList type_words = make_list({"char", "int", "long", "str"});
inline constexpr KeywordList if_words = make_list({"if"});
inline constexpr KeywordList else_words = make_list({"else"});
inline constexpr KeywordList do_else_words = make_list({"do", "else"});
inline constexpr KeywordList control_words = make_list({"for", "if", "while"});
inline constexpr KeywordList for_words = make_list({"for"});
inline constexpr KeywordList label_words = make_list({"case", "default"});
inline constexpr KeywordList do_switch_words = make_list({"do", "switch"});

// A character that ends a word: neither an ASCII letter nor a digit nor a byte of 128 to 255;
// '_' ends one.
using chars::ends_keyword;

// The keyword bit of the first lowercase word of text[0..len): the word starts at the first
// lowercase letter (a NUL before it stops the scan) and runs to a word-end character or the end.
// A list matches when it holds that word, followed by the end or a word-end character.
// `settled_at` tells when other text can change the answer: -1 never (the first word is no
// keyword whatever follows), -2 always (no word has begun), or else the index where the word
// ends (len when it runs to the end): the answer stays while the text keeps its first
// settled_at characters and ends there or goes on with a word-end character.
struct FirstWord {
  unsigned bit;
  int settled_at;
};
FirstWord first_word_of(const unsigned char* text, int len);
inline unsigned first_word_bit(const unsigned char* text, int len) { return first_word_of(text, len).bit; }

// Whether the word with these keyword bits is a word of the list.
constexpr bool in_list(unsigned word, KeywordList list) { return (word & list.bits) != 0; }

}  // namespace braxo
