// The operating-system calls on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "io/os.h"

namespace braxo::os {

namespace {

int fd(File f) { return static_cast<int>(f); }

// Each thread keeps its own reason: the token check reads files on a thread of its own.
thread_local int saved_errno = 0;
// Only the pointer is kept, so the text must outlive the call that sets it; the string literals
// from kind_of do.
thread_local const char* saved_text = nullptr;  // a reason of braxo's own, else saved_errno's

// Call it right after the failing system call, before anything else can change errno. It returns
// false so that callers can write `return call() == 0 || failed();`.
bool failed() {
  saved_errno = errno;
  saved_text = nullptr;
  return false;
}

bool failed_because(const char* why) {
  saved_text = why;
  return false;
}

// strerror_r comes in two forms; whichever the C library has, the text ends up here.
[[maybe_unused]] const char* error_text(int result, const char* buf) {
  // The XSI form returns a status and fills buf. Overload resolution on the result of strerror_r
  // picks one of the two functions, which leaves the other unused.
  return result == 0 ? buf : "unknown error";
}
// The GNU form returns the text itself, which need not lie in buf.
[[maybe_unused]] const char* error_text(const char* result, const char*) { return result; }

const char* kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "is a directory, not a regular file";
  if (S_ISFIFO(mode)) return "is a FIFO (a named pipe), not a regular file";
  if (S_ISCHR(mode)) return "is a character device, not a regular file";
  if (S_ISBLK(mode)) return "is a block device, not a regular file";
  if (S_ISSOCK(mode)) return "is a socket, not a regular file";
  return "is not a regular file";
}

// Where files that no one else sees go: $TMPDIR, or /tmp when it is unset.
std::string temp_dir() {
  const char* dir = std::getenv("TMPDIR");
  // A relative $TMPDIR is passed over as well, so the place never depends on the current folder.
  return dir != nullptr && dir[0] == '/' ? dir : "/tmp";
}

// Makes a finished rename survive a crash of the machine.
void sync_directory_of(const std::string& path) {
  const std::size_t cut = path.find_last_of('/');
  // "out.txt" gives ".", "/out.txt" gives "/", and "a/b/out.txt" gives "a/b".
  const std::string dir = cut == std::string::npos ? "." : (cut == 0 ? "/" : path.substr(0, cut));
  const int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The rename has already happened by now, so a directory that cannot be opened or synced is not
  // reported as a failure.
  if (d < 0) return;
  ::fsync(d);
  ::close(d);
}

}  // namespace

// With SIGPIPE ignored, a write to a closed pipe fails with EPIPE, which write_all reports like
// any other error.
void init_process() { std::signal(SIGPIPE, SIG_IGN); }

int closed_standard_stream() {
  for (int f = 0; f < 3; ++f) {
    if (::fcntl(f, F_GETFD) == -1 && errno == EBADF) return f;
  }
  return -1;
}

File standard_input() { return STDIN_FILENO; }
File standard_output() { return STDOUT_FILENO; }

File standard_input_as_file() {
  struct stat st;
  // Seeking by 0 from the current position moves nothing and returns the offset; anything but 0
  // means the input was already read in part.
  if (::fstat(STDIN_FILENO, &st) != 0 || !S_ISREG(st.st_mode) || ::lseek(STDIN_FILENO, 0, SEEK_CUR) != 0)
    return kNoFile;
  // The duplicate gets the lowest free number from 3 up, so it cannot fill a closed standard
  // stream. It shares its offset with descriptor 0: read() on either one moves both, while
  // read_at() moves neither.
  const int f = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
  return f < 0 ? kNoFile : f;
}

