// Runs in DOS: the start-up's test. It echoes its arguments, then standard input in capitals,
// then an exception's message, and ends with its argument count as ERRORLEVEL; with /FAULT it
// meets a processor exception.
#include <string>
#include <vector>

#include "io/dos/dos.h"

namespace {

struct Constructed {
  int value = 0;
  Constructed() : value(42) {}
} constructed;  // a constructor that runs before main

struct Thrown {
  std::string what;
};

// DOS reads only the image: what it writes is copied there first.
char low[256];

void write_out(const std::string& s) {
  braxo::dos::Regs r;
  const std::size_t n = s.size() < sizeof low ? s.size() : sizeof low;
  s.copy(low, n);
  const braxo::dos::Far f = braxo::dos::far(low);
  r.ax = 0x4000;
  r.bx = 1;
  r.cx = static_cast<std::uint16_t>(n);
  r.ds = f.segment;
  r.dx = f.offset;
  braxo::dos::call(r);
}

}  // namespace

int main(int argc, char** argv) {
  // An instruction no processor has: the exception handler ends the run, saying where.
  if (argc == 2 && std::string(argv[1]) == "/FAULT") asm volatile("ud2");
  std::vector<std::string> lines;
  for (int i = 1; i < argc; ++i) lines.push_back("[" + std::string(argv[i]) + "]\r\n");
  for (const std::string& l : lines) write_out(l);
  std::string text;
  static char buf[1000];
  for (;;) {
    braxo::dos::Regs r;
    const braxo::dos::Far f = braxo::dos::far(buf);
    r.ax = 0x3F00;
    r.bx = 0;
    r.cx = sizeof buf;
    r.ds = f.segment;
    r.dx = f.offset;
    r = braxo::dos::call(r);
    if (r.failed() || r.ax == 0) break;
    text.append(buf, r.ax);
  }
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  write_out(text);
  // More than conventional memory holds: the heap goes on in extended memory.
  std::vector<std::string> blocks;
  for (int i = 0; i < 32; ++i) blocks.emplace_back(128 * 1024, static_cast<char>('a' + i % 26));
  std::size_t sum = 0;
  for (const std::string& b : blocks) sum += static_cast<unsigned char>(b[b.size() / 2]);
  write_out("4 MiB: " + std::to_string(sum) + "\r\n");
  try {
    throw Thrown{"caught " + std::to_string(text.size()) + "\r\n"};
  } catch (const Thrown& e) {
    write_out(e.what);
  }
  return argc + constructed.value - 42;
}
