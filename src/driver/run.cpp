#include "driver/run.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "driver/options.h"

namespace braxo {

void Formatter::run() {
  for (;;) {
    in_statement = 0;
    if (pushback_char == -1 && tab_fill == 0 && fast_forward()) continue;
    cur_char = next_char();
    if (cur_char == -1) {
      finish_run();
      return;
    }
    // A run of blanks reaches the rules as one space.
    if (cur_char == ' ' && prev_dispatched == ' ') continue;
    accept_and_dispatch();
  }
}

void Formatter::accept_and_dispatch() {
  in_statement = 1;
  prev_dispatched = cur_char;
  if (do_written) space_after_do();
  dispatch();
}

// One pass of the main loop straight from the input buffer: a whole run of plain bytes, a run
// of blanks that the loop would drop, or one byte read and dispatched; false when the next byte
// needs next_char (a tab, a CR, a Ctrl-Z, the end of the input). The state afterwards is exactly
// what passing the bytes one at a time through next_char and their rules leaves.
bool Formatter::fast_forward() {
  const std::span<const unsigned char> w = in.window();
  if (w.empty()) return false;
  const unsigned char first = w[0];
  if (kPlainBytes[first]) {
    if (do_written || take_run(kPlainBytes) == 0) return false;
    cur_char = prev_dispatched = last_char;
    last_plain = static_cast<std::uint8_t>(last_char);
    return true;
  }
  if ((first == ' ' || first == '\t') && prev_dispatched == ' ' && last_char == ' ') return skip_blanks(w);
  if (first == '\t' || first == '\r' || first == 0x1A) return false;
  in.skip(1);
  if (last_char != ' ') prev_nonblank = static_cast<std::uint8_t>(last_char);
  if (first == '\n') {
    input_column = 0;
    ++input_line;
  } else {
    input_column = static_cast<std::int16_t>(input_column + 1);
  }
  prior_input_char = last_input_char;
  last_input_char = last_char = cur_char = first;
  if (first == ' ' && prev_dispatched == ' ') return true;
  accept_and_dispatch();
  return true;
}

bool Formatter::skip_blanks(std::span<const unsigned char> w) {
  int col = input_column;
  std::size_t k = 0;
  for (; k < w.size() && (w[k] == ' ' || w[k] == '\t'); ++k) col = w[k] == ' ' ? col + 1 : (col | 7) + 1;
  input_column = static_cast<std::int16_t>(col);
  prior_input_char = last_input_char = ' ';
  in.skip(k);
  return true;
}

void Formatter::dispatch() {
  // clang-format off
  switch (cur_char) {
    case '\n': newline_rule();     break;
    case ' ':  space_rule();       break;
    case '!':  bang_rule();        break;
    case '"':  read_string();      break;
    case '\'': read_string();      break;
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
    default:   default_rule();     break;
  }
  // clang-format on
}

void Formatter::finish_run() {
  if (indent_level != 0 || paren_depth != 0 || brace_depth != 0) {
    if (diag) std::fwrite(msg::kUnbalanced.data(), 1, msg::kUnbalanced.size(), diag);
    // The input has ended, so this read reports the premature end and ends the run.
    in_statement = 1;
    pushback_char = -1;
    next_char();
    fatal(kExitFatal, "");
  }
  // A last line without its line end is not lost.
  if (line_len > 0 || at_line_start == 0) flush_and_end_line();
  if (settings.header_trailer != 0) out.write(msg::kTrailer);
  out.flush();
}

int Run::execute(int argc, char** argv) {
  if (argc > 1 && argv[1][0] == '?') {
    print_help(stdout);
    std::fflush(stdout);
    return kExitFatal;
  }
  const int count = parse_options(argc, argv, settings_, stderr);
  if (count > 3) usage_error();
  try {
    formatter_ = std::make_unique<Formatter>(settings_);
  } catch (const std::bad_alloc&) {
    std::fwrite(msg::kNoMemory.data(), 1, msg::kNoMemory.size(), stderr);
    return kExitFatal;
  }
  files_.open_files(count, argc, argv, settings_, *formatter_);
  std::fwrite(msg::kBanner.data(), 1, msg::kBanner.size(), stderr);
  formatter_->run();
  files_.finish(*formatter_);
  return kExitOk;
}

void Run::abandon() {
  if (formatter_) formatter_->out.flush_quietly();
}

}  // namespace braxo
