#include "pipeline/diff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace braxo {
namespace {

struct ChangedCase {
  const char* what;
  std::string before, after;
  std::vector<int> changed;
};

TEST(AddedLines, AreTheLinesAShortestEditAdds) {
  const ChangedCase cases[] = {
      {"the same text", "a\nb\n", "a\nb\n", {}},
      {"only the line ends", "a\nb\n", "a\r\nb\r\n", {}},
      {"no last line end", "a\nb", "a\r\nb\r\n", {}},
      {"one line re-spaced", "a\nx=1;\nc\n", "a\nx = 1;\nc\n", {2}},
      {"a line split", "if(a) b();\nc\n", "if (a)\n    b();\nc\n", {1, 2}},
      {"lines joined", "a\n{\n\nb\n", "a {\nb\n", {1}},
      {"trailing blanks dropped", "a  \nb\n", "a\nb\n", {1}},
      {"from nothing", "", "a\nb\n", {1, 2}},
      {"to nothing", "a\n", "", {}},
  };
  for (const ChangedCase& c : cases) {
    EXPECT_EQ(added_lines(c.before, c.after), c.changed) << c.what;
  }
}

}  // namespace
}  // namespace braxo
