/*
 * Drives the option parsers in process and checks the settings or the refusal that comes back. One
 * helper runs the classic scan and turns a thrown Fatal into plain fields. The other builds a
 * whole command line, passes it through read_command_line and then parse_modern_options, and
 * returns the refusal's phrase. The two differ on a bad value: the classic scan puts in the
 * default and reports it in its returned text, while the modern path throws with status 3. Table
 * rows start from fresh Settings, so one row cannot affect the next.
 */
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
  // The pointers borrow from args, which outlives the call to parse_options.
  for (const std::string& a : args) options.push_back(a.c_str());
  try {
    // If this throws, the assignment never happens and err stays empty.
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
    // Expected action_same_line, comment_column, header_trailer, indent_size, brace_style and
    // confirm_overwrite, in that order. The row without arguments gives the defaults: 1, 41, 0, 4,
    // 1, 1.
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
    // A sign is no part of a value in an option string, so -I-2 and -I+2 are refused, although
    // decimal_value itself accepts one. The -I9 after it would bring the invalid-value text if the
    // scan went on.
    const Parsed p = parse({arg, "-I9"});
    EXPECT_EQ(p.status, 3);
    std::string upper = arg;
    // The message repeats the whole argument in upper case: x is 120, less 32 is 88, X.
    for (char& ch : upper) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
    EXPECT_EQ(p.message, "\n" + upper + " :- Unknown flag" + msg::help_text());
    EXPECT_EQ(p.err, "") << "no validation after an unknown letter";
  }
}

TEST(Options, TheLettersAreTheOnesAnOptionStringMayHold) {
  for (const OptionLetter& o : kOptionLetters) {
    // 1 is in range for each of these settings, so the scan stores it as given.
    const std::string lower = {'-', static_cast<char>(o.letter - 'A' + 'a'), '1'};
    EXPECT_TRUE(is_option_string(lower.c_str())) << lower;
    EXPECT_EQ(parse({lower}).s.*(o.setting), 1) << lower;
  }
  EXPECT_FALSE(is_option_string("-X1"));
  // One unknown letter disqualifies the whole string, even after a good option.
  EXPECT_FALSE(is_option_string("-I2Z"));
}

TEST(Options, DecimalValueTakesTheLowSixteenBits) {
  EXPECT_EQ(decimal_value("  42x"), 42);
  EXPECT_EQ(decimal_value("\t-7"), -7);
  EXPECT_EQ(decimal_value("+3"), 3);
  EXPECT_EQ(decimal_value(""), 0);
  EXPECT_EQ(decimal_value("65536"), 0);
  // 32768 is 0x8000, which is the lowest value as a signed sixteen-bit number.
  EXPECT_EQ(decimal_value("32768"), -32768);
  // Too large for 32 bits as well; its low sixteen bits are 16383, so a long number must wrap and
  // not stop at a limit.
  EXPECT_EQ(decimal_value("99999999999999"), static_cast<std::int16_t>(99999999999999LL & 0xFFFF));
}

TEST(Options, HelpHasNineteenLinesWithBlankLinesAfterSix) {
  const std::string h = msg::help_text();
  EXPECT_EQ(h.rfind("Telix-source code beautifier (BRAXO.EXE). Command format is:\n\n", 0), 0u);
  // Nineteen lines of text and six blank ones make 25 newlines.
  EXPECT_EQ(std::count(h.begin(), h.end(), '\n'), 25);
  EXPECT_NE(h.find("\tDefaults: -b1 -i4 -c41 -h0-p1-r1      BRAXO contributors. Aug 10 1988.\n"),
            std::string::npos);
}

}  // namespace
}  // namespace braxo

namespace braxo {
namespace {

// The settings of a modern command line, read from its words; a refusal's line, or "".
std::string modern(const std::vector<std::string>& args, Settings& s) {
  std::vector<std::string> words = {"braxo", "--check"};
  words.insert(words.end(), args.begin(), args.end());
  words.emplace_back("a.slt");
  std::vector<char*> argv;
  // Taken only once words is complete, since adding a word could move the strings and leave these
  // pointers dangling.
  for (std::string& w : words) argv.push_back(w.data());
  try {
    const CommandLine cl = read_command_line(static_cast<int>(argv.size()), argv.data());
    parse_modern_options(cl.modern_options, s);
  } catch (const Fatal& f) {
    EXPECT_EQ(f.status, 3);
    return f.phrase;
  }
  return "";
}

TEST(Options, TheModernCommandLineSetsByLongNamesAndLetters) {
  Settings s;
  // Covers a value after an equals sign, a value as the next word, and --header with no value,
  // which sets 1.
  ASSERT_EQ(modern({"--indent=2", "--comment-column", "33", "--header", "--braces=as-typed", "--action",
                    "next-line"},
                   s),
            "");
  EXPECT_EQ(s.indent_size, 2);
  EXPECT_EQ(s.comment_column, 33);
  EXPECT_EQ(s.header_trailer, 1);
  EXPECT_EQ(s.brace_style, 0);
  EXPECT_EQ(s.action_same_line, 0);
  // In order: the last word wins, a letter or a long name alike.
  Settings t;
  ASSERT_EQ(modern({"-I3", "--indent=5", "-C0", "--braces=own-line", "-B1"}, t), "");
  EXPECT_EQ(t.indent_size, 5);
  EXPECT_EQ(t.comment_column, 0);
  EXPECT_EQ(t.brace_style, 1);
  EXPECT_EQ(t.action_same_line, 1);
}

// Where the classic scan puts in the default, the modern command line refuses, naming the word.
TEST(Options, TheModernCommandLineRefusesAValueOutOfRange) {
  const struct {
    std::vector<std::string> args;
    // Names only the offending option: -I2C99 is reported as -C99, and a value given as a separate
    // word is shown joined by an equals sign.
    const char* phrase;
  } rows[] = {
      {{"-I9"}, "-I9: the indentation step is 1 to 8"},
      {{"-I"}, "-I: the indentation step is 1 to 8"},  // a letter alone is 0
      {{"-I2C99"}, "-C99: the comment column is 0 (none) to 72"},
      {{"-I65537"}, "-I65537: the indentation step is 1 to 8"},  // no wrapping
      {{"-P2"}, "-P2: the brace style is 0 or 1"},
      {{"--indent=0"}, "--indent=0: the indentation step is 1 to 8"},
      {{"--indent", "x"}, "--indent=x: the indentation step is 1 to 8"},
      {{"--comment-column=-1"}, "--comment-column=-1: the comment column is 0 (none) to 72"},
      {{"--braces=yes"}, "--braces=yes: the braces after else, do and switch are as-typed or own-line"},
      {{"--action="}, "--action=: an action statement goes on the next-line or stays on the same-line"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.phrase);
    Settings s;
    // An accepted value returns an empty string, which matches no phrase, so a missing refusal
    // fails the row.
    EXPECT_EQ(modern(row.args, s), row.phrase);
  }
}

}  // namespace
}  // namespace braxo
