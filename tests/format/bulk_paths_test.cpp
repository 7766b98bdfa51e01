// The main loop and the literal, comment and header readers take runs of bytes straight from the
// input block. Whatever the block boundaries and whether those bulk paths run at all, a script
// must come out the same: every byte through next_char, the input whole, is the reference.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "support/harness.h"

namespace braxo {
namespace {

namespace fs = std::filesystem;

test::Formatted format_in_windows(const std::string& input, const Settings& s, std::size_t window,
                                  bool bulk) {
  std::string sink;
  Formatter f(s);
  f.use_bulk_paths(bulk);
  f.in.attach_memory(input.data(), input.size(), window);
  f.out.attach_string(&sink);
  test::Formatted r;
  try {
    f.run();
  } catch (const Fatal& fatal) {
    r.status = fatal.status;
    // The phrase and the line where the run stopped too: they count lines across blocks.
    r.message = fatal.message + " | " + fatal.phrase + " | line " + std::to_string(fatal.line);
  }
  f.out.flush_quietly();
  r.out = sink;
  return r;
}

std::vector<std::string> inputs() {
  std::vector<std::string> all;
  const fs::path tests = fs::path(BRAXO_GOLDEN_DIR).parent_path();
  for (const auto& e : fs::directory_iterator(tests / "golden")) {
    if (fs::exists(e.path() / "stdin")) all.push_back(test::read_file((e.path() / "stdin").string()));
  }
  for (const fs::path& dir :
       {tests / "scripts", tests.parent_path() / "examples", tests.parent_path() / "fuzz/regressions"}) {
    for (const auto& e : fs::directory_iterator(dir)) {
      if (e.is_regular_file()) all.push_back(test::read_file(e.path().string()));
    }
  }
  return all;
}

// Scripts made of the pieces the rules care about, in a fixed pseudo-random order: runs of
// letters before line ends, blanks and tabs in every place, literals with carets, comments,
// headers, CR-LF and a Ctrl-Z now and then.
std::vector<std::string> token_soups() {
  static const char* const pieces[] = {
      "abc",
      "x",
      "int ",
      "str ",
      " ",
      "  ",
      "\t",
      "\n",
      "\r\n",
      "\n\n",
      ";",
      ",",
      "(",
      ")",
      "{",
      "}",
      "=",
      "==",
      "!",
      "!=",
      "<=",
      "^",
      "^\"",
      ":",
      "?",
      "\"a b\"",
      "\"^\"x\"",
      "'c'",
      "\"^^\"",
      "// c d\n",
      "/",
      "/*",
      "*/",
      "if (",
      "else ",
      "do ",
      "for (i = 0; i < n; i = i + 1)",
      "while (",
      "case 1:",
      "default:",
      "switch (k) ",
      "lab:",
      "\"two\nlines\"",
      "\x1a",
      "+",
      "-",
      "12",
  };
  std::vector<std::string> soups;
  std::uint32_t seed = 12345;
  for (int n = 0; n < 400; ++n) {
    std::string soup;
    const int length = 5 + n % 60;
    for (int i = 0; i < length; ++i) {
      seed = seed * 1664525u + 1013904223u;
      const std::size_t k = (seed >> 8) % std::size(pieces);
      // A Ctrl-Z ends the input: keep it rare.
      if (pieces[k][0] == '\x1a' && n % 7 != 0) continue;
      soup += pieces[k];
    }
    soups.push_back(soup);
  }
  return soups;
}

TEST(BulkPaths, GiveWhatOneByteAtATimeGivesInAnyWindows) {
  const Settings sets[] = {
      Settings{},
      Settings{.action_same_line = 0, .comment_column = 33, .indent_size = 2, .brace_style = 0},
      Settings{.comment_column = 0, .header_trailer = 1, .indent_size = 8},
  };
  const std::size_t windows[] = {1, 2, 3, 7, SIZE_MAX};
  int compared = 0;
  std::vector<std::string> all = inputs();
  for (std::string& soup : token_soups()) all.push_back(std::move(soup));
  for (const std::string& input : all) {
    for (const Settings& s : sets) {
      const test::Formatted reference = format_in_windows(input, s, SIZE_MAX, false);
      for (const std::size_t w : windows) {
        for (const bool bulk : {false, true}) {
          const test::Formatted r = format_in_windows(input, s, w, bulk);
          SCOPED_TRACE(testing::Message() << "window " << w << (bulk ? ", bulk paths" : ", byte by byte")
                                          << ", input: " << input.substr(0, 60));
          ASSERT_EQ(r.status, reference.status);
          ASSERT_EQ(r.message, reference.message);
          ASSERT_EQ(r.out, reference.out);
          ++compared;
        }
      }
    }
  }
  EXPECT_GT(compared, 10000);
}

}  // namespace
}  // namespace braxo
