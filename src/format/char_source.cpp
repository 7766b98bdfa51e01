#include "format/char_source.h"

#include "base/chars.h"
#include "base/fatal.h"
#include "format/messages.h"

namespace braxo {

namespace {
using chars::is_blank;
using chars::is_line_end;
}  // namespace

bool CharSource::refill() {
  const unsigned char* b = end_;
  while (b != begin_ && is_blank(b[-1])) --b;
  if (b != begin_) nonblank_before_ = b[-1];
  column_ = column_at(end_);
  const bool more = in_.next_block(begin_, end_);
  pos_ = column_at_ = begin_;
  return more;
}

std::int16_t CharSource::end_of_input() {
  if (reading_inside_) premature_end();
  return -1;
}

// A tab becomes spaces up to the next multiple of 8; the first is returned now, the rest are
// owed in tab_fill_. Inside a quoted literal the tab itself is delivered, since a string's value
// must not change, but the column still moves to the tab stop so later tabs line up as before.
std::int16_t CharSource::expand_tab() {
  const unsigned col = column_at(pos_ - 1);
  const unsigned owed = 7 - (col & 7);
  column_at_ = pos_;
  column_ = col + owed + 1;
  if (keep_tabs_) return '\t';
  tab_fill_ = static_cast<std::int16_t>(owed);
  return ' ';
}

// Back to the line's start or to the known column, whichever comes first, then forward again
// with the tabs between (the main loop skips blanks without counting them).
unsigned CharSource::column_at(const unsigned char* p) const {
  const unsigned char* q = p;
  while (q != column_at_ && !is_line_end(q[-1])) --q;
  unsigned col = q == column_at_ ? column_ : 0;
  for (; q != p; ++q) col = *q == '\t' ? (col | 7) + 1 : col + 1;
  return col;
}

unsigned char CharSource::nonblank_before_line_end() const {
  const unsigned char* q = pos_ - 1;  // the line end
  while (q != begin_ && is_blank(q[-1])) --q;
  return q != begin_ ? q[-1] : nonblank_before_;
}

// A literal or header that never closes is named where it begins.
void CharSource::premature_end() const {
  fatal(kExitFatal, std::string(msg::kPrematureEnd), reading_inside_, reading_since_);
}

}  // namespace braxo
