// libFuzzer target: formats arbitrary bytes in memory under settings taken from the first
// three bytes (--spaces too), and checks that the run ends with status 0 or 4 and, when it
// succeeds, that braxo's token check sees every change of tokens that the fuzz oracle (a reader
// of its own, fuzz/oracle.h) sees, both as the token reader reads the texts whole and as the
// check reads them in pieces beside the run; with --spaces, that the text is the one with tabs
// with its tabs expanded. Then the same for the settled form: it fails where the classic run
// fails, else either settles or ends with a message about the whole text (or refuses a text
// that would not be the same script); a settled text that is written has the input's tokens, no
// change of tokens the check misses, no blank at a line end outside literals, and settles to
// itself.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/fatal.h"
#include "format/formatter.h"
#include "format/messages.h"
#include "frame.h"
#include "oracle.h"
#include "pipeline/settle.h"
#include "pipeline/token_check.h"
#include "pipeline/tokens.h"

namespace {

[[noreturn]] void finding(const char* what) {
  std::fprintf(stderr, "braxo fuzz finding: %s\n", what);
  std::abort();
}

struct Result {
  int status = 0;
  std::string out;
  braxo::Fatal fatal{0, {}, {}};
};

// One run over `input`: the classic rules, or the settled form.
Result format(const std::string& input, const braxo::Settings& s, bool settled) {
  Result r;
  braxo::Formatter f(s);
  f.in.attach_memory(input.data(), input.size());
  braxo::DosWriter dest;
  braxo::DosWriter& out = settled ? dest : f.out;
  out.attach_string(&r.out);
  braxo::write_header(out, s, braxo::msg::kConsoleInput);
  try {
    if (settled) {
      braxo::settle(f, dest, braxo::ScriptBytes{.text = input});
    } else {
      f.run();
    }
  } catch (const braxo::Fatal& fatal) {
    r.status = fatal.status;
    r.fatal = fatal;
    if (fatal.message.empty() && fatal.phrase.empty() && fatal.status != 4)
      finding("fatal error without a message");
  }
  if (r.status != 0 && r.status != 4) finding("exit status other than 0 and 4");
  return r;
}

// The text as the trimmer leaves it.
struct Sink final : braxo::ByteSink {
  void put(const unsigned char* p, std::size_t n) override {
    text.append(reinterpret_cast<const char*>(p), n);
  }
  std::string text;
};
std::string trimmed(const std::string& text) {
  Sink sink;
  braxo::LineEndTrimmer trim(sink);
  trim.put(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  trim.finish();
  return sink.text;
}

// Whether the check refuses `out` as a formatting of `source`, as the command line's check
// reads them: in pieces, the source as a DosReader delivers it, beside the run.
bool check_differs(const std::string& source, const std::string& out, bool header) {
  braxo::TokenCheck check(header);
  braxo::DosReader reader;
  reader.attach_memory(source.data(), source.size(), 777);
  reader.tap(&check.source());
  const unsigned char *b = nullptr, *e = nullptr;
  while (reader.next_block(b, e)) {
  }
  for (std::size_t at = 0; at < out.size(); at += 1000) {
    check.output().put(reinterpret_cast<const unsigned char*>(out.data()) + at,
                       std::min<std::size_t>(1000, out.size() - at));
  }
  return check.finish() >= 0;
}

// The product's check must see every change the oracle sees; it may refuse more.
void expect_seen(const std::string& source, const std::string& out, bool header, const char* what) {
  const bool product = braxo::output_tokens(out, header) != braxo::tokens(source);
  if (!product && oracle::tokens(body_of(out, header)) != oracle::tokens(source)) finding(what);
}

// Every tab written as the spaces to the column it reaches, line by line.
std::string expand_tabs(const std::string& text) {
  std::string out;
  int col = 0;
  for (const char c : text) {
    if (c == '\t') {
      do out += ' ';
      while (++col % 8 != 0);
    } else {
      out += c;
      col = c == '\n' ? 0 : col + 1;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  braxo::Settings s;
  s.action_same_line = static_cast<std::int16_t>(data[0] & 1);
  s.brace_style = static_cast<std::int16_t>((data[0] >> 1) & 1);
  s.header_trailer = static_cast<std::int16_t>((data[0] >> 2) & 1);
  s.indent_size = static_cast<std::int16_t>(1 + data[1] % 8);
  s.comment_column = static_cast<std::int16_t>(data[2] % 73);
  s.spaces = ((data[0] >> 3) & 1) != 0;
  const std::string input(reinterpret_cast<const char*>(data) + 3, size - 3);
  const bool header = s.header_trailer != 0;

  const Result classic = format(input, s, false);
  if (classic.status == 0) {
    expect_seen(input, classic.out, header, "the token check misses a change of tokens the oracle sees");
    const bool product = braxo::output_tokens(classic.out, header) != braxo::tokens(input);
    if (check_differs(input, classic.out, header) != product)
      finding("the check in pieces and the token reader disagree");
  }
  if (s.spaces) {
    braxo::Settings tabs = s;
    tabs.spaces = false;
    const Result with_tabs = format(input, tabs, false);
    if (with_tabs.status != classic.status) finding("--spaces changes the status");
    if (classic.status == 0 && expand_tabs(classic.out) != expand_tabs(with_tabs.out))
      finding("--spaces puts a character in another column than the tabs do");
  }

  const Result settled = format(input, s, true);
  if (classic.status != 0) {
    if (settled.status == 0) finding("the settled form was written where the classic run fails");
    return 0;
  }
  if (settled.status != 0) {
    // Only about the whole text, or the refusal of a text that would not be the same script.
    if (settled.fatal.about != braxo::kWholeText &&
        settled.fatal.phrase.rfind("the formatted text would not be the same script", 0) != 0)
      finding("the settled form failed where the classic run did not");
    return 0;
  }
  // With -H1 a header and trailer of braxo's own that the input brings are replaced.
  const std::string unframed = header ? braxo::without_frame(input, false) : input;
  expect_seen(unframed, settled.out, header, "the token check misses a change of the settled form's tokens");
  if (braxo::output_tokens(settled.out, header) != braxo::tokens(unframed))
    finding("a settled form with other tokens was written");
  std::string body = settled.out;
  if (header) {
    body.erase(0, braxo::msg::header_line(braxo::msg::kConsoleInput).size() + 1);  // with its CR-LF
    body.erase(body.size() - braxo::msg::kTrailer.size() - 2);                     // with its CR-LF
  }
  if (trimmed(body) != body) finding("the settled form has a blank at a line end outside literals");
  braxo::Settings plain = s;
  plain.header_trailer = 0;
  const Result again = format(body, plain, true);
  if (again.status != 0 || again.out != body) finding("the settled form does not settle to itself");
  if (header) {
    const Result framed = format(settled.out, s, true);
    if (framed.status != 0 || framed.out != settled.out)
      finding("the settled form with -H1 does not settle to itself");
  }
  return 0;
}
