// A user's files under conditions a formatter meets in real use: names that collide, files that
// are no regular files, read-only and set-ID files, signals, and output that cannot be written.
#include <gtest/gtest.h>
#include <signal.h>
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

const char kScript[] = "main()\r\n{\r\nint x=1;\r\n}\r\n";
const char kUnclosed[] = "main()\r\n{\r\nprints(\"oops);\r\n}\r\n";

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// What a child writes on `fd` until it closes it, and its exit status then (-1: a signal ended it).
std::pair<int, std::string> wait_reading(pid_t pid, int fd) {
  std::string message;
  char buf[256];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) message.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  return {WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1, message};
}

// Whether a modern mode's work file (hidden, beside the file) stands in `dir` within a few seconds.
bool work_file_appears(const std::string& dir) {
  for (int i = 0; i < 20000; ++i) {
    for (const std::string& n : names_in(dir)) {
      if (n.starts_with(".") && n.find(".braxo-") != std::string::npos) return true;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

// The modern modes' work file has a name of its own, made where nothing stands: a NAME.$$$ of
// the user's is never opened or removed, whether the file changes or not, and nothing is left.
TEST(Safety, AWorkNameBraxoDidNotMakeIsLeftAlone) {
  const std::string settled = "main()\r\n{\r\n    int x           = 1;\r\n}\r\n";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string script;
    std::string notes;      // the user's file beside it
    std::string formatted;  // what x.slt holds afterwards
  } cases[] = {
      {"in place, already settled", {"--in-place", "x.slt"}, settled, "x.$$$", settled},
      {"in place, formatted", {"--in-place", "x.slt"}, kScript, "x.$$$", settled},
      {"in place, upper-case work name", {"--in-place", "x.slt"}, kScript, "X.$$$", settled},
      {"a folder", {"--in-place", "."}, kScript, "x.$$$", settled},
      {"settled to an output", {"--settle", "-R0", "y.slt", "x.slt"}, kScript, "X.$$$", settled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir.file("x.slt"), c.script);
    if (c.args[1] == "-R0") write_file(dir.file("y.slt"), c.script);
    write_file(dir.file(c.notes), "notes\n");
    const auto before = names_in(dir.path);
    std::vector<std::string> args = {"--quiet"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const test::Process p = test::run_braxo(args, "", dir.path);
    EXPECT_EQ(p.status, 0) << p.err;
    EXPECT_EQ(read_file(dir.file(c.notes)), "notes\n");
    EXPECT_EQ(read_file(dir.file("x.slt")), c.formatted);
    EXPECT_EQ(names_in(dir.path), before);
  }
  // A file named as a classic work file is formatted in place like any other.
  TempDir dir;
  write_file(dir.file("G.$$$"), kScript);
  const test::Process p = test::run_braxo({"--quiet", "--in-place", "G.$$$"}, "", dir.path);
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(read_file(dir.file("G.$$$")), settled);
  EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"G.$$$"});
}

// A file saved by rename while braxo works on it (as editors save) is the user's newer text:
// it is kept, the work file goes, and the run says so with status 4.
TEST(Safety, AFileSavedDuringTheRunIsKept) {
  std::string big;
  for (int i = 0; big.size() < (16u << 20); ++i) big += "main()\r\n{\r\nint x=1;\r\n}\r\n";
  TempDir dir;
  write_file(dir.file("b.slt"), big);
  write_file(dir.file("new"), "saved\r\n");
  const std::string binary = fs::absolute(BRAXO_BINARY).string();
  int err[2];
  ASSERT_EQ(::pipe(err), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(err[1], 2);
    if (::chdir(dir.path.c_str()) != 0) ::_exit(127);
    ::execl(binary.c_str(), "braxo", "--in-place", "b.slt", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(err[1]);
  ASSERT_TRUE(work_file_appears(dir.path));
  ASSERT_EQ(::rename(dir.file("new").c_str(), dir.file("b.slt").c_str()), 0);
  const auto [status, message] = wait_reading(pid, err[0]);
  EXPECT_EQ(status, 4);
  EXPECT_NE(message.find("braxo: b.slt: changed during the run; it is kept as it is"), std::string::npos)
      << message;
  EXPECT_EQ(message.find("formatted\n"), std::string::npos) << message;
  EXPECT_EQ(read_file(dir.file("b.slt")), "saved\r\n");
  EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"b.slt"});
}

// Replaced in place, a file keeps its owner and group; where this user may not give them to
// the new file, the file stays as it was. Needs root, to own files of others.
TEST(Safety, InPlaceKeepsTheOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make files of other users";
  constexpr int kOwner = 12345, kOther = 23456;
  {
    TempDir dir;
    write_file(dir.file("o.slt"), kScript);
    ASSERT_EQ(::chown(dir.file("o.slt").c_str(), kOwner, kOther), 0);
    ASSERT_EQ(::chmod(dir.file("o.slt").c_str(), 0664), 0);
    const test::Process p = test::run_braxo({"--quiet", "--in-place", "o.slt"}, "", dir.path);
    EXPECT_EQ(p.status, 0) << p.err;
    struct stat st;
    ASSERT_EQ(::stat(dir.file("o.slt").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, static_cast<uid_t>(kOwner));
    EXPECT_EQ(st.st_gid, static_cast<gid_t>(kOther));
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_NE(read_file(dir.file("o.slt")), kScript);
  }
  // A member of the group may write the file but not give a new one its owner.
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path.c_str(), 0777), 0);
  write_file(dir.file("o.slt"), kScript);
  ASSERT_EQ(::chown(dir.file("o.slt").c_str(), kOwner, kOther), 0);
  ASSERT_EQ(::chmod(dir.file("o.slt").c_str(), 0666), 0);
  const test::Process p =
      test::run_braxo({"--quiet", "--in-place", "o.slt"}, "", dir.path, test::Stdout::kCaptured, kOther);
  EXPECT_EQ(p.status, 4);
  EXPECT_NE(p.err.find("braxo: o.slt: its owner and group cannot be kept"), std::string::npos) << p.err;
  EXPECT_EQ(read_file(dir.file("o.slt")), kScript);
  EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"o.slt"});
}

