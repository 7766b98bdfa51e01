// The yardstick's job done a character at a time through getc and putc, for comparison: what a
// straightforward stdio filter costs on this machine.
#include <cstdio>

int main() {
  bool blank = false;
  for (int c = std::getc(stdin); c != EOF; c = std::getc(stdin)) {
    if (c == ' ' || c == '\t') {
      if (blank) continue;
      blank = true;
      std::putc(' ', stdout);
    } else {
      blank = false;
      if (c == '\n') std::putc('\r', stdout);
      std::putc(c, stdout);
    }
  }
  return std::fflush(stdout) == 0 ? 0 : 4;
}
