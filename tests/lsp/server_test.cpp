/*
 * Drives the language server with JSON messages and compares its replies, mostly as exact text, so
 * key order and spacing count. A Session holds one server and collects what it sends; the small
 * builders below it make requests and expected notifications. Documents must be opened after
 * initialize and before they are formatted, and many tests rely on the state left by the message
 * before. One test runs the real binary under a memory limit, since that cannot be done within the
 * test's own process.
 */
#include "lsp/server.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "lsp/framing.h"
#include "pipeline/format_text.h"
#include "support/harness.h"

namespace braxo::lsp {
namespace {

// A server and what it sent, one JSON text a message.
struct Session {
  // Both callbacks hold this session's address, so a Session has to stay where it was made; a
  // copy's server would still write into the first one's lists.
  Session()
      : server([this](const std::string& b) { sent.push_back(b); },
               [this](const std::string& l) { log.push_back(l); }) {}
  // Returns only what this one message brought about, notifications and answers in the order sent.
  // The log is not cleared, so it gathers over the whole session.
  std::vector<std::string> operator()(const std::string& body) {
    sent.clear();
    server.handle(body);
    return sent;
  }
  // Declared before the server on purpose: members are built in this order and destroyed in
  // reverse, so the lists exist whenever the server could call back.
  std::vector<std::string> sent, log;
  Server server;
};

using test::json_string;

// The URI goes in as it is, so it must contain nothing that JSON would escape. The text goes
// through json_string, which also supplies its quotes.
std::string open(const std::string& uri, const std::string& text) {
  return R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":")" + uri +
         R"(","languageId":"salt","version":1,"text":)" + json_string(text) + "}}}";
}
// Sends the whole new text without a range, which matches the sync kind 1 (full) in the announced
// capabilities. The version stays 2 however often a test calls this.
std::string change(const std::string& uri, const std::string& text) {
  return R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":")" + uri +
         R"(","version":2},"contentChanges":[{"text":)" + json_string(text) + "}]}}";
}
// The tabSize of 8 has no part in the results: the tests expect steps of 2, 3 and 4 columns, which
// follow the settings.
std::string formatting(int id, const std::string& uri) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
         R"(,"method":"textDocument/formatting","params":{"textDocument":{"uri":")" + uri +
         R"("},"options":{"tabSize":8,"insertSpaces":false}}})";
}
// An empty list is how the protocol clears a document's earlier diagnostics, and the tests pass ""
// to expect just that.
std::string diagnostics(const std::string& uri, const std::string& list) {
  return R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"diagnostics":[)" + list +
         R"(],"uri":")" + uri + R"("}})";
}
// The line counts from 0, and the span runs from the start of the line to `end`, which is the
// line's length in the units agreed at initialize. Severity 1 is an error.
std::string error_on(int line, int end, const std::string& what) {
  return R"({"message":")" + what + R"(","range":{"end":{"character":)" + std::to_string(end) +
         R"(,"line":)" + std::to_string(line) + R"(},"start":{"character":0,"line":)" + std::to_string(line) +
         R"(}},"severity":1,"source":"braxo"})";
}

// Names no position encodings and no options, so the server falls back to UTF-16 and its default
// settings.
constexpr const char* kInitialize =
    R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})";
// Stops inside the version string, so that it serves as a prefix and the version number is not
// fixed here.
constexpr const char* kCapabilities =
    R"("capabilities":{"documentFormattingProvider":true,"documentRangeFormattingProvider":true,)"
    R"("positionEncoding":"utf-16","textDocumentSync":{"change":1,"openClose":true}},)"
    R"("serverInfo":{"name":"braxo","version":")";

using Answers = std::vector<std::string>;

