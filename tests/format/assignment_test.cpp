/*
 * Runs short snippets through the formatter and compares the whole output with the expected text,
 * to pin down the spacing around '=' and the comparison signs. Both tests hand a table of name,
 * input and expected output to the shared harness, and a row may add its own settings. The first
 * table covers how far a declaration's sign moves, the second which signs are respaced and which
 * stay as typed.
 */
#include <gtest/gtest.h>

#include "support/harness.h"

namespace braxo {
namespace {

// Everything but the comment column keeps its default, so a row using this differs in one setting
// only. The cast narrows to 16 bits, so the value must fit; the rows pass 0, which they call off.
Settings comment_column(int column) {
  Settings s = Settings{};
  s.comment_column = static_cast<std::int16_t>(column);
  return s;
}

// The '=' of a declaration goes to column 16, past that to the next multiple of 8, and the
// blanks after it are dropped; the sums count the text written on the line before it.
TEST(Assignment, AlignsADeclarationsEqualsSign) {
  const std::string name27 = "int abcdefghijklmnopqrstuvw";  // 27 characters
  // At 34 characters the next multiple of 8 is 40, hence the six blanks expected below.
  const std::string name34 = "int abcdefghijklmnopqrstuvwxyz0123";
  // In "int a=1, bb =y;" the first sign lands on column 16, "= 1," ends at 20 and " bb" at 23, so
  // one blank brings the second to 24. Counting only " bb" would give a different pad. With the
  // comment column at 0 the stops no longer apply: 5 characters get two blanks, 17 get one.
  test::expect_formats({
      {"short text to column 16", "int x= \t  y;\n", "int x" + std::string(11, ' ') + "= y;\n"},
      {"15 characters", "int abcdefghijk= \t  y;\n", "int abcdefghijk = y;\n"},
      {"16 characters", "int abcdefghijkl= \t  y;\n", "int abcdefghijkl= y;\n"},
      {"17 characters to column 24", "int abcdefghijklm= \t  y;\n",
       "int abcdefghijklm" + std::string(7, ' ') + "= y;\n"},
      {"27 characters to column 32", name27 + "= \t  y;\n", name27 + std::string(5, ' ') + "= y;\n"},
      {"nothing pending", "int x,\n= \t  y;\n", "int x,\n" + std::string(16, ' ') + "= y;\n"},
      {"text already written", "int a=1, bb =y;\n", "int a           = 1, bb = y;\n"},
      {"past the comment column", name34 + "=1, x=y;\n", name34 + std::string(6, ' ') + "= 1, x = y;\n"},
      {"16 characters ending in <", "int abcdefghijk< = y;\n", "int abcdefghijk< = y;\n"},
      {"comment column off, short", "int x= y;\n", "int x  = y;\n", comment_column(0)},
      {"comment column off, long", "int abcdefghijklm= y;\n", "int abcdefghijklm = y;\n", comment_column(0)},
  });
}

// Neighbouring rows differ by one condition, so keep them together when changing a rule. The
// pending count includes the first '=': "b=" is two and leaves "b==c" alone, "(b=" is three and
// gets blanks on both sides.
TEST(Assignment, SpacesComparisonsAndLeavesPlainAssignments) {
  test::expect_formats({
      {"plain assignment unchanged", "x=5;\n", "x=5;\n"},
      {"== inside a pending header", "{\nwhile (a==  b)\nx;\n}\n", "{\n    while (a == b)\n\tx;\n}\n"},
      {"== after a written if header", "if (a==  b)\nx;\n", "if (a== b)\nx;\n"},
      {"two pending characters", "b==c;\n", "b==c;\n"},
      {"three pending characters", "(b==c);\n", "(b == c);\n"},
      {"a space before the pair", "a ==b;\n", "a ==b;\n"},
      {"<= followed by = is not respaced", "(a<==b);\n", "(a<==b);\n"},
      {"== followed by = spaces the first pair only", "(a===b);\n", "(a == =b);\n"},
      {"!= gets a space after it", "if (a!=b)\nx;\n", "if (a != b)\nx;\n"},
      {"!= after a caret gets a space after it", "^!=b;\n", "^!= b;\n"},
      {"!= after a caret and a word is respaced as ==", "x^!=b;\n", "x^ != b;\n"},
      {"declaration initialiser", "int n=1;\n", "int n           = 1;\n"},
      {"each declaration equals aligns", "int a=1, b=2;\n", "int a           = 1, b  = 2;\n"},
      {"== in an initialiser stays whole", "int b = a == c;\n", "int b           = a     == c;\n"},
      {"<= in an initialiser stays whole", "int ok = a <= b;\n", "int ok          = a <= b;\n"},
      {"!= in an initialiser stays whole", "int ok = a!=b;\n", "int ok          = a != b;\n"},
      {"declaration continued on a new line", "int x\n= 5;\n", "int x\n                = 5;\n"},
      {"sign after text that do sent out keeps its blank after a bang", "int x,\n!do!!!!!! =r;\n",
       "int x,\n !do ! ! ! ! ! ! = r;\n"},
      {"declaration sign at the line end", "int x =\n5;\n", "int x           = \n5;\n"},
      {"inside parentheses no alignment", "int x(a=b);\n", "int x(a=b);\n"},
  });
}

}  // namespace
}  // namespace braxo
