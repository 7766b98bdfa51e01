/*
 * Runs the formatter for the tests in two ways: in this process through a Rig, which joins a
 * formatter to strings in memory, and as a child process through run_braxo(). expect_formats()
 * builds on classic_run() and then holds the same case to the settled form. Temporary directories
 * carry the child's input and output and are removed when their TempDir ends.
 */
#include "support/harness.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "format/messages.h"
#include "pipeline/format_text.h"
#include "pipeline/tokens.h"

namespace braxo::test {

// Adds a CR before every LF, even one that already has a CR, so the text passed in should use LF
// alone.
std::string dos(std::string_view text) {
  std::string r;
  for (char c : text) {
    if (c == '\n') r += '\r';
    r += c;
  }
  return r;
}

Formatted classic_run(std::string_view input, const Settings& s) {
  Rig b(input, s);
  Formatted r;
  try {
    b.f.run();
  } catch (const Fatal& fatal) {
    r.status = fatal.status;
    r.message = fatal.message;
  }
  // Taken on failure too, so r.out then holds whatever was written before the Fatal.
  r.out = b.written();
  return r;
}

// A case that expects a failure is checked for status and message only. One with classic_join set
// stops after the classic output, so neither its tokens nor its settled form is compared.
void expect_formats(const FormatCase& c) {
  SCOPED_TRACE(c.name);
  const Formatted r = classic_run(c.input, c.settings);
  EXPECT_EQ(r.status, c.status) << r.message;
  if (c.status != 0) {
    EXPECT_EQ(r.message, c.message);
    return;
  }
  EXPECT_EQ(r.out, dos(c.expected));
  if (c.classic_join) return;
  // The engine writes no header here; a trailer it writes is the last line.
  const bool framed = c.settings.header_trailer != 0;
  std::string body = r.out;
  // The trailer is no part of the input, so its tokens would count as a difference.
  if (framed && body.ends_with(msg::kTrailer)) body.erase(body.size() - msg::kTrailer.size());
  EXPECT_EQ(tokens(body), tokens(c.input)) << "the classic run changes a token";
  const TextResult settled = braxo::format_text(c.input, c.settings, Form::kSettled);
  EXPECT_EQ(settled.status, 0) << settled.messages;
  if (settled.status == 0) {
    EXPECT_EQ(braxo::format_text(settled.output, c.settings, Form::kSettled).output, settled.output)
        << "the settled form does not settle to itself";
  }
}

void expect_formats(std::initializer_list<FormatCase> cases) {
  for (const FormatCase& c : cases) expect_formats(c);
}

void expect_formats_in_block(std::initializer_list<FormatCase> cases) {
  for (FormatCase c : cases) {
    c.input = "f()\n{\n" + c.input + "}\n";
    c.expected = "f()\n{\n" + c.expected + "}\n";
    expect_formats(c);
  }
}

Rig::Rig(std::string_view input, const Settings& s) : text(input), f(s) {
  // Attaches the Rig's own copy of the input, so the caller's view need not outlive the
  // constructor.
  f.in.attach_memory(text.data(), text.size());
  f.out.attach_string(&sink);
}

std::string Rig::written() {
  // Without the flush, bytes still held by the writer would be missing from sink.
  f.out.flush();
  return sink;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string json_string(std::string_view text) {
  std::string q = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      q += '\\';
      q += c;
    } else if (c == '\r') {
      q += "\\r";
    } else if (c == '\n') {
      q += "\\n";
    } else if (c == '\t') {
      q += "\\t";
    } else if (static_cast<unsigned char>(c) < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      q += "\\u00";
      q += kHex[(c >> 4) & 0xF];
      q += kHex[c & 0xF];
    } else {
      q += c;
    }
  }
  return q + "\"";
}

void write_file(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "braxo-test-XXXXXX").string();
  // mkdtemp() writes the chosen name over the X's in place, so it needs the string's own writable
  // buffer.
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The overload with an error code does not throw for a file it cannot remove, which matters in a
  // destructor.
  std::filesystem::remove_all(path, ec);
}

namespace {
// A copy of the program that another user may run too: the build may lie in a home that only
// its owner may enter. Made once, gone at the end.
const std::string& binary_for_anyone() {
  static const struct Copy {
    Copy() {
      namespace fs = std::filesystem;
      // mkdtemp() makes a directory that only its owner may enter, so it has to be opened to
      // others as well as the file.
      fs::permissions(dir.path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
      fs::copy_file(fs::absolute(BRAXO_BINARY), path);
      fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    }
    // Must stay declared before path, whose initialiser uses it.
    TempDir dir;
    std::string path = dir.file("braxo");
  } copy;
  return copy.path;
}
}  // namespace

Process run_braxo(const std::vector<std::string>& args, std::string_view input, const std::string& cwd,
                  Stdout where, int as_user) {
  // Input and output go through files, so the child cannot block on a full pipe while the parent
  // waits for it.
  TempDir io;
  const std::string in_path = io.file("stdin"), out_path = io.file("stdout"), err_path = io.file("stderr");
  write_file(in_path, input);
  const std::string binary =
      as_user >= 0 ? binary_for_anyone() : std::filesystem::absolute(BRAXO_BINARY).string();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>("braxo"));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int pipe_fds[2] = {-1, -1};
  if (where == Stdout::kClosedPipe) {
    if (::pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
    ::close(pipe_fds[0]);  // nobody will read
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open(in_path.c_str(), O_RDONLY);
    const int out = where == Stdout::kClosedPipe ? pipe_fds[1]
                    : where == Stdout::kDevFull
                        ? ::open("/dev/full", O_WRONLY)
                        : ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // _exit() skips the exit handlers and buffered output that the child inherited from the test
    // program.
    if (in < 0 || out < 0 || err < 0) ::_exit(127);
    // The files are opened before this because io belongs to the first user alone; the open
    // descriptors stay usable. The groups and group id must change first, since setuid() gives up
    // the right to change them.
    if (as_user >= 0) {
      const auto id = static_cast<uid_t>(as_user);
      if (::setgroups(0, nullptr) != 0 || ::setgid(id) != 0 || ::setuid(id) != 0) ::_exit(126);
    }
    if (::chdir(cwd.c_str()) != 0) ::_exit(127);
    // A run that hangs fails its test (status 128 + SIGALRM) instead of stopping the suite.
    ::alarm(300);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execv(binary.c_str(), argv.data());
    ::_exit(127);
  }
  // The parent's copy of the write end is of no use once the child has its own.
  if (pipe_fds[1] >= 0) ::close(pipe_fds[1]);
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  Process p;
  // A child ended by a signal gets 128 plus its number, so SIGALRM, 14 on Linux, gives 142.
  p.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  p.out = read_file(out_path);
  p.err = read_file(err_path);
  return p;
}

}  // namespace braxo::test