// The shutdown sent before initialize is refused without effect, or the initialize after it could
// not succeed.
TEST(LanguageServer, AnswersTheProtocolsMessages) {
  Session s;
  EXPECT_EQ(
      s(R"({"jsonrpc":"2.0","id":7,"method":"shutdown"})"),
      Answers{
          R"({"error":{"code":-32002,"message":"braxo: the server is not initialized"},"id":7,"jsonrpc":"2.0"})"});
  const Answers init = s(kInitialize);
  ASSERT_EQ(init.size(), 1u);
  EXPECT_EQ(init[0].rfind(std::string(R"({"id":1,"jsonrpc":"2.0","result":{)") + kCapabilities, 0), 0u)
      << init[0];
  // The rows share one session and their order matters: shutdown comes next to last, because each
  // request after it is refused. The last row shows that this check comes first: its document was
  // never opened, yet the error is -32600 and not -32602. Notifications get no answer even when
  // they are unknown or incomplete. With params that are an array the URI reads as empty, hence
  // the two spaces in "braxo:  is not open".
  struct {
    const char* what;
    std::string in;
    Answers out;
  } const cases[] = {
      {"initialized", R"({"jsonrpc":"2.0","method":"initialized","params":{}})", {}},
      {"not JSON",
       "{\"id\":2,",
       {R"({"error":{"code":-32700,"message":"braxo: the message is not JSON"},"id":null,"jsonrpc":"2.0"})"}},
      {"no method",
       R"({"jsonrpc":"2.0","id":3})",
       {R"({"error":{"code":-32600,"message":"braxo: the message is no request or notification"},"id":3,"jsonrpc":"2.0"})"}},
      {"an answer to nothing", R"({"jsonrpc":"2.0","id":3,"result":null})", {}},
      {"unknown request",
       R"({"jsonrpc":"2.0","id":"x","method":"textDocument/hover","params":{}})",
       {R"({"error":{"code":-32601,"message":"braxo: textDocument/hover is not served"},"id":"x","jsonrpc":"2.0"})"}},
      {"unknown notification", R"({"jsonrpc":"2.0","method":"$/setTrace","params":{"value":"off"}})", {}},
      {"cancel", R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":1}})", {}},
      {"a document never opened",
       formatting(4, "file:///nowhere/x.slt"),
       {R"({"error":{"code":-32602,"message":"braxo: file:///nowhere/x.slt is not open"},"id":4,"jsonrpc":"2.0"})"}},
      {"params of the wrong kind",
       R"({"jsonrpc":"2.0","id":5,"method":"textDocument/formatting","params":[1]})",
       {R"({"error":{"code":-32602,"message":"braxo:  is not open"},"id":5,"jsonrpc":"2.0"})"}},
      {"didOpen without text",
       R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"a"}}})",
       {}},
      {"shutdown",
       R"({"jsonrpc":"2.0","id":6,"method":"shutdown"})",
       {R"({"id":6,"jsonrpc":"2.0","result":null})"}},
      {"a request after shutdown",
       formatting(8, "untitled:1"),
       {R"({"error":{"code":-32600,"message":"braxo: the server is shut down"},"id":8,"jsonrpc":"2.0"})"}},
  };
  for (const auto& c : cases) EXPECT_EQ(s(c.in), c.out) << c.what;
  // Shutdown alone does not end the server; only the exit notification does, and its status is 0
  // because shutdown came first.
  EXPECT_FALSE(s.server.exited());
  s(R"({"jsonrpc":"2.0","method":"exit"})");
  EXPECT_TRUE(s.server.exited());
  EXPECT_EQ(s.server.status(), 0);

  Session t;
  t(kInitialize);
  t(R"({"jsonrpc":"2.0","method":"exit"})");
  EXPECT_TRUE(t.server.exited());
  EXPECT_EQ(t.server.status(), 1) << "exit without shutdown";
}

TEST(LanguageServer, OffersUtf8OnlyToAClientThatTakesIt) {
  Session s;
  const Answers a = s(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":)"
                      R"({"general":{"positionEncodings":["utf-16","utf-8"]}}}})");
  ASSERT_EQ(a.size(), 1u);
  EXPECT_NE(a[0].find(R"("positionEncoding":"utf-8")"), std::string::npos) << a[0];
  // A refused line's span counts bytes now: "é" is two, the emoji four.
  const std::string uri = "untitled:1";
  // The refused line is 8 characters up to the quote, then é, the emoji and 2 more. In bytes that
  // is 8 + 2 + 4 + 2 = 16; in UTF-16 units, below, 8 + 1 + 2 + 2 = 13.
  const Answers d = s(open(uri, "f()\n{\nprints(\"\xC3\xA9\xF0\x9F\x98\x80);\n}\n"));
  EXPECT_EQ(d, Answers{diagnostics(uri, error_on(2, 16, "the string that begins here is not closed"))});
  Session t;
  t(kInitialize);
  EXPECT_EQ(t(open(uri, "f()\n{\nprints(\"\xC3\xA9\xF0\x9F\x98\x80);\n}\n")),
            Answers{diagnostics(uri, error_on(2, 13, "the string that begins here is not closed"))});
}

