#include <gtest/gtest.h>

#include <filesystem>

#include "support/harness.h"

namespace braxo {
namespace {

Settings with(int indent_size, int comment_column) {
  Settings s = Settings{};
  s.indent_size = static_cast<std::int16_t>(indent_size);
  s.comment_column = static_cast<std::int16_t>(comment_column);
  return s;
}

// An output line on its own, writing to a string, at an indentation level of the test's choice.
struct Line {
  explicit Line(const Settings& s = Settings{}) : settings(s) { out.attach_string(&sink); }
  void level(int n) {
    while (nest.indent_level() < n) nest.indent();
    while (nest.indent_level() > n) nest.outdent();
  }
  std::string pending() const {
    std::string t;
    for (int i = 0; i < writer.pending(); ++i) t += static_cast<char>(writer.pending_at(i));
    return t;
  }
  std::string written() {
    out.flush();
    return sink;
  }
  std::string sink;
  Settings settings;
  DosWriter out;
  Nesting nest;
  LineWriter writer{out, settings, nest};
};

TEST(LineWriter, IndentsWithTabsThenSpaces) {
  struct Case {
    int size, level;
    std::string_view expected;
    int column;
  } cases[] = {
      {4, 1, "    x", 5},
      {4, 2, "\tx", 9},
      {4, 3, "\t    x", 13},
      {3, 5, "\t       x", 16},
      {8, 9, "\t\t\t\t\t\t\t\t\tx", 73},
      {4, -1, "x", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << " level " << c.level);
    Line b(with(c.size, 41));
    b.level(c.level);
    b.writer.append_char('x');
    b.writer.emit_pending();
    EXPECT_EQ(b.written(), c.expected);
    EXPECT_EQ(b.writer.out_column(), c.column);
    EXPECT_GE(b.nest.indent_level(), 0) << "a negative level is reset when written";
  }
}

TEST(LineWriter, ContinuationLineGetsOneExtraStep) {
  struct Case {
    int level;
    std::string_view expected;
  } cases[] = {
      {2, "\t    x"}, {0, "x"},  // level 0 gets no extra spaces
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level);
    Line b;
    b.level(c.level);
    b.writer.continue_line();
    b.writer.append_char('x');
    b.writer.emit_pending();
    EXPECT_EQ(b.written(), c.expected);
    EXPECT_FALSE(b.writer.continues());
  }
}

TEST(LineWriter, EmptyEmitStartsTheLineWithoutIndentation) {
  Line b;
  b.level(1);
  b.writer.continue_line();
  b.writer.emit_pending();
  EXPECT_FALSE(b.writer.at_line_start());
  EXPECT_FALSE(b.writer.continues());
  b.writer.append_char('x');
  b.writer.emit_pending();
  EXPECT_EQ(b.written(), "x");
}

TEST(LineWriter, EndLineLeavesPendingTextForTheNextLine) {
  Line b;
  b.level(1);
  b.writer.append_char('x');
  b.writer.end_line();
  b.writer.emit_pending();
  EXPECT_EQ(b.written(), "\r\n    x");
}

TEST(LineWriter, PadsToTheCommentColumn) {
  struct Case {
    int column, from;
    std::string_view pad;
  } cases[] = {
      {41, 10, "\t\t\t\t"}, {41, 0, "\t\t\t\t\t"}, {41, 37, "\t"},    {41, 39, "\t"},
      {41, 40, ""},         {41, 41, ""},          {41, 45, ""},      {30, 10, "\t\t     "},
      {30, 26, "   "},      {5, 0, "    "},        {39, 33, "     "}, {0, 0, ""},
      {0, 10, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "comment column " << c.column << " from " << c.from);
    Line b(with(4, c.column));
    b.writer.advance_column(c.from);
    b.writer.pad_to_comment_column();
    EXPECT_EQ(b.pending(), c.pad);
  }
}

TEST(LineWriter, HoldsFiveHundredTwelveCharactersAndNoMore) {
  Line b;
  for (int i = 0; i < 512; ++i) b.writer.append_char('a');
  try {
    b.writer.append_char('b');
    FAIL() << "the 513th character must end the run";
  } catch (const Fatal& f) {
    EXPECT_EQ(f.status, 4);
    EXPECT_EQ(f.message, "\nDanger... Data written past end of buffer\n");
  }
  EXPECT_EQ(b.writer.pending(), 512);
  b.writer.emit_pending();
  EXPECT_EQ(b.written(), std::string(512, 'a'));
}

TEST(LineWriter, NulBytesPassThrough) {
  const std::string input("a\0b\n", 4);
  EXPECT_EQ(test::classic_run(input).out, std::string("a\0b\r\n", 5));
}

// A line wider than any 16-bit count (its text goes out at each comma) counts on: the comment
// after it is not padded, as after any line past the comment column.
TEST(LineWriter, ColumnsPastAnyWidthDoNotWrap) {
  for (const int n : {10000, 12000, 40000}) {
    SCOPED_TRACE(n);
    std::string input = "f(";
    for (int i = 0; i < n; ++i) input += "a, ";
    const test::Formatted r = test::classic_run(input + "// c\nb);\n");
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_TRUE(r.out.ends_with(" a, // c\r\nb);\r\n")) << r.out.substr(r.out.size() - 40);
  }
}

// Every tab written as the spaces to the column it reaches, line by line.
std::string expand_tabs(const std::string& text) {
  std::string out;
  int col = 0;
  for (const char c : text) {
    if (c == '\t') {
      do out += ' ';
      while (++col % 8 != 0);
    } else {
      out += c;
      col = c == '\n' ? 0 : col + 1;
    }
  }
  return out;
}

// With --spaces braxo writes no tab of its own, and every character stands in the column it
// stands in without: over the golden inputs, the scripts, the examples, a line whose literal
// holds a tab before a trailing comment, a comment on a line whose indentation is written
// after it, an indentation written inside a line, a line start met again inside a line (the
// brace after "do") and a comment that fills the line as far as the fill's tabs leave room (its
// spaces need more), under several indentation steps and comment columns.
TEST(LineWriter, SpacesOnlyReachTheColumnsTabsReach) {
  namespace fs = std::filesystem;
  std::vector<std::string> inputs = {"f()\n{\nif (a) {\nif (b) {\nx = \"a\tb\"; // c\n}\n}\n}\n",
                                     "main()\n{\n    total = a +   // first part\n        b;\n}\n",
                                     "f()\n{\nif (a) {\nwhile (b)  {x}// c\n}\n}\n",
                                     "main()\n{\nx; //" + std::string(490, 'c') + "\n}\n",
                                     "f()\n{\nif (a) {\nx; /(x)do{\ny;\n}\n}\n}\n"};
  const fs::path root = fs::path(BRAXO_GOLDEN_DIR).parent_path();
  for (const auto& e : fs::directory_iterator(BRAXO_GOLDEN_DIR)) {
    if (fs::is_regular_file(e.path() / "stdin"))
      inputs.push_back(test::read_file((e.path() / "stdin").string()));
  }
  for (const fs::path& dir : {root / "scripts", root.parent_path() / "examples"}) {
    for (const auto& e : fs::directory_iterator(dir)) {
      if (e.is_regular_file()) inputs.push_back(test::read_file(e.path().string()));
    }
  }
  for (const std::string& input : inputs) {
    for (const auto& [indent, column] : {std::pair{4, 41}, std::pair{3, 33}, std::pair{8, 0}}) {
      SCOPED_TRACE("-I" + std::to_string(indent) + " -C" + std::to_string(column) + "\n" +
                   input.substr(0, 60));
      Settings s = with(indent, column);
      const test::Formatted tabs = test::classic_run(input, s);
      s.spaces = true;
      const test::Formatted spaces = test::classic_run(input, s);
      ASSERT_EQ(spaces.status, tabs.status);
      EXPECT_EQ(expand_tabs(spaces.out), expand_tabs(tabs.out));
      // The only tabs left are those of literals and comments, which the text without --spaces
      // has too.
      EXPECT_LE(std::count(spaces.out.begin(), spaces.out.end(), '\t'),
                std::count(input.begin(), input.end(), '\t'));
    }
  }
}

}  // namespace
}  // namespace braxo
