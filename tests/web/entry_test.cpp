// The page's entry: the program's bytes on the golden cases that take only options and
// standard input, the words it refuses, and the line it hands the page.
#include "web/entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/harness.h"

namespace braxo {
namespace {

namespace fs = std::filesystem;
using test::read_file;

std::string optional_file(const fs::path& p, std::string fallback) {
  return fs::exists(p) ? read_file(p.string()) : fallback;
}

// The case's arguments as the page's words, or nothing when one of them names a file (the
// page has none) or holds a blank.
bool page_words(const fs::path& dir, std::string& words) {
  if (fs::exists(dir / "setup") || fs::exists(dir / "windows-only")) return false;
  const std::string args = optional_file(dir / "args", "");
  words.clear();
  bool value_next = false;
  std::size_t start = 0;
  for (bool first = true; start < args.size(); first = false) {
    std::size_t end = args.find('\n', start);
    if (end == std::string::npos) end = args.size();
    const std::string arg = args.substr(start, end - start);
    start = end + 1;
    if (arg.empty() || arg.find_first_of(" \t") != std::string::npos) return false;
    if (first && arg[0] == '?') {  // help: the rest is never read
      words = arg;
      return true;
    }
    if (!value_next && arg[0] != '-' && arg[0] != '/') return false;
    if (arg == "--check" || arg == "--in-place" || arg == "--diff") return false;  // modes on files
    value_next = arg == "--stdin-name";
    words += (words.empty() ? "" : " ") + arg;
  }
  return true;
}

TEST(WebEntry, GivesTheProgramsBytesOnEveryCaseOfOptionsAndStandardInput) {
  int cases = 0;
  for (const auto& e : fs::directory_iterator(BRAXO_GOLDEN_DIR)) {
    std::string words;
    if (!e.is_directory() || !page_words(e.path(), words)) continue;
    SCOPED_TRACE(e.path().filename().string() + ": braxo " + words);
    ++cases;
    const web::Result r = web::format(optional_file(e.path() / "stdin", ""), words);
    EXPECT_EQ(r.status, std::stoi(optional_file(e.path() / "status", "0")));
    EXPECT_EQ(r.output, read_file((e.path() / "stdout").string()));
    if (fs::exists(e.path() / "stderr")) {
      EXPECT_EQ(r.messages, read_file((e.path() / "stderr").string()));
    }
  }
  EXPECT_GT(cases, 40);  // the cases are found at all
}

TEST(WebEntry, RefusesWordsThatNameFiles) {
  const struct {
    const char* words;
    const char* named;
  } rows[] = {
      {"login", "login"},  // named as typed, not as the classic scan upper-cases it
      {"-I2 a.slt b.slt", "a.slt"}, {"--check x", "--check"}, {"--in-place --quiet x", "--in-place"},
      {"--diff x", "--diff"},       {"-- -I2", "-I2"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.words);
    const web::Result r = web::format("x;\n", row.words);
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.messages, std::string("braxo: ") + row.named +
                              ": the page formats the script in its editor and takes options only\n");
  }
}

TEST(WebEntry, HandsOverTheLineOfAFailureAndStartsAfreshEachRun) {
  const web::Result bad = web::format("f()\n{\nx;\n\n", "--quiet");
  EXPECT_EQ(bad.status, 4);
  EXPECT_EQ(bad.line, 4);
  EXPECT_NE(bad.messages.find("braxo: <stdin>:4: "), std::string::npos) << bad.messages;

  // A modern run says it in braxo's line alone, as the command line does; --verbose adds the
  // classic lines.
  EXPECT_EQ(
      web::format("f()\n{\nx;\n\n", "--settle").messages,
      "braxo: <stdin>:4: unbalanced braces or parentheses at the end (the last open brace is on line 2)\n");
  EXPECT_NE(web::format("f()\n{\nx;\n\n", "--settle --verbose").messages.find("Input file ends prematurely"),
            std::string::npos);

  const web::Result good = web::format("f(){x;}\n", "--quiet -I2");
  EXPECT_EQ(good.status, 0);
  EXPECT_EQ(good.line, 0);
  EXPECT_EQ(good.messages, "");
  EXPECT_EQ(good.output, "f()\r\n{\r\n  x;\r\n}\r\n");
  // All four lines came from the one line typed.
  EXPECT_EQ(good.changed, (std::vector<int>{1, 2, 3, 4}));
}

// The page marks the output's lines that differ from the script, whatever their line ends.
TEST(WebEntry, NamesTheOutputsChangedLines) {
  EXPECT_EQ(web::format("f()\n{\nx=1;\n}\n", "--settle").changed, (std::vector<int>{3}));
  EXPECT_EQ(web::format("f()\r\n{\r\n    x;\r\n}\r\n", "--settle").changed, std::vector<int>{});
  EXPECT_EQ(web::format("f()\n{\nx;\n\n", "--settle").changed, std::vector<int>{});  // refused: no output
}

}  // namespace
}  // namespace braxo

namespace braxo {
namespace {

// The page formats some lines only, as the command line does.
TEST(WebEntry, FormatsTheLinesAskedOnly) {
  const std::string dir = std::string(BRAXO_GOLDEN_DIR) + "/modern-lines-format-those-lines-only";
  const web::Result r = web::format(test::read_file(dir + "/stdin"), "--settle --lines 4:4 --lines=6:6");
  EXPECT_EQ(r.status, 0) << r.messages;
  EXPECT_EQ(r.output, test::read_file(dir + "/stdout"));
  EXPECT_EQ(web::format("x;\r\n", "--settle -H1 --lines 1:1").status, 3);
}

}  // namespace
}  // namespace braxo
