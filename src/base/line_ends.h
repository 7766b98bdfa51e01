// CR-LF read as LF, fast: scripts come with a CR on every line, and every reader of them drops it.
#pragma once

#include <cstddef>
#include <cstring>

namespace braxo {

// Copies src[0..n) to dst without the CR of each CR-LF pair in it and returns the length written.
// A CR at src[n - 1] stays (the caller knows whether an LF follows). dst may be src itself, or
// any buffer of n bytes that does not overlap it.
inline std::size_t drop_cr_of_crlf(const unsigned char* src, std::size_t n, unsigned char* dst) {
  // Line by line: the C library finds a CR faster than a loop of our own, and a line moves in
  // one piece. (Eight bytes at a time was slower in the reader, where the rules run between.)
  const unsigned char* p = src;
  const unsigned char* const e = src + n;
  unsigned char* d = dst;
  while (p != e) {
    const auto* cr = static_cast<const unsigned char*>(std::memchr(p, '\r', static_cast<std::size_t>(e - p)));
    const unsigned char* const stop = cr != nullptr ? cr : e;
    if (d != p) std::memmove(d, p, static_cast<std::size_t>(stop - p));
    d += stop - p;
    if (cr == nullptr) break;
    if (cr + 1 == e || cr[1] != '\n') *d++ = '\r';  // a CR alone, or last: it stays
    p = cr + 1;
  }
  return static_cast<std::size_t>(d - dst);
}

}  // namespace braxo
