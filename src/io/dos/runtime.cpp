// The little of a C library that BRAXO.EXE needs, on DOS: memory, the byte functions the
// compiler and the C++ library call, start-up (constructors, the command line) and the end.
#include <cstddef>
#include <cstdint>

#include "io/dos/dos.h"

extern "C" {
[[noreturn]] void abort();
void* memcpy(void* d, const void* s, std::size_t n);
extern std::uint32_t dos_image_base;
extern std::uint16_t dos_psp_segment;
extern braxo::dos::Regs dos_regs;
extern std::uint8_t dos_call_kind;
extern std::uint16_t dos_far_target[2];
void dos_int21();
extern char bss_end[];
extern void (*__init_array_start[])();
extern void (*__init_array_end[])();
int main(int argc, char** argv);
[[noreturn]] void dos_start();
}

extern "C" {
// The C library's streams as far as braxo writes its messages through them: each byte goes to
// its DOS handle as it comes. Standard error is the screen, or BRAXO_STDERR's file.
struct _IO_FILE {
  std::uint16_t handle;
  bool error;
};
_IO_FILE standard_streams[3] = {{0, false}, {1, false}, {2, false}};
_IO_FILE* stdin = &standard_streams[0];
_IO_FILE* stdout = &standard_streams[1];
_IO_FILE* stderr = &standard_streams[2];
}

namespace braxo::dos {

Regs call(Regs r) {
  dos_regs = r;
  dos_int21();
  return dos_regs;
}

Regs call_2f(Regs r) {
  dos_call_kind = 1;
  r = call(r);
  dos_call_kind = 0;
  return r;
}

Regs call_far(std::uint16_t segment, std::uint16_t offset, Regs r) {
  dos_far_target[0] = offset;
  dos_far_target[1] = segment;
  dos_call_kind = 2;
  r = call(r);
  dos_call_kind = 0;
  return r;
}

Far far(const void* p) {
  const std::uint32_t at = dos_image_base + reinterpret_cast<std::uint32_t>(p);
  return {static_cast<std::uint16_t>(at >> 4), static_cast<std::uint16_t>(at & 15)};
}

std::uint16_t psp_segment() { return dos_psp_segment; }

// The flat segments start at the image: an address below it wraps around to it.
void copy_from_linear(std::uint32_t at, void* to, std::size_t n) {
  const auto* p = reinterpret_cast<const volatile unsigned char*>(at - dos_image_base);
  auto* d = static_cast<unsigned char*>(to);
  for (std::size_t i = 0; i < n; ++i) d[i] = p[i];
}

namespace {
// Extended memory from the XMS driver (HIMEM.SYS, or DOSBox's own), given back at the end.
std::uint16_t xms_segment = 0, xms_offset = 0, xms_handle = 0;
bool xms_locked = false;
}  // namespace

void release_extended_memory() {
  if (!xms_locked) return;
  Regs r;
  r.ax = 0x0D00;  // unlock
  r.dx = xms_handle;
  call_far(xms_segment, xms_offset, r);
  r.ax = 0x0A00;  // free
  r.dx = xms_handle;
  call_far(xms_segment, xms_offset, r);
  r.ax = 0x0400;  // A20 as it was
  call_far(xms_segment, xms_offset, r);
  xms_locked = false;
}

// Up to `most` bytes of extended memory, locked: its linear address and size, or a size of 0.
void take_extended_memory(std::uint32_t most, std::uint32_t& at, std::uint32_t& size) {
  size = 0;
  Regs r;
  r.ax = 0x4300;
  if ((call_2f(r).ax & 0xFF) != 0x80) return;  // no XMS driver
  r.ax = 0x4310;
  r = call_2f(r);
  xms_segment = r.es;
  xms_offset = r.bx;
  Regs q;
  q.ax = 0x0300;  // A20 on, so that addresses past 1 MiB do not wrap
  if (call_far(xms_segment, xms_offset, q).ax != 1) return;
  q.ax = 0x0800;  // the largest free block, in KiB
  const std::uint32_t kb = call_far(xms_segment, xms_offset, q).ax;
  const std::uint32_t want = kb * 1024 < most ? kb : most / 1024;
  if (want < 64) return;
  q.ax = 0x0900;
  q.dx = static_cast<std::uint16_t>(want);
  q = call_far(xms_segment, xms_offset, q);
  if (q.ax != 1) return;
  xms_handle = q.dx;
  q.ax = 0x0C00;  // lock: its linear address in DX:BX
  q.dx = xms_handle;
  q = call_far(xms_segment, xms_offset, q);
  if (q.ax != 1) {
    q.ax = 0x0A00;
    q.dx = xms_handle;
    call_far(xms_segment, xms_offset, q);
    return;
  }
  xms_locked = true;
  at = static_cast<std::uint32_t>(q.dx) << 16 | q.bx;
  size = want * 1024;
}

void exit(int status) {
  release_extended_memory();
  Regs r;
  r.ax = static_cast<std::uint16_t>(0x4C00 | (status & 0xFF));
  call(r);
  for (;;) {
  }
}

}  // namespace braxo::dos

