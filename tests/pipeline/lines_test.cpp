// --lines: the settled form over some source lines only. The groups of lines that correspond,
// the edges of a range, and over every script and example: the tokens stay, all lines asked
// give the settled form, none gives the source.
#include "pipeline/lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "pipeline/format_text.h"
#include "pipeline/tokens.h"
#include "support/harness.h"

namespace braxo {
namespace {

using test::dos;

// The lines of a text, each with its line end.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
    lines.push_back(text.substr(at, end - at));
    at = end;
  }
  return lines;
}

std::string settled_of(const std::string& script) {
  const TextResult r = format_text(script, Settings{}, Form::kSettled);
  EXPECT_EQ(r.status, 0) << r.messages;
  return r.output;
}

TEST(Lines, OnlyTheGroupsOfTheLinesAskedAreFormatted) {
  const std::string script = dos("main()\n{\nint a=1;\nif (b) { c; }\nd=2;   // e\n}\n");
  const struct {
    std::vector<LineRange> ranges;
    std::string expected;
  } rows[] = {
      // Line 3 alone: its own line is formatted, the others stay.
      {{{3, 3}}, "main()\n{\n    int a           = 1;\nif (b) { c; }\nd=2;   // e\n}\n"},
      // Line 4 is split into four by the rules: all four come from it.
      {{{4, 4}}, "main()\n{\nint a=1;\n    if (b)\n    {\n\tc;\n    }\nd=2;   // e\n}\n"},
      // Lines 5 and 6, one range and two.
      {{{5, 6}}, "main()\n{\nint a=1;\nif (b) { c; }\n    d=2; \t\t\t\t// e\n}\n"},
      {{{3, 3}, {5, 5}}, "main()\n{\n    int a           = 1;\nif (b) { c; }\n    d=2; \t\t\t\t// e\n}\n"},
  };
  const std::string settled = settled_of(script);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.expected);
    EXPECT_EQ(merge_line_ranges(script, settled, row.ranges), dos(row.expected));
  }
}

// Lines whose tokens end up on one line are one group: asking for either takes both. (The
// classic rules end an output line at every input line end, so a settled text joins none; the
// merge holds for texts that do.) Blank lines go with the group before them.
TEST(Lines, LinesJoinedIntoOneAreOneGroup) {
  const std::string source = "a\nb\n\nc  d\n";
  const std::string joined = "a b\n\nc d\n";
  EXPECT_EQ(merge_line_ranges(source, joined, {{2, 2}}), "a b\n\nc  d\n");
  EXPECT_EQ(merge_line_ranges(source, joined, {{1, 1}}), "a b\n\nc  d\n");
  EXPECT_EQ(merge_line_ranges(source, joined, {{4, 4}}), "a\nb\n\nc d\n");
  EXPECT_EQ(merge_line_ranges(source, joined, {{3, 3}}), "a b\n\nc  d\n");  // the blank line's group
}

TEST(Lines, ARangeIsFromAToB) {
  LineRange r{};
  EXPECT_TRUE(parse_line_range("3:7", r));
  EXPECT_EQ(r.first, 3);
  EXPECT_EQ(r.last, 7);
  for (const char* bad : {"0:3", "5:4", "3", ":4", "3:", "a:b", "1:9999999999"}) {
    EXPECT_FALSE(parse_line_range(bad, r)) << bad;
  }
}