TEST(LanguageServer, FormatsToTheSettledFormInTheDocumentsLineEnds) {
  Session s;
  s(kInitialize);
  const std::string uri = "untitled:a";
  struct {
    const char* what;
    std::string text;
    std::string edit;  // the one TextEdit, or empty for none
  } const cases[] = {
      {"CR-LF", "f()\r\n{\r\nx=1;\r\n}\r\n",
       R"({"newText":"    x=1;\r\n","range":{"end":{"character":0,"line":3},"start":{"character":0,"line":2}}})"},
      {"LF", "f()\n{\nx=1;\n}\n",
       R"({"newText":"    x=1;\n","range":{"end":{"character":0,"line":3},"start":{"character":0,"line":2}}})"},
      {"no last line end", "f()\n{\n    x=1;\n}",
       R"({"newText":"}\n","range":{"end":{"character":1,"line":3},"start":{"character":0,"line":3}}})"},
      {"settled already", "f()\n{\n    x=1;\n}\n", ""},
  };
  for (const auto& c : cases) {
    // The same URI is opened again for each row without being closed, and the new text must
    // replace the old.
    s(open(uri, c.text));
    const Answers a = s(formatting(2, uri));
    EXPECT_EQ(a, Answers{R"({"id":2,"jsonrpc":"2.0","result":[)" + c.edit + "]}"}) << c.what;
  }
}

TEST(LanguageServer, ShowsARefusedScriptOnItsLineUntilItFormatsAgain) {
  Session s;
  s(kInitialize);
  const std::string uri = "file:///nowhere/bad.slt";
  const std::string unclosed = diagnostics(uri, error_on(2, 13, "the string that begins here is not closed"));
  EXPECT_EQ(s(open(uri, "f()\n{\nprints(\"abc);\n}\n")), Answers{unclosed});
  // The answer is null, which changes nothing in the editor, and the diagnostic from opening is
  // not sent a second time.
  EXPECT_EQ(s(formatting(3, uri)), Answers{R"({"id":3,"jsonrpc":"2.0","result":null})"}) << "said once only";
  EXPECT_EQ(s(change(uri, "f()\n{\nprints(\"abc\");\n}\n")), Answers{diagnostics(uri, "")}) << "cleared";
  EXPECT_EQ(
      s(change(uri, "f()\n{\nprints(\"abc\");\n")),
      Answers{diagnostics(
          uri, error_on(2, 14,
                        "unbalanced braces or parentheses at the end (the last open brace is on line 2)"))});
  EXPECT_EQ(s(R"({"jsonrpc":"2.0","method":"textDocument/didClose","params":{"textDocument":{"uri":")" + uri +
              R"("}}})"),
            Answers{diagnostics(uri, "")})
      << "closing clears it";
  EXPECT_NE(s(formatting(4, uri)).at(0).find("is not open"), std::string::npos) << "and drops the text";
}

TEST(LanguageServer, FormatsTheRangeAskedOnly) {
  Session s;
  s(kInitialize);
  const std::string uri = "untitled:r";
  s(open(uri, "f()\n{\nx=1;\ny=2;\n}\n"));
  const auto range = [&](int from, int to, int to_char) {
    return s(
        R"({"jsonrpc":"2.0","id":9,"method":"textDocument/rangeFormatting","params":{"textDocument":{"uri":")" +
        uri + R"("},"range":{"start":{"line":)" + std::to_string(from) + R"(,"character":0},"end":{"line":)" +
        std::to_string(to) + R"(,"character":)" + std::to_string(to_char) + "}}}}");
  };
  const std::string third = R"({"id":9,"jsonrpc":"2.0","result":[{"newText":"    y=2;\n","range":{"end":)"
                            R"({"character":0,"line":4},"start":{"character":0,"line":3}}}]})";
  EXPECT_EQ(range(3, 3, 4), Answers{third});
  EXPECT_EQ(range(3, 4, 0), Answers{third}) << "a range to the next line's start";
}

