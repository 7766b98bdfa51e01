#include <algorithm>

#include "format/formatter.h"
#include "format/messages.h"

namespace braxo {

// A tab becomes spaces up to the next multiple of 8; the first is returned now, the rest are
// owed in tab_fill. Inside a quoted literal the tab itself is delivered, since a string's value
// must not change, but the column still moves to the tab stop so later tabs line up as before.
std::int16_t Formatter::expand_tab() {
  const int owed = 7 - (input_column & 7);
  input_column = static_cast<std::int16_t>(input_column + owed + 1);
  if (keep_tabs) return note_input('\t');
  tab_fill = static_cast<std::int16_t>(owed);
  return note_input(' ');
}

std::size_t Formatter::take_run(const ByteSet& set) {
  if (!bulk_paths) return 0;
  const std::span<const unsigned char> w = in.window();
  const std::size_t n = std::min(w.size(), static_cast<std::size_t>(kLineCapacity - line_len));
  const unsigned char* p = w.data();
  unsigned char* d = line_buf.data() + line_len;
  std::size_t k = 0;
  // Copied while scanning: runs are mostly a few bytes, too short to pay for a memcpy call.
  while (k < n && set[p[k]]) {
    d[k] = p[k];
    ++k;
  }
  if (k == 0) return 0;
  // prev_nonblank ends as the last non-space delivered before the run's last byte.
  std::size_t i = k - 1;
  while (i > 0 && p[i - 1] == ' ') --i;
  if (i > 0) {
    prev_nonblank = p[i - 1];
  } else if (last_char != ' ') {
    prev_nonblank = static_cast<std::uint8_t>(last_char);
  }
  prior_input_char = k >= 2 ? p[k - 2] : last_input_char;
  last_input_char = last_char = p[k - 1];
  line_len = static_cast<std::int16_t>(line_len + static_cast<int>(k));
  input_column = static_cast<std::int16_t>(input_column + static_cast<int>(k));
  in.skip(k);
  return k;
}

void Formatter::premature_end() {
  std::string phrase = "input ends ";
  phrase += reading_inside ? reading_inside : "in the middle of a statement";
  fatal(kExitFatal, std::string(msg::kPrematureEnd), std::move(phrase));
}

// After a line end, or at the end of the input (which always follows one), the run stands on
// the line just ended.
long Formatter::stop_line() const {
  const bool line_ended = last_input_char == '\n' || last_input_char == -1;
  return line_ended && input_line > 1 ? input_line - 1 : input_line;
}

}  // namespace braxo