File open_source(const std::string& path, bool regular_only) {
  // Without O_NONBLOCK the open of a FIFO would wait for a writer, perhaps forever.
  const int f = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (regular_only ? O_NONBLOCK : 0));
  struct stat st;
  if (f < 0 || ::fstat(f, &st) != 0) {
    // The reason is saved before the close below, which could overwrite errno.
    failed();
    if (f >= 0) ::close(f);
    return kNoFile;
  }
  // A directory opens on this host but holds no script.
  if (S_ISDIR(st.st_mode) || (regular_only && !S_ISREG(st.st_mode))) {
    if (S_ISDIR(st.st_mode)) {
      // The open succeeded, so errno holds no reason; setting it lets last_error give the system's
      // own text for a directory.
      errno = EISDIR;
      failed();
    } else {
      failed_because(kind_of(st.st_mode));
    }
    ::close(f);
    return kNoFile;
  }
  // The flag was wanted for the open alone; later reads get the descriptor in its ordinary
  // blocking mode.
  if (regular_only) ::fcntl(f, F_SETFL, ::fcntl(f, F_GETFL) & ~O_NONBLOCK);
  return f;
}

bool is_same_file(File file, const std::string& path) {
  struct stat a, b;
  // Device and inode together name a file. stat follows links, so a link to the open file counts
  // as the same file.
  return ::fstat(fd(file), &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

bool is_writable(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return true;  // nothing there yet
  // access() tends to grant root everything, so the mode bits are tested on their own: 0444 & 0222
  // is 0, and the file counts as not writable for root too.
  return (st.st_mode & 0222) != 0 && ::access(path.c_str(), W_OK) == 0;
}

File create_work_file(const std::string& path) {
  ::unlink(path.c_str());
  // If something reappears at the name after the unlink, O_EXCL makes the open fail instead of
  // using it. The umask narrows 0666.
  const int f = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (f < 0) failed();
  return f < 0 ? kNoFile : f;
}

namespace {
// Holds the outcome of this thread's latest create_new_file, so exists_already() must be asked on
// the same thread and before the next creation.
thread_local bool saved_exists = false;

Identity identity_of(const struct stat& st) {
  Identity id;
  id.found = true;
  id.device = static_cast<std::uint64_t>(st.st_dev);
  id.number = static_cast<std::uint64_t>(st.st_ino);
  id.size = static_cast<std::int64_t>(st.st_size);
  // Nanoseconds since the epoch: 5 s and 20 ns become 5000000020. Two changes within one second
  // thus differ as far as the file system records the fraction.
  id.changed = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return id;
}
}  // namespace

File create_new_file(const std::string& path) {
  // Mode 0600 keeps the new file to its owner; copy_permissions can give it other bits later.
  const int f = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  saved_exists = f < 0 && errno == EEXIST;
  if (f < 0) failed();
  return f < 0 ? kNoFile : f;
}

bool exists_already() { return saved_exists; }

bool copy_owner(const std::string& path, File file) {
  struct stat want, have;
  if (::stat(path.c_str(), &want) != 0 || !S_ISREG(want.st_mode)) return true;  // nothing to keep
  if (::fstat(fd(file), &have) != 0) return failed();
  if (have.st_uid == want.st_uid && have.st_gid == want.st_gid) return true;
  // An ordinary user may usually not give a file away, so false here is an expected outcome that
  // the caller has to handle.
  return ::fchown(fd(file), want.st_uid, want.st_gid) == 0 || failed();
}

Identity identity(File file) {
  struct stat st;
  return ::fstat(fd(file), &st) == 0 ? identity_of(st) : Identity{};
}

Identity identity_at(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? identity_of(st) : Identity{};
}

void copy_permissions(const std::string& path, File file) {
  struct stat st;
  // The mask drops the special bits: 04755 becomes 0755. Unlike the mode given to open, fchmod is
  // not narrowed by the umask.
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd(file), st.st_mode & 0777);
}

File create_temp_file() {
  std::string pattern = temp_dir() + "/braxo-XXXXXX";
  // mkstemp writes the chosen name over the X's, hence the writable data(); the unlink below needs
  // that final name.
  const int f = ::mkstemp(pattern.data());
  if (f < 0) {
    failed();
    return kNoFile;
  }
  ::unlink(pattern.c_str());
  ::fcntl(f, F_SETFD, FD_CLOEXEC);
  return f;
}

bool rewind(File file, bool empty) {
  // Truncating does not move the offset, so the seek must follow; without it the next write would
  // leave a gap of zeros at the front.
  if (empty && ::ftruncate(fd(file), 0) != 0) return failed();
  return ::lseek(fd(file), 0, SEEK_SET) == 0 || failed();
}

long read_at(File file, unsigned char* buf, std::size_t n, std::int64_t offset) {
  for (;;) {
    // pread leaves the shared offset alone but needs a file that can seek; on a pipe it fails. It
    // may return fewer than n bytes, which read_full_at makes up for by looping.
    const ssize_t got = ::pread(fd(file), buf, n, static_cast<off_t>(offset));
    if (got >= 0) return static_cast<long>(got);
    if (errno != EINTR) {
      failed();
      return -1;
    }
  }
}

std::int64_t file_size(File file) {
  struct stat st;
  if (::fstat(fd(file), &st) != 0) {
    failed();
    return -1;
  }
  return static_cast<std::int64_t>(st.st_size);
}

long read(File file, unsigned char* buf, std::size_t n) {
  for (;;) {
    const ssize_t got = ::read(fd(file), buf, n);
    if (got >= 0) return static_cast<long>(got);
    if (errno != EINTR) {
      failed();
      return -1;
    }
  }
}

bool write_all(File file, const unsigned char* buf, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    // A write may take only part: of 10 bytes with 4 taken, done becomes 4 and the next round
    // offers the other 6.
    const ssize_t put = ::write(fd(file), buf + done, n - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return failed();
    // A write of nothing sets no errno. Treating it as a full disk ends the loop, which would
    // otherwise spin, and gives last_error a reason.
    if (put == 0) {
      errno = ENOSPC;
      return failed();
    }
    done += static_cast<std::size_t>(put);
  }
  return true;
}

bool sync(File file) {
  // fsync on a pipe or terminal fails with EINVAL; only a real file needs to reach the disk.
  return ::fsync(fd(file)) == 0 || errno == EINVAL || errno == EROFS || failed();
}

// An interrupted close is not retried: on Linux the number is already free, and a second close
// could hit a file another thread has just opened.
bool close(File file) { return ::close(fd(file)) == 0 || errno == EINTR || failed(); }

std::string last_error() {
  if (saved_text != nullptr) return saved_text;
  char buf[256] = {};
  return error_text(::strerror_r(saved_errno, buf, sizeof buf), buf);
}

namespace {

// The files a signal removes: fixed slots, so that the handler needs no memory and takes no lock.
constexpr int kSignalSlots = 8;
constexpr std::size_t kSignalPath = 4096;
// Static storage, with room in each slot for 4095 characters and the terminating NUL.
char signal_paths[kSignalSlots][kSignalPath];
// 0 free, 1 being filled, 2 holding a path; lock-free, so the handler may read them.
std::atomic<int> signal_slot_used[kSignalSlots];

// Uses only what a signal handler may call: lock-free loads, unlink and _exit, which runs no exit
// handlers and flushes no stdio buffers. Slots in state 1 are skipped because their path may be
// half copied. SIGINT, number 2, gives exit status 130.
extern "C" void remove_and_exit(int sig) {
  for (int i = 0; i < kSignalSlots; ++i) {
    if (signal_slot_used[i].load() == 2) ::unlink(signal_paths[i]);
  }
  ::_exit(128 + sig);
}

void catch_ending_signals() {
  static std::atomic<bool> installed{false};
  if (installed.exchange(true)) return;
  struct sigaction sa {};
  sa.sa_handler = remove_and_exit;
  sigemptyset(&sa.sa_mask);
  // All three signals are blocked while the handler runs, so a second one cannot interrupt the
  // removal.
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&sa.sa_mask, sig);
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    // A signal the caller ignores (nohup, a background job) stays ignored.
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(sig, &sa, nullptr);
  }
}

}  // namespace

