// The keyword lists that the rules ask the pending text about.
#pragma once

#include <span>
#include <string_view>

namespace braxo {

using KeywordList = std::span<const std::string_view>;

inline constexpr std::string_view type_words[] = {"char", "int", "long", "str"};
inline constexpr std::string_view if_words[] = {"if"};
inline constexpr std::string_view else_words[] = {"else"};
inline constexpr std::string_view do_else_words[] = {"do", "else"};
inline constexpr std::string_view control_words[] = {"for", "if", "while"};
inline constexpr std::string_view for_words[] = {"for"};
inline constexpr std::string_view label_words[] = {"case", "default"};
inline constexpr std::string_view do_switch_words[] = {"do", "switch"};

// A character that ends a word: below 128 and neither an ASCII letter nor a digit.
// Bytes 128 to 255 belong to no class, so they continue a word; '_' ends one.
constexpr bool is_word_end(int c) {
  return c < 128 && !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
}

// 1 when the first lowercase word of text[0..len) is a word of the list, else 0.
int match_keyword_in(const unsigned char* text, int len, KeywordList list);

}  // namespace braxo