// Where nothing can be written (a read-only folder, a read-only file), a file that is already
// settled needs nothing and is said to be so; only one that would change is refused.
TEST(Safety, InPlaceWhereNothingCanBeWrittenRefusesOnlyAChange) {
  const bool root = ::geteuid() == 0;
  const int as_user = root ? 23456 : -1;  // root may write anywhere: a user of no privilege runs it
  const std::string settled = "main()\r\n{\r\n    int x           = 1;\r\n}\r\n";
  struct Case {
    const char* name;
    std::string script;
    bool read_only_folder;
    int status;
    const char* says;
  } cases[] = {
      {"a read-only folder, settled", settled, true, 0, "0 files formatted, 1 already settled\n"},
      {"a read-only folder, to format", kScript, true, 4, "braxo: x.slt: no work file can be made beside it"},
      {"a read-only file, settled", settled, false, 0, "0 files formatted, 1 already settled\n"},
      {"a read-only file, to format", kScript, false, 4, "braxo: x.slt: is read-only; nothing was written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir.file("x.slt"), c.script);
    ASSERT_EQ(::chmod(dir.file("x.slt").c_str(), c.read_only_folder ? 0644 : 0444), 0);
    if (root) {
      ASSERT_EQ(::chown(dir.file("x.slt").c_str(), static_cast<uid_t>(as_user), static_cast<gid_t>(as_user)),
                0);
    }
    ASSERT_EQ(::chmod(dir.path.c_str(), c.read_only_folder ? 0555 : 0777), 0);
    const test::Process p =
        test::run_braxo({"--in-place", "x.slt"}, "", dir.path, test::Stdout::kCaptured, as_user);
    ASSERT_EQ(::chmod(dir.path.c_str(), 0700), 0);
    EXPECT_EQ(p.status, c.status) << p.err;
    EXPECT_NE(p.err.find(c.says), std::string::npos) << p.err;
    EXPECT_EQ(read_file(dir.file("x.slt")), c.script);
    EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"x.slt"});
  }
}

