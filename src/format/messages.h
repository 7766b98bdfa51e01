// The texts the formatting engine writes: its fatal messages and the trailer line.
#pragma once

#include <string>
#include <string_view>

namespace braxo::msg {

inline constexpr std::string_view kUnbalanced =
    "\n\a\aUnbalanced brace, parenthesis or unclosed quote/string\n";
inline constexpr std::string_view kPrematureEnd = "\n\a\aInput file ends prematurely. Cannot continue!!\n";
inline constexpr std::string_view kOverrun = "\nDanger... Data written past end of buffer\n";
inline constexpr std::string_view kTrailer = "/*+***********) end of program (************+*/";

// A nesting limit met at the given input line; `what` names the limit.
inline std::string limit_message(std::string_view what, long line) {
  std::string m = "\n";
  m.append(what).append(" at input line ").append(std::to_string(line)).append(". Cannot continue!\n");
  return m;
}

}  // namespace braxo::msg
