// The C++ library's parts that BRAXO.EXE has in a way of its own: what it throws of itself,
// what ends the program when nothing catches, and what would bring its streams, locales and
// random devices, several times the program's size, for nothing the program uses of them.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <ios>
#include <new>
#include <random>
#include <string>

#include "io/dos/dos.h"

extern "C" void abort();
extern "C" int fputs(const char*, FILE*);

namespace std {

// Memory that runs out is a bad_alloc, as everywhere; the other throws would be faults of the
// program's, and end it.
void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_alloc(); }
namespace {
[[noreturn]] void fault(const char* what) {
  fputs("\r\nbraxo: an internal error stopped the run: ", stderr);
  fputs(what, stderr);
  abort();
}
}  // namespace
void __throw_length_error(const char* what) { fault(what); }
void __throw_logic_error(const char* what) { fault(what); }
void __throw_out_of_range(const char* what) { fault(what); }
void __throw_out_of_range_fmt(const char* what, ...) { fault(what); }
void __throw_invalid_argument(const char* what) { fault(what); }

// There are no streams: a header that declares them makes one of these at start-up all the
// same, and it has nothing to set up.
ios_base::Init::Init() {}
ios_base::Init::~Init() {}

// Random numbers (for work files' names) from the clock, stirred.
void random_device::_M_init(const std::string&) {}
void random_device::_M_fini() {}
random_device::result_type random_device::_M_getval() {
  static std::uint32_t state = 0;
  braxo::dos::Regs r;
  r.ax = 0x2C00;  // the time: hours and minutes, seconds and hundredths
  r = braxo::dos::call(r);
  state = state * 1664525u + 1013904223u + (static_cast<std::uint32_t>(r.cx) << 16 | r.dx);
  return state >> 8;
}

// A decimal number of the settings file (which takes none: the value is only told apart from
// other kinds), read without the C++ library's own, which brings its memory resources with it.
from_chars_result from_chars(const char* first, const char* last, double& value, chars_format) noexcept {
  const char* p = first;
  const bool minus = p != last && *p == '-';
  if (p != last && (*p == '-' || *p == '+')) ++p;
  double v = 0;
  int digits = 0, scale = 0;
  for (; p != last && *p >= '0' && *p <= '9'; ++p, ++digits) v = v * 10 + (*p - '0');
  if (p != last && *p == '.') {
    for (++p; p != last && *p >= '0' && *p <= '9'; ++p, ++digits, --scale) v = v * 10 + (*p - '0');
  }
  if (digits == 0) return {first, errc::invalid_argument};
  if (p != last && (*p == 'e' || *p == 'E')) {
    const char* e = p + 1;
    const bool negative = e != last && *e == '-';
    if (e != last && (*e == '-' || *e == '+')) ++e;
    int exponent = 0;
    const char* start = e;
    for (; e != last && *e >= '0' && *e <= '9' && exponent < 10000; ++e)
      exponent = exponent * 10 + (*e - '0');
    if (e != start) {
      scale += negative ? -exponent : exponent;
      p = e;
    }
  }
  for (; scale > 0; --scale) v *= 10;
  for (; scale < 0; ++scale) v /= 10;
  value = minus ? -v : v;
  return {p, errc{}};
}

}  // namespace std

namespace __gnu_cxx {
// An exception nothing catches ends the program as abort() does, without the C library's
// streams that the C++ library's own handler writes to.
void __verbose_terminate_handler() { abort(); }
}  // namespace __gnu_cxx