// With a header (-H1) the header names the document's file, and a range cannot be formatted:
// the client is told why, and its buffer is left alone.
TEST(LanguageServer, WritesTheHeaderOfTheDocumentsFileAndSaysWhyARangeCannotHaveIt) {
  Session s;
  s(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{},"initializationOptions":{"header":true}}})");
  const std::string uri = "file:///nowhere/login.slt";
  const std::string text = "f()\n{\n    x;\n}\n";
  s(open(uri, text));
  // The expected header comes from the formatter itself, given the file's name without its
  // directory, so the server is checked for passing on the right name and settings.
  const TextResult want =
      format_text(text, Settings{.header_trailer = 1, .line_ends = Settings::LineEnds::kKeep}, Form::kSettled,
                  "login.slt");
  ASSERT_EQ(want.output.rfind("f()", 0), std::string::npos) << "a header line comes first";
  const Answers a = s(formatting(2, uri));
  ASSERT_EQ(a.size(), 1u);
  // The JSON string ends in a quote, which the next line cuts off, because the edit may go on
  // beyond the header line.
  const std::string header = json_string(want.output.substr(0, want.output.find('\n') + 1));
  EXPECT_NE(a[0].find(R"("newText":)" + header.substr(0, header.size() - 1)), std::string::npos) << a[0];
  EXPECT_NE(header.find("LOGIN.SLT"), std::string::npos) << header;
  // The message comes first, then null as the result. Type 2 is a warning. The second text needs
  // the delimiter x, as it contains a parenthesis followed by a quote, which would end a plain raw
  // string. The parentheses around Answers keep the macro from splitting its argument at the
  // comma.
  EXPECT_EQ(
      s(R"({"jsonrpc":"2.0","id":3,"method":"textDocument/rangeFormatting","params":{"textDocument":{"uri":")" +
        uri + R"("},"range":{"start":{"line":1,"character":0},"end":{"line":2,"character":0}}}})"),
      (Answers{
          R"({"jsonrpc":"2.0","method":"window/showMessage","params":{"message":"braxo: --lines does not go with )"
          R"x(a header and trailer (-H1, header = true)","type":2}})x",
          R"({"id":3,"jsonrpc":"2.0","result":null})"}));
}

// The layout an editor gets is the one the same script gets as a DOS file, and every character
// comes back as it went.
TEST(LanguageServer, LaysCharactersBeyondAsciiOutAsTheDosFileAndKeepsThem) {
  Session s;
  s(kInitialize);
  const std::string uri = "untitled:c";
  // é and ü in code page 437; the emoji has none.
  s(open(uri, "int \xC3\xA9=1;\nint ab=2;\nprints(\"\xF0\x9F\x98\x80\");   // \xC3\xBC\n"));
  const Answers a = s(formatting(2, uri));
  // Each special character is one byte here and so takes one column, as in a DOS file: é is 0x82
  // and ü is 0x81 in code page 437. The emoji has no code there, and 0x80 stands in for it.
  const TextResult dos = format_text("int \x82=1;\nint ab=2;\nprints(\"\x80\");   // \x81\n",
                                     Settings{.line_ends = Settings::LineEnds::kKeep}, Form::kSettled, "c");
  std::string want = dos.output;
  for (const auto& [byte, utf8] :
       {std::pair{'\x82', "\xC3\xA9"}, {'\x80', "\xF0\x9F\x98\x80"}, {'\x81', "\xC3\xBC"}}) {
    // Replaces the first match only, which is enough: each of the three bytes occurs once, and no
    // UTF-8 sequence put in earlier contains a byte still to be found.
    want.replace(want.find(byte), 1, utf8);
  }
  std::string escaped = json_string(want);
  EXPECT_EQ(a, Answers{R"({"id":2,"jsonrpc":"2.0","result":[{"newText":)" + escaped +
                       R"(,"range":{"end":{"character":0,"line":3},"start":{"character":0,"line":0}}}]})"});
}

