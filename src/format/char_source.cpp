#include <algorithm>

#include "base/chars.h"
#include "format/formatter.h"
#include "format/messages.h"

namespace braxo {

namespace {
using chars::is_line_end;
}  // namespace

bool Formatter::refill() {
  Source& s = src;
  const unsigned char* b = s.end;
  while (b != s.begin && is_blank(b[-1])) --b;
  if (b != s.begin) s.nonblank_before = b[-1];
  s.column = column_at(s.end);
  const bool more = in.next_block(s.begin, s.end);
  s.pos = s.column_at = s.begin;
  return more;
}

std::int16_t Formatter::end_of_input() {
  if (reading_inside) premature_end();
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

std::size_t Formatter::take_run(const ByteSet& set) {
  // A character in the pushback slot or tab spaces owed come before the block's bytes.
  if (!bulk_paths || pushback_char != -1 || tab_fill != 0) return 0;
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
  fatal(kExitFatal, std::string(msg::kPrematureEnd), reading_inside, reading_since);
}

}  // namespace braxo
