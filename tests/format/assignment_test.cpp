/*
 * Checks how the formatter spaces "=", "==", "!=" and "<=". The first test sets the pending text,
 * the written column and the declaration flag by hand and calls space_operator directly, so
 * alignment is seen alone. The second sends whole scripts through the formatter and shows which
 * signs get aligned, respaced or left as they were.
 */
#include <gtest/gtest.h>

#include "support/harness.h"

namespace braxo {
namespace {

using test::Rig;

// line_buf is longer than the text it holds, so line_len marks where the pending text ends.
std::string pending(const Formatter& f) {
  return std::string(reinterpret_cast<const char*>(f.line_buf.data()), static_cast<std::size_t>(f.line_len));
}

// The sign goes to the next multiple of 8, but at least to 16, counted over written and pending
// text together. So 17 pending characters get 7 blanks to reach 24, while 20 written and 4 pending
// stand at 24 already and get none. Past the comment column a single blank replaces the alignment.
TEST(Assignment, AlignsADeclarationsEqualsSign) {
  struct Case {
    std::string_view name, text;
    int written, comment_column;
    std::string expected;
  } cases[] = {
      {"short text to column 16", "int x", 0, 41, "int x" + std::string(11, ' ') + "= "},
      {"15 characters", "abcdefghijklmno", 0, 41, "abcdefghijklmno = "},
      {"16 characters", "abcdefghijklmnop", 0, 41, "abcdefghijklmnop= "},
      {"17 characters to column 24", "abcdefghijklmnopq", 0, 41,
       "abcdefghijklmnopq" + std::string(7, ' ') + "= "},
      {"27 characters to column 32", std::string_view("abcdefghijklmnopqrstuvwxyz0"), 0, 41,
       "abcdefghijklmnopqrstuvwxyz0" + std::string(5, ' ') + "= "},
      {"nothing pending", "", 0, 41, std::string(16, ' ') + "= "},
      {"text already written", " bb ", 20, 41, " bb = "},
      {"past the comment column", "x", 41, 41, "x = "},
      {"16 characters ending in <", "abcdefghijklmno<", 0, 41, "abcdefghijklmno< = "},
      {"comment column off, short", "int x", 0, 0, "int x  = "},
      {"comment column off, long", "abcdefghijklmnopq", 0, 0, "abcdefghijklmnopq = "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings s = Settings{};
    s.comment_column = static_cast<std::int16_t>(c.comment_column);
    // The input holds only what follows the sign; the text before it is appended by hand below.
    Rig b(" \t  y", s);
    for (char ch : c.text) b.f.append_char(ch);
    b.f.out_column = static_cast<std::int16_t>(c.written);
    b.f.decl_statement = true;
    b.f.space_operator();
    EXPECT_EQ(pending(b.f), c.expected);
    EXPECT_EQ(b.f.pushback_char, 'y') << "the blanks after the sign are dropped";
  }
}

// Whether "==" is respaced depends on the text pending at its second character: "b=" is too short,
// "(b=" is long enough. In a declaration each sign aligns from where the line stands: in "int a=1,
// b=2;" the first goes to 16, and "b" then ends at 22, so the second goes to 24.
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
