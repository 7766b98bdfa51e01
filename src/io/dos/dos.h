// The DOS side of BRAXO.EXE: its calls, made from protected mode through start.S.
#pragma once

#include <cstddef>
#include <cstdint>

namespace braxo::dos {

// The registers of a DOS call, as start.S lays them out.
struct Regs {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, es = 0, ds = 0, si = 0, di = 0, flags = 0;
  bool failed() const { return (flags & 1) != 0; }  // the carry flag
};

// int 21h with `r`, which it returns as the call left them.
Regs call(Regs r);
// The same through int 2Fh (the multiplex interrupt), and as a far call to a real-mode address
// (an XMS driver's entry).
Regs call_2f(Regs r);
Regs call_far(std::uint16_t segment, std::uint16_t offset, Regs r);

// A real-mode segment and offset for an address in the program's image (its static data): DOS
// reaches no further than 1 MiB, and the heap and the stack may lie in extended memory past it.
struct Far {
  std::uint16_t segment, offset;
};
Far far(const void* p);

// What DOS gave the program: its command tail, its environment, and where its memory ends.
std::uint16_t psp_segment();
// The byte at linear address `at`, and a copy of n bytes from there.
void copy_from_linear(std::uint32_t at, void* to, std::size_t n);

// Up to `most` bytes of extended memory from the XMS driver, locked until the end: their linear
// address and size (0 when there is none).
void take_extended_memory(std::uint32_t most, std::uint32_t& at, std::uint32_t& size);

// Ends the program with `status` as its ERRORLEVEL, having given back what it took.
[[noreturn]] void exit(int status);

}  // namespace braxo::dos
