// The few operating-system calls braxo makes, behind one small interface: os_posix.cpp and
// os_windows.cpp implement it, and the build takes the one for its platform. Nothing above
// this layer knows which it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace braxo::os {

// An open file, pipe or console: a descriptor on POSIX, a HANDLE on Windows.
using File = std::intptr_t;
constexpr File kNoFile = -1;

#if defined(_WIN32) || defined(BRAXO_DOS)
// The file system ignores case already, and a leading '/' is an option prefix, as on DOS.
constexpr bool kNamesIgnoreCase = true;
constexpr bool kSlashPathsAreHostPaths = false;
// No shell expands * and ?: a program does it itself.
constexpr bool kShellExpandsWildcards = false;
#endif
// DOS keeps names of eight characters and an extension of three.
#ifdef BRAXO_DOS
constexpr bool kShortNames = true;
#else
constexpr bool kShortNames = false;
#endif
#if !defined(_WIN32) && !defined(BRAXO_DOS)
constexpr bool kNamesIgnoreCase = false;
constexpr bool kSlashPathsAreHostPaths = true;
constexpr bool kShellExpandsWildcards = true;
#endif

// Sets the process up: standard streams in binary mode (the C runtime must add no CR of its
// own), and a closed pipe reported as a write error rather than a silent death.
void init_process();

// The first of standard input, output and error (0, 1, 2) that the process was started
// without, or -1 when all three are open: a file opened then would take its place.
int closed_standard_stream();

File standard_input();
File standard_output();
// Standard input again, as a file of its own, when it is a file on disk read from its start (a
// redirection): it can then be read twice without a copy. kNoFile otherwise (a pipe, a terminal,
// a file read on from elsewhere).
File standard_input_as_file();

// The script, opened for reading; kNoFile when it cannot be opened or is a directory. With
// `regular_only`, anything but a regular file (a FIFO, a device) is refused, and the open never
// waits for a writer; without it a FIFO is opened as any reader opens one.
File open_source(const std::string& path, bool regular_only = false);
// Whether `path` names the file that `file` has open (the same file, not only the same name).
bool is_same_file(File file, const std::string& path);
// Whether the file at `path` may be replaced by its owner's choice: false when its mode bits give
// no one write permission (root included) or this user may not write it.
bool is_writable(const std::string& path);
// The work file, created anew: whatever stands at its name goes first, and the file is never
// opened through a link or reparse point planted there. kNoFile on failure.
File create_work_file(const std::string& path);
// A file made at `path` only if nothing stands there (not even a link), never through a link,
// open for writing and reading back; kNoFile on failure, with exists_already() telling when
// something stood there.
File create_new_file(const std::string& path);
bool exists_already();
// Gives `file` the owner and group of the regular file at `path` when they differ from its own;
// false when the system does not allow it (see last_error). Windows has nothing to carry over.
bool copy_owner(const std::string& path, File file);
// What tells a file apart from another saved in its place, or from itself changed: the device,
// its number there, its size and the time of its last change. `found` is false when nothing
// stands at the path (or the file cannot be asked).
struct Identity {
  bool found = false;
  std::uint64_t device = 0, number = 0;
  std::int64_t size = 0, changed = 0;
  bool operator==(const Identity&) const = default;
};
Identity identity(File file);
Identity identity_at(const std::string& path);  // a link is followed
// Gives `file` the permission bits of the regular file at `path`, if there is one; set-user-ID,
// set-group-ID and sticky bits are not carried over.
void copy_permissions(const std::string& path, File file);

// A file for passes that no one else sees, open for reading and writing: it has no name once
// made (or loses it when closed), so nothing of it is left behind. It is made in $TMPDIR
// (POSIX; /tmp when unset) or the user's temporary folder (Windows). kNoFile on failure.
File create_temp_file();
// Moves to the start of the file; `empty` also cuts it to nothing. False on failure.
bool rewind(File file, bool empty);

// Reads at most n bytes: the count, 0 at the end, -1 on failure (see last_error).
long read(File file, unsigned char* buf, std::size_t n);
// The same at a given offset of a file, without moving where read() goes on.
long read_at(File file, unsigned char* buf, std::size_t n, std::int64_t offset);
// The same until n bytes are read or the file ends: fewer than n only at its end. The number
// read, or -1 on failure.
inline long read_full_at(File file, unsigned char* buf, std::size_t n, std::int64_t offset) {
  std::size_t got = 0;
  while (got < n) {
    const long k = read_at(file, buf + got, n - got, offset + static_cast<std::int64_t>(got));
    if (k < 0) return -1;
    if (k == 0) break;
    got += static_cast<std::size_t>(k);
  }
  return static_cast<long>(got);
}
// Every byte of an open file, read at offsets from its start, appended to `bytes`; false when a
// read failed (what was read before stays).
inline bool read_whole(File file, std::string& bytes) {
  std::string block(64 * 1024, '\0');
  for (;;) {
    const long got = read_full_at(file, reinterpret_cast<unsigned char*>(block.data()), block.size(),
                                  static_cast<std::int64_t>(bytes.size()));
    if (got <= 0) return got == 0;
    bytes.append(block, 0, static_cast<std::size_t>(got));
  }
}
// The size of an open file in bytes; -1 on failure.
std::int64_t file_size(File file);
// Writes all n bytes; false on failure.
bool write_all(File file, const unsigned char* buf, std::size_t n);
// Makes what was written durable; a pipe or console needs nothing and succeeds.
bool sync(File file);
bool close(File file);
// The system's explanation of the last failure of the calls above on this thread.
std::string last_error();

// Files that a signal which ends the process (interrupt, terminate, hang-up) removes first; the
// process then exits with 128 + the signal's number. A few at a time; false when none is free.
bool remove_on_signal(const std::string& path);
void keep_on_signal(const std::string& path);

// When `path` is a symbolic link, the path of the file it leads to in the end (links resolved);
// an empty string when it is no link or leads nowhere. (Windows: always empty.)
std::string link_target(const std::string& path);
// Removes the file at `path`; false on failure.
bool remove(const std::string& path);
// Whether anything stands at `path` (a link counts, and is not followed).
bool exists(const std::string& path);
// Puts `from` in the place of `to` in one step, replacing it, keeping its attributes and
// making the change durable; false on failure (then both stay as they were).
bool replace(const std::string& from, const std::string& to);
// The names in a directory; empty when it cannot be read.
std::vector<std::string> directory_entries(const std::string& dir);
// The same into `names`; false when the directory cannot be read (see last_error).
bool read_directory(const std::string& dir, std::vector<std::string>& names);
// What stands at a path, a link not followed: a link to a folder is told apart, a link to
// anything else counts as what it leads to.
enum class PathKind { kMissing, kFile, kFolder, kLinkToFolder, kOther };
PathKind path_kind(const std::string& path);
// The absolute path of an existing file or folder, with "." and ".." and (POSIX) every link
// resolved, so that each spelling of a place gives the same path; empty on failure.
std::string real_path(const std::string& path);
// The folder the process runs in, as an absolute path; empty when it cannot be told.
std::string current_folder();

// Standard input as the overwrite question reads it.
bool stdin_is_terminal();
void flush_terminal_input();
// One byte of standard input: 1, 0 at its end, -1 on failure.
int read_stdin_byte(char& c);

}  // namespace braxo::os
