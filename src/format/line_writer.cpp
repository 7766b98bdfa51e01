#include <cstdint>
#include <cstring>

#include "format/formatter.h"
#include "format/messages.h"

namespace braxo {

namespace {
// Writes the tabs and then the spaces of an indentation at d, which has room for 24 bytes more
// than they need; returns where they end.
unsigned char* put_indentation(unsigned char* d, int tabs, int spaces) {
  static constexpr unsigned char kTabs[8] = {'\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t'};
  static constexpr unsigned char kSpaces[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                                ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  if (tabs <= 8 && spaces <= 16) {
    std::memcpy(d, kTabs, 8);
    std::memcpy(d + tabs, kSpaces, 16);
    return d + tabs + spaces;
  }
  for (int i = 0; i < tabs; ++i) *d++ = '\t';
  for (int i = 0; i < spaces; ++i) *d++ = ' ';
  return d;
}
constexpr std::size_t kIndentationSlack = 24;

// The column after text[0..n) written from column `col`, with tab stops every 8.
int column_after(int col, const unsigned char* text, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) col = text[i] == '\t' ? (col | 7) + 1 : text[i] == '\n' ? 0 : col + 1;
  return col;
}
}  // namespace

void Formatter::write_pending() {
  const auto n = static_cast<std::size_t>(line_len);
  // Written by length, not as a terminated string, so NUL bytes pass through (2 * n: each LF
  // may become CR-LF; copy_run writes a whole piece; a fill's tab becomes at most 8 spaces).
  const std::size_t room = 2 * n + kRunSlack + 8 * static_cast<std::size_t>(fill_tabs);
  static_assert(10 * kLineCapacity + kRunSlack <= DosWriter::kBlock,
                "a line's reservation fits in one block");
  unsigned char* d = at_line_start ? write_line_start(room) : out.reserve(room);
  if (line_has_lf) {
    // With --spaces every piece comes this way, so that the common path asks nothing more.
    line_has_lf = settings.spaces;
    out.commit(fill_tabs > 0 ? write_with_fills_as_spaces(d) : copy_as_dos_text(d, line_buf.data(), n));
    if (settings.spaces && fill_tabs == 0) real_column = column_after(real_column, line_buf.data(), n);
    fill_tabs = 0;
  } else {
    copy_run(d, line_buf.data(), line_buf.data() + n);
    out.commit(d + n);
  }
  advance_column(line_len);
  last_written = line_buf[n - 1];
  line_len = 0;
  first_word_end = -2;
}

// With --spaces: writes the pending text with each fill's tab as the spaces to the tab stop it
// reaches on the line as written; returns where the text ends.
unsigned char* Formatter::write_with_fills_as_spaces(unsigned char* d) {
  const auto n = static_cast<std::size_t>(line_len);
  std::size_t from = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!fill_tab[i]) continue;
    fill_tab[i] = false;
    d = copy_as_dos_text(d, line_buf.data() + from, i - from);
    real_column = column_after(real_column, line_buf.data() + from, i - from);
    for (const int to = (real_column | 7) + 1; real_column < to; ++real_column) *d++ = ' ';
    from = i + 1;
  }
  d = copy_as_dos_text(d, line_buf.data() + from, n - from);
  real_column = column_after(real_column, line_buf.data() + from, n - from);
  return d;
}

unsigned char* Formatter::write_line_start(std::size_t room) {
  at_line_start = false;
  const auto n = static_cast<unsigned>(indent_columns());
  const unsigned tabs = settings.spaces ? 0 : n / 8;
  unsigned spaces = settings.spaces ? n : n % 8;
  // A continuation line gets one more step, as spaces after the indentation.
  if (continuation_pending) {
    continuation_pending = false;
    if (indent_level > 0) spaces += static_cast<unsigned>(settings.indent_size);
  }
  const auto width = static_cast<int>(8 * tabs + spaces);
  advance_column(width);
  real_column += width;
  unsigned char* d = out.reserve(tabs + spaces + kIndentationSlack + room);
  return put_indentation(d, static_cast<int>(tabs), static_cast<int>(spaces));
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
  advance_column(n);
  last_written = ' ';
  int tabs = n / 8;
  int spaces = n % 8;
  if (settings.spaces) {
    // Written inside a line, the tabs reach the next tab stops: the spaces go as far.
    int to = real_column;
    for (int i = 0; i < tabs; ++i) to = (to | 7) + 1;
    spaces = to + spaces - real_column;
    tabs = 0;
  }
  real_column += 8 * tabs + spaces;
  out.commit(put_indentation(out.reserve(static_cast<std::size_t>(tabs + spaces) + kIndentationSlack), tabs,
                             spaces));
}

void Formatter::end_line() {
  at_line_start = true;
  unsigned char* d = out.reserve(2);
  *d++ = '\r';
  *d++ = '\n';
  out.commit(d);
  out_column = 0;
  real_column = 0;
  last_written = 0;
  action_header = 0;
}

void Formatter::flush_and_end_line() {
  emit_pending();
  end_line();
}

// Pads from out_column, the column of the next character appended, with tabs to the last tab
// stop that does not pass the comment column and spaces after it. With --spaces the tabs are
// noted and go out as the spaces to the columns they reach on the line as written (a tab inside
// a literal before them makes that another column than the one counted here).
void Formatter::pad_to_comment_column() {
  const int target = settings.comment_column - 1;  // the column counted from 0
  int col = out_column;
  if (col - 1 >= target) return;
  int w = ((8 - col) % 8 + 8) % 8;
  if (w == 0) w = 8;
  const int limit = target & ~7;
  int tabs = 0;
  while (col + w <= limit) {
    ++tabs;
    col += w;
    w = 8;
  }
  const int spaces = target > col ? target - col : 0;
  for (int i = 0; i < tabs; ++i) {
    append_char('\t');
    if (settings.spaces) {
      fill_tab[static_cast<std::size_t>(line_len - 1)] = true;
      ++fill_tabs;
    }
  }
  for (int i = 0; i < spaces; ++i) append_char(' ');
  out_column = col + spaces;
}

// The classic message alone reads like memory corruption; the phrase says what it means.
void Formatter::buffer_overrun() {
  fatal(kExitFatal, std::string(msg::kOverrun), "a line longer than 512 characters");
}

}  // namespace braxo