// In the modern modes a name that stands as typed is that file, also beside one that differs
// only in case (the classic run finds T.SLT, as DOS would); the messages name it.
TEST(Safety, AModernModeTakesTheFileNamedAsTyped) {
  const std::string settled = "main()\r\n{\r\n    int x           = 1;\r\n}\r\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* err;
    const char* changed;  // the file that holds the settled form afterwards, if any
  } cases[] = {
      {{"--in-place", "t.slt"}, 0, "t.slt: formatted\n", "t.slt"},
      {{"--in-place", "T.SLT"}, 0, "T.SLT: formatted\n", "T.SLT"},
      {{"--check", "t.slt"}, 1, "t.slt: not formatted\n", nullptr},
      {{"--settle", "-R0", "t.slt", "o.slt"}, 0, "", "o.slt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    TempDir dir;
    write_file(dir.file("t.slt"), kScript);
    write_file(dir.file("T.SLT"), "T()\r\n{\r\nint y=2;\r\n}\r\n");
    write_file(dir.file("o.slt"), "");
    const test::Process p = test::run_braxo(c.args, "", dir.path);
    EXPECT_EQ(p.status, c.status) << p.err;
    EXPECT_TRUE(p.err.starts_with(c.err)) << p.err;
    for (const char* name : {"t.slt", "o.slt"}) {
      if (c.changed && std::string(name) == c.changed) {
        EXPECT_EQ(read_file(dir.file(name)), settled) << name;
      }
    }
    if (!c.changed || std::string(c.changed) != "T.SLT") {
      EXPECT_EQ(read_file(dir.file("T.SLT")), "T()\r\n{\r\nint y=2;\r\n}\r\n");
    }
  }
}

// A standard stream closed at the start would be taken by the first file opened (the copy of
// standard input, a work file): the modern modes refuse at once, before reading anything.
TEST(Safety, AClosedStandardStreamIsRefusedAtTheStart) {
  const std::string binary = fs::absolute(BRAXO_BINARY).string();
  struct Case {
    std::vector<std::string> args;
    int closed;
    const char* says;
  } cases[] = {
      {{"--settle", "-"}, 1, "braxo: standard output is closed; nothing was read or written\n"},
      {{"--settle", "a.slt"}, 1, "braxo: standard output is closed; nothing was read or written\n"},
      {{"--in-place", "a.slt"}, 0, "braxo: standard input is closed; nothing was read or written\n"},
      {{"--check", "a.slt"}, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + ", closed " + std::to_string(c.closed));
    TempDir dir;
    write_file(dir.file("a.slt"), kScript);
    int err[2];
    ASSERT_EQ(::pipe(err), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(err[1], c.closed == 2 ? 3 : 2);
      ::close(c.closed);
      if (::chdir(dir.path.c_str()) != 0) ::_exit(127);
      std::vector<char*> argv = {const_cast<char*>("braxo")};
      for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(binary.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(err[1]);
    const auto [status, message] = wait_reading(pid, err[0]);
    EXPECT_EQ(status, 4);
    EXPECT_EQ(message, c.says);
    EXPECT_EQ(read_file(dir.file("a.slt")), kScript);
    EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"a.slt"});
  }
}

// A folder walk names what it cannot look at (a folder it cannot read, a script's name that
// leads nowhere or to itself) and ends with status 4; the scripts it can read are still done.
TEST(Safety, AFolderWalkNamesWhatItCannotRead) {
  const bool root = ::geteuid() == 0;
  const int as_user = root ? 23456 : -1;  // root reads any folder: a user of no privilege runs it
  for (const char* mode : {"--check", "--in-place"}) {
    SCOPED_TRACE(mode);
    TempDir dir;
    fs::create_directories(dir.file("w/ok"));
    fs::create_directories(dir.file("w/locked"));
    write_file(dir.file("w/ok/a.slt"), kScript);
    write_file(dir.file("w/locked/b.slt"), kScript);
    fs::create_symlink("nowhere.slt", dir.file("w/ok/broken.slt"));
    fs::create_symlink("self.slt", dir.file("w/ok/self.slt"));
    if (root) {
      for (const auto& e : fs::recursive_directory_iterator(dir.path))
        ASSERT_EQ(::lchown(e.path().c_str(), static_cast<uid_t>(as_user), static_cast<gid_t>(as_user)), 0);
      ASSERT_EQ(::chmod(dir.path.c_str(), 0777), 0);
    }
    ASSERT_EQ(::chmod(dir.file("w/locked").c_str(), 0), 0);
    const test::Process p = test::run_braxo({mode, "w"}, "", dir.path, test::Stdout::kCaptured, as_user);
    ASSERT_EQ(::chmod(dir.file("w/locked").c_str(), 0700), 0);
    EXPECT_EQ(p.status, 4);
    for (const char* says : {"braxo: w/locked: the folder cannot be read (Permission denied)",
                             "braxo: w/ok/broken.slt: No such file or directory; it was passed over",
                             "braxo: w/ok/self.slt: Too many levels of symbolic links; it was passed over"}) {
      EXPECT_NE(p.err.find(says), std::string::npos) << p.err;
    }
    EXPECT_NE(
        p.err.find(std::string(mode) == "--check" ? "w/ok/a.slt: not formatted" : "w/ok/a.slt: formatted"),
        std::string::npos)
        << p.err;
    EXPECT_EQ(read_file(dir.file("w/locked/b.slt")), kScript);
  }
}

