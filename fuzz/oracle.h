// The fuzz targets' own reading of a script's tokens, written apart from braxo's token reader so
// that a fault in that reader shows as a disagreement instead of agreeing with itself. It reads
// as strictly as what is known of SALT's compiler allows:
// - the text ends at its first Ctrl-Z; CR-LF is a line end, a lone CR a character;
// - blanks (space, tab, line end) only separate tokens;
// - a "//" comment runs to its line end and counts by its words;
// - "/*" and "*/" are no comment: the text between them is read like any other;
// - a literal runs from a quote to the next of its kind that no caret escapes (carets pair from
//   the left), or to the end of the text, and keeps every byte, carets and line ends included;
// - outside literals a caret is a token of its own and the character after it opens nothing;
// - words are letters, digits, '_' and bytes from 128 up;
// - every operator C writes with two or three characters is one token; any other byte is one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace oracle {

inline bool is_word_byte(unsigned char c) {
  return c >= 128 || c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

inline bool is_blank_byte(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The longest of C's operators at the start of `s`, or its first byte.
inline std::size_t operator_at(std::string_view s) {
  static const char* const kOperators[] = {"<<=", ">>=", "==", "!=", "<=", ">=", "&&", "||", "++", "--", "->",
                                           "<<",  ">>",  "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^="};
  for (const char* op : kOperators) {
    if (s.starts_with(op)) return std::string_view(op).size();
  }
  return 1;
}

inline std::vector<std::string> tokens(std::string_view dos_text) {
  std::string text;
  for (std::size_t i = 0; i < dos_text.size() && dos_text[i] != '\x1a'; ++i) {
    if (dos_text[i] == '\r' && i + 1 < dos_text.size() && dos_text[i + 1] == '\n') continue;
    text += dos_text[i];
  }
  std::vector<std::string> out;
  std::size_t i = 0;
  bool plain = false;  // the character after a caret opens nothing
  while (i < text.size()) {
    const char c = text[i];
    const std::string_view rest = std::string_view(text).substr(i);
    if (is_blank_byte(c)) {
      ++i;
      plain = false;
      continue;
    }
    if (!plain && (c == '"' || c == '\'')) {
      std::size_t k = i + 1;
      while (k < text.size() && text[k] != c) k += text[k] == '^' ? 2 : 1;
      k = std::min(k + 1, text.size());
      out.emplace_back(text, i, k - i);
      i = k;
      continue;
    }
    if (!plain && rest.starts_with("//")) {
      std::size_t end = text.find('\n', i);
      if (end == std::string::npos) end = text.size();
      std::string words = "//";
      for (std::size_t k = i + 2; k < end;) {
        while (k < end && is_blank_byte(text[k])) ++k;
        const std::size_t w = k;
        while (k < end && !is_blank_byte(text[k])) ++k;
        if (k > w) words += " " + text.substr(w, k - w);
      }
      out.push_back(words);
      i = end;
      continue;
    }
    // A caret escapes the character after it, unless it is that character itself.
    const bool escapes = c == '^' && !plain;
    plain = false;
    if (escapes) {
      const std::size_t n = operator_at(rest);
      out.emplace_back(text, i, n);
      i += n;
      plain = n == 1;
      continue;
    }
    if (is_word_byte(static_cast<unsigned char>(c))) {
      std::size_t k = i + 1;
      while (k < text.size() && is_word_byte(static_cast<unsigned char>(text[k]))) ++k;
      out.emplace_back(text, i, k - i);
      i = k;
      continue;
    }
    const std::size_t n = operator_at(rest);
    out.emplace_back(text, i, n);
    i += n;
  }
  return out;
}

}  // namespace oracle
