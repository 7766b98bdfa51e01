// CR-LF read as LF, fast: scripts come with a CR on every line, and every reader of them drops it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace braxo {

// Copies src[0..n) to dst without the CR of each CR-LF pair in it and returns the length written.
// A CR at src[n - 1] stays (the caller knows whether an LF follows). dst may be src itself, or
// any buffer of n bytes that does not overlap it.
inline std::size_t drop_cr_of_crlf(const unsigned char* src, std::size_t n, unsigned char* dst) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  const unsigned char* p = src;
  const unsigned char* const e = src + n;
  unsigned char* d = dst;
  // Eight bytes at a time: a word with no CR is copied whole. Only such a word is stored as a
  // whole, so that working in place never writes over a byte not read yet.
  while (std::endian::native == std::endian::little && e - p >= 8) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    const std::uint64_t x = v ^ (kOnes * '\r');
    const std::uint64_t cr = (x - kOnes) & ~x & kHighs;  // its lowest bit marks the first CR
    if (cr == 0) {
      std::memcpy(d, &v, 8);
      d += 8;
      p += 8;
      continue;
    }
    const int before = std::countr_zero(cr) / 8;  // the first byte is the lowest
    for (int k = 0; k < before; ++k) *d++ = *p++;
    if (p + 1 == e || p[1] != '\n') *d++ = '\r';
    ++p;
  }
  while (p != e) {
    const unsigned char c = *p++;
    if (c == '\r' && p != e && *p == '\n') continue;
    *d++ = c;
  }
  return static_cast<std::size_t>(d - dst);
}

}  // namespace braxo