// A classic source whose name is also its work name (or that is the same file under it) is
// never made anew or removed: the run refuses, and the source keeps every byte.
TEST(Safety, AWorkNameThatNamesTheSourceLeavesTheSourceAlone) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string source, text;
    const char* link = nullptr;  // a hard link to the source at this name
  } cases[] = {
      {"classic, a script that fails", {"-R0", "A.$$$", "a"}, "A.$$$", kUnclosed},
      {"classic, a script that formats", {"-R0", "A.$$$", "a"}, "A.$$$", kScript},
      {"the work name a link to the source", {"-R0", "b", "c"}, "B.SLT", kScript, "C.$$$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir.file(c.source), c.text);
    if (c.link) {
      ASSERT_EQ(::link(dir.file(c.source).c_str(), dir.file(c.link).c_str()), 0);
    }
    const auto before = names_in(dir.path);
    const test::Process p = test::run_braxo(c.args, "", dir.path);
    EXPECT_EQ(p.status, 4);
    EXPECT_NE(p.err.find("would be the source"), std::string::npos) << p.err;
    EXPECT_EQ(read_file(dir.file(c.source)), c.text);
    EXPECT_EQ(names_in(dir.path), before);
  }
}

// Modes that read a source more than once take regular files only, and say so at once: a FIFO
// would block the open, and its text could not be read a second time.
TEST(Safety, ModesThatReadASourceAgainRefuseAFifoAtOnce) {
  const std::vector<std::vector<std::string>> modes = {{"--diff", "p.slt"},
                                                       {"--in-place", "p.slt"},
                                                       {"--check", "p.slt"},
                                                       {"--settle", "-R0", "p.slt", "out"}};
  for (const auto& args : modes) {
    SCOPED_TRACE(args[0]);
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("p.slt").c_str(), 0644), 0);
    std::vector<std::string> quiet = {"--quiet"};
    quiet.insert(quiet.end(), args.begin(), args.end());
    const test::Process p = test::run_braxo(quiet, "", dir.path);
    EXPECT_EQ(p.status, 4);
    EXPECT_NE(p.err.find("braxo: p.slt: is a FIFO (a named pipe), not a regular file"), std::string::npos)
        << p.err;
    EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"p.slt"}) << "no work file left";
  }
}

// The settled form keeps all of a script: text after the Ctrl-Z that ends it is refused, naming
// the Ctrl-Z's line, where the classic run drops it as DOS does. A final run of Ctrl-Z is the
// end-of-file mark and fine.
TEST(Safety, TextAfterTheCtrlZIsRefusedByTheModernModes) {
  const std::string after = std::string(kScript) + "\x1A" + "int lost;\r\n";
  const std::string marked = std::string(kScript) + "\x1A\x1A\x1A";
  // Past the first block of a read, so that the rest is looked at in the stream too.
  std::string far = std::string(kScript) + "\x1A";
  far.append(200000, '\x1A');
  far += "x";
  struct Case {
    std::vector<std::string> args;
    std::string text;
    int status;
  } cases[] = {
      {{"--in-place", "z.slt"}, after, 4}, {{"--check", "z.slt"}, after, 4},
      {{"--diff", "z.slt"}, after, 4},     {{"--settle", "-R0", "z.slt", "out"}, after, 4},
      {{"--in-place", "z.slt"}, far, 4},   {{"--in-place", "z.slt"}, marked, 0},
      {{"--check", "z.slt"}, marked, 1},   {{"-R0", "z.slt", "out"}, after, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + (c.text == marked ? " a final Ctrl-Z" : c.text == far ? " far" : ""));
    TempDir dir;
    write_file(dir.file("z.slt"), c.text);
    std::vector<std::string> args = {"--quiet"};
    if (c.args[0] == "-R0") args.clear();
    args.insert(args.end(), c.args.begin(), c.args.end());
    const test::Process p = test::run_braxo(args, "", dir.path);
    EXPECT_EQ(p.status, c.status) << p.err;
    if (c.status == 4) {
      EXPECT_NE(p.err.find("braxo: z.slt:5: text follows the Ctrl-Z"), std::string::npos) << p.err;
      EXPECT_EQ(read_file(dir.file("z.slt")), c.text);
      EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"z.slt"});
    }
  }
}

