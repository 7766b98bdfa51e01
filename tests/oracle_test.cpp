// Formatting must never change what a script means: over every golden case and a set of
// realistic scripts, the tokens of the output equal the tokens of the input.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/harness.h"
#include "support/tokens.h"

namespace braxo {
namespace {

namespace fs = std::filesystem;

// Each row pins one reading rule of the tokenizer that the oracle tests below compare with, since
// a mistake there could hide a real change of meaning.
TEST(Tokens, SplitAsTheLanguageReads) {
  using V = std::vector<std::string>;
  EXPECT_EQ(test::tokens("a==b != c"), (V{"a", "==", "b", "!=", "c"}));
  EXPECT_EQ(test::tokens("x = \"a  b\";"), (V{"x", "=", "\"a  b\"", ";"}));
  EXPECT_EQ(test::tokens("x; //  two   words\r\ny"), (V{"x", ";", "// two words", "y"}));
  EXPECT_EQ(test::tokens("/* a ; b */ c"), (V{"/*a;b*/", "c"}));
  // The caret before the line end vanishes as a blank, so a and b stay apart. The other carets are
  // tokens; the quote after one opens no literal, yet "!=" after one still pairs.
  EXPECT_EQ(test::tokens("a^\nb ^M ^\"x ^!="), (V{"a", "b", "^", "M", "^", "\"", "x", "^", "!="}));
  EXPECT_EQ(test::tokens("s = \"say ^\"hi^\" // no\";"), (V{"s", "=", "\"say ^\"hi^\" // no\"", ";"}));
  EXPECT_EQ(test::tokens("\"a^^\" b '^'' c"), (V{"\"a^^\"", "b", "'^''", "c"}));
  EXPECT_EQ(test::tokens("\"a^\" b"), (V{"\"", "a", "^", "\"", "b"})) << "an escaped quote closes nothing";
  EXPECT_EQ(test::tokens("do x\x1a y"), (V{"do", "x"}));
  // These two guard against a tokenizer that is too lenient: joining words or splitting an
  // operator has to show up as a difference.
  EXPECT_NE(test::tokens("do x"), test::tokens("dox"));
  EXPECT_NE(test::tokens("a == b"), test::tokens("a = = b"));
}

// Pass header as true only when the output starts with a header line, because output_tokens then
// drops the first line whatever it holds.
void expect_same_meaning(std::string_view input, const test::Formatted& r, bool header) {
  EXPECT_EQ(test::output_tokens(r.out, header), test::tokens(input));
}

TEST(Oracle, GoldenCasesKeepTheirTokens) {
  int checked = 0;
  for (const auto& e : fs::directory_iterator(BRAXO_GOLDEN_DIR)) {
    const fs::path dir = e.path();
    if (!fs::exists(dir / "stdin") || fs::exists(dir / "setup") || fs::exists(dir / "status")) continue;
    SCOPED_TRACE(dir.filename().string());
    const std::string out = test::read_file((dir / "stdout").string());
    const std::string in = test::read_file((dir / "stdin").string());
    // The header and trailer are braxo's own only when the input did not bring them.
    const bool header = out.rfind("/**+*****) ", 0) == 0 && in.rfind("/**+*****) ", 0) != 0;
    EXPECT_EQ(test::output_tokens(out, header), test::tokens(in));
    ++checked;
  }
  // Without a minimum, a wrong directory or an overly broad skip would let the loop pass having
  // compared nothing.
  EXPECT_GT(checked, 20);
}

TEST(Oracle, RealisticScriptsKeepTheirTokensUnderEverySetting) {
  struct Variant {
    const char* name;
    // The stored comment column is one less than the option's number: C33 gives 32 and C0 gives
    // -1.
    int b, c, i, p;
  } variants[] = {
      {"defaults", 1, 40, 4, 1}, {"-B0", 0, 40, 4, 1},     {"-P0", 1, 40, 4, 0},
      {"-I2C33", 1, 32, 2, 1},   {"-C0 -I8", 1, -1, 8, 1}, {"-B0 -P0 -I3", 0, 40, 3, 0},
  };
  int checked = 0;
  for (const auto& e : fs::directory_iterator(fs::path(BRAXO_GOLDEN_DIR).parent_path() / "scripts")) {
    const std::string input = test::read_file(e.path().string());
    for (const Variant& v : variants) {
      SCOPED_TRACE(e.path().filename().string() + " " + v.name);
      Settings s = parsed_defaults();
      s.action_same_line = static_cast<std::int16_t>(v.b);
      s.comment_column = static_cast<std::int16_t>(v.c);
      s.indent_size = static_cast<std::int16_t>(v.i);
      s.brace_style = static_cast<std::int16_t>(v.p);
      const test::Formatted r = test::format_text(input, s);
      // A fatal run leaves partial output, so the test stops here before comparing tokens.
      ASSERT_EQ(r.status, 0) << r.message;
      expect_same_meaning(input, r, false);
      ++checked;
    }
  }
  // Six settings per script, so at least six scripts must be found.
  EXPECT_GE(checked, 6 * 6);
}

}  // namespace
}  // namespace braxo
