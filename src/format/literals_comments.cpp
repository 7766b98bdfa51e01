#include "format/formatter.h"

namespace braxo {

// Keeps at most one space after a token (none before '{'), moves a trailing "//" comment to the
// comment column, and consumes the input line end. Returns -1 when the line end was consumed,
// 0 when the line goes on with the character left in the pushback slot.
std::int16_t Formatter::line_end_lookahead() {
  if (peek() == ' ') {
    pushback_char = -1;
    std::int16_t d = next_char();
    while (d == ' ') d = next_char();
    pushback_char = d;
    if (d != '{') append_char(' ');
  }
  if (pushback_char == '/') {
    pushback_char = -1;
    if (peek() == '/') {
      // Padded only when something of the line is written already.
      if (out_column != 0) {
        advance_column(line_len);
        pad_to_comment_column();
      }
      append_char('/');
      append_char('/');
      pushback_char = -1;
      copy_comment_text();
      return -1;
    }
    append_char('/');
  }
  if (pushback_char == '\n') {
    pushback_char = -1;
    return -1;
  }
  return 0;
}

// Copies a comment's text up to its line end, which is consumed.
void Formatter::copy_comment_text() {
  for (;;) {
    take_run(kCommentBytes);
    const std::int16_t c = next_char();
    if (c == '\n') return;
    append_char(c);
  }
}

// Ends the output line after a token, unless the lookahead stopped inside "/*": the comment
// opener stays whole, and the line ends where the input line ends.
void Formatter::finish_line() {
  if (line_end_lookahead() == 0 && pushback_char == '*' && last_pending_is('/')) return;
  flush_and_end_line();
}

void Formatter::slash_rule() {
  if (peek() != '/') {
    append_char('/');
    return;
  }
  advance_column(line_len);
  if (out_column != 0) pad_to_comment_column();
  append_char('/');
  append_char(next_char());
  copy_comment_text();
  flush_and_end_line();
}

// A quoted literal is copied as it stands, line ends included; only its own quote ends it.
// A caret escapes the character after it ("^\"" is a quote inside the string, "^^" a caret),
// which is copied and never ends the literal.
void Formatter::read_string(std::int16_t quote) {
  append_char(quote);
  keep_tabs = true;
  reading_inside = "the string that begins here is not closed";
  reading_since = src.lines;
  bool spans_lines = false;
  const ByteSet& plain = quote == '"' ? kDoubleQuotedBytes : kSingleQuotedBytes;
  for (;;) {
    take_run(plain);
    std::int16_t c = next_char();
    if (c == quote) break;
    if (c == '^') {
      append_char(c);
      c = next_char();
    }
    append_char(c);
    // A literal that spans lines is written as it stands: indentation or a line end written
    // into it would change the string's value, so its last part goes out with its quote too.
    if (c == '\n') {
      emit_pending();
      spans_lines = true;
    }
  }
  keep_tabs = false;
  reading_inside = nullptr;
  append_char(quote);
  if (spans_lines) emit_pending();
  if (line_end_lookahead() != 0) {
    last_plain = static_cast<std::uint8_t>(quote);
    pushback_char = '\n';
  }
}

// Copies raw header text until a character that matters to the "for" rule: ';', '(', ')' or
// anything else outside quotes and not after a caret. A caret before a line end joins the lines.
std::int16_t Formatter::copy_for_header() {
  for (;;) {
    take_run(kHeaderBytes);
    const std::int16_t c = next_char();
    append_char(c);
    if (c == '^') {
      if (peek() != '\n') {
        append_char(next_char());
        continue;
      }
      --line_len;
      pushback_char = -1;
      // The joined lines must not run two words together: a blank stays where the line end was.
      const bool blank_before = line_len == 0 || last_pending_is(' ');
      if (!blank_before && peek() != ' ' && pushback_char != '\n') append_char(' ');
      continue;
    }
    if (c == '"' || c == '\'') {
      copy_quoted_in_header(c);
      continue;
    }
    if (c == '/' && peek() == '/') {
      // A comment inside a header runs to its line end: nothing in it ends a part of the header.
      for (std::int16_t d = next_char(); d != '\n'; d = next_char()) append_char(d);
      append_char('\n');
    }
    if (last_pending_is('\n')) {
      emit_pending();
      continuation_pending = true;
      continue;
    }
    return c;
  }
}

// Quoted text inside a header: line ends stay in the pending text, and a caret escapes the
// next character as in a literal, the quote included. Before a line end the caret and the line
// end both vanish, joining the lines.
void Formatter::copy_quoted_in_header(std::int16_t quote) {
  keep_tabs = true;
  for (;;) {
    const std::int16_t d = next_char();
    append_char(d);
    if (d == quote) break;
    if (d != '^') continue;
    if (peek() == '\n') {
      --line_len;
      pushback_char = -1;
    } else {
      append_char(next_char());
    }
  }
  keep_tabs = false;
}

}  // namespace braxo
