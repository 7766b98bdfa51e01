/*
 * Checks the formatter's rules for single characters, such as blanks, colons, carets and line
 * ends, by formatting short statements inside a block and comparing the whole output.
 */
#include <gtest/gtest.h>

#include "support/harness.h"

namespace braxo {
namespace {

const Settings kB0 = Settings{.action_same_line = 0};

// A colon pairs with an open "?" first, so "lab:" after "a ? b;" is indented like a statement and
// not set at the margin as "done:" is. Indentation is compared byte for byte: the moved action has
// eight spaces, the braced body a tab.
TEST(CharacterRules, BlanksLabelsAndContinuations) {
  test::expect_formats_in_block({
      {"blanks collapse, bang gets its space", "  if(!x)   y  =  1 ;\n", "    if( !x) y = 1 ;\n"},
      {"label and semicolon", "done:;\nx;\n", "done:;\n    x;\n"},
      {"label, space, semicolon", "done: ;\n", "done: \n    ;\n"},
      {"equals at the line end is no continuation", "x =\n5;\n", "    x =\n    5;\n"},
      {"open conditional swallows a label", "x = a ? b;\nlab: y;\n", "    x = a ? b;\n    lab: y;\n"},
      {"caret hides a semicolon", "y = ^;z;\n", "    y = ^;z;\n"},
      {"blank line stays empty", "x;\n   \ny;\n", "    x;\n\n    y;\n"},
      {.name = "action moved with -B0",
       .input = "if (a) b = 1;\n",
       .expected = "    if (a)\n        b = 1;\n",
       .settings = kB0},
      {.name = "brace after a header stays with -B0",
       .input = "if (a) {\nb;\n}\n",
       .expected = "    if (a)\n    {\n\tb;\n    }\n",
       .settings = kB0},
      {.name = "digit after a header stays with -B0",
       .input = "if (a) 1;\n",
       .expected = "    if (a) 1;\n",
       .settings = kB0},
  });
}

}  // namespace
}  // namespace braxo
