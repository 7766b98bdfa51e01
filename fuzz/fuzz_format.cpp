// libFuzzer target: formats arbitrary bytes in memory under settings taken from the first
// three bytes, and checks that the run ends with status 0 or 4 and, when it succeeds, that
// the output has exactly the tokens of the input. Then the same for the settled form: it fails
// where the classic run fails, else either settles or ends with a message about the whole text;
// a settled text has the input's tokens, no blank at a line end outside literals, and settles
// to itself.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/fatal.h"
#include "format/formatter.h"
#include "format/messages.h"
#include "format/settle.h"
#include "format/tokens.h"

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
      braxo::settle(f, dest);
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  braxo::Settings s;
  s.action_same_line = static_cast<std::int16_t>(data[0] & 1);
  s.brace_style = static_cast<std::int16_t>((data[0] >> 1) & 1);
  s.header_trailer = static_cast<std::int16_t>((data[0] >> 2) & 1);
  s.indent_size = static_cast<std::int16_t>(1 + data[1] % 8);
  s.comment_column = static_cast<std::int16_t>(data[2] % 73);
  const std::string input(reinterpret_cast<const char*>(data) + 3, size - 3);
  const bool header = s.header_trailer != 0;

  const Result classic = format(input, s, false);
  if (classic.status == 0 && braxo::output_tokens(classic.out, header) != braxo::tokens(input)) {
    finding("the output's tokens differ from the input's");
  }

  const Result settled = format(input, s, true);
  if (classic.status != 0) {
    if (settled.status == 0) finding("the settled form was written where the classic run fails");
    return 0;
  }
  if (settled.status != 0) {
    if (settled.fatal.line != braxo::kWholeText)
      finding("the settled form failed where the classic run did not");
    return 0;
  }
  // With -H1 a header and trailer of braxo's own that the input brings are replaced.
  const std::string unframed = header ? braxo::without_frame(input, false) : input;
  if (braxo::output_tokens(settled.out, header) != braxo::tokens(unframed)) {
    finding("the settled form's tokens differ from the input's");
  }
  std::string body = settled.out;
  if (header) {
    body.erase(0, braxo::msg::header_line(braxo::msg::kConsoleInput).size() + 1);  // with its CR-LF
    body.erase(body.size() - braxo::msg::kTrailer.size());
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
