/*
 * Checks how deep the formatter indents bodies, else branches, do, switch and case, and what it
 * does when nesting goes past its limits. The layout tables run inside an enclosing block, so
 * their expected text starts at column 4 although the input has no indentation. The limit tests
 * call classic_run on bare input instead, since there the depth must be counted from zero and the
 * status and message matter.
 */
#include <gtest/gtest.h>

#include "support/harness.h"

namespace braxo {
namespace {

using test::dos;

// Brace style 1 is what the rows without settings get, so only the rows for style 0 carry this.
const Settings kP0 = Settings{.brace_style = 0};

TEST(Nesting, BracesAndBracelessBodies) {
  // One step is 4 columns, and 8 columns are written as a tab: a body under a header at column 4
  // shows as a tab, the next level as a tab and four spaces. A finished body ends the braceless
  // headers above it together, so y returns to column 4 from two levels down.
  test::expect_formats_in_block({
      {"brace on the header's line", "if (a) {\nx;\n}\n", "    if (a)\n    {\n\tx;\n    }\n"},
      {"brace on its own line", "if (a)\n{\nx;\n}\n", "    if (a)\n    {\n\tx;\n    }\n"},
      {"one body statement", "if (a)\nx;\ny;\n", "    if (a)\n\tx;\n    y;\n"},
      {"nested headers end together", "if (a)\nif (b)\nx;\ny;\n", "    if (a)\n\tif (b)\n\t    x;\n    y;\n"},
      {"for body", "for (i = 0; i < 3; i = i + 1)\nx;\ny;\n",
       "    for (i = 0; i < 3; i = i + 1)\n\tx;\n    y;\n"},
      {"for with a brace", "for (i = 0; i < 3; i = i + 1)\n{\nx;\n}\n",
       "    for (i = 0; i < 3; i = i + 1)\n    {\n\tx;\n    }\n"},
      {"semicolon after a brace", "{\nx;\n};\n", "    {\n\tx;\n    };\n"},
      {"text after a brace", "{\n} x;\n", "    {\n    } \n    x;\n"},
      {"statement without semicolon before a brace", "{\nx }\n", "    {\n\tx     }\n"},
  });
}

// An else takes the column of the if it belongs to, not that of the statement before it: after "if
// (a)", "if (b)", "x;" it stands at column 8 with the inner if, and its body at 12. In style 0
// "else{" is kept as one piece and lands at column 4 in the same nesting.
TEST(Nesting, ElseGoesWithItsIf) {
  test::expect_formats_in_block({
      {"else with the inner if", "if (a)\nif (b)\nx;\nelse\ny;\nz;\n",
       "    if (a)\n\tif (b)\n\t    x;\n\telse\n\t    y;\n    z;\n"},
      {"else after a braced body", "if (a)\nif (b)\n{\nx;\n}\nelse\nz;\ny;\n",
       "    if (a)\n\tif (b)\n\t{\n\t    x;\n\t}\n\telse\n\t    z;\n    y;\n"},
      {"else brace, brace style 1", "while (a)\nif (b)\nx;\nelse{\ny;\n}\nz;\n",
       "    while (a)\n\tif (b)\n\t    x;\n\telse\n\t{\n\t    y;\n\t}\n    z;\n"},
      {.name = "else brace, brace style 0",
       .input = "while (a)\nif (b)\nx;\nelse{\ny;\n}\nz;\n",
       .expected = "    while (a)\n\tif (b)\n\t    x;\n    else{\n\ty;\n    }\n    z;\n",
       .settings = kP0},
      {"else and a comment: no body level", "if (a)\nx;\nelse // c\ny;\n",
       "    if (a)\n\tx;\n    else \t\t\t\t// c\n    y;\n"},
      {"else restored on the same line", "if (a) { b(); } else c();\n",
       "    if (a)\n    { \n\tb(); \n    } \n    else c();\n"},
  });
}

// In style 0 only "do{" without a space stays together; "do {" is split as in style 1. A case
// label lines up with the switch's brace, and a statement behind it moves to its own line one step
// deeper.
TEST(Nesting, DoAndSwitch) {
  test::expect_formats_in_block({
      {"do brace, brace style 1", "do{\nx;\n}\n", "    do\n    {\n\tx;\n    }\n"},
      {.name = "do brace, brace style 0",
       .input = "do{\nx;\n}\n",
       .expected = "    do{\n\tx;\n    }\n",
       .settings = kP0},
      {.name = "do space brace, brace style 0",
       .input = "do {\nx;\n}\n",
       .expected = "    do\n    {\n\tx;\n    }\n",
       .settings = kP0},
      {"do alone, brace style 1", "do\nx();\n", "    do\n    x();\n"},
      {.name = "do alone, brace style 0: a continuation",
       .input = "do\nx();\n",
       .expected = "    do\n        x();\n",
       .settings = kP0},
      {"text after do keeps a space", "do x = 1;\nwhile (a);\n", "    do x = 1;\n    while (a);\n"},
      {"do and a comment", "do // c\nx;\n", "    do\t\t\t\t\t// c\n    x;\n"},
      {"do and a slash", "do /x;\n", "    do /x;\n"},
      {"do text ending in a slash, then a comment", "do/ // c\nx;\n", "    do/ \t\t\t\t// c\n    x;\n"},
      {"case label on its line", "switch (k) {\ncase 1: x();\n}\n",
       "    switch (k)\n    {\n    case 1: \n\tx();\n    }\n"},
  });
}

TEST(Nesting, LimitsEndTheRunWithTheirLine) {
  struct Limit {
    std::string_view name;
    std::string input, message;
  } cases[] = {
      {"eleventh open brace", "", "\nMore than 10 open braces at input line 11. Cannot continue!\n"},
      {"eleventh held if", "",
       "\nMore than 10 held \"if\" statements at one brace depth at input line 11. Cannot continue!\n"},
      {"eleventh control level", "", "\nMore than 10 control levels at input line 30. Cannot continue!\n"},
      {"closing brace with none open", "x;\n}\n",
       "\nA closing brace without an open brace at input line 2. Cannot continue!\n"},
  };
  for (int i = 0; i < 11; ++i) cases[0].input += "{\n";
  for (int i = 0; i < 11; ++i) cases[1].input += "if (a)\n";
  // Ten rounds of three lines make 30, the line in the message. They open only ten braces, which
  // the brace limit still allows, so the limit on control levels is the one that is hit.
  for (int i = 0; i < 10; ++i) cases[2].input += "for (;;)\nfor (;;)\n{\n";
  for (const Limit& c : cases) {
    SCOPED_TRACE(c.name);
    const test::Formatted r = test::classic_run(c.input);
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.message, c.message);
  }
}

// Ten held ifs are the most that the limit allows; the eleventh is refused above. The run must go
// on normally and indent the else's body by one step.
TEST(Nesting, ElseWithTenHeldIfsReadsAnEmptySlot) {
  std::string input, expected;
  for (int i = 0; i < 10; ++i) input += "if (a)\n";
  // Has to come before the else is added to the input, because the expected text starts as a copy
  // of the ten if lines, which come out unchanged.
  expected = input + "else\n    x;\n";
  input += "else\nx;\n";
  const test::Formatted r = test::classic_run(input);
  EXPECT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(r.out, dos(expected));
}

}  // namespace
}  // namespace braxo
