// Formatting must never change what a script means: over every golden case and a set of
// realistic scripts, the tokens of the output equal the tokens of the input.
#include "pipeline/tokens.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/harness.h"

namespace braxo {
namespace {

namespace fs = std::filesystem;

TEST(Tokens, SplitAsTheLanguageReads) {
  using V = std::vector<std::string>;
  EXPECT_EQ(tokens("a==b != c"), (V{"a", "==", "b", "!=", "c"}));
  EXPECT_EQ(tokens("x = \"a  b\";"), (V{"x", "=", "\"a  b\"", ";"}));
  EXPECT_EQ(tokens("x; //  two   words\r\ny"), (V{"x", ";", "// two words", "y"}));
  EXPECT_EQ(tokens("/* a ; b */ c"), (V{"/", "*", "a", ";", "b", "*", "/", "c"})) << "no comment";
  EXPECT_NE(tokens("/* a b */"), tokens("/* ab */")) << "a join inside is seen";
  EXPECT_EQ(tokens("a^\nb ^M ^\"x ^!="), (V{"a", "^", "b", "^", "M", "^", "\"", "x", "^", "!="}));
  EXPECT_EQ(tokens("s = \"a^\nb\";"), (V{"s", "=", "\"a^\nb\"", ";"})) << "a caret and line end are content";
  EXPECT_EQ(tokens("s = \"say ^\"hi^\" // no\";"), (V{"s", "=", "\"say ^\"hi^\" // no\"", ";"}));
  EXPECT_EQ(tokens("\"a^^\" b '^'' c"), (V{"\"a^^\"", "b", "'^''", "c"}));
  EXPECT_EQ(tokens("\"a^\" b"), (V{"\"a^\" b\n"})) << "an escaped quote closes nothing";
  EXPECT_EQ(tokens("do x\x1a y"), (V{"do", "x"}));
  EXPECT_NE(tokens("do x"), tokens("dox"));
  EXPECT_NE(tokens("a == b"), tokens("a = = b"));
}

// Every operator C writes with two or three characters is one token, so a space put into one
// (which may change what SALT's compiler reads) is a difference.
TEST(Tokens, CsOperatorsAreOneTokenEach) {
  using V = std::vector<std::string>;
  for (const char* op : {"<<=", ">>=", "==", "!=", "<=", ">=", "&&", "||", "++", "--", "+=",
                         "-=",  "*=",  "/=", "%=", "&=", "|=", "^=", "->", "<<", ">>"}) {
    SCOPED_TRACE(op);
    const std::string text = std::string("a") + op + "b;";
    EXPECT_EQ(tokens(text), (V{"a", op, "b", ";"}));
    const std::string op_string(op);
    const std::string split = "a" + op_string.substr(0, 1) + " " + op_string.substr(1) + "b;";
    EXPECT_NE(tokens(text), tokens(split));
  }
  EXPECT_EQ(tokens("a<<==b"), (V{"a", "<<=", "=", "b"})) << "the longest first";
  EXPECT_EQ(tokens("a--->b"), (V{"a", "--", "->", "b"}));
  EXPECT_EQ(tokens("x /= y //c"), (V{"x", "/=", "y", "// c"}));
}

TEST(Tokens, ZeroAndOneBytesAndUnclosedQuotesStayApart) {
  using V = std::vector<std::string>;
  EXPECT_EQ(tokens(std::string("a\0b\1", 4)), (V{"a", std::string(1, '\0'), "b", "\1"}));
  EXPECT_NE(tokens(std::string("\"\0\"", 3)), tokens(std::string("\"\1\"", 3)));
  EXPECT_EQ(tokens("x = 'a b"), (V{"x", "=", "'a b\n"}))
      << "a quote that never closes opens a literal to the end";
  EXPECT_EQ(tokens("a\r\r\nb"), (V{"a", "\r", "b"})) << "a CR before a CR-LF is a character";
}

// Every golden input and script, handed over in pieces of a few bytes, gives the tokens of the
// whole text: what waits for more text at a piece's end is read the same way once it comes.
TEST(Tokens, PiecesOfAnySizeGiveTheTokensOfTheWholeText) {
  std::vector<std::string> texts;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(BRAXO_GOLDEN_DIR).parent_path())) {
    const std::string name = e.path().filename().string();
    if (e.is_regular_file() && (name == "stdin" || e.path().extension() == ".SLT")) {
      texts.push_back(test::read_file(e.path().string()));
    }
  }
  ASSERT_GT(texts.size(), 50u);
  for (const std::string& text : texts) {
    TokenReader whole;
    whole.feed(text);
    whole.finish();
    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}}) {
      TokenReader r;
      for (std::size_t at = 0; at < text.size(); at += piece)
        r.feed(std::string_view(text).substr(at, piece));
      r.finish();
      ASSERT_EQ(r.tokens(), whole.tokens()) << "pieces of " << piece << " in:\n" << text;
    }
  }
}

void expect_same_meaning(std::string_view input, const test::Formatted& r, bool header) {
  EXPECT_EQ(output_tokens(r.out, header), tokens(input));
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
    EXPECT_EQ(output_tokens(out, header), tokens(in));
    ++checked;
  }
  EXPECT_GT(checked, 20);
}

TEST(Oracle, RealisticScriptsKeepTheirTokensUnderEverySetting) {
  struct Variant {
    const char* name;
    int b, c, i, p;
  } variants[] = {
      {"defaults", 1, 41, 4, 1}, {"-B0", 0, 41, 4, 1},    {"-P0", 1, 41, 4, 0},
      {"-I2C33", 1, 33, 2, 1},   {"-C0 -I8", 1, 0, 8, 1}, {"-B0 -P0 -I3", 0, 41, 3, 0},
  };
  int checked = 0;
  for (const auto& e : fs::directory_iterator(fs::path(BRAXO_GOLDEN_DIR).parent_path() / "scripts")) {
    const std::string input = test::read_file(e.path().string());
    for (const Variant& v : variants) {
      SCOPED_TRACE(e.path().filename().string() + " " + v.name);
      Settings s = Settings{};
      s.action_same_line = static_cast<std::int16_t>(v.b);
      s.comment_column = static_cast<std::int16_t>(v.c);
      s.indent_size = static_cast<std::int16_t>(v.i);
      s.brace_style = static_cast<std::int16_t>(v.p);
      const test::Formatted r = test::classic_run(input, s);
      ASSERT_EQ(r.status, 0) << r.message;
      expect_same_meaning(input, r, false);
      ++checked;
    }
  }
  EXPECT_GE(checked, 6 * 6);
}

}  // namespace
}  // namespace braxo