bool remove_on_signal(const std::string& path) {
  if (path.size() >= kSignalPath) return false;
  catch_ending_signals();
  for (int i = 0; i < kSignalSlots; ++i) {
    // Set afresh for each slot, because a failed exchange overwrites it with the value it found.
    int free = 0;
    if (!signal_slot_used[i].compare_exchange_strong(free, 1)) continue;
    // The path is copied while the slot is in state 1 and published by the store of 2, so the
    // handler sees it only when complete.
    std::memcpy(signal_paths[i], path.c_str(), path.size() + 1);
    signal_slot_used[i].store(2);
    return true;
  }
  return false;
}

void keep_on_signal(const std::string& path) {
  for (int i = 0; i < kSignalSlots; ++i) {
    // The text must match what remove_on_signal was given; another spelling of the same file is
    // not found. One call frees one slot, so a path registered twice needs two.
    if (signal_slot_used[i].load() == 2 && path == signal_paths[i]) {
      signal_slot_used[i].store(0);
      return;
    }
  }
}

std::string link_target(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {};
  // With a null buffer realpath allocates the result, which is freed once copied. It fails for a
  // link that leads nowhere.
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return {};
  std::string target(real);
  std::free(real);
  return target;
}

bool remove(const std::string& path) { return ::unlink(path.c_str()) == 0 || failed(); }

bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// One rename puts the finished text in place: the output file never stops existing and never
// holds part of a text.
bool replace(const std::string& from, const std::string& to) {
  // rename works only within one file system, so `from` has to be made on the same one as `to`.
  if (::rename(from.c_str(), to.c_str()) != 0) return failed();
  sync_directory_of(to);
  return true;
}

std::vector<std::string> directory_entries(const std::string& dir) {
  std::vector<std::string> names;
  // The result is dropped, so an empty folder and an unreadable one look alike here, and a failure
  // midway leaves the names read so far.
  read_directory(dir, names);
  return names;
}

bool read_directory(const std::string& dir, std::vector<std::string>& names) {
  // Closed also when a name cannot be stored (out of memory).
  const std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
  if (!d) return failed();
  // readdir returns null both at the end and on failure; only errno, cleared beforehand, tells
  // them apart. The names include "." and "..".
  errno = 0;
  while (const dirent* e = ::readdir(d.get())) names.emplace_back(e->d_name);
  return errno == 0 || failed();
}

PathKind path_kind(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return PathKind::kMissing;
  const bool link = S_ISLNK(st.st_mode);
  // This second stat overwrites st with what the link leads to, which is why `link` was worked out
  // first.
  if (link && ::stat(path.c_str(), &st) != 0) return PathKind::kOther;  // a link that leads nowhere
  if (S_ISDIR(st.st_mode)) return link ? PathKind::kLinkToFolder : PathKind::kFolder;
  return S_ISREG(st.st_mode) ? PathKind::kFile : PathKind::kOther;
}

std::string real_path(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return {};
  std::string resolved(real);
  std::free(real);
  return resolved;
}

std::string current_folder() {
  std::string path(4096, '\0');
  if (::getcwd(path.data(), path.size()) == nullptr) return std::string();
  // Cuts the buffer at the terminating NUL, so the string's length is that of the path. A path
  // that does not fit in 4096 bytes with its NUL gives an empty result above.
  path.resize(std::strlen(path.c_str()));
  return path;
}

bool stdin_is_terminal() { return ::isatty(STDIN_FILENO) != 0; }

// Discards input that has arrived but was not yet read. When standard input is no terminal the
// call fails and nothing is lost.
void flush_terminal_input() { ::tcflush(STDIN_FILENO, TCIFLUSH); }

// Reads straight from the descriptor, one byte per call, so nothing past that byte is consumed. A
// failure is not recorded for last_error.
int read_stdin_byte(char& c) {
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    return got < 0 ? -1 : static_cast<int>(got);
  }
}

}  // namespace braxo::os
