#include "driver/options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "base/fatal.h"
#include "driver/command_line.h"
#include "driver/messages.h"

namespace braxo {
namespace {

struct Parsed {
  Settings s;
  std::string err;
  int status = 0;  // of a Fatal, if one ended the parse
  std::string message;
};

Parsed parse(const std::vector<std::string>& args) {
  Parsed p;
  std::vector<const char*> options;
  for (const std::string& a : args) options.push_back(a.c_str());
  try {
    p.err = parse_options(options, p.s);
  } catch (const Fatal& f) {
    p.status = f.status;
    p.message = f.message;
  }
  return p;
}

const std::string kInvalid = "\nAn invalid switch parameter was set to default value\a\n\n";

TEST(Options, SetTheSixSettings) {
  struct Case {
    std::vector<std::string> args;
    int b, c, h, i, p, r;
    bool invalid;
  } cases[] = {
      {{}, 1, 41, 0, 4, 1, 1, false},          {{"-I2C33P0"}, 1, 33, 0, 2, 0, 1, false},
      {{"-i2"}, 1, 41, 0, 2, 1, 1, false},     {{"/I2"}, 1, 41, 0, 2, 1, 1, false},
      {{"-I2-C33"}, 1, 33, 0, 2, 1, 1, false}, {{"-I9"}, 1, 41, 0, 4, 1, 1, true},
      {{"-C0"}, 1, 0, 0, 4, 1, 1, false},      {{"-C73"}, 1, 41, 0, 4, 1, 1, true},
      {{"-R2"}, 1, 41, 0, 4, 1, 1, true},      {{"-B5"}, 1, 41, 0, 4, 1, 1, true},
      {{"-H7"}, 1, 41, 7, 4, 1, 1, false},     {{"-B"}, 0, 41, 0, 4, 1, 1, false},
      {{"-IC33"}, 1, 33, 0, 4, 1, 1, true},    {{"-", "/"}, 1, 41, 0, 4, 1, 1, false},
      {{"-R0"}, 1, 41, 0, 4, 1, 0, false},     {{"-I9", "-C99"}, 1, 41, 0, 4, 1, 1, true},
      {{"-H65537"}, 1, 41, 1, 4, 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << testing::PrintToString(c.args));
    const Parsed p = parse(c.args);
    ASSERT_EQ(p.status, 0) << p.message;
    EXPECT_EQ(p.s.action_same_line, c.b);
    EXPECT_EQ(p.s.comment_column, c.c);
    EXPECT_EQ(p.s.header_trailer, c.h);
    EXPECT_EQ(p.s.indent_size, c.i);
    EXPECT_EQ(p.s.brace_style, c.p);
    EXPECT_EQ(p.s.confirm_overwrite, c.r);
    EXPECT_EQ(p.err, c.invalid ? kInvalid + msg::help_text() : "") << "the message comes once, with the help";
  }
}

TEST(Options, UnknownLetterEndsWithUsageStatus) {
  for (const char* arg : {"-x", "-I-2", "-I+2"}) {
    SCOPED_TRACE(arg);
    const Parsed p = parse({arg, "-I9"});
    EXPECT_EQ(p.status, 3);
    std::string upper = arg;
    for (char& ch : upper) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
    EXPECT_EQ(p.message, "\n" + upper + " :- Unknown flag" + msg::help_text());
    EXPECT_EQ(p.err, "") << "no validation after an unknown letter";
  }
}

TEST(Options, TheLettersAreTheOnesAnOptionStringMayHold) {
  for (const OptionLetter& o : kOptionLetters) {
    const std::string lower = {'-', static_cast<char>(o.letter - 'A' + 'a'), '1'};
    EXPECT_TRUE(is_option_string(lower.c_str())) << lower;
    EXPECT_EQ(parse({lower}).s.*(o.setting), 1) << lower;
  }
  EXPECT_FALSE(is_option_string("-X1"));
  EXPECT_FALSE(is_option_string("-I2Z"));
}

TEST(Options, DecimalValueTakesTheLowSixteenBits) {
  EXPECT_EQ(decimal_value("  42x"), 42);
  EXPECT_EQ(decimal_value("\t-7"), -7);
  EXPECT_EQ(decimal_value("+3"), 3);
  EXPECT_EQ(decimal_value(""), 0);
  EXPECT_EQ(decimal_value("65536"), 0);
  EXPECT_EQ(decimal_value("32768"), -32768);
  EXPECT_EQ(decimal_value("99999999999999"), static_cast<std::int16_t>(99999999999999LL & 0xFFFF));
}

TEST(Options, HelpHasNineteenLinesWithBlankLinesAfterSix) {
  const std::string h = msg::help_text();
  EXPECT_EQ(h.rfind("Telix-source code beautifier (BRAXO.EXE). Command format is:\n\n", 0), 0u);
  EXPECT_EQ(std::count(h.begin(), h.end(), '\n'), 25);
  EXPECT_NE(h.find("\tDefaults: -b1 -i4 -c41 -h0-p1-r1      BRAXO contributors. Aug 10 1988.\n"),
            std::string::npos);
}

}  // namespace
}  // namespace braxo
