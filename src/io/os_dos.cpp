// The operating-system calls on DOS, through int 21h (src/io/dos/). DOS has one process at a
// time, no owners and no links; a file is known by its full name, its size and its time.
#include "io/os.h"

#include <cstring>
#include <string>
#include <vector>

#include "io/dos/dos.h"

namespace braxo::os {

namespace {

using dos::Regs;

int saved_error = 0;
bool saved_exists = false;
unsigned created = 0;  // temporary files made, for their names

bool failed(const Regs& r) {
  saved_error = r.ax;
  return false;
}

// DS:DX at `p`, which must stay where it is for the call, and lie in the program's image (its
// static data): DOS reaches no further than 1 MiB, and the heap and the stack may lie past it.
void point_at(Regs& r, const void* p) {
  const dos::Far f = dos::far(p);
  r.ds = f.segment;
  r.dx = f.offset;
}

// Names and data go to DOS through these, in the image.
char low_names[2][128];
unsigned char low_data[16 * 1024];

// The path as DOS takes it, in low_names[which]; null for one too long for DOS.
const char* low_name(const std::string& path, int which) {
  if (path.size() >= sizeof low_names[0]) return nullptr;
  std::memcpy(low_names[which], path.c_str(), path.size() + 1);
  return low_names[which];
}

Regs call_with_name(std::uint16_t ax, const std::string& path, std::uint16_t cx = 0) {
  Regs r;
  const char* name = low_name(path, 0);
  if (name == nullptr) {
    r.ax = 0x03;  // path not found
    r.flags = 1;
    return r;
  }
  r.ax = ax;
  r.cx = cx;
  point_at(r, name);
  return dos::call(r);
}

// What DOS knows of the files braxo opened: the full name (for identity and temporary files
// to remove on close).
struct Open {
  File file;
  std::string name;
  bool temporary;
};
std::vector<Open>& opened() {
  static std::vector<Open> files;
  return files;
}
const Open* find_open(File f) {
  for (const Open& o : opened())
    if (o.file == f) return &o;
  return nullptr;
}

File remember(const Regs& r, const std::string& path, bool temporary = false) {
  if (r.failed()) {
    failed(r);
    return kNoFile;
  }
  opened().push_back({static_cast<File>(r.ax), real_path(path), temporary});
  return static_cast<File>(r.ax);
}

// The device information of a handle (IOCTL 4400h): bit 7 for a device, bit 0 for the console's
// input; -1 for no handle.
int device_info(File f) {
  Regs r;
  r.ax = 0x4400;
  r.bx = static_cast<std::uint16_t>(f);
  r = dos::call(r);
  return r.failed() ? -1 : r.dx;
}

// Moves the handle's position; the new one, or -1.
std::int64_t seek(File f, std::int64_t to, std::uint8_t from) {
  Regs r;
  r.ax = static_cast<std::uint16_t>(0x4200 | from);
  r.bx = static_cast<std::uint16_t>(f);
  const auto at = static_cast<std::uint32_t>(to);
  r.cx = static_cast<std::uint16_t>(at >> 16);
  r.dx = static_cast<std::uint16_t>(at & 0xFFFF);
  r = dos::call(r);
  if (r.failed()) return failed(r), -1;
  return static_cast<std::int64_t>((static_cast<std::uint32_t>(r.dx) << 16) | r.ax);
}

int attributes(const std::string& path) {
  const Regs r = call_with_name(0x4300, path);
  return r.failed() ? -1 : r.cx;
}

constexpr int kReadOnly = 0x01, kFolder = 0x10;

}  // namespace

void init_process() {}

int closed_standard_stream() {
  for (int f = 0; f < 3; ++f)
    if (device_info(f) < 0) return f;
  return -1;
}

File standard_input() { return 0; }
File standard_output() { return 1; }

File standard_input_as_file() {
  const int info = device_info(0);
  if (info < 0 || (info & 0x80) != 0) return kNoFile;
  if (seek(0, 0, 1) != 0) return kNoFile;
  Regs r;
  r.ax = 0x4500;  // a second handle of the same file
  r.bx = 0;
  r = dos::call(r);
  return r.failed() ? kNoFile : static_cast<File>(r.ax);
}

File open_source(const std::string& path, bool regular_only) {
  const int a = attributes(path);
  if (a >= 0 && (a & kFolder) != 0) {
    saved_error = 5;  // access denied, as DOS says of a folder
    return kNoFile;
  }
  const File f = remember(call_with_name(0x3D00, path), path);
  if (f != kNoFile && regular_only && (device_info(f) & 0x80) != 0) {
    close(f);
    saved_error = 5;
    return kNoFile;
  }
  return f;
}

bool is_same_file(File file, const std::string& path) {
  const Open* o = find_open(file);
  return o != nullptr && !o->name.empty() && o->name == real_path(path);
}

bool is_writable(const std::string& path) {
  const int a = attributes(path);
  return a < 0 || (a & kReadOnly) == 0;
}

File create_work_file(const std::string& path) {
  call_with_name(0x4100, path);  // whatever stood at its name goes first
  return remember(call_with_name(0x3C00, path), path);
}

File create_new_file(const std::string& path) {
  const Regs r = call_with_name(0x5B00, path);
  saved_exists = r.failed() && r.ax == 0x50;
  return remember(r, path);
}

bool exists_already() { return saved_exists; }

bool copy_owner(const std::string&, File) { return true; }

Identity identity(File file) {
  const Open* o = find_open(file);
  if (o == nullptr) return {};
  Identity id = identity_at(o->name);
  return id;
}

Identity identity_at(const std::string& path) {
  Identity id;
  const File f = remember(call_with_name(0x3D00, path), path);
  if (f == kNoFile) return id;
  Regs r;
  r.ax = 0x5700;  // the date and time of its last change
  r.bx = static_cast<std::uint16_t>(f);
  r = dos::call(r);
  id.found = !r.failed();
  id.changed = (static_cast<std::int64_t>(r.dx) << 16) | r.cx;
  id.size = file_size(f);
  const std::string name = find_open(f) != nullptr ? find_open(f)->name : std::string();
  id.number = std::hash<std::string>{}(name);
  close(f);
  return id;
}

void copy_permissions(const std::string& path, File file) {
  const int a = attributes(path);
  const Open* o = find_open(file);
  if (a >= 0 && o != nullptr) call_with_name(0x4301, o->name, static_cast<std::uint16_t>(a & 0x27));
}

File create_temp_file() {
  // In %TEMP% if it is set to a folder, else in the current one; removed when closed.
  std::string folder = ".";
  if (const char* t = std::getenv("TEMP"); t != nullptr && t[0] != 0) folder = t;
  for (int tries = 0; tries < 100; ++tries) {
    const std::string name = folder + "\\BRX" + std::to_string(++created % 100000) + ".TMP";
    const Regs r = call_with_name(0x5B00, name);
    if (!r.failed()) return remember(r, name, true);
    if (r.ax != 0x50) return failed(r), kNoFile;
  }
  return kNoFile;
}

bool rewind(File file, bool empty) {
  if (seek(file, 0, 0) != 0) return false;
  if (!empty) return true;
  Regs r;
  r.ax = 0x4000;  // writing nothing cuts the file where it stands
  r.bx = static_cast<std::uint16_t>(file);
  r.cx = 0;
  r = dos::call(r);
  return !r.failed() || failed(r);
}

long read(File file, unsigned char* buf, std::size_t n) {
  Regs r;
  r.ax = 0x3F00;
  r.bx = static_cast<std::uint16_t>(file);
  r.cx = static_cast<std::uint16_t>(n < sizeof low_data ? n : sizeof low_data);
  point_at(r, low_data);
  r = dos::call(r);
  if (r.failed()) return failed(r), -1;
  std::memcpy(buf, low_data, r.ax);
  return r.ax;
}

long read_at(File file, unsigned char* buf, std::size_t n, std::int64_t offset) {
  const std::int64_t here = seek(file, 0, 1);
  if (here < 0 || seek(file, offset, 0) < 0) return -1;
  const long got = read(file, buf, n);
  if (seek(file, here, 0) < 0) return -1;
  return got;
}

std::int64_t file_size(File file) {
  const std::int64_t here = seek(file, 0, 1);
  if (here < 0) return -1;
  const std::int64_t end = seek(file, 0, 2);
  seek(file, here, 0);
  return end;
}

bool write_all(File file, const unsigned char* buf, std::size_t n) {
  while (n > 0) {
    Regs r;
    r.ax = 0x4000;
    r.bx = static_cast<std::uint16_t>(file);
    r.cx = static_cast<std::uint16_t>(n < sizeof low_data ? n : sizeof low_data);
    std::memcpy(low_data, buf, r.cx);
    point_at(r, low_data);
    r = dos::call(r);
    if (r.failed()) return failed(r);
    if (r.ax == 0) {
      saved_error = 0x27;  // the disk is full
      return false;
    }
    buf += r.ax;
    n -= r.ax;
  }
  return true;
}

bool sync(File file) {
  if (device_info(file) & 0x80) return true;
  Regs r;
  r.ax = 0x6800;  // commit the file (DOS 3.3)
  r.bx = static_cast<std::uint16_t>(file);
  dos::call(r);
  return true;
}

bool close(File file) {
  Regs r;
  r.ax = 0x3E00;
  r.bx = static_cast<std::uint16_t>(file);
  r = dos::call(r);
  std::vector<Open>& files = opened();
  for (auto o = files.begin(); o != files.end(); ++o) {
    if (o->file != file) continue;
    if (o->temporary) call_with_name(0x4100, o->name);
    files.erase(o);
    break;
  }
  return !r.failed() || failed(r);
}

std::string last_error() {
  switch (saved_error) {
    case 0x02: return "File not found";
    case 0x03: return "Path not found";
    case 0x04: return "Too many open files";
    case 0x05: return "Access denied";
    case 0x06: return "Invalid handle";
    case 0x08: return "Insufficient memory";
    case 0x0F: return "Invalid drive";
    case 0x11: return "Not the same device";
    case 0x12: return "No more files";
    case 0x13: return "Write-protected disk";
    case 0x15: return "Drive not ready";
    case 0x1D: return "Write fault";
    case 0x1E: return "Read fault";
    case 0x20: return "Sharing violation";
    case 0x27: return "Disk full";
    case 0x50: return "File exists";
    default: return "DOS error " + std::to_string(saved_error);
  }
}

// Ctrl-C ends a DOS program inside a DOS call, where nothing of braxo's runs: the work file
// stays, as after the classic program's own interruption.
bool remove_on_signal(const std::string&) { return true; }
void keep_on_signal(const std::string&) {}

std::string link_target(const std::string&) { return {}; }

bool remove(const std::string& path) {
  const Regs r = call_with_name(0x4100, path);
  return !r.failed() || failed(r);
}

bool exists(const std::string& path) { return attributes(path) >= 0; }

// DOS renames only to a free name: the old file goes first. The classic program did the same.
bool replace(const std::string& from, const std::string& to) {
  if (path_kind(to) == PathKind::kFolder) {
    saved_error = 5;  // a folder is not replaced
    return false;
  }
  if (exists(to) && !remove(to)) return false;
  const char* const old_name = low_name(from, 0);
  const char* const new_name = low_name(to, 1);
  if (old_name == nullptr || new_name == nullptr) {
    saved_error = 0x03;
    return false;
  }
  Regs r;
  r.ax = 0x5600;
  point_at(r, old_name);
  const dos::Far f = dos::far(new_name);
  r.es = f.segment;
  r.di = f.offset;
  r = dos::call(r);
  return !r.failed() || failed(r);
}

std::vector<std::string> directory_entries(const std::string& dir) {
  std::vector<std::string> names;
  read_directory(dir, names);
  return names;
}

bool read_directory(const std::string& dir, std::vector<std::string>& names) {
  struct Dta {
    unsigned char reserved[21];
    unsigned char attribute;
    std::uint16_t time, date;
    std::uint32_t size;
    char name[13];
  } __attribute__((packed));
  static Dta dta;  // in the image, where DOS reaches it
  Regs r;
  r.ax = 0x1A00;
  point_at(r, &dta);
  dos::call(r);
  std::string pattern = dir;
  if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != ':') pattern += '\\';
  pattern += "*.*";
  r = call_with_name(0x4E00, pattern, 0x16);  // files, folders, hidden and system ones
  while (!r.failed()) {
    names.emplace_back(dta.name);
    Regs next;
    next.ax = 0x4F00;
    r = dos::call(next);
  }
  return r.ax == 0x12 || r.ax == 0x02 || failed(r);
}

PathKind path_kind(const std::string& path) {
  const int a = attributes(path);
  if (a < 0) return PathKind::kMissing;
  return (a & kFolder) != 0 ? PathKind::kFolder : PathKind::kFile;
}

std::string real_path(const std::string& path) {
  static char full[128];
  full[0] = 0;
  const char* const name = low_name(path, 1);
  if (name == nullptr) return {};
  Regs r;
  r.ax = 0x6000;  // the canonical name (DOS 3)
  point_at(r, name);
  const dos::Far f = dos::far(full);
  r.si = r.dx;
  r.es = f.segment;
  r.di = f.offset;
  r = dos::call(r);
  return r.failed() ? std::string() : std::string(full);
}

std::string current_folder() { return real_path("."); }

bool stdin_is_terminal() {
  const int info = device_info(0);
  return info >= 0 && (info & 0x81) == 0x81;
}

void flush_terminal_input() {
  Regs r;
  r.ax = 0x0C00;
  dos::call(r);
}

int read_stdin_byte(char& c) {
  const long got = read(0, reinterpret_cast<unsigned char*>(&c), 1);
  return got < 0 ? -1 : static_cast<int>(got);
}

}  // namespace braxo::os
