// libFuzzer target: formats arbitrary bytes in memory under settings taken from the first
// three bytes, and checks that the run ends with status 0 or 4 and, when it succeeds, that
// the output has exactly the tokens of the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/fatal.h"
#include "format/formatter.h"
#include "format/tokens.h"

namespace {

[[noreturn]] void finding(const char* what) {
  std::fprintf(stderr, "braxo fuzz finding: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  braxo::Settings s = braxo::parsed_defaults();
  s.action_same_line = static_cast<std::int16_t>(data[0] & 1);
  s.brace_style = static_cast<std::int16_t>((data[0] >> 1) & 1);
  s.header_trailer = static_cast<std::int16_t>((data[0] >> 2) & 1);
  s.indent_size = static_cast<std::int16_t>(1 + data[1] % 8);
  s.comment_column = static_cast<std::int16_t>(data[2] % 73 - 1);
  const std::string input(reinterpret_cast<const char*>(data) + 3, size - 3);

  std::string out;
  braxo::Formatter f(s);
  f.diag = nullptr;
  f.in.attach_memory(input.data(), input.size());
  f.out.attach_string(&out);
  if (s.header_trailer != 0) f.out.write("/**+*****) Console Input (*******+**/\n");
  int status = 0;
  try {
    f.run();
  } catch (const braxo::Fatal& fatal) {
    status = fatal.status;
    if (fatal.message.empty() && status != 4) finding("fatal error without a message");
  }
  if (status != 0 && status != 4) finding("exit status other than 0 and 4");
  if (status != 0) return 0;
  if (braxo::output_tokens(out, s.header_trailer != 0) != braxo::tokens(input)) {
    finding("the output's tokens differ from the input's");
  }
  return 0;
}
