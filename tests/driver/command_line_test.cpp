#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fatal.h"

namespace braxo {
namespace {

struct Sorted {
  Mode mode;
  std::vector<std::string> classic;  // the option strings for the classic scan
  std::vector<std::string> names;    // file names, host paths marked with a leading '@'
  bool settle = false;               // the settled form is written
};

Sorted sort(std::vector<std::string> args) {
  std::vector<char*> argv = {const_cast<char*>("braxo")};
  for (std::string& a : args) argv.push_back(a.data());
  const CommandLine cl = read_command_line(static_cast<int>(argv.size()), argv.data());
  Sorted s{cl.mode, {}, {}, cl.settle};
  for (const char* o : cl.options) s.classic.emplace_back(o);
  for (const OptionWord& w : cl.modern_options) s.classic.push_back(w.typed);
  for (const FileName& n : cl.names) s.names.push_back((n.host ? "@" : "") + n.text);
  return s;
}

TEST(CommandLine, ASlashStartsAnOptionUnlessTheArgumentIsAHostPath) {
  using V = std::vector<std::string>;
  struct Case {
    std::string arg;
    V classic, names;
  } cases[] = {
      {"/I2", {"/I2"}, {}},
      {"/i2c33", {"/i2c33"}, {}},
      {"/", {"/"}, {}},
      {"/x", {"/x"}, {}},  // one slash: an unknown flag, as ever
      {"-I2/C33", {"-I2/C33"}, {}},
      {"/home/me/login.slt", {}, {"@/home/me/login.slt"}},
      {"/I2/C33", {}, {"@/I2/C33"}},  // no valid option string, and a second slash
      {"Scripts\\Login", {}, {"SCRIPTS\\LOGIN"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    const Sorted s = sort({c.arg});
    EXPECT_EQ(s.mode, Mode::kClassic);
    EXPECT_EQ(s.classic, c.classic);
    EXPECT_EQ(s.names, c.names);
  }
}

TEST(CommandLine, LongOptionsChooseTheModeAndWhatNamesFiles) {
  Sorted s = sort({"-I2", "--", "-x", "/tmp/a.slt", "b"});
  EXPECT_EQ(s.classic, std::vector<std::string>{"-I2"});
  EXPECT_EQ(s.names, (std::vector<std::string>{"-X", "@/tmp/a.slt", "B"}));

  EXPECT_EQ(sort({"--in-place", "a"}).mode, Mode::kInPlace);
  EXPECT_EQ(sort({"--diff", "a"}).mode, Mode::kDiff);
  EXPECT_EQ(sort({"x", "--help"}).mode, Mode::kHelp);
  EXPECT_EQ(sort({"--version"}).mode, Mode::kVersion);
}

TEST(CommandLine, TheModernModesTakeOptionsAnywhereUntilTheDoubleDash) {
  for (const char* mode : {"--check", "--in-place", "--diff", "--settle"}) {
    SCOPED_TRACE(mode);
    const Sorted s = sort({"a", "-C33", mode, "b", "--quiet", "/I2", "/tmp/c", "-x", "--", "-I3"});
    EXPECT_EQ(s.classic, (std::vector<std::string>{"-C33", "/I2"}));
    EXPECT_EQ(s.names, (std::vector<std::string>{"A", "B", "@/tmp/c", "-X", "-I3"}));
  }
  // Long settings take their value after "=" or as the next argument.
  EXPECT_EQ(sort({"--check", "a", "--indent", "2", "--braces=as-typed", "--header"}).classic,
            (std::vector<std::string>{"--indent=2", "--braces=as-typed", "--header"}));
  // After "--" a mode's name is a file name and makes no mode.
  const Sorted s = sort({"a", "-I2", "--", "--check"});
  EXPECT_EQ(s.mode, Mode::kClassic);
  EXPECT_EQ(s.names, (std::vector<std::string>{"A", "--CHECK"}));
}

// A modern command line says what is wrong in one line, and names the long option meant.
TEST(CommandLine, AModernUsageErrorIsOneLine) {
  const struct {
    std::vector<std::string> args;
    const char* phrase;
  } rows[] = {
      {{"--check", "a", "--setle"}, "unknown option --setle (did you mean --settle?); see braxo --help"},
      {{"--diff", "--indnet=3", "a"}, "unknown option --indnet (did you mean --indent?); see braxo --help"},
      {{"--check", "--comment", "a"},
       "unknown option --comment (did you mean --comment-column?); see braxo --help"},
      {{"--check", "--zzzzzz", "a"}, "unknown option --zzzzzz; see braxo --help"},
      {{"--settle", "--stdin-name"},
       "--stdin-name needs a value: the name standard input goes by; see braxo --help"},
      {{"--check", "a", "--indent"}, "--indent needs a value; see braxo --help"},
      {{"--check", "a", "--header=1"}, "--header takes no value; see braxo --help"},
      // The classic command line took no argument that begins with "--": without a mode too.
      {{"--chek", "x.slt"}, "unknown option --chek (did you mean --check?); see braxo --help"},
      {{"--setle", "x.slt"}, "unknown option --setle (did you mean --settle?); see braxo --help"},
      {{"-I2", "--word"}, "unknown option --word; see braxo --help"},
      {{"--stdin-name"}, "--stdin-name needs a value: the name standard input goes by; see braxo --help"},
      {{"x.slt", "--indent"}, "--indent needs a value; see braxo --help"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.phrase);
    try {
      sort(row.args);
      ADD_FAILURE() << "a usage error";
    } catch (const Fatal& f) {
      EXPECT_EQ(f.status, 3);
      EXPECT_EQ(f.message, "");
      EXPECT_EQ(f.phrase, row.phrase);
      EXPECT_EQ(f.about, kOwnLine);
    }
  }
}

// Without a mode, a long option only the modern modes take means --settle; --spaces, --quiet
// and --stdin-name keep the classic run they always had.
TEST(CommandLine, LongOptionsWithoutAModeAreModern) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--indent=2", "x.slt"},
                                             {"x.slt", "--braces", "as-typed"},
                                             {"--lines", "1:2", "x.slt"},
                                             {"--no-config", "x.slt"}}) {
    SCOPED_TRACE(args[0]);
    const Sorted s = sort(args);
    EXPECT_EQ(s.mode, Mode::kClassic);
    EXPECT_TRUE(s.settle);
  }
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--spaces", "x.slt"}, {"--quiet", "-I2"}, {"--stdin-name", "a.slt"}}) {
    SCOPED_TRACE(args[0]);
    EXPECT_FALSE(sort(args).settle);
  }
}

}  // namespace
}  // namespace braxo
