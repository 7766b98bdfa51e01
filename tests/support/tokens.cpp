#include "support/tokens.h"

namespace braxo::test {

namespace {

std::string decode(std::string_view in) {
  std::string text;
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '\x1a') break;
    if (in[i] == '\r' && i + 1 < in.size() && in[i + 1] == '\n') continue;
    text += in[i];
  }
  // A last line without its line end is read as if it had one.
  if (!text.empty() && text.back() != '\n') text += '\n';
  return text;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool is_word(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 128 || u == '_' || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

constexpr std::string_view kPairs[] = {"==", "!=", "<=", ">=", "&&", "||", "++", "--"};

class Scanner {
 public:
  explicit Scanner(std::string text) : s_(std::move(text)) {}

  std::vector<std::string> run() {
    while (i_ < s_.size()) step();
    if (in_block_) close_block("");
    return out_;
  }

 private:
  bool at(std::string_view p) const { return s_.compare(i_, p.size(), p) == 0; }

  void emit(std::string t) {
    if (in_block_) {
      block_ += t;  // inside "/* */" only the characters count, not where blanks stood
      return;
    }
    out_.push_back(std::move(t));
  }

  void close_block(std::string_view end) {
    in_block_ = false;
    out_.push_back("/*" + block_ + std::string(end));
    block_.clear();
  }

  void step() {
    const char c = s_[i_];
    const bool escaped = plain_next_;
    plain_next_ = false;
    if (!escaped && c == '^') {
      if (i_ + 1 < s_.size() && s_[i_ + 1] == '\n') {
        i_ += 2;
        return;
      }
      // The character after a caret is ordinary: it opens no literal or comment.
      emit("^");
      ++i_;
      plain_next_ = true;
      return;
    }
    if (is_blank(c)) {
      ++i_;
      return;
    }
    if (escaped) {
      ordinary(c);
      return;
    }
    // A quote with no closing quote opens no literal: a run that formats to the end never
    // met one, so it is read as a character of its own.
    const std::size_t close = (c == '"' || c == '\'') ? closing_quote(c) : std::string::npos;
    if (close != std::string::npos) {
      // A caret before a line end continues the literal on the next line: it is no part of it.
      // Any other caret keeps the character after it, so "^^" is a caret and nothing more.
      std::string literal;
      for (std::size_t k = i_; k <= close; ++k) {
        if (s_[k] == '^' && k < close) {
          if (s_[k + 1] != '\n') literal.append(s_, k, 2);
          ++k;
          continue;
        }
        literal += s_[k];
      }
      emit(std::move(literal));
      i_ = close + 1;
      return;
    }
    if (at("//")) {
      std::size_t end = s_.find('\n', i_);
      if (end == std::string::npos) end = s_.size();
      std::string words = "//";
      std::size_t k = i_ + 2;
      while (k < end) {
        while (k < end && is_blank(s_[k])) ++k;
        std::size_t w = k;
        while (w < end && !is_blank(s_[w])) ++w;
        if (w > k) words += " " + s_.substr(k, w - k);
        k = w;
      }
      emit(words);
      i_ = end;
      return;
    }
    // "*//" reads as '*' and a "//" comment, the way the formatter reads it.
    if (in_block_ && at("*/") && !at("*//")) {
      i_ += 2;
      close_block("*/");
      return;
    }
    if (!in_block_ && at("/*")) {
      i_ += 2;
      in_block_ = true;
      return;
    }
    ordinary(c);
  }

  // Where the literal opened at i_ ends: at the next quote of its kind that no caret escapes.
  // Carets pair from the left, so in "a^^" the last quote ends it and in "a^"" it does not.
  std::size_t closing_quote(char quote) const {
    for (std::size_t k = i_ + 1; k < s_.size(); ++k) {
      if (s_[k] == '^') {
        ++k;
      } else if (s_[k] == quote) {
        return k;
      }
    }
    return std::string::npos;
  }

  void ordinary(char c) {
    if (is_word(c)) {
      std::size_t w = i_;
      while (w < s_.size() && is_word(s_[w])) ++w;
      emit(s_.substr(i_, w - i_));
      i_ = w;
      return;
    }
    for (std::string_view p : kPairs) {
      if (at(p)) {
        emit(std::string(p));
        i_ += 2;
        return;
      }
    }
    emit(std::string(1, c));
    ++i_;
  }

  bool plain_next_ = false;
  std::string s_;
  std::size_t i_ = 0;
  bool in_block_ = false;
  std::string block_;
  std::vector<std::string> out_;
};

}  // namespace

std::vector<std::string> tokens(std::string_view dos_text) { return Scanner(decode(dos_text)).run(); }

std::vector<std::string> output_tokens(std::string_view output, bool header_trailer) {
  if (!header_trailer) return tokens(output);
  constexpr std::string_view kTrailer = "/*+***********) end of program (************+*/";
  const std::size_t header_end = output.find('\n');
  std::string_view body = header_end == std::string_view::npos ? "" : output.substr(header_end + 1);
  if (body.size() >= kTrailer.size() && body.substr(body.size() - kTrailer.size()) == kTrailer) {
    body.remove_suffix(kTrailer.size());
  }
  return tokens(body);
}

}  // namespace braxo::test
