// The main loop: one character at a time to its rule, and the end of the run.
#include <algorithm>
#include <cstdio>

#include "format/formatter.h"
#include "format/messages.h"
#include "io/dos_path.h"

namespace braxo {

void write_header(DosWriter& out, const Settings& s, std::string_view display_name) {
  if (s.header_trailer == 0) return;
  const std::string line = msg::header_line(base_name(display_name));
  if (s.line_ends != Settings::LineEnds::kLf) {
    out.write(line);
    return;
  }
  out.write_as_is(line);  // with LF line ends the line goes out as it stands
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
    if (f.line == 0 && !f.phrase.empty()) f.line = src_.stop_line();
    out.flush_quietly();
    throw;
  }
}

void Formatter::main_loop() {
  for (;;) {
    if (bulk_paths_ && !src_.owes()) scan();
    const std::int16_t c = src_.next_char();
    if (c == -1) {
      finish_run();
      return;
    }
    // A run of blanks reaches the rules as one space.
    if (c == ' ' && prev_dispatched_ == ' ') continue;
    accept_and_dispatch(c);
  }
}

void Formatter::accept_and_dispatch(std::int16_t c) {
  prev_dispatched_ = c;
  if (do_written_) space_after_do(c);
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
  const unsigned char* p = src_.position();
  for (;;) {
    if (p == src_.block_end()) {
      src_.move_to(p);
      if (!src_.refill()) return;
      p = src_.position();
    }
    const unsigned char c = *p;
    if (kPlainBytes[c]) {
      const auto room = static_cast<std::size_t>(line_.room());
      if (do_written_ || room == 0) break;
      const unsigned char* q = p + 1;
      while (kPlainBytes[*q]) ++q;  // the LF after the block stops it
      if (static_cast<std::size_t>(q - p) > room) q = p + room;
      line_.append_run(p, q);
      last_plain_ = q[-1];
      prev_dispatched_ = q[-1];
      p = q;
      continue;
    }
    if (is_blank(c) && prev_dispatched_ == ' ') {
      do {
        ++p;
      } while (is_blank(*p));  // the LF after the block stops it
      continue;
    }
    // After a first word that is no keyword, or before any text, the space rule only appends
    // the space (a tab's spaces after it would be dropped).
    if (is_blank(c) && !do_written_ && line_.room() > 0 &&
        (line_.pending() == 0 || line_.first_word() == 0)) {
      line_.append_blank();
      prev_dispatched_ = ' ';
      ++p;
      continue;
    }
    if (c == '\t') break;
    if (c == '\n') src_.line_read();
    src_.move_to(p + 1);
    accept_and_dispatch(c);
    if (src_.owes()) return;
    p = src_.position();
  }
  src_.move_to(p);
}

std::size_t Formatter::take_run(const ByteSet& set) {
  // A character held back or tab spaces owed come before the block's bytes.
  if (!bulk_paths_ || src_.owes()) return 0;
  const unsigned char* const p = src_.position();
  std::size_t k = 0;
  while (set[p[k]]) ++k;  // the LF after the block stops it
  k = std::min(k, static_cast<std::size_t>(line_.room()));
  if (k != 0) line_.append_run(p, p + k);
  src_.move_to(p + k);
  return k;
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
  if (!nest_.balanced()) {
    // The input has ended: the premature end follows.
    fatal(kExitFatal, std::string(msg::kUnbalanced) + std::string(msg::kPrematureEnd),
          nest_.unbalanced_phrase());
  }
  // A last line without its line end is not lost.
  if (line_.pending() > 0 || !line_.at_line_start()) flush_and_end_line();
  if (settings.header_trailer != 0) out.write(msg::kTrailer);
  out.flush();
}

}  // namespace braxo
