// The configuration file: found from a script's folder upward, overridden by the command line,
// named or turned off, and refused with the line of what is wrong.
#include "settings/config.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/harness.h"

namespace braxo {
namespace {

using test::TempDir;
using test::write_file;

const char kScript[] = "main()\n{\nx; // c\n}\n";

// The indentation and comment column a run gives the script, as --print-config tells them.
std::string settings_line(const test::Process& p) {
  std::string out;
  for (const char* key : {"indent = ", "comment-column = ", "spaces = "}) {
    const std::size_t at = p.out.find(std::string("\n") + key);
    if (at != std::string::npos)
      out += p.out.substr(at + 1, p.out.find(' ', p.out.find("= ", at) + 2) - at - 1) + ";";
  }
  return out;
}

TEST(Config, IsFoundFromTheScriptsFolderUpwardAndTheCommandLineWins) {
  TempDir dir;
  std::filesystem::create_directories(dir.file("top/mid/low"));
  write_file(dir.file("top/braxo.toml"), "indent = 2\ncomment-column = 33\n");
  write_file(dir.file("top/mid/.braxo.toml"), "indent = 3\n");
  write_file(dir.file("top/mid/low/a.slt"), kScript);
  write_file(dir.file("top/b.slt"), kScript);
  write_file(dir.file("c.slt"), kScript);
  write_file(dir.file("extra.toml"), "spaces = true\n");
  std::filesystem::create_directory_symlink(dir.file("top/mid/low"), dir.file("link"));
  const struct {
    std::vector<std::string> args;
    const char* expected;
    std::string cwd = ".";
  } rows[] = {
      // The search starts at the folder that holds the script, however its name is spelled.
      {{"../../../c.slt"}, "indent = 4;comment-column = 41;spaces = false;", "top/mid/low"},
      {{dir.file("c.slt")}, "indent = 4;comment-column = 41;spaces = false;", "top/mid/low"},
      {{dir.file("top/mid/low/../../b.slt")}, "indent = 2;comment-column = 33;spaces = false;", "top"},
      {{"../../../c.slt"}, "indent = 4;comment-column = 41;spaces = false;", "link"},
      {{"../../b.slt"}, "indent = 2;comment-column = 33;spaces = false;", "link"},
      {{"top/mid/low/a.slt"}, "indent = 3;comment-column = 41;spaces = false;"},  // the nearest file alone
      {{"top/b.slt"}, "indent = 2;comment-column = 33;spaces = false;"},
      {{"c.slt"}, "indent = 4;comment-column = 41;spaces = false;"},  // none above
      {{"top/b.slt", "-I5"}, "indent = 5;comment-column = 33;spaces = false;"},
      {{"top/b.slt", "--indent", "6"}, "indent = 6;comment-column = 33;spaces = false;"},
      {{"top/b.slt", "--no-config"}, "indent = 4;comment-column = 41;spaces = false;"},
      {{"top/b.slt", "--config", "extra.toml"}, "indent = 4;comment-column = 41;spaces = true;"},
  };
  for (const auto& row : rows) {
    std::vector<std::string> args = {"--print-config"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    SCOPED_TRACE(testing::PrintToString(args));
    const test::Process p = test::run_braxo(args, "", dir.file(row.cwd));
    EXPECT_EQ(p.status, 0) << p.err;
    EXPECT_EQ(settings_line(p), row.expected) << p.out;
  }
  // The modes format with it: the comment goes to column 33, the body two in.
  const test::Process p = test::run_braxo({"--settle", "top/b.slt"}, "", dir.path);
  EXPECT_EQ(p.out, "main()\r\n{\r\n  x; \t\t\t\t// c\r\n}\r\n");
  // Standard input takes the folder of --stdin-name's name.
  EXPECT_EQ(test::run_braxo({"--settle", "--stdin-name", "top/x.slt"}, kScript, dir.path).out, p.out);
  // The classic command line reads none.
  EXPECT_EQ(test::run_braxo({"top/b.slt"}, "", dir.path).out.find("\r\n  x;"), std::string::npos);
}

TEST(Config, AWrongFileIsRefusedWithItsLineAndNothingIsWritten) {
  const struct {
    const char* toml;
    const char* message;
  } rows[] = {
      {"indent = 2\nindent = 3\n", "braxo.toml:2: "},  // TOML's own error: a key twice
      {"\n\nindnt = 2\n", "braxo.toml:3: unknown key indnt (did you mean indent?)\n"},
      {"indent = 9\n", "braxo.toml:1: indent = 9: the indentation step is 1 to 8\n"},
      {"comment-column = \"41\"\n",
       "braxo.toml:1: comment-column is a number: the comment column is 0 (none) to 72\n"},
      {"spaces = 1\n", "braxo.toml:1: spaces is true or false\n"},
      // A word TOML cannot read says how to quote it; a mode is no setting.
      {"indent = 2\nbraces = as-typed  # as I type\n",
       "braxo.toml:2: Error while parsing value: could not determine value type (a word is quoted: braces = "
       "\"as-typed\")\n"},
      {"lines = \"3:4\"\n",
       "braxo.toml:1: lines is an option of the command line (--lines), not a setting of braxo.toml\n"},
      {"braces = \"yes\"\n",
       "braxo.toml:1: braces: the braces after else, do and switch are as-typed or own-line\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.toml);
    TempDir dir;
    write_file(dir.file("braxo.toml"), row.toml);
    write_file(dir.file("a.slt"), kScript);
    const test::Process p = test::run_braxo({"--in-place", "a.slt"}, "", dir.path);
    EXPECT_EQ(p.status, 3);
    EXPECT_EQ(p.err.rfind("braxo: " + dir.path + "/" + row.message, 0), 0u) << p.err;
    EXPECT_EQ(test::read_file(dir.file("a.slt")), kScript);
  }
}

// A repository that keeps LF line ends keeps them: the settled form takes the file's own.
// --print-config names every setting, with where its value comes from.
TEST(Config, PrintConfigListsEverySettingAndWhereItComesFrom) {
  TempDir dir;
  write_file(dir.file("braxo.toml"), "line-ends = \"keep\"\nspaces = true\n");
  write_file(dir.file("a.slt"), kScript);
  const test::Process p =
      test::run_braxo({"--print-config", "-I2", "--braces=as-typed", "a.slt"}, "", dir.path);
  EXPECT_EQ(p.status, 0) << p.err;
  const std::string toml = std::filesystem::canonical(dir.path).string() + "/braxo.toml";
  for (const std::string& line :
       {std::string("indent = 2                  # command line: -I2"),
        std::string("comment-column = 41         # default"),
        std::string("header = false              # default"),
        std::string("braces = \"as-typed\"         # command line: --braces=as-typed"),
        std::string("action = \"same-line\"        # default"),
        "line-ends = \"keep\"          # " + toml + ":1", "spaces = true               # " + toml + ":2"}) {
    EXPECT_NE(p.out.find("\n" + line + "\n"), std::string::npos) << line << "\n" << p.out;
  }
}

TEST(Config, LineEndsKeepLeavesAnLfScriptLf) {
  TempDir dir;
  write_file(dir.file("braxo.toml"), "line-ends = \"keep\"\n");
  write_file(dir.file("a.slt"), "main()\n{\nx;\n}\n");
  write_file(dir.file("b.slt"), "main()\r\n{\r\nx;\r\n}\r\n");
  EXPECT_EQ(test::run_braxo({"--in-place", "--quiet", "a.slt", "b.slt"}, "", dir.path).status, 0);
  EXPECT_EQ(test::read_file(dir.file("a.slt")), "main()\n{\n    x;\n}\n");
  EXPECT_EQ(test::read_file(dir.file("b.slt")), "main()\r\n{\r\n    x;\r\n}\r\n");
  EXPECT_EQ(test::run_braxo({"--check", "a.slt", "b.slt"}, "", dir.path).status, 0);
  // Without it the settled form is DOS text.
  const test::Process p = test::run_braxo({"--check", "--no-config", "a.slt", "b.slt"}, "", dir.path);
  EXPECT_EQ(p.status, 1);
  EXPECT_EQ(p.err, "a.slt: not formatted\n");
}

}  // namespace
}  // namespace braxo