TEST(Lines, OverEveryScriptTheTokensStayAndTheEdgesAreTheWholeForms) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(BRAXO_GOLDEN_DIR).parent_path();
  int scripts = 0;
  for (const fs::path& dir : {root / "scripts", root.parent_path() / "examples"}) {
    for (const auto& e : fs::directory_iterator(dir)) {
      if (!e.is_regular_file()) continue;
      const std::string script = test::read_file(e.path().string());
      const TextResult r = format_text(script, Settings{}, Form::kSettled);
      if (r.status != 0) continue;
      ++scripts;
      SCOPED_TRACE(e.path().filename().string());
      const long lines = static_cast<long>(std::count(script.begin(), script.end(), '\n')) + 1;
      EXPECT_EQ(merge_line_ranges(script, r.output, {{1, lines}}), r.output);
      EXPECT_EQ(merge_line_ranges(script, r.output, {{lines + 1, lines + 1}}), script);
      for (long a = 1; a <= lines; a += 7) {
        SCOPED_TRACE("lines " + std::to_string(a) + ":" + std::to_string(a + 3));
        const std::string merged = merge_line_ranges(script, r.output, {{a, a + 3}});
        EXPECT_EQ(tokens(merged), tokens(script));
        // The source's lines before the range and after it, then a run of whole lines of the
        // settled form between them.
        const std::vector<std::string> in = split_lines(script), out = split_lines(r.output),
                                       got = split_lines(merged);
        std::size_t before = 0, after = 0;
        while (before < got.size() && before < in.size() && before + 1 < static_cast<std::size_t>(a) &&
               got[before] == in[before])
          ++before;
        while (after < got.size() - before &&
               after<in.size() - before&& static_cast<long>(in.size() - after)> a + 3 &&
               got[got.size() - 1 - after] == in[in.size() - 1 - after])
          ++after;
        const std::vector<std::string> middle(got.begin() + static_cast<std::ptrdiff_t>(before),
                                              got.end() - static_cast<std::ptrdiff_t>(after));
        EXPECT_NE(std::search(out.begin(), out.end(), middle.begin(), middle.end()), out.end())
            << "the lines between are the settled form's";
      }
    }
  }
  EXPECT_GT(scripts, 5);
}

TEST(ChangedLines, AreTheLinesThatDifferFromTheLinesTheyCameFrom) {
  struct {
    const char* what;
    std::string source, formatted;
    bool framed;
    std::vector<int> changed;
  } const cases[] = {
      {"settled already", "f()\n{\n    x;\n}\n", "f()\r\n{\r\n    x;\r\n}\r\n", false, {}},
      {"one line re-indented", "f()\n{\nx;\n}\n", "f()\n{\n    x;\n}\n", false, {3}},
      {"a line split", "f() { x; }\n", "f()\n{\n    x;\n}\n", false, {1, 2, 3, 4}},
      {"a blank line dropped in a group", "f()\n{\n    x;\n\n\n}\n", "f()\n{\n    x;\n\n}\n", false, {}},
      {"a literal across lines", "x = \"a\n  b\";\ny=1;\n", "x = \"a\n  b\";\n    y=1;\n", false, {3}},
      {"header and trailer", "f()\n{\nx;\n}\n", "HEADER\nf()\n{\n    x;\n}\nTRAILER\n", true, {1, 4, 6}},
      {"other tokens: a diff", "x;\ny;\n", "x;\nz;\n", false, {2}},
  };
  for (const auto& c : cases) EXPECT_EQ(changed_lines(c.source, c.formatted, c.framed), c.changed) << c.what;
}

// Over every script, a line not marked is a line of the source, and the marks are in order.
TEST(ChangedLines, LeaveUnmarkedOnlyLinesOfTheSource) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(BRAXO_GOLDEN_DIR).parent_path();
  for (const fs::path& dir : {root / "scripts", root.parent_path() / "examples"}) {
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string script = test::read_file(e.path().string());
      for (const bool framed : {false, true}) {
        Settings s;
        s.header_trailer = framed ? 1 : 0;
        const TextResult r = format_text(script, s, Form::kSettled);
        if (r.status != 0) continue;
        SCOPED_TRACE(e.path().filename().string() + (framed ? " -H1" : ""));
        const std::vector<int> marked = changed_lines(script, r.output, framed);
        EXPECT_TRUE(std::is_sorted(marked.begin(), marked.end()));
        const auto bare = [](std::vector<std::string> lines) {
          for (std::string& l : lines) {
            while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
          }
          return lines;
        };
        const std::vector<std::string> in = bare(split_lines(script)), out = bare(split_lines(r.output));
        for (std::size_t n = 1; n <= out.size(); ++n) {
          if (std::binary_search(marked.begin(), marked.end(), static_cast<int>(n))) continue;
          EXPECT_NE(std::find(in.begin(), in.end(), out[n - 1]), in.end())
              << "line " << n << ": " << out[n - 1];
        }
      }
    }
  }
}

}  // namespace
}  // namespace braxo
