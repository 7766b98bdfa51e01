// The texts the formatting engine writes: its fatal messages and the trailer line.
#pragma once

#include <string>
#include <string_view>

#include "base/chars.h"

namespace braxo::msg {

inline constexpr std::string_view kUnbalanced =
    "\n\a\aUnbalanced brace, parenthesis or unclosed quote/string\n";
inline constexpr std::string_view kPrematureEnd = "\n\a\aInput file ends prematurely. Cannot continue!!\n";
inline constexpr std::string_view kOverrun = "\nDanger... Data written past end of buffer\n";
inline constexpr std::string_view kTrailer = "/*+***********) end of program (************+*/";
inline constexpr std::string_view kHeaderOpen = "/**+*****) ";
inline constexpr std::string_view kHeaderClose = " (*******+**/";

// The header comment line that opens the output with -H: it names the file.
// The name of standard input in the header line.
inline constexpr std::string_view kConsoleInput = "Console Input";
inline std::string header_line(std::string_view name) {
  std::string h(kHeaderOpen);
  h.append(name).append(kHeaderClose).append("\n");
  return h;
}
using chars::is_header_name_char;
// Whether a line (without its line end) is such a header line, naming a file as DOS names one:
// letters, digits and the few marks below, nothing the rules read as code (no parenthesis,
// brace, quote, caret or slash), so that taking the line off changes nothing after it.
inline bool is_header_line(std::string_view line) {
  if (line.size() < kHeaderOpen.size() + kHeaderClose.size() || !line.starts_with(kHeaderOpen) ||
      !line.ends_with(kHeaderClose)) {
    return false;
  }
  const std::string_view name =
      line.substr(kHeaderOpen.size(), line.size() - kHeaderOpen.size() - kHeaderClose.size());
  for (const char c : name) {
    if (!is_header_name_char(c)) return false;
  }
  return true;
}

// A nesting limit met at the given input line; `what` names the limit.
inline std::string limit_message(std::string_view what, long line) {
  std::string m = "\n";
  m.append(what).append(" at input line ").append(std::to_string(line)).append(". Cannot continue!\n");
  return m;
}

}  // namespace braxo::msg
