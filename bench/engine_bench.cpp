// The formatting engine and the token reader in memory, per kind of input, to guide work on
// the hot paths.
#include <benchmark/benchmark.h>

#include <string>

#include "format/formatter.h"
#include "pipeline/tokens.h"

namespace {

// Whole copies only, so no line is cut and the result can overshoot: for 8388608 bytes, a 31-byte
// unit is added 270601 times and gives 8388631. `unit` must not be empty, or the loop would never
// end.
std::string repeat(const std::string& unit, std::size_t bytes) {
  std::string s;
  while (s.size() < bytes) s += unit;
  return s;
}

void format_all(benchmark::State& state, const std::string& input) {
  std::string out;
  // Reserved outside the timed loop, and clear() keeps the room, so passes don't pay for growth
  // while the output stays within twice the input.
  out.reserve(input.size() * 2);
  for (auto _ : state) {
    out.clear();
    // A new Formatter for each pass, so its construction is timed too; both ends are attached
    // before run().
    braxo::Formatter f(braxo::Settings{});
    f.in.attach_memory(input.data(), input.size());
    f.out.attach_string(&out);
    f.run();
    benchmark::DoNotOptimize(out.data());
  }
  // Counts input bytes, not output, so the rate doesn't depend on how much the formatting adds or
  // removes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(input.size()));
}

void BM_Script(benchmark::State& state) {
  // Static, so the text is built once, before the timed loop, even when the library calls this
  // function again.
  static const std::string input = repeat(
      "main()\n{\n  if (tries==max_tries) {\n\tprints(\"Logged on\");   // all went well\n  }\n"
      "  int n = 1, total = total + 2;\n  for (i = 0; i < 3; i = i + 1)\n    x = y + z;\n}\n",
      8 << 20);
  format_all(state, input);
}

void BM_Identifiers(benchmark::State& state) {
  static const std::string input = repeat("alpha beta gamma delta epsilon\n", 8 << 20);
  format_all(state, input);
}

void BM_Literals(benchmark::State& state) {
  static const std::string input = repeat("\"a string of some length, with blanks in it\";\n", 8 << 20);
  format_all(state, input);
}

void BM_Blanks(benchmark::State& state) {
  static const std::string input = repeat("x      \t\t    y     \t;\n", 8 << 20);
  format_all(state, input);
}

// The token check's reader on the same script, fed in the blocks a run hands it.
void BM_Tokens(benchmark::State& state) {
  static const std::string input = repeat(
      "main()\r\n{\r\n  if (tries==max_tries) {\r\n\tprints(\"Logged on\");   // all went well\r\n  }\r\n"
      "  int n = 1, total = total + 2;\r\n  for (i = 0; i < 3; i = i + 1)\r\n    x = y + z;\r\n}\r\n",
      8 << 20);
  for (auto _ : state) {
    braxo::TokenReader r;
    // substr cuts the last block to what is left, so the input needn't be a multiple of 64 KiB.
    for (std::size_t at = 0; at < input.size(); at += 64 * 1024) {
      r.feed(std::string_view(input).substr(at, 64 * 1024));
      r.take(r.tokens().size());
    }
    r.finish();
    benchmark::DoNotOptimize(r.written());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(input.size()));
}

}  // namespace

BENCHMARK(BM_Script);
BENCHMARK(BM_Tokens);
BENCHMARK(BM_Identifiers);
BENCHMARK(BM_Literals);
BENCHMARK(BM_Blanks);
BENCHMARK_MAIN();