TEST(LanguageServer, TakesTheConfigurationFileThenTheClientsOptions) {
  test::TempDir dir;
  test::write_file(dir.file("braxo.toml"), "indent = 2\n");
  // The document itself is never written to disk; its directory alone leads the server to
  // braxo.toml.
  const std::string uri = "file://" + dir.path + "/a%20b.slt";
  const std::string text = "f()\n{\nx;\n}\n";
  const auto edit_of = [&](Session& s) { return s(formatting(2, uri)).at(0); };
  Session s;
  s(kInitialize);
  s(open(uri, text));
  EXPECT_NE(edit_of(s).find(R"("newText":"  x;\n")"), std::string::npos);
  Session t;
  t(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{},)"
    R"("initializationOptions":{"indent":3,"braces":"sideways","nonsense":1}}})");
  // The unknown key and the bad value for braces are each logged and dropped, while the indent of
  // 3 beside them still counts and wins over the file's 2.
  EXPECT_EQ(t.log.size(), 2u) << "what it cannot take is said";
  t(open(uri, text));
  EXPECT_NE(edit_of(t).find(R"("newText":"   x;\n")"), std::string::npos);
  // The first session has already formatted with the old file, so an error now shows that
  // braxo.toml is read again for a later request. The message names the file, the line and the
  // allowed range.
  test::write_file(dir.file("braxo.toml"), "indent = 9\n");
  EXPECT_EQ(edit_of(s),
            R"({"error":{"code":-32803,"message":"braxo: )" + dir.path +
                R"(/braxo.toml:1: indent = 9: the indentation step is 1 to 8"},"id":2,"jsonrpc":"2.0"})");
}

// A document whose line ends are not those braxo.toml or the client's options name keeps its own,
// and the user hears it once for that document, naming the setting and the editor's option.
TEST(LanguageServer, SaysOnceWhenTheDocumentsLineEndsAreNotTheSettings) {
  test::TempDir dir;
  const std::string uri = "file://" + dir.path + "/LOGON.SLT";
  const std::string lf = "f()\n{\nx;\n}\n", crlf = "f()\r\n{\r\nx;\r\n}\r\n";
  const auto told = [](const Answers& a) {
    int n = 0;
    for (const std::string& m : a) n += m.find("window/showMessage") != std::string::npos;
    return n;
  };
  const struct {
    const char* toml;     // nullptr: no braxo.toml
    const char* options;  // the client's initializationOptions, or nullptr
    // A reference to lf or crlf above, which live as long as the rows do.
    const std::string& text;
    // Only the beginning of the message is compared, so a row may stop early, as the last one
    // does. DIR stands for the temporary directory. In the last row the text agrees with
    // braxo.toml, but the client's option overrides it and is what the message names.
    const char* says;  // nullptr: nothing
  } rows[] = {
      {"line-ends = \"crlf\"\n", nullptr, lf,
       "LOGON.SLT has LF line ends where line-ends = \\\"crlf\\\" (DIR/braxo.toml): braxo keeps the "
       "editor's, "
       "and braxo --check will find the saved file not formatted. Save it with CR-LF line ends (Vim and "
       "Neovim: "
       "set fileformat=dos; Emacs: C-x RET f dos) or set line-ends = \\\"keep\\\"."},
      {"line-ends = \"crlf\"\n", nullptr, crlf, nullptr},
      {"line-ends = \"keep\"\n", nullptr, lf, nullptr},
      {"indent = 2\n", nullptr, lf, nullptr},  // the default is asked for by nobody
      {nullptr, nullptr, lf, nullptr},
      {"line-ends = \"crlf\"\n", R"({"line-ends":"lf"})", crlf,
       "LOGON.SLT has CR-LF line ends where line-ends = \\\"lf\\\" (the editor's initializationOptions)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.toml ? row.toml : "-") + (row.options ? row.options : "-") + row.text);
    // Clears what the row before left, as rows without a configuration must find none; removing a
    // file that is not there is no error.
    std::filesystem::remove(dir.file("braxo.toml"));
    if (row.toml != nullptr) test::write_file(dir.file("braxo.toml"), row.toml);
    Session s;
    s(row.options == nullptr
          ? std::string(kInitialize)
          : std::string(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{},)"
                        R"("initializationOptions":)") +
                row.options + "}}");
    const Answers a = s(open(uri, row.text));
    if (row.says == nullptr) {
      EXPECT_EQ(told(a), 0) << testing::PrintToString(a);
      continue;
    }
    ASSERT_EQ(told(a), 1) << testing::PrintToString(a);
    std::string want = row.says;
    const std::size_t dir_at = want.find("DIR");
    if (dir_at != std::string::npos) want.replace(dir_at, 3, dir.path);
    // The count of 1 asserted above guarantees a match, so the result can be dereferenced below.
    const auto shown = std::find_if(
        a.begin(), a.end(), [](const std::string& m) { return m.find("showMessage") != std::string::npos; });
    EXPECT_NE(shown->find("\"message\":\"braxo: " + want), std::string::npos) << *shown;
    // Once: not again as the user types, nor when it formats.
    EXPECT_EQ(told(s(change(uri, row.text + "\n"))), 0);
    EXPECT_EQ(told(s(formatting(2, uri))), 0);
  }
}

