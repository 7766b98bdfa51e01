#include <algorithm>

#include "format/formatter.h"
#include "format/messages.h"

namespace braxo {

namespace {
constexpr bool is_line_end(unsigned char c) { return c == '\n' || c == '\r'; }

// The line feeds in [p, e): a pass over all the input, in pieces of 240 bytes that a byte
// counter holds and that compilers count many bytes at a time.
long count_line_feeds(const unsigned char* p, const unsigned char* e) {
  long n = 0;
  for (; e - p >= 240; p += 240) {
    unsigned char piece = 0;
    for (int i = 0; i < 240; ++i) piece = static_cast<unsigned char>(piece + (p[i] == '\n'));
    n += piece;
  }
  for (; p != e; ++p) n += *p == '\n';
  return n;
}
}  // namespace

bool Formatter::refill() {
  Source& s = src;
  const unsigned char* b = s.end;
  while (b != s.begin && is_blank(b[-1])) --b;
  if (b != s.begin) s.nonblank_before = b[-1];
  count_opening_lines();
  count_brace_lines();
  s.lines += count_line_feeds(s.lines_at, s.end);
  s.lines_at = s.end;  // counted: a read that fails now must not have them counted again
  s.column = column_at(s.end);
  const bool more = in.next_block(s.begin, s.end);
  s.pos = s.lines_at = s.column_at = s.begin;
  return more;
}

std::int16_t Formatter::end_of_input() {
  if (in_statement) premature_end();
  return -1;
}

// A tab becomes spaces up to the next multiple of 8; the first is returned now, the rest are
// owed in tab_fill. Inside a quoted literal the tab itself is delivered, since a string's value
// must not change, but the column still moves to the tab stop so later tabs line up as before.
std::int16_t Formatter::expand_tab() {
  const unsigned col = column_at(src.pos - 1);
  const unsigned owed = 7 - (col & 7);
  src.column_at = src.pos;
  src.column = col + owed + 1;
  if (keep_tabs) return '\t';
  tab_fill = static_cast<std::int16_t>(owed);
  return ' ';
}

// Back to the line's start or to the known column, whichever comes first, then forward again
// with the tabs between (the main loop skips blanks without counting them).
unsigned Formatter::column_at(const unsigned char* p) const {
  const unsigned char* q = p;
  while (q != src.column_at && !is_line_end(q[-1])) --q;
  unsigned col = q == src.column_at ? src.column : 0;
  for (; q != p; ++q) col = *q == '\t' ? (col | 7) + 1 : col + 1;
  return col;
}

unsigned char Formatter::nonblank_before_line_end() const {
  const unsigned char* q = src.pos - 1;  // the line end
  while (q != src.begin && is_blank(q[-1])) --q;
  return q != src.begin ? q[-1] : src.nonblank_before;
}

long Formatter::input_line() {
  // The lines of what is open are counted from the anchor on, so theirs come first.
  count_opening_lines();
  count_brace_lines();
  src.lines += count_line_feeds(src.lines_at, src.pos);
  src.lines_at = src.pos;
  return src.lines;
}

// After a line end, or at the end of the input (which always follows one), the run stands on
// the line just ended.
long Formatter::line_at(const unsigned char* p) {
  src.lines += count_line_feeds(src.lines_at, p);
  src.lines_at = p;
  return p[-1] == '\n' && src.lines > 1 ? src.lines - 1 : src.lines;
}

// A brace's line is counted only when its block ends, or the run: most braces close sooner, and
// counting the block's line feeds in one go is cheaper than counting them brace by brace.
void Formatter::count_brace_lines() {
  for (int d = 0; d < brace_depth; ++d) {
    const auto i = static_cast<std::size_t>(d);
    if (brace_at[i] == nullptr) continue;
    brace_line[i] = line_at(brace_at[i]);
    brace_at[i] = nullptr;
  }
}

void Formatter::count_opening_lines() {
  if (reading_at) reading_since = src.lines + count_line_feeds(src.lines_at, reading_at);
  reading_at = nullptr;
  for (std::size_t d = 0; d < paren_at.size(); ++d) {
    if (paren_at[d]) paren_line[d] = src.lines + count_line_feeds(src.lines_at, paren_at[d]);
    paren_at[d] = nullptr;
  }
}

std::size_t Formatter::take_run(const ByteSet& set) {
  if (!bulk_paths) return 0;
  const unsigned char* const p = src.pos;
  std::size_t k = 0;
  while (set[p[k]]) ++k;  // the LF after the block stops it
  k = std::min(k, static_cast<std::size_t>(kLineCapacity - line_len));
  if (k != 0) copy_run(line_buf.data() + line_len, p, p + k);
  line_len = static_cast<std::int16_t>(line_len + static_cast<int>(k));
  src.pos += k;
  return k;
}

// A literal or header that never closes is named where it begins.
void Formatter::premature_end() {
  count_opening_lines();
  if (reading_inside) fatal(kExitFatal, std::string(msg::kPrematureEnd), reading_inside, reading_since);
  fatal(kExitFatal, std::string(msg::kPrematureEnd), "input ends in the middle of a statement");
}

}  // namespace braxo
