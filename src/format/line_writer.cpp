#include "format/line_writer.h"

#include <cstdint>
#include <cstring>

#include "base/fatal.h"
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

void LineWriter::write_pending() {
  const auto n = static_cast<std::size_t>(line_len_);
  // Written by length, not as a terminated string, so NUL bytes pass through (2 * n: each LF
  // may become CR-LF; copy_run writes a whole piece; a fill's tab becomes at most 8 spaces).
  const std::size_t room = 2 * n + kRunSlack + 8 * static_cast<std::size_t>(fill_tabs_);
  static_assert(10 * kLineCapacity + kRunSlack <= DosWriter::kBlock,
                "a line's reservation fits in one block");
  unsigned char* d = at_line_start_ ? write_line_start(room) : out_.reserve(room);
  if (line_has_lf_) {
    // With --spaces every piece comes this way, so that the common path asks nothing more.
    line_has_lf_ = settings_.spaces;
    out_.commit(fill_tabs_ > 0 ? write_with_fills_as_spaces(d) : copy_as_dos_text(d, line_buf_.data(), n));
    if (settings_.spaces && fill_tabs_ == 0) real_column_ = column_after(real_column_, line_buf_.data(), n);
    fill_tabs_ = 0;
  } else {
    copy_run(d, line_buf_.data(), line_buf_.data() + n);
    out_.commit(d + n);
  }
  advance_column(line_len_);
  last_written_ = line_buf_[n - 1];
  line_len_ = 0;
  first_word_end_ = -2;
}

// With --spaces: writes the pending text with each fill's tab as the spaces to the tab stop it
// reaches on the line as written; returns where the text ends.
unsigned char* LineWriter::write_with_fills_as_spaces(unsigned char* d) {
  const auto n = static_cast<std::size_t>(line_len_);
  std::size_t from = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!fill_tab_[i]) continue;
    fill_tab_[i] = false;
    d = copy_as_dos_text(d, line_buf_.data() + from, i - from);
    real_column_ = column_after(real_column_, line_buf_.data() + from, i - from);
    for (const int to = (real_column_ | 7) + 1; real_column_ < to; ++real_column_) *d++ = ' ';
    from = i + 1;
  }
  d = copy_as_dos_text(d, line_buf_.data() + from, n - from);
  real_column_ = column_after(real_column_, line_buf_.data() + from, n - from);
  return d;
}

unsigned char* LineWriter::write_line_start(std::size_t room) {
  at_line_start_ = false;
  const int n = indent_columns();
  int tabs = n / 8;
  int spaces = n % 8;
  // A continuation line gets one more step, as spaces after the indentation.
  if (continuation_pending_) {
    continuation_pending_ = false;
    if (nesting_.indent_level() > 0) spaces += settings_.indent_size;
  }
  advance_column(8 * tabs + spaces);
  // A line start may be met again inside a line (the brace after "do" or "switch").
  tabs_as_spaces(tabs, spaces);
  real_column_ += 8 * tabs + spaces;
  unsigned char* d = out_.reserve(static_cast<std::size_t>(tabs + spaces) + kIndentationSlack + room);
  return put_indentation(d, tabs, spaces);
}

// With --spaces: an indentation's tabs as the spaces to the tab stops they reach from where the
// line stands as written (inside a line a tab may reach less than 8 columns on).
void LineWriter::tabs_as_spaces(int& tabs, int& spaces) const {
  if (!settings_.spaces) return;
  int to = real_column_;
  for (int i = 0; i < tabs; ++i) to = (to | 7) + 1;
  spaces = to + spaces - real_column_;
  tabs = 0;
}

void LineWriter::emit_indent() {
  const int n = indent_columns();
  if (n == 0) return;
  advance_column(n);
  last_written_ = ' ';
  int tabs = n / 8;
  int spaces = n % 8;
  tabs_as_spaces(tabs, spaces);
  real_column_ += 8 * tabs + spaces;
  out_.commit(put_indentation(out_.reserve(static_cast<std::size_t>(tabs + spaces) + kIndentationSlack), tabs,
                              spaces));
}

void LineWriter::end_line() {
  at_line_start_ = true;
  unsigned char* d = out_.reserve(2);
  *d++ = '\r';
  *d++ = '\n';
  out_.commit(d);
  out_column_ = 0;
  real_column_ = 0;
  last_written_ = 0;
}

// Pads from out_column_, the column of the next character appended. With --spaces the tabs are
// noted and go out as the spaces to the columns they reach on the line as written (a tab inside
// a literal before them makes that another column than the one counted here).
void LineWriter::pad_to_comment_column() {
  const int target = settings_.comment_column - 1;  // the column counted from 0
  int col = out_column_;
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
    if (settings_.spaces) {
      fill_tab_[static_cast<std::size_t>(line_len_ - 1)] = true;
      ++fill_tabs_;
    }
  }
  for (int i = 0; i < spaces; ++i) append_char(' ');
  out_column_ = col + spaces;
}

// The classic message alone reads like memory corruption; the phrase says what it means.
void LineWriter::buffer_overrun() {
  fatal(kExitFatal, std::string(msg::kOverrun), "a line longer than 512 characters");
}

}  // namespace braxo
