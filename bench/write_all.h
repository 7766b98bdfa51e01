// Standard output for the benchmark's filters: a whole buffer written, or the filter ends with
// status 4.
#pragma once

#include <unistd.h>

#include <cstddef>

inline void write_all(const unsigned char* p, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t k = ::write(1, p + done, n - done);
    if (k <= 0) ::_exit(4);
    done += static_cast<std::size_t>(k);
  }
}