namespace {

// Memory: the program's block from the end of its image to the end of what DOS gave it, handed
// out first fit from a list of free blocks kept in address order, neighbours joined again.
struct Block {
  std::size_t size;      // of the whole block, this header included
  Block* next;           // the next free block
  std::uint32_t pad[2];  // what follows is aligned as malloc promises: 16 bytes
};
constexpr std::size_t kAlign = 16;
Block* free_list = nullptr;

void init_heap() {
  const std::uint32_t top = static_cast<std::uint32_t>(braxo::dos::psp_segment()) * 16 + 2;
  std::uint16_t end_segment = 0;
  braxo::dos::copy_from_linear(top, &end_segment, 2);
  const std::uint32_t end = static_cast<std::uint32_t>(end_segment) * 16 - dos_image_base;
  const std::uint32_t start = (reinterpret_cast<std::uint32_t>(bss_end) + kAlign - 1) & ~(kAlign - 1);
  if (end <= start + 2 * sizeof(Block)) return;
  free_list = reinterpret_cast<Block*>(start);
  free_list->size = (end - start) & ~(kAlign - 1);
  free_list->next = nullptr;
  // Past the conventional memory, what the XMS driver gives: most of braxo's blocks go there.
  std::uint32_t at = 0, size = 0;
  braxo::dos::take_extended_memory(16u << 20, at, size);
  if (size == 0) return;
  Block* high = reinterpret_cast<Block*>(at - dos_image_base);
  high->size = size & ~(kAlign - 1);
  high->next = nullptr;
  free_list->next = high;
}

// Writes n bytes to a stream's handle through a buffer in the image (which DOS reaches); the
// number written, fewer after a failure, which the stream keeps.
std::size_t write_to(_IO_FILE* f, const void* p, std::size_t n) {
  static unsigned char low[1024];
  const auto* bytes = static_cast<const unsigned char*>(p);
  std::size_t left = n;
  while (left > 0) {
    braxo::dos::Regs r;
    r.ax = 0x4000;
    r.bx = f->handle;
    r.cx = static_cast<std::uint16_t>(left < sizeof low ? left : sizeof low);
    memcpy(low, bytes, r.cx);
    const braxo::dos::Far at = braxo::dos::far(low);
    r.ds = at.segment;
    r.dx = at.offset;
    r = braxo::dos::call(r);
    if (r.failed() || r.ax == 0) {
      f->error = true;
      break;
    }
    bytes += r.ax;
    left -= r.ax;
  }
  return n - left;
}

void write_error(const char* text, std::size_t n) { write_to(stderr, text, n); }

std::size_t block_size(std::size_t n) { return (n + sizeof(Block) + kAlign - 1) & ~(kAlign - 1); }

}  // namespace

extern "C" {

void* memcpy(void* d, const void* s, std::size_t n) {
  void* r = d;
  asm volatile("rep movsb" : "+D"(d), "+S"(s), "+c"(n) : : "memory");
  return r;
}

void* memmove(void* d, const void* s, std::size_t n) {
  auto* dp = static_cast<unsigned char*>(d);
  const auto* sp = static_cast<const unsigned char*>(s);
  if (dp <= sp || dp >= sp + n) return memcpy(d, s, n);
  for (std::size_t i = n; i > 0; --i) dp[i - 1] = sp[i - 1];
  return d;
}

void* memset(void* d, int c, std::size_t n) {
  void* r = d;
  asm volatile("rep stosb" : "+D"(d), "+c"(n) : "a"(c) : "memory");
  return r;
}

int memcmp(const void* a, const void* b, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(a);
  const auto* q = static_cast<const unsigned char*>(b);
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] != q[i]) return p[i] < q[i] ? -1 : 1;
  return 0;
}