// Where the classic rules change a token (they pad "+=" apart like an assignment, join the
// lines of a "for" header at a caret inside its string, and join "n^" with the next line),
// every entry sees it: nothing is replaced and no byte of the settled form is written, with
// status 4 and the one message, also from --check and --diff (it is no "not formatted").
TEST(Safety, TokensTheClassicRulesChangeAreRefused) {
  struct Case {
    const char* name;
    std::string script;
  } cases[] = {
      {"a compound assignment", "main()\r\n{\r\nint a=b+=1;\r\n}\r\n"},
      {"a caret and line end in a string",
       "main()\r\n{\r\nfor (i = 0; i < 2; prints(\"a^\r\nb\")) x;\r\n}\r\n"},
      {"a caret at a line end in a for header",
       "main()\r\n{\r\nfor (i=0; i<n^\r\nmax; i++)\r\nx();\r\n}\r\n"},
  };
  struct Entry {
    std::vector<std::string> args;
    bool from_stdin;
    const char* where;  // how the message names the script
  } entries[] = {
      {{"--quiet", "--in-place", "p.slt"}, false, "p.slt:3:"},
      {{"-R0", "p.slt", "out"}, false, "p.slt:3:"},
      {{"--settle", "p.slt"}, false, "p.slt:3:"},
      {{"--settle", "-R0", "p.slt", "out"}, false, "p.slt:3:"},
      {{"--check", "p.slt"}, false, "p.slt:3:"},
      {{"--diff", "p.slt"}, false, "p.slt:3:"},
      {{"--in-place", "."}, false, "./p.slt:3:"},
      {{"--settle"}, true, "<stdin>:3:"},
      {{"--settle", "-"}, true, "<stdin>:3:"},
      {{"--check", "-"}, true, "-:3:"},
      {{"--diff", "-"}, true, "-:3:"},
      {{"--settle", "--stdin-name", "p.slt"}, true, "p.slt:3:"},
  };
  for (const Case& c : cases) {
    for (const Entry& e : entries) {
      SCOPED_TRACE(std::string(c.name) + ", " + e.args[0] + " " + e.args.back());
      TempDir dir;
      write_file(dir.file("p.slt"), c.script);
      const test::Process p = test::run_braxo(e.args, e.from_stdin ? c.script : "", dir.path);
      EXPECT_EQ(p.status, 4);
      EXPECT_NE(p.err.find(std::string(e.where) + " the formatted text would not be the same script"),
                std::string::npos)
          << p.err;
      if (e.args[0] != "-R0") {
        EXPECT_EQ(p.out, "");
      }
      EXPECT_EQ(read_file(dir.file("p.slt")), c.script);
      EXPECT_FALSE(fs::exists(dir.file("out.slt")) || fs::exists(dir.file("OUT.SLT")));
    }
  }
}

// A script that brings braxo's own header and trailer is checked without them; its refusal still
// names the line of the token, counted in the file as it is.
TEST(Safety, ARefusalInAFramedScriptNamesTheTokensLine) {
  const std::string framed =
      "/**+*****) P.SLT (*******+**/\r\nmain()\r\n{\r\n    int a=b+=1;\r\n}\r\n"
      "/*+***********) end of program (************+*/\r\n";
  const struct {
    std::vector<std::string> args;
    bool from_stdin;
    const char* where;
  } entries[] = {
      {{"--settle", "-H1", "p.slt"}, false, "p.slt:4:"},
      {{"--quiet", "--check", "-H1", "p.slt"}, false, "p.slt:4:"},
      {{"--quiet", "--in-place", "-H1", "p.slt"}, false, "p.slt:4:"},
      {{"--settle", "-H1"}, true, "<stdin>:4:"},
  };
  for (const auto& e : entries) {
    SCOPED_TRACE(testing::PrintToString(e.args));
    TempDir dir;
    write_file(dir.file("p.slt"), framed);
    const test::Process p = test::run_braxo(e.args, e.from_stdin ? framed : "", dir.path);
    EXPECT_EQ(p.status, 4);
    EXPECT_NE(
        p.err.find(std::string("braxo: ") + e.where + " the formatted text would not be the same script"),
        std::string::npos)
        << p.err;
    EXPECT_EQ(read_file(dir.file("p.slt")), framed);
  }
}

