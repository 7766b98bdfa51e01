// The command line before the classic option scan: the long options, which stand beside the
// classic ones, and which arguments name files.
#pragma once

#include <string>
#include <vector>

#include "driver/files.h"
#include "format/settings.h"
#include "pipeline/lines.h"

namespace braxo {

enum class Mode {
  kClassic,      // format one source (or standard input) to one output
  kHelp,         // --help
  kVersion,      // --version
  kCheck,        // --check FILE...: write nothing, say which files formatting would change
  kInPlace,      // --in-place FILE...: format each file through its own work file
  kDiff,         // --diff FILE...: a unified diff of each file against its settled form
  kPrintConfig,  // --print-config FILE: the settings FILE would be formatted with, and from where
};

// A word of a modern command line that sets a setting: a classic option string ("-I2C33") or a
// long setting ("--indent=2", or "--indent" then "2").
struct OptionWord {
  std::string typed;  // as the user wrote it, value included: "-I2C33", "--indent=2"
  std::string name;   // a long setting's name ("indent"); empty: a classic option string
  std::string value;  // a long setting's value as typed; empty for one that takes none
};

struct CommandLine {
  Mode mode = Mode::kClassic;
  // --check, --in-place, --diff or --settle before "--": the settings are read as the modern
  // command line has them, refused when out of range, and no banner is shown unless asked.
  bool modern = false;
  bool quiet = false;            // --quiet: no banner
  bool verbose = false;          // --verbose: the banner in a modern mode too
  bool settle = false;           // --settle, or a mode that works on the settled form
  bool spaces = false;           // --spaces: no tab of braxo's own in the output
  std::string stdin_name;        // --stdin-name NAME: standard input's name in messages and the header
  std::string config;            // --config FILE: the configuration file for every script
  std::vector<LineRange> lines;  // --lines A:B...: only the output lines from these source lines
  bool no_config = false;        // --no-config: none is read
  // The classic option strings, in order, for parse_options.
  std::vector<const char*> options;
  // In a modern command line: the setting words instead, in order, for parse_modern_options.
  std::vector<OptionWord> modern_options;
  // The file names, in order: a DOS name upper-cased, a host path as typed.
  std::vector<FileName> names;
};

// Sorts the arguments. A long option is recognised here; in a classic command line any other
// "--word" is left to the classic scan, which calls it an unknown flag, and in a modern one it
// ends the run with status 3 and a line that names the nearest long option. An argument that begins with '/',
// holds a second
// '/' and is no valid option string is a host path. After "--" every argument is a file name.
// With --check, --in-place, --diff or --settle anywhere before "--", an argument that is a long
// option or a classic option string is an option wherever it stands, and every other one names
// a file; without them, options and names are sorted as the classic command line has them.
CommandLine read_command_line(int argc, char** argv);

// A whole invocation read before any file is touched, as the program and the page both read it:
// the command line, and either the text a help or version request writes (with its status) or
// the settings its options set and what their classic scan writes to standard error.
struct Invocation {
  CommandLine cl;
  bool answered = false;  // a help or version request: `text` is all there is to write
  std::string text;
  int status = 0;
  Settings settings;
  std::string messages;
};
Invocation read_invocation(int argc, char** argv);

// The classic banner goes to standard error unless --quiet; a modern command line shows it
// only with --verbose.
inline bool shows_banner(const CommandLine& cl) { return !cl.quiet && (!cl.modern || cl.verbose); }

// True when `arg` ('-' or '/' and option letters with their digits) is an option string the
// classic scan accepts.
bool is_option_string(const char* arg);

}  // namespace braxo
