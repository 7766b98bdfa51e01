// Every entry refuses a script the same way: one status and one line that says what and where,
// whether it reads a file, standard input or a text in memory, and whatever it would write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lsp/server.h"
#include "support/harness.h"
#include "web/entry.h"

namespace braxo {
namespace {

struct Refusal {
  const char* kind;
  std::string script;
  long line;           // the line the message names; 0: about the whole text
  std::string phrase;  // what it says; NAME stands for the name of the script as given
};

std::string with_name(std::string phrase, const std::string& name) {
  const std::size_t at = phrase.find("NAME");
  if (at != std::string::npos) phrase.replace(at, 4, name);
  return phrase;
}

// braxo's line about `name`.
std::string line_about(const Refusal& r, const std::string& name, const std::string& unchanged) {
  const std::string where = r.line > 0 ? name + ":" + std::to_string(r.line) : name;
  return "braxo: " + where + ": " + with_name(r.phrase, unchanged) + "\n";
}

std::vector<Refusal> refusals() {
  return {
      {"the formatted text would change a token",
       "main()\r\n{\r\nfor (i=0; i<n^\r\nmax; i++)\r\nx();\r\n}\r\n", 3,
       "the formatted text would not be the same script from here on; NAME"},
      {"a string not closed", "main()\r\n{\r\nprints(\"oops);\r\n}\r\n", 3,
       "the string that begins here is not closed"},
      {"a brace not closed", "main()\r\n{\r\nx;\r\n", 3,
       "unbalanced braces or parentheses at the end (the last open brace is on line 2)"},
      {"text after the Ctrl-Z", "main()\r\n{\r\nx;\r\n}\r\n\x1Amore\r\n", 5,
       "text follows the Ctrl-Z that ends the script here; nothing was written"},
      {"a text that never settles",
       test::read_file(std::string(BRAXO_GOLDEN_DIR) + "/../fixtures/never-settles.slt"), 0,
       "formatting it again still changes it after 8 passes; nothing was written"},
  };
}

TEST(Refusals, AreTheSameInEveryEntry) {
  struct Entry {
    std::vector<std::string> args;
    bool from_stdin;
    std::string name;       // how the line names the script
    std::string unchanged;  // how the same-script refusal ends
  } entries[] = {
      {{"--settle", "p.slt"}, false, "p.slt", "p.slt is unchanged"},
      {{"--settle"}, true, "<stdin>", "nothing was written"},
      {{"--settle", "-"}, true, "<stdin>", "nothing was written"},
      {{"--settle", "--stdin-name", "p.slt"}, true, "p.slt", "nothing was written"},
      {{"--settle", "-R0", "p.slt", "out.slt"}, false, "p.slt", "OUT.SLT is unchanged"},
      {{"--check", "p.slt"}, false, "p.slt", "p.slt is unchanged"},
      {{"--check", "-"}, true, "-", "nothing was written"},
      {{"--diff", "p.slt"}, false, "p.slt", "p.slt is unchanged"},
      {{"--in-place", "p.slt"}, false, "p.slt", "p.slt is unchanged"},
      {{"--in-place", "--lines", "1:2", "p.slt"}, false, "p.slt", "p.slt is unchanged"},
      {{"--check", "."}, false, "./p.slt", "./p.slt is unchanged"},
  };
  for (const Refusal& r : refusals()) {
    for (const Entry& e : entries) {
      SCOPED_TRACE(std::string(r.kind) + ": " + e.args[0] + " " + e.args.back());
      test::TempDir dir;
      test::write_file(dir.file("p.slt"), r.script);
      std::vector<std::string> args = {"--quiet"};
      args.insert(args.end(), e.args.begin(), e.args.end());
      const test::Process p = test::run_braxo(args, e.from_stdin ? r.script : "", dir.path);
      EXPECT_EQ(p.status, 4);
      EXPECT_EQ(p.err, line_about(r, e.name, e.unchanged));
      EXPECT_EQ(p.out, "");
      EXPECT_EQ(test::read_file(dir.file("p.slt")), r.script);
    }
    SCOPED_TRACE(r.kind);
    // The page: the script in its editor, with no name.
    const web::Result page = web::format(r.script, "--settle");
    EXPECT_EQ(page.status, 4);
    EXPECT_EQ(page.messages, line_about(r, "<stdin>", "nothing was written"));
    EXPECT_EQ(page.output, "");
    // The server: the same words on the same line, as a diagnostic while the script is open.
    std::vector<std::string> sent;
    lsp::Server server([&](const std::string& b) { sent.push_back(b); }, [](const std::string&) {});
    server.handle(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})");
    sent.clear();
    server.handle(
        R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///nowhere/p.slt","languageId":"salt","version":1,"text":)" +
        test::json_string(r.script) + "}}}");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find(R"("message":")" + with_name(r.phrase, "p.slt is unchanged") + "\""),
              std::string::npos)
        << sent[0];
    EXPECT_NE(
        sent[0].find(R"("start":{"character":0,"line":)" + std::to_string(r.line > 0 ? r.line - 1 : 0) + "}"),
        std::string::npos)
        << sent[0];
  }
}

}  // namespace
}  // namespace braxo
