// Where the text comes from and where it goes: source, output and work files.
#pragma once

#include <sys/types.h>

#include <string>

#include "driver/settings.h"

namespace braxo {

struct Formatter;

constexpr std::size_t kMaxNameLength = 64;

// Removes blanks (codes 0 to 32 and 128 to 255) from the end when mode >= 0 and from the
// start when mode <= 0, in place. Returns text.
char* trim(char* text, int mode);

class Files {
 public:
  // Sets the formatter's input and output streams from the file names among the arguments,
  // asks the overwrite questions and writes the header line.
  void open_files(int count, int argc, char** argv, const Settings& s, Formatter& f);
  // Closes the streams and has the work file replace the output file.
  void finish(Formatter& f);

  int open_file(int mode);

 private:
  void ask_overwrite(const std::string& name);
  bool read_answer(char* answer);
  void discard_typed_ahead();
  void replace_output();

  Settings settings_;
  std::string in_name, out_name, work_name;  // DOS names, upper-cased
  std::string in_path, out_path, work_path;  // the host paths they resolve to
  bool have_in = false;
  bool have_out = false;
  int in_fd = 0;
  bool answer_line_open = false;  // a long answer's rest is still waiting on standard input
};

}  // namespace braxo
