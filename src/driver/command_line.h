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
  kDiff,     // --diff FILE...: a unified diff of each file against its settled form
};

struct CommandLine {
  Mode mode = Mode::kClassic;
  bool quiet = false;      // --quiet: no banner
  bool settle = false;     // --settle, or a mode that works on the settled form
  bool spaces = false;     // --spaces: no tab of braxo's own in the output
  std::string stdin_name;  // --stdin-name NAME: standard input's name in messages and the header
  // The classic option strings, in order, for parse_options.
  std::vector<const char*> options;
  // The file names, in order: a DOS name upper-cased, a host path as typed.
  std::vector<FileName> names;
};

// Sorts the arguments. A long option is recognised here; any other "--word" is left to the
// classic scan, which calls it an unknown flag. An argument that begins with '/', holds a second
// '/' and is no valid option string is a host path. After "--" every argument is a file name.
// With --check, --in-place, --diff or --settle anywhere before "--", an argument that is a long
// option or a classic option string is an option wherever it stands, and every other one names
// a file; without them, options and names are sorted as the classic command line has them.
CommandLine read_command_line(int argc, char** argv);

// True when `arg` ('-' or '/' and option letters with their digits) is an option string the
// classic scan accepts.
bool is_option_string(const char* arg);

}  // namespace braxo