// The offset in `text` of a position the client counts, lines ended by CR-LF, LF or a lone CR.
std::size_t offset_of(const std::string& text, long line, long character) {
  std::size_t at = 0;
  for (long l = 0; l < line; ++l) {
    at = text.find_first_of("\r\n", at);
    // CR-LF has to be tested as a pair first; taken singly it would count as two line ends, and
    // later lines would be off.
    at += text.compare(at, 2, "\r\n") == 0 ? 2 : 1;
  }
  // The character is added as a count of bytes, which holds for the ASCII text these tests use.
  return at + static_cast<std::size_t>(character);
}

// The document after the one edit of a formatting answer.
std::string edited(const std::string& text, const std::string& answer) {
  const nlohmann::json a = nlohmann::json::parse(answer);
  const nlohmann::json& result = a.at("result");
  // An empty result means that the document is formatted already.
  if (result.empty()) return text;
  const nlohmann::json& range = result.at(0).at("range");
  // Both ends refer to the text before the edit, so they are worked out before anything is
  // replaced.
  const std::size_t from = offset_of(text, range["start"]["line"], range["start"]["character"]);
  const std::size_t to = offset_of(text, range["end"]["line"], range["end"]["character"]);
  return text.substr(0, from) + result.at(0).at("newText").get<std::string>() + text.substr(to);
}

// A lone CR ends a line for the client: edits, ranges and diagnostics stand on the lines it
// counts, so that applying the edit gives the formatted text and nothing twice.
TEST(LanguageServer, CountsLinesAsTheProtocolDoes) {
  Session s;
  s(kInitialize);
  const std::string uri = "untitled:cr";
  const std::string text = "main()\r\n{\r\n// a\rb\r\nx=2;\r\n}\r\n";
  s(open(uri, text));
  Settings keep;
  keep.line_ends = Settings::LineEnds::kKeep;
  const TextResult settled = braxo::format_text(text, keep, Form::kSettled, "cr");
  ASSERT_EQ(settled.status, 0);
  const Answers whole = s(formatting(2, uri));
  ASSERT_EQ(whole.size(), 1u);
  // Compares the document after the edit rather than the edit's own text, so the server may choose
  // how much it replaces, but a wrongly counted line would damage or double some text.
  EXPECT_EQ(edited(text, whole[0]), settled.output) << whole[0];
  // The client's line 4 is braxo's line 4 ("x=2;"), past the lone CR of line 2.
  const Answers ranged = s(
      R"({"jsonrpc":"2.0","id":3,"method":"textDocument/rangeFormatting","params":{"textDocument":{"uri":")" +
      uri + R"("},"range":{"start":{"line":4,"character":0},"end":{"line":4,"character":4}},"options":{}}})");
  ASSERT_EQ(ranged.size(), 1u);
  EXPECT_EQ(edited(text, ranged[0]), "main()\r\n{\r\n// a\rb\r\n    x=2;\r\n}\r\n") << ranged[0];
  EXPECT_EQ(s(change(uri, "main()\r\n{\r\n// a\rb\r\nprints(\"x);\r\n}\r\n")),
            Answers{diagnostics(uri, error_on(4, 11, "the string that begins here is not closed"))});
}

// JSON nested deeper than any message of the protocol is refused with an error, and the server
// goes on: nothing it does with a message runs out of stack on it.
TEST(LanguageServer, RefusesJsonNestedTooDeep) {
  // The brackets are balanced, so this is valid JSON and is refused for its depth alone.
  Session s;
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_EQ(
      s(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{},"initializationOptions":)" +
        deep + "}}"),
      Answers{
          R"({"error":{"code":-32600,"message":"braxo: the message is nested more than 64 deep"},"id":1,"jsonrpc":"2.0"})"});
  // The refused initialize has not counted as one, so this is the first. The last check confirms
  // both this and that the refused shutdown had no effect, since it gets a normal result instead
  // of an error.
  ASSERT_EQ(s(kInitialize).size(), 1u);
  EXPECT_NE(s(R"({"jsonrpc":"2.0","id":2,"method":"shutdown","params":)" + deep + "}").at(0).find("-32600"),
            std::string::npos);
  EXPECT_EQ(s(R"({"jsonrpc":"2.0","id":3,"method":"shutdown"})"),
            Answers{R"({"id":3,"jsonrpc":"2.0","result":null})"});
}

