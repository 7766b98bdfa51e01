// What each byte of a script is. Every reader of a script asks this one table: the classic
// rules, the token reader, the line-end trimmer, the keyword test and the header-line test.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace braxo::chars {

enum Class : std::uint8_t {
  kLetter = 1,       // A-Z a-z
  kDigit = 2,        // 0-9
  kUnderscore = 4,   // _
  kHigh = 8,         // 128 to 255: no class of their own, so they go on with a word
  kBlank = 16,       // space and tab
  kLineEnd = 32,     // CR and LF
  kHeaderMark = 64,  // the marks a DOS file name may hold in a header line: . _ - $ ~ ! # % & @ space
};

inline constexpr std::array<std::uint8_t, 256> kClasses = [] {
  std::array<std::uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    std::uint8_t k = 0;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) k |= kLetter;
    if (c >= '0' && c <= '9') k |= kDigit;
    if (c == '_') k |= kUnderscore;
    if (c >= 128) k |= kHigh;
    if (c == ' ' || c == '\t') k |= kBlank;
    if (c == '\r' || c == '\n') k |= kLineEnd;
    if (std::string_view("._-$~!#%&@ ").find(static_cast<char>(c)) != std::string_view::npos)
      k |= kHeaderMark;
    t[static_cast<std::size_t>(c)] = k;
  }
  return t;
}();

// Any byte, as a char or an int of 0 to 255 (a char of a signed type is taken as its byte).
constexpr bool is(int c, std::uint8_t classes) {
  return (kClasses[static_cast<unsigned char>(c)] & classes) != 0;
}

constexpr bool is_ascii_letter(int c) { return is(c, kLetter); }
// The three asked at almost every byte are the table's classes as compares, which the hot loops
// run faster than a load from the table; the checks below keep them the table's.
constexpr bool is_digit(int c) { return c >= '0' && c <= '9'; }
constexpr bool is_blank(int c) { return c == ' ' || c == '\t'; }  // space or tab
constexpr bool is_line_end(int c) { return c == '\r' || c == '\n'; }
inline constexpr bool kComparesAreTheTable = [] {
  for (int c = 0; c < 256; ++c) {
    const auto b = static_cast<char>(c);  // as a char of a signed type too
    if (is_digit(c) != is(c, kDigit) || is_blank(c) != is(c, kBlank) || is_line_end(c) != is(c, kLineEnd) ||
        is_blank(b) != is(b, kBlank))
      return false;
  }
  return true;
}();
static_assert(kComparesAreTheTable, "each compare gives its class of the table");

// A byte of an identifier or a number, as SALT's compiler reads one: a word token lasts while
// these do.
constexpr bool is_word_char(int c) { return is(c, kLetter | kDigit | kUnderscore | kHigh); }

// Where the classic rules' keyword test ends a word. It differs from a token's end in one place,
// on purpose: '_' ends a keyword, so "for_each(x);" is read as the keyword "for" with text after
// it, as the classic rules read it.
constexpr bool ends_keyword(int c) { return !is(c, kLetter | kDigit | kHigh); }

// Whether a header line may hold `c` in the file name it gives: nothing the rules read as code
// (no parenthesis, brace, quote, caret or slash), so that taking the line off changes nothing
// after it.
constexpr bool is_header_name_char(int c) { return is(c, kLetter | kDigit | kHeaderMark); }

// What the classic trim of a typed answer takes off its ends: a byte whose value as a signed
// char is at most 32, so the controls, the space and every byte from 128 on.
constexpr bool trims(int c) { return static_cast<signed char>(c) <= 32; }

}  // namespace braxo::chars
