// Failures through the real binary: whatever goes wrong, the old output file survives and the
// run ends with status 4 and a message.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/harness.h"

namespace braxo {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TempDir;
using test::write_file;

const std::string kOld = "old contents\r\n";

// The script is made of whole 48-byte units, so the result is at least the size asked for and may
// run over by up to 47 bytes: 100 bytes gives three units, 144. The reserve leaves room for that
// last unit.
std::string script_of_size(std::size_t bytes) {
  const std::string unit = "main()\n{\nif (a==1) { x = \"s\"; } // c\nint n=2;\n}\n";
  std::string s;
  s.reserve(bytes + unit.size());
  while (s.size() < bytes) s += unit;
  return s;
}

// Returns as soon as the child is forked, so the caller must reap the pid with waitpid. The child
// leaves through _exit when it cannot start braxo, so that it never runs on into the test
// program's own code or exit handlers.
pid_t start_braxo(const std::vector<std::string>& args, const std::string& cwd) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    if (::chdir(cwd.c_str()) != 0) ::_exit(127);
    std::vector<char*> argv{const_cast<char*>("braxo")};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(fs::absolute(BRAXO_BINARY).c_str(), argv.data());
    ::_exit(127);
  }
  return pid;
}

TEST(Faults, KilledRunLeavesTheOutputFileAsItWas) {
  TempDir dir;
  write_file(dir.file("OUT.SLT"), kOld);
  ASSERT_EQ(::mkfifo(dir.file("BIG.SLT").c_str(), 0600), 0);
  // A FIFO opened for writing waits until some process opens it for reading, so braxo has to be
  // running before the test opens its end.
  const pid_t pid = start_braxo({"-R0", "big", "out"}, dir.path);
  // Feed part of a large script through the pipe, so the kill surely lands mid-run.
  const int fifo = ::open(dir.file("BIG.SLT").c_str(), O_WRONLY);
  ASSERT_GE(fifo, 0);
  const std::string part = script_of_size(4 << 20);
  // A pipe by default holds far less than 4 MB, so this write returns only after braxo has read
  // nearly all of it. The FIFO then stays open until after the kill: closing it earlier would give
  // braxo an end of file and let it finish normally.
  ASSERT_EQ(::write(fifo, part.data(), part.size()), static_cast<ssize_t>(part.size()));
  // Waits up to about two seconds, a millisecond at a time, for bytes to reach the work file.
  for (int i = 0; i < 2000 && fs::file_size(dir.file("OUT.$$$")) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_GT(fs::file_size(dir.file("OUT.$$$")), 0u) << "the work file is being written";
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(fifo);
  // Shows that the signal ended the run, not an exit of its own before the kill landed.
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(read_file(dir.file("OUT.SLT")), kOld);
}

TEST(Faults, FullDiskLeavesTheOutputFileAsItWas) {
  TempDir dir;
  const std::string disk = dir.file("disk");
  fs::create_directory(disk);
  // A 2 MB script cannot fit on a 256 KB disk, so the work file fills it. Mounting needs root, and
  // without it the case is skipped.
  if (::geteuid() != 0 || ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here (needs root): full-disk case not run";
  }
  write_file(dir.file("BIG.SLT"), script_of_size(2 << 20));
  // The old output lies on the small disk because the work file is made in the output's folder;
  // the source stays outside and takes none of the space.
  write_file(disk + "/OUT.SLT", kOld);
  const test::Process p = test::run_braxo({"-R0", "big", "disk/out"}, "", dir.path);
  EXPECT_EQ(p.status, 4);
  EXPECT_NE(p.err.find("Unable to write DISK/OUT.$$$: No space left on device"), std::string::npos) << p.err;
  EXPECT_EQ(read_file(disk + "/OUT.SLT"), kOld);
  ::umount(disk.c_str());
}

TEST(Faults, UnreadableSourceIsReported) {
  TempDir dir;
  if (::geteuid() == 0) {
    // Permission bits do not stop root; a read that fails does: a script that is a link to
    // /proc/self/mem opens, and its first read fails.
    ASSERT_EQ(::symlink("/proc/self/mem", dir.file("mem.slt").c_str()), 0);
    const test::Process p = test::run_braxo({"mem"}, "", dir.path);
    EXPECT_EQ(p.status, 4);
    // Only the start of the message is compared, as the system's reason follows it.
    EXPECT_NE(p.err.find("\nUnable to read MEM.SLT: "), std::string::npos) << p.err;
    return;
  }
  write_file(dir.file("A.SLT"), "x;\n");
  ::chmod(dir.file("A.SLT").c_str(), 0);
  const test::Process p = test::run_braxo({"a"}, "", dir.path);
  EXPECT_EQ(p.status, 4);
  EXPECT_EQ(p.err, "\nUnable to open A.SLT. Try BRAXO ?\n");
}

TEST(Faults, BadInputEndsWithAStatusAndAMessage) {
  constexpr std::string_view kLong = "braxo: <stdin>:1: a line longer than 512 characters\n";
  struct Case {
    const char* name;
    std::string input;
    std::string_view says;  // the line braxo adds, after the classic message; none: formatted
  } cases[] = {
      {"binary garbage", "", "braxo: <stdin>:1: the string that begins here is not closed\n"},
      {"nul bytes", std::string(5000, '\0') + "\n", kLong},
      {"bytes 128 to 255", "", kLong},
      {"only open braces", std::string(10000, '{'), "braxo: <stdin>:1: 10 braces already open\n"},
      {"only closing braces", std::string(10000, '}'),
       "braxo: <stdin>:1: a closing brace without an open brace\n"},
      {"nested parentheses", std::string(10000, '(') + std::string(10000, ')') + "\n", kLong},
      {"only quotes", std::string(10001, '"'), kLong},
      {"only comment openers", std::string(10000, '/'), kLong},
      {"only carets", std::string(10000, '^'), kLong},
      {"a line of 100 MB, emitted at each comma", "", ""},
  };
  // 7919 leaves 239 when divided by 256, an odd step, so each run of 256 bytes holds every byte
  // value once, starting with 13, then 252. The input is the same on every run. These fills pick
  // their cases by index, so the order of the table matters.
  for (int i = 0; i < 100000; ++i) cases[0].input += static_cast<char>((i * 7919 + 13) % 256);
  for (int i = 0; i < 20000; ++i) cases[2].input += static_cast<char>(128 + i % 128);
  // The line has no end until the final newline and goes far past the 512 characters of kLong, yet
  // it must succeed, since its commas let it be written out in pieces.
  cases[9].input.reserve(100 << 20);
  while (cases[9].input.size() < (100u << 20)) cases[9].input += "a, b ";
  cases[9].input += "\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test::Process p = test::run_braxo({"--quiet"}, c.input);
    EXPECT_EQ(p.status, c.says.empty() ? 0 : 4);
    if (!c.says.empty()) {
      EXPECT_TRUE(p.err.ends_with(c.says)) << p.err;
    }
  }
}

}  // namespace
}  // namespace braxo
