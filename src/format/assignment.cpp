#include "format/formatter.h"

namespace braxo {

namespace {
// Characters that form one operator with an '=' typed right after them.
constexpr bool joins_equals(int c) { return c == '=' || c == '<' || c == '>' || c == '!'; }
}  // namespace

void Formatter::space_operator() {
  if (paren_depth == 0 && (decl_statement || match_keyword(type_words))) {
    decl_statement = true;
    // "==", "<=", ">=" and "!=" in an initialiser stay whole: only a lone '=' is aligned.
    if (joins_equals(prior_input_char())) {
      join_comparison();
      return;
    }
    align_assignment();
    append_char(' ');
    return;
  }
  const bool has_last = line_len > 0;
  const unsigned char last = has_last ? line_buf[static_cast<std::size_t>(line_len - 1)] : 0;
  const unsigned char before = line_len >= 2 ? line_buf[static_cast<std::size_t>(line_len - 2)] : 0;
  // The pending '=' must stand alone: in "a<==b" it belongs to "<=" and the pair is not spaced.
  if (has_last && (last == '=' || last == '!') && line_len >= 3 && before != ' ' &&
      !(last == '=' && joins_equals(before))) {
    // "a==b" becomes "a == b"; spaces typed after the pair are dropped by the main loop.
    line_buf[static_cast<std::size_t>(line_len - 1)] = ' ';
    append_char(last);
    append_char('=');
    append_char(' ');
    prev_dispatched = ' ';
    return;
  }
  if (has_last && last == '!') {
    // "!=" gets one space after it, as "==" does.
    append_char('=');
    append_char(' ');
    prev_dispatched = ' ';
    return;
  }
  append_char('=');
}

// The second character of a comparison in a declaration follows the first directly; an aligned
// first '=' gives back the space it was given.
void Formatter::join_comparison() {
  if (prior_input_char() == '=' && last_pending_is(' ')) --line_len;
  append_char('=');
  append_char(' ');
  prev_dispatched = ' ';
}

// Moves a declaration's '=' to column 16, or past that to the next multiple of 8, and drops the
// blanks after it; the first character after them is read next.
void Formatter::align_assignment() {
  drop_trailing_spaces();
  const int t = line_len;
  append_char(' ');
  int n = 8;
  if (out_column + t < 16) {
    append_char(' ');
    n = 16;
  }
  pad_for_assignment(n);
  append_char('=');
  std::int16_t c = next_char();
  while (c == ' ') c = next_char();
  pushback_char = c;
}

void Formatter::pad_for_assignment(int n) {
  if (out_column >= settings.comment_column) return;
  const int pad = (((n - line_len - out_column) % n) + n) % n;
  if (pad == n - 1) {
    // The space that align_assignment added would overshoot the boundary; it stays only where
    // the text before it ends in a character that would make one operator with the '=' (text
    // that "do" sent out early may already stand written on the line).
    const int before = line_len >= 2 ? line_buf[static_cast<std::size_t>(line_len - 2)] : last_written;
    if (!joins_equals(before)) --line_len;
    return;
  }
  for (int i = 0; i < pad; ++i) append_char(' ');
}

}  // namespace braxo