// Memory that runs out while a message is handled ends that message with an error answer; the
// server answers the next ones. (The sanitizers' allocators do not run under a limit of the
// address space, so that build leaves this out.)
TEST(LanguageServer, AnswersAMessageMemoryCannotHoldAndGoesOn) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer does not run under a memory limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the address sanitizer does not run under a memory limit";
#endif
#endif
  test::TempDir dir;
  std::string big;
  while (big.size() < (30u << 20)) big += "main()\n{\nint x=1;\n}\n";
  // Everything is written beforehand, ending with shutdown and exit, so the server finishes by
  // itself. Input and output are files, not pipes, so the parent can simply wait without feeding
  // or draining anything.
  const std::string input =
      frame(kInitialize) + frame(open("untitled:big", big)) + frame(formatting(2, "untitled:big")) +
      frame(open("untitled:small", "f()\n{\nx;\n}\n")) + frame(formatting(3, "untitled:small")) +
      frame(R"({"jsonrpc":"2.0","id":4,"method":"shutdown"})") +
      frame(R"({"jsonrpc":"2.0","method":"exit"})");
  test::write_file(dir.file("in"), input);
  const std::string binary = std::filesystem::absolute(BRAXO_BINARY).string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Set in the child only and kept across exec, so the limit falls on braxo and not on the
    // tests. The big document alone takes 30 MiB, and again as much for each copy.
    const struct rlimit limit = {150u << 20, 150u << 20};
    const int in = ::open(dir.file("in").c_str(), O_RDONLY);
    const int out = ::open(dir.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(dir.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // _exit leaves at once, without running the test program's own cleanup in the child. Status
    // 127 marks a failed set-up, and the later check for 0 reports it.
    if (in < 0 || out < 0 || err < 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execl(binary.c_str(), "braxo", "--lsp", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  const std::string out = test::read_file(dir.file("out")), err = test::read_file(dir.file("err"));
  // Comes before the exit status is read, which has a meaning only if the process ended by itself.
  ASSERT_TRUE(WIFEXITED(wstatus)) << "ended by signal " << WTERMSIG(wstatus) << "\n" << err;
  EXPECT_EQ(WEXITSTATUS(wstatus), 0) << err;
  // Where memory ran out (holding the document, or formatting it) is the build's: the request
  // on it is answered with an error either way, and braxo says why.
  EXPECT_TRUE(
      std::regex_search(out, std::regex(R"(\{"error":\{"code":-3260[23],"message":"[^"]*"\},"id":2,)")))
      << out.substr(0, 2000);
  // The reason may stand in the log or in the error answer, depending on the step at which memory
  // ran out, so either place will do.
  EXPECT_TRUE(err.find("there is not enough memory to go on") != std::string::npos ||
              out.find("there is not enough memory to go on") != std::string::npos)
      << err;
  // The small document is opened and formatted after the failure, which proves that the server
  // goes on and has memory to work with again.
  EXPECT_NE(out.find(R"("id":3,"jsonrpc":"2.0","result":[{"newText":"    x;\n")"), std::string::npos)
      << out.substr(0, 2000);
  EXPECT_NE(out.find(R"({"id":4,"jsonrpc":"2.0","result":null})"), std::string::npos);
}

// An empty path means that the URI names no local file. Escapes are decoded, %2f to a slash as
// well, and localhost counts as this machine, but another host, a zero byte or another scheme
// gives the empty path.
TEST(LanguageServer, FindsAFilesPathInItsUri) {
  const std::pair<const char*, const char*> cases[] = {
      {"file:///home/a/LOGIN.SLT", "/home/a/LOGIN.SLT"},
      {"file:///home/a%20b/x%2fy.slt", "/home/a b/x/y.slt"},
      {"file://localhost/x.slt", "/x.slt"},
      {"file://elsewhere/x.slt", ""},
      {"file:///x%00y", ""},
      {"untitled:Untitled-1", ""},
      {"file:", ""},
  };
  for (const auto& [uri, path] : cases) EXPECT_EQ(path_of_uri(uri), path) << uri;
}

}  // namespace
}  // namespace braxo::lsp
