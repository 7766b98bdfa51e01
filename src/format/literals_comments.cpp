#include "format/formatter.h"

namespace braxo {

// Keeps at most one space after a token (none before '{'), moves a trailing "//" comment to the
// comment column, and consumes the input line end. Returns -1 when the line end was consumed,
// 0 when the line goes on with the character left in the pushback slot.
std::int16_t Formatter::line_end_lookahead() {
  if (src_.peek() == ' ') {
    src_.consume();
    std::int16_t d = src_.next_char();
    while (d == ' ') d = src_.next_char();
    src_.hold(d);
    if (d != '{') line_.append_char(' ');
  }
  if (src_.held() == '/') {
    src_.consume();
    if (src_.peek() == '/') {
      // Padded only when something of the line is written already.
      if (line_.out_column() != 0) {
        line_.advance_column(line_.pending());
        line_.pad_to_comment_column();
      }
      line_.append_char('/');
      line_.append_char('/');
      src_.consume();
      copy_comment_text();
      return -1;
    }
    line_.append_char('/');
  }
  if (src_.held() == '\n') {
    src_.consume();
    return -1;
  }
  return 0;
}

// Copies a comment's text up to its line end, which is consumed.
void Formatter::copy_comment_text() {
  for (;;) {
    take_run(kCommentBytes);
    const std::int16_t c = src_.next_char();
    if (c == '\n') return;
    line_.append_char(c);
  }
}

// Ends the output line after a token, unless the lookahead stopped inside "/*": the comment
// opener stays whole, and the line ends where the input line ends.
void Formatter::finish_line() {
  if (line_end_lookahead() == 0 && src_.held() == '*' && line_.last_pending_is('/')) return;
  flush_and_end_line();
}

void Formatter::slash_rule() {
  if (src_.peek() != '/') {
    line_.append_char('/');
    return;
  }
  line_.advance_column(line_.pending());
  if (line_.out_column() != 0) line_.pad_to_comment_column();
  line_.append_char('/');
  line_.append_char(src_.next_char());
  copy_comment_text();
  flush_and_end_line();
}

// A quoted literal is copied as it stands, line ends included; only its own quote ends it.
// A caret escapes the character after it ("^\"" is a quote inside the string, "^^" a caret),
// which is copied and never ends the literal.
void Formatter::read_string(std::int16_t quote) {
  line_.append_char(quote);
  src_.keep_tabs(true);
  src_.read_inside("the string that begins here is not closed");
  bool spans_lines = false;
  const ByteSet& plain = quote == '"' ? kDoubleQuotedBytes : kSingleQuotedBytes;
  for (;;) {
    take_run(plain);
    std::int16_t c = src_.next_char();
    if (c == quote) break;
    if (c == '^') {
      line_.append_char(c);
      c = src_.next_char();
    }
    line_.append_char(c);
    // A literal that spans lines is written as it stands: indentation or a line end written
    // into it would change the string's value, so its last part goes out with its quote too.
    if (c == '\n') {
      line_.emit_pending();
      spans_lines = true;
    }
  }
  src_.keep_tabs(false);
  src_.read_inside_done();
  line_.append_char(quote);
  if (spans_lines) line_.emit_pending();
  if (line_end_lookahead() != 0) {
    last_plain_ = static_cast<std::uint8_t>(quote);
    src_.hold('\n');
  }
}

// Copies raw header text until a character that matters to the "for" rule: ';', '(', ')' or
// anything else outside quotes and not after a caret. A caret before a line end joins the lines.
std::int16_t Formatter::copy_for_header() {
  for (;;) {
    take_run(kHeaderBytes);
    const std::int16_t c = src_.next_char();
    line_.append_char(c);
    if (c == '^') {
      if (src_.peek() != '\n') {
        line_.append_char(src_.next_char());
        continue;
      }
      line_.drop_last();
      src_.consume();
      // The joined lines must not run two words together: a blank stays where the line end was.
      const bool blank_before = line_.pending() == 0 || line_.last_pending_is(' ');
      if (!blank_before && src_.peek() != ' ' && src_.held() != '\n') line_.append_char(' ');
      continue;
    }
    if (c == '"' || c == '\'') {
      copy_quoted_in_header(c);
      continue;
    }
    if (c == '/' && src_.peek() == '/') {
      // A comment inside a header runs to its line end: nothing in it ends a part of the header.
      for (std::int16_t d = src_.next_char(); d != '\n'; d = src_.next_char()) line_.append_char(d);
      line_.append_char('\n');
    }
    if (line_.last_pending_is('\n')) {
      line_.emit_pending();
      line_.continue_line();
      continue;
    }
    return c;
  }
}

// Quoted text inside a header: line ends stay in the pending text, and a caret escapes the
// next character as in a literal, the quote included. Before a line end the caret and the line
// end both vanish, joining the lines.
void Formatter::copy_quoted_in_header(std::int16_t quote) {
  src_.keep_tabs(true);
  for (;;) {
    const std::int16_t d = src_.next_char();
    line_.append_char(d);
    if (d == quote) break;
    if (d != '^') continue;
    if (src_.peek() == '\n') {
      line_.drop_last();
      src_.consume();
    } else {
      line_.append_char(src_.next_char());
    }
  }
  src_.keep_tabs(false);
}

}  // namespace braxo