int bcmp(const void* a, const void* b, std::size_t n) { return memcmp(a, b, n); }

void* memchr(const void* s, int c, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(s);
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] == static_cast<unsigned char>(c)) return const_cast<unsigned char*>(p + i);
  return nullptr;
}

std::size_t strlen(const char* s) {
  std::size_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

int strcmp(const char* a, const char* b) {
  while (*a != 0 && *a == *b) ++a, ++b;
  return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

void* malloc(std::size_t n) {
  const std::size_t want = block_size(n);
  for (Block** at = &free_list; *at != nullptr; at = &(*at)->next) {
    Block* b = *at;
    if (b->size < want) continue;
    if (b->size - want >= 2 * kAlign) {
      auto* rest = reinterpret_cast<Block*>(reinterpret_cast<char*>(b) + want);
      rest->size = b->size - want;
      rest->next = b->next;
      b->size = want;
      *at = rest;
    } else {
      *at = b->next;
    }
    return reinterpret_cast<char*>(b) + sizeof(Block);
  }
  return nullptr;
}

void free(void* p) {
  if (p == nullptr) return;
  Block* b = reinterpret_cast<Block*>(static_cast<char*>(p) - sizeof(Block));
  Block** at = &free_list;
  while (*at != nullptr && *at < b) at = &(*at)->next;
  b->next = *at;
  *at = b;
  if (b->next != nullptr && reinterpret_cast<char*>(b) + b->size == reinterpret_cast<char*>(b->next)) {
    b->size += b->next->size;
    b->next = b->next->next;
  }
  if (at != &free_list) {
    Block* before = reinterpret_cast<Block*>(reinterpret_cast<char*>(at) - offsetof(Block, next));
    if (reinterpret_cast<char*>(before) + before->size == reinterpret_cast<char*>(b)) {
      before->size += b->size;
      before->next = b->next;
    }
  }
}

void* aligned_alloc(std::size_t alignment, std::size_t n) {
  return alignment <= kAlign ? malloc(n) : nullptr;
}

void* calloc(std::size_t n, std::size_t size) {
  if (size != 0 && n > SIZE_MAX / size) return nullptr;
  void* p = malloc(n * size);
  if (p != nullptr) memset(p, 0, n * size);
  return p;
}

void* realloc(void* p, std::size_t n) {
  if (p == nullptr) return malloc(n);
  const Block* b = reinterpret_cast<const Block*>(static_cast<char*>(p) - sizeof(Block));
  const std::size_t have = b->size - sizeof(Block);
  if (n <= have) return p;
  void* q = malloc(n);
  if (q != nullptr) {
    memcpy(q, p, have);
    free(p);
  }
  return q;
}

[[noreturn]] void abort() {
  static const char kMessage[] = "\r\nabnormal program termination\r\n";
  write_error(kMessage, sizeof kMessage - 1);
  braxo::dos::exit(3);
}

// Nothing is destroyed at the end: the process ends and DOS takes its memory back.
int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }

// One thread: the C++ library's locks have nothing to wait for, and its exception state is one.
char __libc_single_threaded = 1;
int pthread_mutex_lock(void*) { return 0; }
int pthread_mutex_unlock(void*) { return 0; }
struct EhGlobals {
  void* caught;
  unsigned int uncaught;
};
void* __cxa_get_globals_fast() {
  static EhGlobals globals;
  return &globals;
}
void* __cxa_get_globals() { return __cxa_get_globals_fast(); }
int* __errno_location() {
  static int error;
  return &error;
}
// The unwinder finds the program's frames in what crtbegin registered; there are no modules.
struct dl_find_object;
int _dl_find_object(void*, dl_find_object*) { return -1; }

// The registers as start.S saves them at an exception (pushal), its number, and what the
// processor pushed: where it happened.
struct FaultFrame {
  std::uint32_t edi, esi, ebp, esp, ebx, edx, ecx, eax;
  std::uint32_t number;
  std::uint32_t eip, cs, eflags;
};

namespace {

// Whether the condition of a CMOVcc (its opcode's low four bits) holds under `flags`.
bool condition(unsigned cc, std::uint32_t flags) {
  const bool cf = (flags & 0x001) != 0, pf = (flags & 0x004) != 0, zf = (flags & 0x040) != 0,
             sf = (flags & 0x080) != 0, of = (flags & 0x800) != 0;
  bool holds = false;
  switch (cc >> 1) {
    case 0: holds = of; break;
    case 1: holds = cf; break;
    case 2: holds = zf; break;
    case 3: holds = cf || zf; break;
    case 4: holds = sf; break;
    case 5: holds = pf; break;
    case 6: holds = sf != of; break;
    default: holds = zf || sf != of; break;
  }
  return (cc & 1) != 0 ? !holds : holds;
}

std::uint32_t* register_of(FaultFrame& f, unsigned r) {
  switch (r) {
    case 0: return &f.eax;
    case 1: return &f.ecx;
    case 2: return &f.edx;
    case 3: return &f.ebx;
    case 5: return &f.ebp;
    case 6: return &f.esi;
    case 7: return &f.edi;
    default: return nullptr;  // esp: no compiler moves into it so
  }
}

[[noreturn]] void report_fault(const FaultFrame& f) {
  static char text[] = "\r\nBRAXO: processor exception 00 at 00000000; nothing was written\r\n";
  const char* const digits = "0123456789ABCDEF";
  text[29] = static_cast<char>('0' + f.number / 10);
  text[30] = static_cast<char>('0' + f.number % 10);
  for (int i = 0; i < 8; ++i) text[35 + i] = digits[(f.eip >> (28 - 4 * i)) & 15];
  write_error(text, sizeof text - 1);
  braxo::dos::exit(4);
}

}  // namespace

// The length of a ModRM operand at p (32-bit addressing): the ModRM byte, a SIB byte, a
// displacement.
std::uint32_t operand_length(const unsigned char* p) {
  const unsigned mod = p[0] >> 6, rm = p[0] & 7;
  if (mod == 3) return 1;
  std::uint32_t n = 1;
  bool disp32 = mod == 2 || (mod == 0 && rm == 5);
  if (rm == 4) {
    ++n;
    if (mod == 0 && (p[1] & 7) == 5) disp32 = true;
  }
  return n + (mod == 1 ? 1 : 0) + (disp32 ? 4 : 0);
}

// An exception in protected mode. The ones the program meets in its course are instructions
// the processor lacks: the C++ library is built for processors from the Pentium Pro on, with
// their hint NOPs (ENDBR32 at functions' starts, long NOPs between) and their conditional moves
// (CMOVcc between registers), which are skipped or carried out here on a 386 or a 486 (and in
// DOSBox, whose processor has neither). Any other ends the program.
void dos_fault(FaultFrame* f) {
  const auto* p = reinterpret_cast<const unsigned char*>(f->eip);
  std::uint32_t prefixes = 0;
  while (prefixes < 4 && (p[prefixes] == 0x66 || p[prefixes] == 0xF3)) ++prefixes;
  const unsigned char* const q = p + prefixes;
  if (f->number == 6 && q[0] == 0x0F && q[1] >= 0x18 && q[1] <= 0x1F) {
    f->eip += prefixes + 2 + operand_length(q + 2);
    return;
  }
  if (f->number == 6 && prefixes == 0 && p[0] == 0x0F && (p[1] & 0xF0) == 0x40 && (p[2] & 0xC0) == 0xC0) {
    std::uint32_t* to = register_of(*f, (p[2] >> 3) & 7);
    const std::uint32_t* from = register_of(*f, p[2] & 7);
    if (to != nullptr && from != nullptr) {
      if (condition(p[1] & 15u, f->eflags)) *to = *from;
      f->eip += 3;
      return;
    }
  }
  report_fault(*f);
}

// Static locals are made once; there is one thread.
int __cxa_guard_acquire(std::uint64_t* guard) { return *reinterpret_cast<char*>(guard) == 0 ? 1 : 0; }
void __cxa_guard_release(std::uint64_t* guard) { *reinterpret_cast<char*>(guard) = 1; }
void __cxa_guard_abort(std::uint64_t*) {}
void __cxa_pure_virtual() { abort(); }

const char* strerror(int) { return "error"; }

std::size_t fwrite(const void* p, std::size_t size, std::size_t count, _IO_FILE* f) {
  const std::size_t n = size * count;
  const std::size_t written = write_to(f, p, n);
  return size == 0 ? 0 : written / size;
}
int fputs(const char* s, _IO_FILE* f) { return fwrite(s, 1, strlen(s), f) == strlen(s) ? 0 : -1; }
int fflush(_IO_FILE*) { return 0; }
int ferror(_IO_FILE* f) { return f->error ? 1 : 0; }

// The environment, copied from DOS's block at the start: NAME=value strings one after another.
char environment[2048];

char* getenv(const char* name) {
  const std::size_t n = strlen(name);
  for (char* e = environment; *e != 0; e += strlen(e) + 1)
    if (memcmp(e, name, n) == 0 && e[n] == '=') return e + n + 1;
  return nullptr;
}

// The command tail, split as DOS programs split it: at blanks, with double quotes around an
// argument that holds some. The program's name comes after its environment (DOS 3 and later).
// DOS cannot redirect standard error: BRAXO_STDERR=FILE in the environment sends braxo's
// messages there instead of to the screen (for batch files that keep them, and for the tests).
void open_error_file() {
  const char* path = getenv("BRAXO_STDERR");
  if (path == nullptr || path[0] == 0) return;
  static char name[128];
  const std::size_t n = strlen(path);
  if (n >= sizeof name) return;
  memcpy(name, path, n + 1);
  braxo::dos::Regs r;
  r.ax = 0x3C00;  // create, or cut to nothing
  const braxo::dos::Far f = braxo::dos::far(name);
  r.ds = f.segment;
  r.dx = f.offset;
  r = braxo::dos::call(r);
  if (r.failed()) return;
  stderr->handle = r.ax;
}

int start_argc = 0;
char** start_argv = nullptr;
[[noreturn]] void run_main() { braxo::dos::exit(main(start_argc, start_argv)); }

[[noreturn]] void dos_start() {
  init_heap();
  for (auto* f = __init_array_start; f != __init_array_end; ++f) (*f)();
  const std::uint32_t psp = static_cast<std::uint32_t>(braxo::dos::psp_segment()) * 16;
  unsigned char tail[128];
  braxo::dos::copy_from_linear(psp + 0x80, tail, sizeof tail);
  const std::size_t length = tail[0] < 127 ? tail[0] : 127;
  static char args[130];
  static char* argv[66];
  int argc = 0;
  std::uint16_t env = 0;
  braxo::dos::copy_from_linear(psp + 0x2C, &env, 2);
  static char name[80] = "BRAXO";
  if (env != 0) {
    std::uint32_t at = static_cast<std::uint32_t>(env) * 16;
    braxo::dos::copy_from_linear(at, environment, sizeof environment - 2);
    char pair[2] = {1, 1};
    for (int k = 0; k < 32768 && (pair[0] != 0 || pair[1] != 0); ++k, ++at)
      braxo::dos::copy_from_linear(at, pair, 2);
    // `at` is past the two zeros' first: the count word, then the name
    std::uint16_t count = 0;
    braxo::dos::copy_from_linear(at + 1, &count, 2);
    if (count >= 1) {
      braxo::dos::copy_from_linear(at + 3, name, sizeof name - 1);
      name[sizeof name - 1] = 0;
    }
  }
  argv[argc++] = name;
  std::size_t i = 0, w = 0;
  while (i < length && argc < 65) {
    while (i < length && (tail[1 + i] == ' ' || tail[1 + i] == '\t')) ++i;
    if (i == length) break;
    argv[argc++] = args + w;
    bool quoted = false;
    while (i < length && (quoted || (tail[1 + i] != ' ' && tail[1 + i] != '\t'))) {
      if (tail[1 + i] == '"') {
        quoted = !quoted;
      } else {
        args[w++] = static_cast<char>(tail[1 + i]);
      }
      ++i;
    }
    args[w++] = 0;
  }
  argv[argc] = nullptr;
  open_error_file();
  start_argc = argc;
  start_argv = argv;
  // main runs on a stack of 1 MiB in the heap (in extended memory where there is some): the
  // start-up's own, in the image, is small, and conventional memory is scarce.
  constexpr std::size_t kStack = 1u << 20;
  void* stack = malloc(kStack);
  if (stack == nullptr) run_main();
  const std::uintptr_t top = (reinterpret_cast<std::uintptr_t>(stack) + kStack) & ~std::uintptr_t{15};
  asm volatile("mov %0, %%esp\n\tcall *%1" : : "r"(top), "r"(&run_main) : "memory");
  __builtin_unreachable();
}

}  // extern "C"
