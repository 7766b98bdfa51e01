// Helpers shared by the tests: formatting in memory and running the real binary.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "format/formatter.h"
#include "format/settings.h"

namespace braxo::test {

// Adds a CR before every LF, so expectations read like the script.
std::string dos(std::string_view text);

struct Formatted {
  std::string out;      // the bytes written, including those flushed before a fatal error
  int status = 0;       // 0, or the status of the Fatal that ended the run
  std::string message;  // the Fatal's message
};

// Formats `input` in memory with `s`: one classic run, as the engine alone makes it.
Formatted classic_run(std::string_view input, const Settings& s = Settings{});

// One row of a formatting table: the input, and the output expected with LF line ends (each LF
// becomes CR-LF); or, with a status other than 0, the run's status and message.
struct FormatCase {
  std::string name = {};
  std::string input = {};
  std::string expected = {};
  Settings settings = Settings{};
  int status = 0;
  std::string message = {};  // compared when the status is not 0
  // The row shows on purpose a classic rule that changes a token (a join the SALT compiler reads
  // otherwise): its meaning and its settled form are not checked.
  bool classic_join = false;
};

// Formats each row in memory and compares the result, naming the row on a failure; a row that
// formats is also checked to keep its tokens and, in its settled form, to settle to itself.
void expect_formats(std::initializer_list<FormatCase> cases);
void expect_formats(const FormatCase& c);
// The same with each row inside "f()" and its braces, so that its lines start at level 1.
void expect_formats_in_block(std::initializer_list<FormatCase> cases);

inline constexpr std::string_view kPrematureEnd = "\n\a\aInput file ends prematurely. Cannot continue!!\n";

// A formatter reading `input` and writing to `*sink`, for tests of single operations.
struct Rig {
  explicit Rig(std::string_view input, const Settings& s = Settings{});
  std::string text;  // keeps the input alive
  std::string sink;
  Formatter f;
  std::string written();  // flushes the formatter's output and returns all of it
};

struct Process {
  int status = -1;
  std::string out;
  std::string err;
};

enum class Stdout { kCaptured, kDevFull, kClosedPipe };

// Runs the built program in `cwd` with `args`, feeding `input`; standard output is captured,
// or goes to /dev/full, or to a pipe whose reader has gone.
// With `as_user` (a process run as root only), the program runs as that user and group.
Process run_braxo(const std::vector<std::string>& args, std::string_view input, const std::string& cwd = ".",
                  Stdout where = Stdout::kCaptured, int as_user = -1);

// `text` as a JSON string, quotes included: quotes, backslashes and control characters escaped,
// every other byte as it is.
std::string json_string(std::string_view text);

// A fresh empty directory, removed with its contents when the object goes.
struct TempDir {
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string path;
  std::string file(std::string_view name) const { return path + "/" + std::string(name); }
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, std::string_view bytes);

}  // namespace braxo::test
