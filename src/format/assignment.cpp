#include "format/formatter.h"

namespace braxo {

namespace {
// Characters that form one operator with an '=' typed right after them.
constexpr bool joins_equals(int c) { return c == '=' || c == '<' || c == '>' || c == '!'; }
}  // namespace

void Formatter::space_operator() {
  if (nest_.paren_depth() == 0 && (decl_statement_ || line_.match_keyword(type_words))) {
    decl_statement_ = true;
    // "==", "<=", ">=" and "!=" in an initialiser stay whole: only a lone '=' is aligned.
    if (joins_equals(src_.prior_input_char())) {
      join_comparison();
      return;
    }
    align_assignment();
    line_.append_char(' ');
    return;
  }
  const bool has_last = line_.pending() > 0;
  const unsigned char last = has_last ? line_.pending_at(line_.pending() - 1) : 0;
  const unsigned char before = line_.pending() >= 2 ? line_.pending_at(line_.pending() - 2) : 0;
  // The pending '=' must stand alone: in "a<==b" it belongs to "<=" and the pair is not spaced.
  if (has_last && (last == '=' || last == '!') && line_.pending() >= 3 && before != ' ' &&
      !(last == '=' && joins_equals(before))) {
    // "a==b" becomes "a == b"; spaces typed after the pair are dropped by the main loop.
    line_.blank_last();
    line_.append_char(last);
    line_.append_char('=');
    line_.append_char(' ');
    prev_dispatched_ = ' ';
    return;
  }
  if (has_last && last == '!') {
    // "!=" gets one space after it, as "==" does.
    line_.append_char('=');
    line_.append_char(' ');
    prev_dispatched_ = ' ';
    return;
  }
  line_.append_char('=');
}

// The second character of a comparison in a declaration follows the first directly; an aligned
// first '=' gives back the space it was given.
void Formatter::join_comparison() {
  if (src_.prior_input_char() == '=' && line_.last_pending_is(' ')) line_.drop_last();
  line_.append_char('=');
  line_.append_char(' ');
  prev_dispatched_ = ' ';
}

// Moves a declaration's '=' to column 16, or past that to the next multiple of 8, and drops the
// blanks after it; the first character after them is read next.
void Formatter::align_assignment() {
  line_.drop_trailing_spaces();
  const int t = line_.pending();
  line_.append_char(' ');
  int n = 8;
  if (line_.out_column() + t < 16) {
    line_.append_char(' ');
    n = 16;
  }
  pad_for_assignment(n);
  line_.append_char('=');
  std::int16_t c = src_.next_char();
  while (c == ' ') c = src_.next_char();
  src_.hold(c);
}

void Formatter::pad_for_assignment(int n) {
  if (line_.out_column() >= settings.comment_column) return;
  const int pad = (((n - line_.pending() - line_.out_column()) % n) + n) % n;
  if (pad == n - 1) {
    // The space that align_assignment added would overshoot the boundary; it stays only where
    // the text before it ends in a character that would make one operator with the '=' (text
    // that "do" sent out early may already stand written on the line).
    const int before = line_.pending() >= 2 ? line_.pending_at(line_.pending() - 2) : line_.last_written();
    if (!joins_equals(before)) line_.drop_last();
    return;
  }
  for (int i = 0; i < pad; ++i) line_.append_char(' ');
}

}  // namespace braxo
