/*
 * Checks how files are found, opened, written and replaced, at two levels. Some tests call the
 * functions and classes directly in this process; the others start the built program in a
 * temporary folder and look at its exit status, its two streams and what is left on disk. A
 * classic run writes to a work file ending in $$$, which must be gone once the output stands under
 * its own name, so several tests look for leftovers as well as for the right text. Tests that work
 * on files make their own folder and share nothing but the two script texts below.
 */
#include "driver/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "base/fatal.h"
#include "driver/messages.h"
#include "driver/options.h"
#include "driver/run.h"
#include "support/harness.h"

namespace braxo {
namespace {

using test::read_file;
using test::TempDir;
using test::write_file;

// The same script before and after formatting with default settings. The first has LF line ends
// and no indentation, so a file that equals it afterwards was not touched, and one that equals the
// second was really rewritten.
const char kScript[] = "main()\n{\nx;\n}\n";
const char kFormatted[] = "main()\r\n{\r\n    x;\r\n}\r\n";

// The bytes 0x80 and 0xFF in the fourth row are trimmed like blanks, while the blank inside "a b"
// stays.
TEST(Trim, RemovesBlanksAtBothEnds) {
  struct Case {
    std::string_view input, expected;
  } cases[] = {
      {"  y \n", "y"}, {"", ""}, {" \t\r\n", ""}, {"\x80yes\xff", "yes"}, {"n", "n"}, {"a b", "a b"},
  };
  for (const Case& c : cases) {
    // The zero fill ends the copied text, since the copy brings no terminator of its own; a row
    // may therefore hold at most 15 bytes.
    char buf[16] = {};
    std::copy(c.input.begin(), c.input.end(), buf);
    EXPECT_EQ(std::string_view(trim(buf, 0)), c.expected);
  }
}

TEST(Files, OpenModeOtherThanInputOrWorkFileIsAUsageError) {
  Files files;
  try {
    files.open_file(2);
    FAIL() << "mode 2 must end the run";
  } catch (const Fatal& f) {
    EXPECT_EQ(f.status, 3);
    EXPECT_EQ(f.message, msg::help_text()) << "the help text follows the message";
  }
}

// Opening the work name without care would follow the link and overwrite the file it points to.
// The run must put a file of its own there and still deliver the output.
TEST(Files, LinkPlantedAtTheWorkNameIsNotWrittenThrough) {
  TempDir dir;
  write_file(dir.file("A.SLT"), kScript);
  write_file(dir.file("victim"), "precious");
  ASSERT_EQ(::symlink(dir.file("victim").c_str(), dir.file("OUT.$$$").c_str()), 0);
  const test::Process p = test::run_braxo({"-R0", "a", "out"}, "", dir.path);
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(read_file(dir.file("victim")), "precious");
  EXPECT_EQ(read_file(dir.file("OUT.SLT")), kFormatted);
  // symlink_status looks at the name itself, so a link left behind is seen whether or not its
  // target exists.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir.file("OUT.$$$"))));
}

TEST(Files, ReplacedOutputKeepsItsPermissions) {
  TempDir dir;
  write_file(dir.file("A.SLT"), kScript);
  write_file(dir.file("OUT.SLT"), "old");
  // 0640 differs from the usual 0644 of a new file and from the 0600 of a private temporary one,
  // so the mode has to come from the file being replaced.
  ASSERT_EQ(::chmod(dir.file("OUT.SLT").c_str(), 0640), 0);
  const test::Process p = test::run_braxo({"-R0", "a", "out"}, "", dir.path);
  EXPECT_EQ(p.status, 0) << p.err;
  struct stat st;
  ASSERT_EQ(::stat(dir.file("OUT.SLT").c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(read_file(dir.file("OUT.SLT")), kFormatted);
}

// On /dev/full a write fails for lack of space; on a closed pipe it raises SIGPIPE, which by
// default kills the process. Status 4 with a message shows that the program lives to report both.
TEST(Files, OutputThatCannotBeWrittenEndsWithStatusFour) {
  TempDir dir;
  write_file(dir.file("a.slt"), kScript);
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{}, "Unable to write standard output"},
      {{"--settle", "-"}, "braxo: standard output cannot be written: "},
      {{"--diff", "a.slt"}, "braxo: standard output cannot be written: "},
      {{"--diff", "-"}, "braxo: standard output cannot be written: "},
  };
  for (const Case& c : cases) {
    for (const test::Stdout where : {test::Stdout::kDevFull, test::Stdout::kClosedPipe}) {
      // A row has either no arguments or at least two, as the label reads args[1] whenever the
      // list is not empty.
      SCOPED_TRACE((c.args.empty() ? std::string("classic") : c.args[0] + " " + c.args[1]) +
                   (where == test::Stdout::kDevFull ? ", /dev/full" : ", closed pipe"));
      const test::Process p = test::run_braxo(c.args, kScript, dir.path, where);
      EXPECT_EQ(p.status, 4);
      EXPECT_NE(p.err.find(c.says), std::string::npos) << p.err;
    }
  }
}

TEST(Files, WorkFileThatCannotBeCreatedIsReported) {
  TempDir dir;
  write_file(dir.file("A.SLT"), kScript);
  // The backslash separates folder and file, and no such folder exists. The source can be read, so
  // what fails is the making of the work file.
  const test::Process p = test::run_braxo({"a", "nodir\\out"}, "", dir.path);
  EXPECT_EQ(p.status, 4);
  EXPECT_EQ(p.err,
            "\nUnable to open workfile :NODIR\\OUT.$$$, Aborting execution\n"
            "braxo: NODIR\\OUT.$$$: cannot be made: No such file or directory\n");
}

// Only a name's last component has an extension: a '.' in a folder's name, "./" and "../" are
// no extension, and the output and its work file stand in the output's folder.
TEST(Files, AFolderNameWithADotIsNoExtension) {
  TempDir dir;
  std::filesystem::create_directories(dir.file("work"));
  std::filesystem::create_directories(dir.file("plain"));
  std::filesystem::create_directories(dir.file("telix.scripts"));
  write_file(dir.file("plain/sortnum.slt"), kScript);
  write_file(dir.file("telix.scripts/sortnum.slt"), kScript);
  // An empty written means that the result goes to standard output. The rows also cover case:
  // folders and sources made in lower case are found, while a new output gets an upper-case name.
  struct Case {
    std::vector<std::string> args;
    std::string written;  // the output file, from dir
  } cases[] = {
      {{"../plain/sortnum"}, ""},
      {{"./../telix.scripts/sortnum"}, ""},
      {{"-R0", "../plain/sortnum", "../telix.scripts/out"}, "telix.scripts/OUT.SLT"},
      {{"-R0", "../telix.scripts/sortnum", "./new"}, "work/NEW.SLT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const test::Process p = test::run_braxo(c.args, "", dir.file("work"));
    EXPECT_EQ(p.status, 0) << p.err;
    if (c.written.empty()) {
      EXPECT_EQ(p.out, kFormatted);
    } else {
      EXPECT_EQ(read_file(dir.file(c.written)), kFormatted);
      // Swaps the three letters of the extension: telix.scripts/OUT.SLT gives
      // telix.scripts/OUT.$$$.
      const std::string work = c.written.substr(0, c.written.size() - 3) + "$$$";
      EXPECT_FALSE(std::filesystem::exists(dir.file(work)));
    }
  }
}

// Renaming a new file onto the link's name would turn the link into a plain file and leave the
// target unformatted, so both the link and the target are checked.
TEST(Files, InPlaceThroughALinkFormatsItsTargetAndKeepsTheLink) {
  TempDir dir;
  std::filesystem::create_directories(dir.file("real"));
  write_file(dir.file("real/a.slt"), kScript);
  ASSERT_EQ(::chmod(dir.file("real/a.slt").c_str(), 0640), 0);
  ASSERT_EQ(::symlink("real/a.slt", dir.file("link.slt").c_str()), 0);
  test::Process p = test::run_braxo({"--quiet", "--in-place", "link.slt"}, "", dir.path);
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.slt")));
  EXPECT_EQ(read_file(dir.file("real/a.slt")), kFormatted);
  struct stat st;
  ASSERT_EQ(::stat(dir.file("real/a.slt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // The folder held a.slt alone; a forgotten work file would make the count two.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("real")), {}), 1)
      << "no work file left";

  ASSERT_EQ(::symlink("nowhere.slt", dir.file("dangling.slt").c_str()), 0);
  p = test::run_braxo({"--quiet", "--in-place", "dangling.slt"}, "", dir.path);
  EXPECT_EQ(p.status, 4);
  // The three entries are real, link.slt and dangling.slt. Creating the missing target or leaving
  // a work file would make four.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 3) << "nothing made";
}

// A folder named in a modern mode stands for the .slt files under it, in any case of the
// extension, sorted; hidden folders and links to folders are passed over.
TEST(Files, TheModernModesWalkAFolder) {
  TempDir dir;
  namespace fs = std::filesystem;
  for (const char* d : {"s/sub", "s/.hidden", "elsewhere"}) fs::create_directories(dir.file(d));
  for (const char* f : {"s/b.slt", "s/A.SLT", "s/sub/c.Slt", "s/.hidden/d.slt", "elsewhere/e.slt"}) {
    write_file(dir.file(f), kScript);
  }
  // The text is unformatted, so it is the extension alone that keeps this file out of the reports
  // below.
  write_file(dir.file("s/notes.txt"), kScript);
  write_file(dir.file("s/settled.slt"), kFormatted);
  ASSERT_EQ(::symlink("../elsewhere", dir.file("s/link").c_str()), 0);
  const test::Process check = test::run_braxo({"--check", "s"}, "", dir.path);
  EXPECT_EQ(check.status, 1);
  // The whole text is compared, which also fixes the order and shows that settled.slt, the hidden
  // folder and the linked one are not reported.
  EXPECT_EQ(check.err, "s/A.SLT: not formatted\ns/b.slt: not formatted\ns/sub/c.Slt: not formatted\n");
  // --in-place names what it changed, counts the files, and leaves a settled one untouched.
  struct stat before;
  ASSERT_EQ(::stat(dir.file("s/settled.slt").c_str(), &before), 0);
  const test::Process in_place = test::run_braxo({"--in-place", "s"}, "", dir.path);
  EXPECT_EQ(in_place.status, 0) << in_place.err;
  EXPECT_EQ(in_place.err,
            "s/A.SLT: formatted\ns/b.slt: formatted\ns/sub/c.Slt: formatted\n3 files formatted, 1 already "
            "settled\n");
  EXPECT_EQ(read_file(dir.file("s/sub/c.Slt")), kFormatted);
  EXPECT_EQ(read_file(dir.file("s/.hidden/d.slt")), kScript);
  EXPECT_EQ(read_file(dir.file("elsewhere/e.slt")), kScript);
  EXPECT_EQ(read_file(dir.file("s/notes.txt")), kScript);
  struct stat after;
  ASSERT_EQ(::stat(dir.file("s/settled.slt").c_str(), &after), 0);
  // Replacing a file by a new one changes its inode even when the bytes are equal, which a
  // comparison of contents would miss.
  EXPECT_EQ(after.st_ino, before.st_ino) << "the settled file was not replaced";
  // The files are settled by now, so this run has nothing but its summary to keep quiet about.
  EXPECT_EQ(test::run_braxo({"--quiet", "--in-place", "s"}, "", dir.path).err, "") << "--quiet says nothing";
}

// A pattern must cover the whole name: "*a*b" takes xaxxb as x, a, xx, b, but fails on xaxxbc
// because a c is left over. A star may stand for nothing, a question mark needs one character, and
// case is ignored.
TEST(Files, WildcardsMatchAsWindowsToolsMatchThem) {
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } rows[] = {
      {"*.slt", "LOGIN.SLT", true},
      {"*.slt", "login.slt.bak", false},
      {"*", "x", true},
      {"l?gin.*", "login.slt", true},
      {"l?gin.*", "lgin.slt", false},
      {"*a*b", "xaxxb", true},
      {"*a*b", "xaxxbc", false},
      {"a**", "a", true},
      {"?", "", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.pattern) + " " + row.name);
    EXPECT_EQ(matches_wildcard(row.pattern, row.name), row.matches);
  }
  TempDir dir;
  std::filesystem::create_directories(dir.file("sub/x.slt"));  // a folder is no match
  for (const char* f : {"sub/b.slt", "sub/A.SLT", "sub/c.txt"}) write_file(dir.file(f), kScript);
  const std::string sub = dir.file("sub/");
  // A name without wildcards passes through although no such file exists, and a pattern that
  // matches nothing stays as typed, so a later step can still name it.
  const std::vector<FileName> got =
      with_wildcards_expanded({FileName{"X", "x", false}, FileName{sub + "*.slt", sub + "*.slt", true},
                               FileName{sub + "*.none", sub + "*.none", true}});
  std::vector<std::string> typed;
  for (const FileName& n : got) typed.push_back(n.typed);
  EXPECT_EQ(typed, (std::vector<std::string>{"x", sub + "A.SLT", sub + "b.slt", sub + "*.none"}));
}

// The text written is not the formatter's here but one with a fault put in by hand: the output
// file of a classic run is replaced only when the tokens are the source's, and the message names
// the first line of the source whose token differs. (The settled form checks its own text.)
TEST(Files, AFileIsReplacedOnlyByTheSameScript) {
  // The source has four lines, with "a b;" on the third and the closing brace on the fourth. A
  // lost brace is therefore reported at 4, and so is a surplus token, which comes after the
  // source's last one.
  struct Case {
    const char* name;
    std::string written;
    long line;  // 0: the same script
  } cases[] = {
      {"the same tokens", "main()\n{\n    a b;\n}\n", 0},
      {"a word changed", "main()\n{\n    a c;\n}\n", 3},
      {"two words joined", "main()\n{\n    ab;\n}\n", 3},
      {"a brace lost at the end", "main()\n{\n    a b;\n", 4},
      {"a token more", "main()\n{\n    a b;\n}\n}\n", 4},
  };
  {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      TempDir dir;
      write_file(dir.file("A.SLT"), "main()\n{\na b;\n}\n");
      write_file(dir.file("OUT.SLT"), "old");
      Settings s = Settings{};
      s.confirm_overwrite = 0;
      Files files;
      DosReader in;
      DosWriter out;
      const FileName source{dir.file("A.SLT"), "a", true}, output{dir.file("OUT.SLT"), "out", true};
      files.open_files({source, output}, s, in, out);
      const unsigned char *begin, *end;
      // Reads the source to its end, as a run would, and drops the blocks; the text written comes
      // from the row.
      while (in.next_block(begin, end)) {
      }
      out.write(c.written);
      try {
        // The replacement is decided here. A normal return means the file now holds the new text
        // with CR-LF ends; a Fatal means the old file is still in place.
        files.finish(out);
        EXPECT_EQ(c.line, 0) << "replaced by another script";
        EXPECT_EQ(read_file(dir.file("OUT.SLT")), test::dos(c.written));
      } catch (const Fatal& f) {
        EXPECT_EQ(f.line, c.line) << f.phrase;
        EXPECT_EQ(f.phrase, msg::not_same_script_phrase(dir.file("OUT.SLT")));
        EXPECT_EQ(read_file(dir.file("OUT.SLT")), "old");
      }
    }
  }
}

// A batch goes on after a failed run; the files that run had open must not stay open, or a long
// batch runs out of file handles. Here the handles are few and most runs fail.
TEST(Files, BatchesLetGoOfTheFilesOfFailedRuns) {
  TempDir dir;
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(dir.path);
  std::vector<std::string> args = {"braxo", "--quiet", "--in-place"};
  for (int i = 0; i < 60; ++i) {
    write_file(dir.file("f" + std::to_string(i) + ".slt"), i % 10 == 9 ? kScript : "{\n");
    args.push_back("f" + std::to_string(i) + ".slt");
  }
  // Filled once args is complete, because a growing vector may move its strings and leave these
  // pointers dangling.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  rlimit old{};
  ::getrlimit(RLIMIT_NOFILE, &old);
  rlimit few = old;
  // Lowers the soft limit alone; with the hard limit unchanged, the old value can be set again
  // without privileges. The limit and the working folder belong to the whole test process, so both
  // are restored before anything is checked.
  few.rlim_cur = 24;
  ::setrlimit(RLIMIT_NOFILE, &few);
  testing::internal::CaptureStderr();
  braxo::Run run;
  const int status = run.execute(static_cast<int>(argv.size()), argv.data());
  const std::string err = testing::internal::GetCapturedStderr();
  ::setrlimit(RLIMIT_NOFILE, &old);
  std::filesystem::current_path(here);
  EXPECT_EQ(status, 4);
  EXPECT_EQ(err.find("Unable to open"), std::string::npos) << err.substr(0, 400);
  EXPECT_EQ(read_file(dir.file("f59.slt")), kFormatted) << "the last file is still formatted";
}

// A file redirected to standard input is read from where it stands, without a copy; a pipe is
// kept in a copy. Each way the modes read the same text, twice where they check it.
TEST(Files, StandardInputIsReadFromWhereItStands) {
  TempDir dir;
  const std::string first_line = "# (prints \"no\")\n";
  write_file(dir.file("in.slt"), first_line + kScript);
  const std::string braxo = std::filesystem::absolute(BRAXO_BINARY).string();
  // Returns the raw wait status and both streams as one string, so two ways of feeding the program
  // can be compared at once. Exit status 1 shows as 256 on Linux, success as 0.
  const auto run = [&](const std::string& how) {
    const std::string out = dir.file("out");
    const int status = std::system((how + " > '" + out + "' 2>&1").c_str());
    return std::to_string(status) + ":" + read_file(out);
  };
  const std::string in = "'" + dir.file("in.slt") + "'";
  for (const std::string mode : {"--settle", "--check -", "--diff -"}) {
    const std::string cmd = "'" + braxo + "' " + mode;
    const std::string piped = run("cat " + in + " | " + cmd);
    EXPECT_EQ(run(cmd + " < " + in), piped) << mode;
    // After a first line read by the shell, the rest is the script.
    write_file(dir.file("rest.slt"), kScript);
    // On a seekable file head leaves the offset just after the line it took, here at byte 16. The
    // program must start there and not at byte 0, and so give the same as for a file without that
    // line.
    EXPECT_EQ(run("{ head -n 1 >/dev/null; " + cmd + "; } < " + in),
              run(cmd + " < '" + dir.file("rest.slt") + "'"))
        << mode;
  }
  // The comparisons above would also hold if each way failed alike; this makes sure that the run
  // succeeds.
  EXPECT_EQ(run("'" + braxo + "' --settle < " + in).substr(0, 2), "0:");
}

}  // namespace
}  // namespace braxo
