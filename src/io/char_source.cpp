#include "format/formatter.h"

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

void Formatter::premature_end() { fatal(kExitFatal, std::string(msg::kPrematureEnd)); }

}  // namespace braxo
