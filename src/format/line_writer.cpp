#include <cstdint>
#include <cstring>

#include "format/formatter.h"
#include "format/messages.h"

namespace braxo {

void Formatter::emit_pending() {
  if (line_len == 0) {
    // The line counts as started although nothing was written: later text on it gets no indentation.
    if (at_line_start) {
      at_line_start = 0;
      continuation_pending = 0;
    }
    return;
  }
  int tabs = 0;
  int spaces = 0;
  if (at_line_start) {
    at_line_start = 0;
    const int n = indent_columns();
    tabs = n / 8;
    spaces = n % 8;
    // A continuation line gets one more step, as spaces after the indentation.
    if (continuation_pending) {
      continuation_pending = 0;
      if (indent_level > 0) spaces += settings.indent_size;
    }
    out_column = static_cast<std::int16_t>(out_column + 8 * tabs + spaces);
  }
  // Written by length, not as a terminated string, so NUL bytes pass through.
  const auto n = static_cast<std::size_t>(line_len);
  const auto t = static_cast<std::size_t>(tabs);
  const auto sp = static_cast<std::size_t>(spaces);
  if (t <= 8 && sp <= 16 && 2 * n <= DosWriter::kBlock / 2) {
    // Whole words of tabs and spaces, each overwritten from where it ends by what follows.
    constexpr std::uint64_t kTabs = 0x0909090909090909u;
    constexpr std::uint64_t kSpaces = 0x2020202020202020u;
    unsigned char* d = out.reserve(t + sp + 2 * n + 16);
    std::memcpy(d, &kTabs, 8);
    std::memcpy(d + t, &kSpaces, 8);
    std::memcpy(d + t + 8, &kSpaces, 8);
    out.commit(copy_as_dos_text(d + t + sp, line_buf.data(), n));
  } else {
    out.fill('\t', t);
    out.fill(' ', sp);
    out.write(line_buf.data(), n);
  }
  out_column = static_cast<std::int16_t>(out_column + line_len);
  last_written = line_buf[n - 1];
  line_len = 0;
}

// The columns of the indentation; a level below zero counts as, and becomes, zero.
int Formatter::indent_columns() {
  if (indent_level <= 0) {
    indent_level = 0;
    return 0;
  }
  return indent_level * settings.indent_size;
}

void Formatter::emit_indent() {
  const int n = indent_columns();
  if (n == 0) return;
  out_column = static_cast<std::int16_t>(out_column + n);
  last_written = ' ';
  out.fill('\t', static_cast<std::size_t>(n / 8));
  out.fill(' ', static_cast<std::size_t>(n % 8));
}

void Formatter::end_line() {
  at_line_start = 1;
  out.put('\n');
  out_column = 0;
  last_written = 0;
  action_header = 0;
}

void Formatter::flush_and_end_line() {
  emit_pending();
  end_line();
}

// Pads from out_column, the column of the next character appended, with tabs to the last tab
// stop that does not pass the comment column and spaces after it.
void Formatter::pad_to_comment_column() {
  const int target = settings.comment_column;
  int col = out_column;
  if (col - 1 >= target) return;
  int w = ((8 - col) % 8 + 8) % 8;
  if (w == 0) w = 8;
  const int limit = target & ~7;
  while (col + w <= limit) {
    append_char('\t');
    col += w;
    w = 8;
  }
  while (col < target) {
    append_char(' ');
    ++col;
  }
  out_column = static_cast<std::int16_t>(col);
}

// The classic message alone reads like memory corruption; the phrase says what it means.
void Formatter::buffer_overrun() {
  fatal(kExitFatal, std::string(msg::kOverrun), "a line longer than 512 characters");
}

}  // namespace braxo
