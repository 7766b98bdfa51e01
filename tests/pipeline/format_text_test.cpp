// One script in memory to its bytes, status, messages and line: the forms, the failures that
// name a line, the check that refuses a text with other tokens, and many calls at once.
#include "pipeline/format_text.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace braxo {
namespace {

Settings header_off() {
  Settings s;
  s.header_trailer = 0;
  return s;
}

TEST(FormatText, GivesTheClassicBytesOrTheSettledFormWithItsHeader) {
  const std::string script = "main()\r\n{\r\nint x=1;   \r\n}\r\n";
  const TextResult classic = format_text(script, header_off(), Form::kClassic);
  EXPECT_EQ(classic.status, 0);
  EXPECT_EQ(classic.messages, "");
  EXPECT_EQ(classic.output.find("\r\n{\r\n"), 6u);  // the engine ran: brace on its own line
  // The classic run keeps a blank it met before a line end; the settled form drops it and
  // names the script in its header.
  Settings with_header;
  with_header.header_trailer = 1;
  const TextResult settled = format_text(script, with_header, Form::kSettled, "login.slt");
  EXPECT_EQ(settled.status, 0);
  EXPECT_NE(settled.output.substr(0, settled.output.find('\n')).find(" LOGIN.SLT "), std::string::npos)
      << settled.output;
  EXPECT_EQ(settled.output.find(" \r\n"), std::string::npos);
  // The settled form is settled: it comes back as it went in.
  EXPECT_EQ(format_text(settled.output, with_header, Form::kSettled, "login.slt").output, settled.output);
}

TEST(FormatText, AFailureNamesItsLineAndTheScript) {
  const std::string script = "y=1;\r\nx=\"abc;\r\n";
  const struct {
    Form form;
    std::string_view name;
    const char* label;
    bool keeps_output;  // the classic run keeps what it wrote, as on a terminal
  } rows[] = {
      {Form::kClassic, "", "<stdin>", true},
      {Form::kSettled, "", "<stdin>", false},
      {Form::kSettled, "a.slt", "a.slt", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const TextResult r = format_text(script, header_off(), row.form, row.name);
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.line, 2);
    EXPECT_EQ(r.messages, std::string("\n\a\aInput file ends prematurely. Cannot continue!!\nbraxo: ") +
                              row.label + ":2: the string that begins here is not closed\n");
    EXPECT_EQ(r.output.empty(), !row.keeps_output) << r.output;
  }
}

// The caret escapes the first '=' in SALT; the formatted text would read "^=" as one operator.
TEST(FormatText, ASettledTextWithOtherTokensIsNeverGiven) {
  const TextResult r = format_text("y=1;\r\nx=^===n;\r\n", header_off(), Form::kSettled, "b.slt");
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(r.line, 2);
  EXPECT_EQ(
      r.messages,
      "braxo: b.slt:2: the formatted text would not be the same script from here on; b.slt is unchanged\n");
}

TEST(FormatText, TextAfterCtrlZIsRefusedInTheSettledForm) {
  const TextResult r = format_text("x;\r\n\x1Ay;\r\n", header_off(), Form::kSettled);
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.line, 2);
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(format_text("x;\r\n\x1A\x1A", header_off(), Form::kSettled).status, 0);
}

TEST(FormatText, CallsAtOnceOnSeveralThreadsEachGetTheirOwnEngine) {
  std::string script;
  for (int i = 0; i < 2000; ++i)
    script += "if (a==" + std::to_string(i) + ") {\r\nx=\"s\";   // note\r\n}\r\n";
  const std::string bad = script + "z=\"open;\r\n";
  const TextResult want[2] = {format_text(script, Settings{}, Form::kClassic),
                              format_text(script, Settings{}, Form::kSettled)};
  const TextResult want_bad = format_text(bad, Settings{}, Form::kSettled);
  ASSERT_EQ(want[1].status, 0);
  ASSERT_EQ(want_bad.status, 4);
  std::vector<std::thread> threads;
  std::vector<int> wrong(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 6; ++i) {
        const TextResult r =
            format_text(script, Settings{}, (t + i) % 2 == 0 ? Form::kClassic : Form::kSettled);
        if (r.output != want[(t + i) % 2].output || r.status != 0) ++wrong[static_cast<std::size_t>(t)];
        const TextResult b = format_text(bad, Settings{}, Form::kSettled);
        if (b.messages != want_bad.messages || b.line != want_bad.line) ++wrong[static_cast<std::size_t>(t)];
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(wrong, std::vector<int>(8, 0));
}

}  // namespace
}  // namespace braxo
