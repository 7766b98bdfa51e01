// Exit statuses, the fatal-error exception, and every message text the program writes.
#pragma once

#include <string>
#include <string_view>

namespace braxo {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 3;
constexpr int kExitFatal = 4;

// Thrown where a fatal error is met; only main (and tests, and the fuzz target) catch it.
// The message is written to standard error by whoever catches it; it may be empty.
struct Fatal {
  int status;
  std::string message;
};

[[noreturn]] void fatal(int status, std::string message);

namespace msg {
inline constexpr std::string_view kBanner =
    "\nBRAXO.EXE -- a TELIX SALT-code beautifier vers 1.0. -- Aug 10 1988 --\n"
    "          Author: BRAXO contributors\n"
    "          BRAXO ? for help\n";
inline constexpr std::string_view kUnknownFlag = " :- Unknown flag";
inline constexpr std::string_view kInvalidSwitch =
    "\nAn invalid switch parameter was set to default value\a\n\n";
inline constexpr std::string_view kNoMemory = "\nNeed more memory to continue";
inline constexpr std::string_view kNoNameMemory = "\nInsufficient memory available, Cannot continue!\n";
inline constexpr std::string_view kOpenFailedHead = "\nUnable to open ";
inline constexpr std::string_view kOpenFailedTail = ". Try BRAXO ?\n";
inline constexpr std::string_view kExistsHead = "\nFile ";
inline constexpr std::string_view kExistsTail = " exists! Overwrite? (y/n) ";
inline constexpr std::string_view kWorkFailedHead = "\nUnable to open workfile :";
inline constexpr std::string_view kWorkFailedTail = ", Aborting execution\n";
inline constexpr std::string_view kOpenModeInvalid = "Openfile option invalid\n";
inline constexpr std::string_view kUnbalanced =
    "\n\a\aUnbalanced brace, parenthesis or unclosed quote/string\n";
inline constexpr std::string_view kPrematureEnd = "\n\a\aInput file ends prematurely. Cannot continue!!\n";
inline constexpr std::string_view kOverrun = "\nDanger... Data written past end of buffer\n";
inline constexpr std::string_view kHeaderHead = "/**+*****) ";
inline constexpr std::string_view kHeaderTail = " (*******+**/\n";
inline constexpr std::string_view kTrailer = "/*+***********) end of program (************+*/";
inline constexpr std::string_view kConsoleInput = "Console Input";
}  // namespace msg

// "\nRename of "W" to "O" failed!"
std::string rename_failed_message(std::string_view work_name, std::string_view out_name);
// A nesting limit met at the given input line; `what` names the limit.
std::string limit_message(std::string_view what, long line);
// A name longer than a DOS name may be.
std::string name_too_long_message(std::string_view name);
// Standard input ended while an overwrite question waited for its answer.
std::string no_answer_message(std::string_view name);
// Reading the script failed; `reason` is the system's explanation.
std::string read_failed_message(std::string_view name, std::string_view reason);
// Writing or closing the formatted output failed; `reason` is the system's explanation.
std::string write_failed_message(std::string_view name, std::string_view reason);

}  // namespace braxo
