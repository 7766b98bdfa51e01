// Where the text comes from and where it goes: source, output and work files.
#pragma once

#include <sys/types.h>

#include <string>

#include "format/settings.h"
#include "io/dos_stream.h"

namespace braxo {

constexpr std::size_t kMaxNameLength = 64;

// Removes blanks (codes 0 to 32 and 128 to 255) from the end when mode >= 0 and from the
// start when mode <= 0, in place. Returns text.
char* trim(char* text, int mode);

class Files {
 public:
  // Attaches the input and output streams to the files named among the arguments (standard
  // input and output when there are none), asks the overwrite questions and writes the header
  // line. Running out of memory for the names ends the run with status 4.
  void open_files(int count, int argc, char** argv, const Settings& s, DosReader& in, DosWriter& out);
  // Closes the streams and has the work file replace the output file.
  void finish(DosWriter& out);

  int open_file(int mode);

 private:
  void open_named(int count, int argc, char** argv, DosReader& in, DosWriter& out);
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
