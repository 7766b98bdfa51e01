// The yardstick for braxo's speed: the least a one-pass DOS-text filter can do. It reads 64 KiB
// blocks, collapses each run of blanks to one space, writes LF as CR-LF, and writes 64 KiB blocks.
#include <unistd.h>

#include <cstddef>

#include "write_all.h"

namespace {

constexpr std::size_t kBlock = 64 * 1024;
unsigned char in[kBlock];
unsigned char out[kBlock + 2];
std::size_t out_len = 0;

void flush() {
  write_all(out, out_len);
  out_len = 0;
}

}  // namespace

int main() {
  bool blank = false;
  for (;;) {
    const ssize_t got = ::read(0, in, kBlock);
    if (got <= 0) break;
    for (ssize_t i = 0; i < got; ++i) {
      const unsigned char c = in[i];
      if (c == ' ' || c == '\t') {
        if (blank) continue;
        blank = true;
        out[out_len++] = ' ';
      } else {
        blank = false;
        if (c == '\n') out[out_len++] = '\r';
        out[out_len++] = c;
      }
      if (out_len >= kBlock) flush();
    }
  }
  flush();
  return 0;
}
