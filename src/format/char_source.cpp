#include <algorithm>
#include <cstdint>
#include <cstring>

#include "format/formatter.h"
#include "format/messages.h"

namespace braxo {

namespace {
constexpr bool is_blank(unsigned char c) { return c == ' ' || c == '\t'; }
constexpr bool is_line_end(unsigned char c) { return c == '\n' || c == '\r'; }

// The line feeds in [p, e), eight bytes at a time: counting them is a pass over all the input.
long count_line_feeds(const unsigned char* p, const unsigned char* e) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7f;
  long n = 0;
  for (; e - p >= 8; p += 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    const std::uint64_t t = w ^ (kOnes * '\n');
    // The top bit of each byte of `other` is set where the byte is not a line feed.
    const std::uint64_t other = ((t & kLow7) + kLow7) | t;
    n += static_cast<long>(((~other >> 7) & kOnes) * kOnes >> 56);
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
  s.lines += count_line_feeds(s.lines_at, s.end);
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
  src.lines += count_line_feeds(src.lines_at, src.pos);
  src.lines_at = src.pos;
  return src.lines;
}

// After a line end, or at the end of the input (which always follows one), the run stands on
// the line just ended.
long Formatter::stop_line() {
  const long line = input_line();
  return src.pos[-1] == '\n' && line > 1 ? line - 1 : line;
}

std::size_t Formatter::take_run(const ByteSet& set) {
  if (!bulk_paths) return 0;
  const unsigned char* const p = src.pos;
  const std::size_t n =
      std::min(static_cast<std::size_t>(src.end - p), static_cast<std::size_t>(kLineCapacity - line_len));
  unsigned char* const d = line_buf.data() + line_len;
  std::size_t k = 0;
  // Copied while scanning: runs are mostly a few bytes, too short to pay for a memcpy call.
  while (k < n && set[p[k]]) {
    d[k] = p[k];
    ++k;
  }
  line_len = static_cast<std::int16_t>(line_len + static_cast<int>(k));
  src.pos += k;
  return k;
}

void Formatter::premature_end() {
  std::string phrase = "input ends ";
  phrase += reading_inside ? reading_inside : "in the middle of a statement";
  fatal(kExitFatal, std::string(msg::kPrematureEnd), std::move(phrase));
}

}  // namespace braxo
