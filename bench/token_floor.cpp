// The token floor: the least a one-pass filter must do to tell apart the characters that
// braxo's rules act on. Like the yardstick it reads and writes 64 KiB blocks and writes LF as
// CR-LF; on top of that it splits the input into runs of plain bytes and single rule characters
// (the classes braxo's main loop dispatches on), gathers each output line in a buffer, collapses
// blanks, ends lines at ';' and line ends, counts braces and parentheses, and does nothing else:
// no keywords, no indentation, no lookahead. Its time against the yardstick's shows how much of
// braxo's budget goes on telling tokens apart at all.
#include <unistd.h>

#include <array>
#include <cstddef>
#include <string_view>

#include "write_all.h"

namespace {

constexpr std::size_t kBlock = 64 * 1024;
constexpr std::size_t kLineFlush = 1024;  // a line this long goes out even without a line end

// One byte past the block holds a rule character, so a run never needs a bounds check.
unsigned char in[kBlock + 1];
unsigned char line[kBlock + kLineFlush + 2];
unsigned char out[2 * kBlock + kLineFlush + 4];

constexpr std::array<bool, 256> kPlain = [] {
  std::array<bool, 256> t{};
  for (std::size_t c = 0; c < 256; ++c) t[c] = true;
  for (const char c : std::string_view(" !\"'(),/:;=?^{}\t\n\r\x1a"))
    t[static_cast<unsigned char>(c)] = false;
  return t;
}();

void flush(std::size_t& out_len) {
  write_all(out, out_len);
  out_len = 0;
}

}  // namespace

int main() {
  long depth = 0;
  bool blank = false;
  std::size_t line_len = 0;
  std::size_t out_len = 0;
  // Pending text holds no LF, so it is copied as it stands.
  const auto emit = [&] {
    for (std::size_t i = 0; i < line_len; ++i) out[out_len + i] = line[i];
    out_len += line_len;
    line_len = 0;
    if (out_len >= kBlock) flush(out_len);
  };
  for (;;) {
    const ssize_t got = ::read(0, in, kBlock);
    if (got <= 0) break;
    in[got] = '\n';
    const unsigned char* p = in;
    const unsigned char* const end = in + got;
    while (p < end) {
      const unsigned char c = *p;
      if (kPlain[c]) {
        do {
          line[line_len++] = *p++;
        } while (kPlain[*p]);
        blank = false;
        if (line_len > kLineFlush) emit();
        continue;
      }
      ++p;
      switch (c) {
        case ' ':
        case '\t':
          if (!blank && line_len != 0) line[line_len++] = ' ';
          blank = true;
          continue;
        case '\r': continue;
        case '\n':
          emit();
          out[out_len++] = '\r';
          out[out_len++] = '\n';
          break;
        case '{':
        case '(':
          ++depth;
          line[line_len++] = c;
          break;
        case '}':
        case ')':
          --depth;
          line[line_len++] = c;
          break;
        case ';':
          line[line_len++] = c;
          emit();
          break;
        default: line[line_len++] = c; break;
      }
      blank = false;
      // Rule characters alone fill a line too (70 000 '(' on one line).
      if (line_len > kLineFlush) emit();
    }
  }
  emit();
  flush(out_len);
  // The count is used, so the compiler cannot drop the work that keeps it.
  return depth == 0x7fffffff ? 1 : 0;
}