TEST(Safety, InPlaceRefusesAReadOnlyFileAndDropsSetIdBits) {
  TempDir dir;
  write_file(dir.file("ro.slt"), kScript);
  ASSERT_EQ(::chmod(dir.file("ro.slt").c_str(), 0444), 0);
  test::Process p = test::run_braxo({"--quiet", "--in-place", "ro.slt"}, "", dir.path);
  EXPECT_EQ(p.status, 4);
  EXPECT_EQ(p.err, "braxo: ro.slt: is read-only; nothing was written\n");
  EXPECT_EQ(read_file(dir.file("ro.slt")), kScript);
  EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"ro.slt"});

  write_file(dir.file("id.slt"), kScript);
  ASSERT_EQ(::chmod(dir.file("id.slt").c_str(), 06755), 0);
  p = test::run_braxo({"--quiet", "--in-place", "id.slt"}, "", dir.path);
  EXPECT_EQ(p.status, 0) << p.err;
  struct stat st;
  ASSERT_EQ(::stat(dir.file("id.slt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  EXPECT_NE(read_file(dir.file("id.slt")), kScript) << "formatted";
}

// The diff names the file braxo read, so that patch -p0 in the same folder finds it.
TEST(Safety, DiffLabelsTheFileRead) {
  for (const char* typed : {"good", "GOOD", "Good.SLT"}) {
    SCOPED_TRACE(typed);
    TempDir dir;
    write_file(dir.file("good.slt"), kScript);
    const test::Process p = test::run_braxo({"--quiet", "--diff", typed}, "", dir.path);
    EXPECT_EQ(p.status, 1) << p.err;
    EXPECT_EQ(p.out.rfind("--- good.slt\n+++ good.slt\n", 0), 0u) << p.out;
    write_file(dir.file("d.patch"), p.out);
    if (std::system("command -v patch >/dev/null") != 0) continue;
    const std::string apply = "cd '" + dir.path + "' && patch -s -p0 < d.patch";
    ASSERT_EQ(std::system(apply.c_str()), 0);
    EXPECT_EQ(test::run_braxo({"--quiet", "--check", "good.slt"}, "", dir.path).status, 0);
  }
}

// In the modern modes "-" is standard input, named in messages by --stdin-name; a host path
// that names a file as typed, as /dev/stdin does, is read as typed.
TEST(Safety, AMinusIsStandardInputInTheModernModes) {
  const std::string settled = "main()\r\n{\r\n    int x           = 1;\r\n}\r\n";
  struct Case {
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string out, err;
  } cases[] = {
      {{"--check", "-"}, kScript, 1, "", "-: not formatted\n"},
      {{"--check", "-"}, settled, 0, "", ""},
      {{"--check", "--stdin-name", "a.slt", "-"}, kScript, 1, "", "a.slt: not formatted\n"},
      {{"--diff", "--stdin-name", "a.slt", "-"},
       kScript,
       1,
       "--- a.slt\n+++ a.slt\n@@ -1,4 +1,4 @@\n main()\r\n {\r\n-int x=1;\r\n+    int x           = 1;\r\n "
       "}\r\n",
       ""},
      {{"--settle", "-"}, kScript, 0, settled, ""},
      {{"--settle", "/dev/stdin"}, kScript, 0, settled, ""},
      {{"--in-place", "-"},
       kScript,
       3,
       "",
       "braxo: --in-place replaces files: standard input (-) has none; try --settle\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--quiet"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    const test::Process p = test::run_braxo(args, c.input);
    EXPECT_EQ(p.status, c.status) << p.err;
    EXPECT_EQ(p.out, c.out);
    EXPECT_EQ(p.err, c.err);
  }
}

// With -H1 the settled form's header names a file one way however it is typed, and braxo knows
// it as its own: --in-place twice writes one frame, and --check (also of standard input named
// by --stdin-name) then passes.
TEST(Safety, TheHeaderOfTheSettledFormIsKnownAsBraxosOwn) {
  for (const char* file : {"a(1).slt", "it's+.slt", "login.slt", "LOGIN.SLT"}) {
    TempDir dir;
    write_file(dir.file(file), kScript);
    for (const std::string& typed : {std::string(file), dir.file(file)}) {
      SCOPED_TRACE(typed);
      ASSERT_EQ(test::run_braxo({"--quiet", "-H1", "--in-place", typed}, "", dir.path).status, 0);
      const std::string once = read_file(dir.file(file));
      ASSERT_EQ(test::run_braxo({"--quiet", "-H1", "--in-place", typed}, "", dir.path).status, 0);
      EXPECT_EQ(read_file(dir.file(file)), once);
      EXPECT_EQ(once.rfind("/**+*****) ", 0), 0u) << once;
      EXPECT_EQ(once.find("/**+", 1), std::string::npos) << "one header: " << once;
      EXPECT_EQ(test::run_braxo({"--quiet", "-H1", "--check", typed}, "", dir.path).status, 0);
      EXPECT_EQ(test::run_braxo({"--quiet", "-H1", "--check", "--stdin-name", file, "-"}, once).status, 0);
    }
  }
}

// The modern modes speak in braxo's own lines alone (the classic ones come with --verbose); a
// missing file is named as typed and as looked for.
TEST(Safety, AModernModeSaysWhatWentWrongInOneLine) {
  TempDir dir;
  write_file(dir.file("open.slt"), "main()\r\n{\r\nprints(\"x);\r\n}\r\n");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--check", "noext"}, "braxo: noext: No such file or directory (looked for NOEXT.SLT)\n"},
      {{"--in-place", "nosuch.slt"},
       "braxo: nosuch.slt: No such file or directory (looked for NOSUCH.SLT)\n"},
      {{"--settle", "open.slt"}, "braxo: open.slt:3: the string that begins here is not closed\n"},
      {{"--check", "open.slt"}, "braxo: open.slt:3: the string that begins here is not closed\n"},
      {{"--settle", "--lines", "1:2", "open.slt"},
       "braxo: open.slt:3: the string that begins here is not closed\n"},
      {{"--settle", "a", "b", "c"},
       "braxo: --settle takes a source and an output at the most; see braxo --help\n"},
      {{"--settle", "--verbose", "open.slt"},
       "\n\a\aInput file ends prematurely. Cannot continue!!\nbraxo: open.slt:3: the string that begins here "
       "is not closed\n"},
      // The classic invocation keeps its lines.
      {{"noext"}, "\nUnable to open NOEXT.SLT. Try BRAXO ?\nbraxo: NOEXT.SLT: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    std::vector<std::string> args = {"--quiet"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const test::Process p = test::run_braxo(args, "", dir.path);
    EXPECT_NE(p.status, 0);
    // With --verbose the banner comes first.
    const std::string err =
        c.args.size() > 1 && c.args[1] == "--verbose" ? p.err.substr(p.err.rfind("\n\a\a")) : p.err;
    EXPECT_EQ(err, c.err);
  }
}

TEST(Safety, HelpAndVersionThatCannotBeWrittenFail) {
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    const test::Process p = test::run_braxo({option}, "", ".", test::Stdout::kDevFull);
    EXPECT_EQ(p.status, 4);
    EXPECT_NE(p.err.find("cannot be written to standard output"), std::string::npos) << p.err;
  }
}

// Interrupted, terminated or hung up while it works, a modern mode removes its work file and
// exits as a shell expects of a signal; the source stays as it was.
TEST(Safety, ASignalRemovesTheWorkFileOfAModernMode) {
  std::string big;
  for (int i = 0; big.size() < (24u << 20); ++i) big += "main()\r\n{\r\nint x=1;\r\n}\r\n";
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    TempDir dir;
    write_file(dir.file("big.slt"), big);
    const std::string binary = fs::absolute(BRAXO_BINARY).string();
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::chdir(dir.path.c_str()) != 0) ::_exit(127);
      ::execl(binary.c_str(), "braxo", "--quiet", "--in-place", "big.slt", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // The work file stands from the start of the run to its rename.
    ASSERT_TRUE(work_file_appears(dir.path));
    ::kill(pid, sig);
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    ASSERT_TRUE(WIFEXITED(wstatus)) << "killed by signal " << WTERMSIG(wstatus);
    EXPECT_EQ(WEXITSTATUS(wstatus), 128 + sig);
    EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"big.slt"});
    EXPECT_EQ(read_file(dir.file("big.slt")), big);
  }
}

}  // namespace
}  // namespace braxo
