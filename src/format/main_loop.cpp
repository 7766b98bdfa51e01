// The main loop: one character at a time to its rule, and the end of the run.
#include <algorithm>
#include <cstdio>

#include "format/formatter.h"
#include "format/messages.h"
#include "io/dos_path.h"

namespace braxo {

void write_header(DosWriter& out, const Settings& s, std::string_view display_name) {
  if (s.header_trailer != 0) out.write(msg::header_line(base_name(display_name)));
}

std::string settled_header_name(std::string_view display_name) {
  if (display_name == msg::kConsoleInput) return std::string(display_name);
  std::string name(base_name(display_name));
  for (char& c : name) c = msg::is_header_name_char(c) ? dos_upper(c) : '_';
  return name;
}

void Formatter::run() {
  try {
    main_loop();
  } catch (Fatal& f) {
    if (f.line == 0 && !f.phrase.empty()) f.line = stop_line();
    out.flush_quietly();
    throw;
  }
}

void Formatter::main_loop() {
  for (;;) {
    if (bulk_paths && pushback_char == -1 && tab_fill == 0) scan();
    const std::int16_t c = next_char();
    if (c == -1) {
      finish_run();
      return;
    }
    // A run of blanks reaches the rules as one space.
    if (c == ' ' && prev_dispatched == ' ') continue;
    accept_and_dispatch(c);
  }
}

void Formatter::accept_and_dispatch(std::int16_t c) {
  prev_dispatched = c;
  if (do_written) space_after_do(c);
  dispatch(c);
}

// The main loop straight from the input block: runs of plain bytes are appended whole, runs
// of blanks that the loop would drop are skipped, a blank that the space rule would only
// append is appended, and every other byte is dispatched at once.
// Returns when the next byte needs next_char (a tab that is not dropped, a full line, text
// after "do", the end of the input) or a rule left a character or tab spaces owed. The state
// afterwards is exactly what passing the bytes one at a time through next_char and their rules
// leaves.
void Formatter::scan() {
  const unsigned char* p = src.pos;
  for (;;) {
    if (p == src.end) {
      src.pos = p;
      if (!refill()) return;
      p = src.pos;
    }
    const unsigned char c = *p;
    if (kPlainBytes[c]) {
      const std::size_t room = static_cast<std::size_t>(kLineCapacity - line_len);
      if (do_written || room == 0) break;
      const unsigned char* q = p + 1;
      while (kPlainBytes[*q]) ++q;  // the LF after the block stops it
      if (static_cast<std::size_t>(q - p) > room) q = p + room;
      copy_run(line_buf.data() + line_len, p, q);
      plain_appended(q[-1]);
      prev_dispatched = q[-1];
      line_len = static_cast<std::int16_t>(line_len + (q - p));
      p = q;
      continue;
    }
    if (is_blank(c) && prev_dispatched == ' ') {
      do {
        ++p;
      } while (is_blank(*p));  // the LF after the block stops it
      continue;
    }
    // After a first word that is no keyword, or before any text, the space rule only appends
    // the space (a tab's spaces after it would be dropped).
    if (is_blank(c) && !do_written && line_len < kLineCapacity && (line_len == 0 || first_word() == 0)) {
      append_blank();
      prev_dispatched = ' ';
      ++p;
      continue;
    }
    if (c == '\t') break;
    if (c == '\n') ++src.lines;
    src.pos = p + 1;
    accept_and_dispatch(c);
    if (pushback_char != -1 || tab_fill != 0) return;
    p = src.pos;
  }
  src.pos = p;
}

void Formatter::dispatch(std::int16_t c) {
  // The space rule, by far the most frequent, is called on its own: a jump table is harder to
  // predict than one test.
  if (c == ' ') {
    space_rule();
    return;
  }
  // clang-format off
  switch (c) {
    case '\n': newline_rule();     break;
    case '!':  bang_rule();        break;
    case '"':  read_string(c);     break;
    case '\'': read_string(c);     break;
    case '(':  open_paren_rule();  break;
    case ')':  close_paren_rule(); break;
    case ',':  comma_rule();       break;
    case '/':  slash_rule();       break;
    case ':':  colon_rule();       break;
    case ';':  semicolon_rule();   break;
    case '=':  space_operator();   break;
    case '?':  question_rule();    break;
    case '^':  caret_rule();       break;
    case '{':  open_brace();       break;
    case '}':  close_brace();      break;
    default:   default_rule(c);    break;
  }
  // clang-format on
}

void Formatter::finish_run() {
  if (indent_level != 0 || paren_depth != 0 || brace_depth != 0) {
    // The input has ended: the premature end follows.
    fatal(kExitFatal, std::string(msg::kUnbalanced) + std::string(msg::kPrematureEnd), unbalanced_phrase());
  }
  // A last line without its line end is not lost.
  if (line_len > 0 || !at_line_start) flush_and_end_line();
  if (settings.header_trailer != 0) out.write(msg::kTrailer);
  out.flush();
}

std::string Formatter::unbalanced_phrase() const {
  if (brace_depth > 0) {
    return "unbalanced braces or parentheses at the end (the last open brace is on line " +
           std::to_string(braces[static_cast<std::size_t>(brace_depth - 1)].brace_line) + ")";
  }
  if (paren_depth > 0) {
    const auto last = static_cast<std::size_t>(std::min<int>(paren_depth, kParenRows) - 1);
    return "unbalanced parentheses at the end (the last open parenthesis is on line " +
           std::to_string(paren_line[last]) + ")";
  }
  if (paren_depth != 0) return "unbalanced parentheses at the end";
  return "a statement that an if, else, for, while or do opened is missing at the end";
}

}  // namespace braxo
