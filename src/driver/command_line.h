// The command line before the classic option scan: the long options, which stand beside the
// classic ones, and which arguments name files.
#pragma once

#include <string>
#include <vector>

#include "driver/files.h"

namespace braxo {

enum class Mode {
  kClassic,  // format one source (or standard input) to one output
  kHelp,     // --help
  kVersion,  // --version
  kCheck,    // --check FILE...: write nothing, say which files formatting would change
  kInPlace,  // --in-place FILE...: format each file through its own work file
};

struct CommandLine {
  Mode mode = Mode::kClassic;
  bool quiet = false;  // --quiet: no banner
  // argv[0] and the arguments the classic scan reads: option strings and classic names.
  std::vector<char*> classic;
  // Where each file name stands: an index into `classic` (upper-cased by the scan), or -1 for
  // a name the scan never sees (after "--", after --check or --in-place, or a host path).
  struct Slot {
    int classic_index = -1;
    FileName name;
  };
  std::vector<Slot> names;
};

// Sorts the arguments. A long option is recognised here; any other "--word" is left to the
// classic scan, which calls it an unknown flag. An argument that begins with '/', holds a second
// '/' and is no valid option string is a host path. After "--", --check or --in-place every
// argument is a file name.
CommandLine read_command_line(int argc, char** argv);

// The file names in order, once the classic scan has upper-cased its arguments.
std::vector<FileName> file_names(const CommandLine& cl);

// True when `arg` ('-' or '/' and option letters with their digits) is an option string the
// classic scan accepts.
bool is_option_string(const char* arg);

}  // namespace braxo
