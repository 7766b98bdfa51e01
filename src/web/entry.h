// The page's entry: the program's answer to a script it holds and the option words typed for
// it, the words read by the command line's own reader and the script formatted in memory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace braxo::web {

struct Result {
  std::string output;        // what braxo wrote to standard output
  std::string messages;      // what it wrote to standard error
  int status = 0;            // its exit status
  long line = 0;             // the script's line that a failure's message names; 0 when none
  std::vector<int> changed;  // the output's lines, from 1, that differ from the script's
};

// Runs "braxo WORDS <script". The words are split at blanks, as a shell splits them; a word
// that would name a file (or a mode that works on files) is refused with status 4, since the
// page has no files to give.
Result format(std::string_view script, std::string_view options);

}  // namespace braxo::web

// The same for the page's script, which passes bytes in the module's memory; the result stays
// until the next call.
extern "C" {
int braxo_web_format(const char* script, int size, const char* options);
const char* braxo_web_output();
int braxo_web_output_size();
const char* braxo_web_messages();
int braxo_web_messages_size();
int braxo_web_line();
const int* braxo_web_changed();
int braxo_web_changed_count();
}
