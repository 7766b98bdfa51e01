// The operating-system calls on Windows. Names arrive in the ANSI code page, as the C runtime
// hands over the command line, and are widened for the W functions.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdio>

#include "io/os.h"

namespace braxo::os {

namespace {

// A File carries the Windows handle itself, recast, so these two functions convert without any
// table and a File owns nothing beyond that handle.
HANDLE handle(File f) { return reinterpret_cast<HANDLE>(f); }
// Windows marks a failed open with INVALID_HANDLE_VALUE; turning it into kNoFile here lets callers
// test for one value. A null handle passes through as it is.
File file_of(HANDLE h) { return h == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<File>(h); }

// Each thread keeps its own reason: the token check reads files on a thread of its own.
thread_local DWORD saved_error = 0;

// Returns false so that a caller can write "return failed();" or "|| failed()". It must run before
// any other system call, since that call may replace the value GetLastError gives; last_error
// later reads the saved one.
bool failed() {
  saved_error = GetLastError();
  return false;
}

std::wstring wide(const std::string& s) {
  // MultiByteToWideChar treats a source length of 0 as an error, so an empty string is answered
  // before it is called.
  if (s.empty()) return std::wstring();
  // The first call only measures, the second fills. With an explicit source length no terminator
  // is counted or written, so n is exactly the size of the result.
  const int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

std::string narrow(const wchar_t* w) {
  // A length of -1 means the text ends at its null, and n then counts that null: L"abc" gives n =
  // 4 and a string of 3. The second call writes its fourth byte onto the terminator std::string
  // keeps anyway.
  const int n = WideCharToMultiByte(CP_ACP, 0, w, -1, nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
  if (n > 1) WideCharToMultiByte(CP_ACP, 0, w, -1, s.data(), n, nullptr, nullptr);
  return s;
}

}  // namespace

void init_process() {
  // Without binary mode the C runtime would add a CR of its own before each LF.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

// Returns the number of the first stream without a handle, in the C runtime's order (0 input, 1
// output, 2 error), or -1 when all three have one.
int closed_standard_stream() {
  const DWORD which[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (int f = 0; f < 3; ++f) {
    const HANDLE h = GetStdHandle(which[f]);
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return f;
  }
  return -1;
}

File standard_input() { return file_of(GetStdHandle(STD_INPUT_HANDLE)); }
File standard_output() { return file_of(GetStdHandle(STD_OUTPUT_HANDLE)); }

// Gives standard input as a file of its own only when it is redirected from a disk file still at
// offset 0. A pipe, a console or a partly read file yields kNoFile. The handle is a duplicate, so
// closing it leaves standard input open, but both share one file pointer.
File standard_input_as_file() {
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  LARGE_INTEGER at{};
  if (in == INVALID_HANDLE_VALUE || in == nullptr || GetFileType(in) != FILE_TYPE_DISK ||
      !SetFilePointerEx(in, LARGE_INTEGER{}, &at, FILE_CURRENT) || at.QuadPart != 0)
    return kNoFile;
  HANDLE copy = INVALID_HANDLE_VALUE;
  const HANDLE self = GetCurrentProcess();
  if (!DuplicateHandle(self, in, self, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) return kNoFile;
  return file_of(copy);
}

// Windows opens no FIFO by a name from the command line that could block: every name opens at once.
File open_source(const std::string& path, bool) {
  const DWORD attributes = GetFileAttributesW(wide(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    // Reading the attributes succeeded, so no error is set yet; a fitting one is put in place for
    // failed() to save. Otherwise last_error would report some earlier failure.
    SetLastError(ERROR_DIRECTORY);
    failed();
    return kNoFile;
  }
  const File f = file_of(CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (f == kNoFile) failed();
  return f;
}

// Two names mean one file when the volume serial number and both halves of the file index agree,
// whatever the spelling of the path. The path is opened with no access rights, which is enough to
// query it, and backup semantics let a folder open too. A path that cannot be opened counts as a
// different file.
bool is_same_file(File file, const std::string& path) {
  const HANDLE other =
      CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (other == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION a{}, b{};
  const bool same = GetFileInformationByHandle(handle(file), &a) && GetFileInformationByHandle(other, &b) &&
                    a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
                    a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
  CloseHandle(other);
  return same;
}

bool is_writable(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(wide(path).c_str());
  // A name whose attributes cannot be read, such as one that does not exist yet, counts as
  // writable; a real obstacle shows when the file is created.
  return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

File create_work_file(const std::string& path) {
  const std::wstring w = wide(path);
  // The result is not looked at: if something is still there afterwards, CREATE_NEW below fails
  // and reports it.
  DeleteFileW(w.c_str());
  // CREATE_NEW fails on anything left at the name; a reparse point is never followed.
  const File f = file_of(CreateFileW(w.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (f == kNoFile) failed();
  return f;
}

namespace {
// Set anew by each create_new_file call on this thread, so exists_already speaks of the latest
// call only.
thread_local bool saved_exists = false;

// On failure the result is a default Identity, whose found has not been set here. Windows hands
// out 64-bit values as two 32-bit halves, and the high one must be widened before the shift: high
// 1 and low 2 make 4294967298.
Identity identity_of(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION i{};
  if (!GetFileInformationByHandle(h, &i)) return Identity{};
  Identity id;
  id.found = true;
  id.device = i.dwVolumeSerialNumber;
  id.number = (static_cast<std::uint64_t>(i.nFileIndexHigh) << 32) | i.nFileIndexLow;
  id.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(i.nFileSizeHigh) << 32) | i.nFileSizeLow);
  id.changed = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(i.ftLastWriteTime.dwHighDateTime) << 32) | i.ftLastWriteTime.dwLowDateTime);
  return id;
}
}  // namespace

File create_new_file(const std::string& path) {
  // CREATE_NEW fails on anything at the name; a reparse point is never followed.
  const File f = file_of(CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  // This tells a name already taken from other failures, and it is cleared again when the file is
  // made.
  saved_exists =
      f == kNoFile && (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS);
  if (f == kNoFile) failed();
  return f;
}

bool exists_already() { return saved_exists; }

bool copy_owner(const std::string&, File) { return true; }

Identity identity(File file) { return identity_of(handle(file)); }

// Opens with no access rights and full sharing, so the query does not get in the way of another
// program's use of the file. The handle lives only for the query.
Identity identity_at(const std::string& path) {
  const HANDLE h = CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Identity{};
  const Identity id = identity_of(h);
  CloseHandle(h);
  return id;
}

// The attributes travel with the replacement instead (see replace).
void copy_permissions(const std::string&, File) {}

// The file exists under a real name until its handle closes, when Windows deletes it.
// CREATE_ALWAYS is right for the second open because GetTempFileNameW, given 0 as its number, has
// already created the empty file.
File create_temp_file() {
  wchar_t dir[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, dir);
  if (n == 0 || n > MAX_PATH || GetTempFileNameW(dir, L"brx", 0, name) == 0) {
    failed();
    return kNoFile;
  }
  // GetTempFileName made the file; it is opened again to go when closed.
  const HANDLE h = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    // The reason is saved before DeleteFileW runs, which could replace it. The delete is needed
    // because no handle was opened that would remove the file on closing.
    failed();
    DeleteFileW(name);
  }
  return file_of(h);
}

bool rewind(File file, bool empty) {
  LARGE_INTEGER zero{};
  // SetEndOfFile cuts the file at the current pointer, so the move to the start has to come first;
  // in the other order, data before the old position would survive.
  if (!SetFilePointerEx(handle(file), zero, nullptr, FILE_BEGIN)) return failed();
  return !empty || SetEndOfFile(handle(file)) != 0 || failed();
}

long read_at(File file, unsigned char* buf, std::size_t n, std::int64_t offset) {
  // ReadFile at an offset moves the file pointer too: it is put back afterwards.
  LARGE_INTEGER zero{}, here{};
  if (!SetFilePointerEx(handle(file), zero, &here, FILE_CURRENT)) {
    failed();
    return -1;
  }
  OVERLAPPED at{};
  // OVERLAPPED takes the offset as two 32-bit halves: 4294967312, which is 2^32 + 16, becomes
  // Offset 16 and OffsetHigh 1.
  at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  DWORD got = 0;
  const bool ok = ReadFile(handle(file), buf, static_cast<DWORD>(n), &got, &at) != 0;
  // Taken before the pointer is put back, since SetFilePointerEx may change the last error. It is
  // set again further down so that failed() saves the read's own reason.
  const DWORD error = GetLastError();
  SetFilePointerEx(handle(file), here, nullptr, FILE_BEGIN);
  if (ok) return static_cast<long>(got);
  // A read that starts at or past the end fails with this code when an offset is given, unlike a
  // plain ReadFile, which succeeds with 0 bytes. Both are reported as 0.
  if (error == ERROR_HANDLE_EOF) return 0;
  SetLastError(error);
  failed();
  return -1;
}

std::int64_t file_size(File file) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle(file), &size)) {
    failed();
    return -1;
  }
  return static_cast<std::int64_t>(size.QuadPart);
}

long read(File file, unsigned char* buf, std::size_t n) {
  DWORD got = 0;
  if (ReadFile(handle(file), buf, static_cast<DWORD>(n), &got, nullptr)) return static_cast<long>(got);
  // The writing end of a pipe has closed: that is the end of the input.
  if (GetLastError() == ERROR_BROKEN_PIPE) return 0;
  failed();
  return -1;
}

bool write_all(File file, const unsigned char* buf, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    DWORD put = 0;
    if (!WriteFile(handle(file), buf + done, static_cast<DWORD>(n - done), &put, nullptr)) return failed();
    // A write that succeeds with no bytes would leave done where it is and loop without end, so it
    // is turned into a failure with a reason of its own.
    if (put == 0) {
      SetLastError(ERROR_DISK_FULL);
      return failed();
    }
    done += put;
  }
  return true;
}

bool sync(File file) {
  // A pipe or console cannot be flushed to a disk and needs not be.
  if (GetFileType(handle(file)) != FILE_TYPE_DISK) return true;
  return FlushFileBuffers(handle(file)) != 0 || failed();
}

bool close(File file) { return CloseHandle(handle(file)) != 0 || failed(); }

// Describes the last failure saved on this thread, not the current GetLastError. When the system
// has no text for the code, the number is given instead. Trailing line ends and full stops go, so
// that the words fit inside a longer message.
std::string last_error() {
  wchar_t* text = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                 nullptr, saved_error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string s = text ? narrow(text) : "error " + std::to_string(saved_error);
  if (text) LocalFree(text);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == '.')) s.pop_back();
  return s;
}

namespace {

// The files Ctrl-C, Ctrl-Break or closing the console removes: fixed slots, read by the
// handler on a thread of its own.
constexpr int kSignalSlots = 8;
std::wstring signal_paths[kSignalSlots];
// The path may be read only while its slot holds 2. A writer claims the slot with 1, fills in the
// path and then stores 2, so the handler on its own thread skips a half-written string.
std::atomic<int> signal_slot_used[kSignalSlots];  // 0 free, 1 being filled, 2 holding a path

BOOL WINAPI remove_and_exit(DWORD event) {
  for (int i = 0; i < kSignalSlots; ++i) {
    if (signal_slot_used[i].load() == 2) DeleteFileW(signal_paths[i].c_str());
  }
  // As a POSIX shell reports SIGINT (2) and SIGHUP (1).
  ExitProcess(event == CTRL_CLOSE_EVENT ? 129 : 130);
}

}  // namespace

bool remove_on_signal(const std::string& path) {
  static std::atomic<bool> installed{false};
  // The exchange lets just one caller install the handler, even when two threads arrive together.
  if (!installed.exchange(true)) SetConsoleCtrlHandler(remove_and_exit, TRUE);
  for (int i = 0; i < kSignalSlots; ++i) {
    int free = 0;
    // Claims the slot only if it is free. On failure compare_exchange_strong writes the value it
    // found into free, which is why free is declared anew for each slot.
    if (!signal_slot_used[i].compare_exchange_strong(free, 1)) continue;
    signal_paths[i] = wide(path);
    signal_slot_used[i].store(2);
    return true;
  }
  // All eight slots are taken: the path is not registered, and the caller learns it from the
  // false.
  return false;
}

// Call it with the same spelling of the path as remove_on_signal was given, since the names are
// compared as text. An unknown path changes nothing.
void keep_on_signal(const std::string& path) {
  const std::wstring w = wide(path);
  for (int i = 0; i < kSignalSlots; ++i) {
    if (signal_slot_used[i].load() == 2 && signal_paths[i] == w) {
      signal_slot_used[i].store(0);
      return;
    }
  }
}

std::string link_target(const std::string&) { return {}; }

bool remove(const std::string& path) { return DeleteFileW(wide(path).c_str()) != 0 || failed(); }

bool exists(const std::string& path) {
  return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool replace(const std::string& from, const std::string& to) {
  const std::wstring t = wide(to);
  // Read before the move, because afterwards the name belongs to the new file and the old
  // attributes are gone. They are then set on the replacement; a failure there does not undo the
  // move or change the result.
  const DWORD attributes = GetFileAttributesW(t.c_str());
  // A read-only output stays as it is, as Windows itself refuses to replace one.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return failed();
  }
  if (!MoveFileExW(wide(from).c_str(), t.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return failed();
  }
  if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(t.c_str(), attributes);
  return true;
}

// Drops the success flag: a folder that cannot be read gives an empty list, and one that fails
// midway gives the names found so far.
std::vector<std::string> directory_entries(const std::string& dir) {
  std::vector<std::string> names;
  read_directory(dir, names);
  return names;
}

// Adds to names without clearing it, and passes on whatever Windows lists, "." and ".." included.
// The loop ends on any failure of FindNextFileW, so the last error tells the normal end from a
// broken listing; it is read before the destructor calls FindClose.
bool read_directory(const std::string& dir, std::vector<std::string>& names) {
  WIN32_FIND_DATAW found;
  const HANDLE h = FindFirstFileW(wide(dir + "\\*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return failed();
  // Closed also when a name cannot be stored (out of memory).
  struct Search {
    HANDLE h;
    ~Search() { FindClose(h); }
  } const search{h};
  do {
    names.push_back(narrow(found.cFileName));
  } while (FindNextFileW(search.h, &found));
  return GetLastError() == ERROR_NO_MORE_FILES || failed();
}

PathKind path_kind(const std::string& path) {
  const DWORD a = GetFileAttributesW(wide(path).c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return PathKind::kMissing;
  if ((a & FILE_ATTRIBUTE_DIRECTORY) == 0) return PathKind::kFile;
  // A folder that carries a reparse point, such as a junction or a directory symbolic link, is
  // told apart from a plain one.
  return (a & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? PathKind::kLinkToFolder : PathKind::kFolder;
}

std::string real_path(const std::string& path) {
  wchar_t full[MAX_PATH + 1];
  const DWORD n = GetFullPathNameW(wide(path).c_str(), MAX_PATH + 1, full, nullptr);
  // When the buffer is too small the call returns the size it needs, which is above MAX_PATH here.
  // Such a path, a failure and a name that does not exist all give an empty string.
  if (n == 0 || n > MAX_PATH || GetFileAttributesW(full) == INVALID_FILE_ATTRIBUTES) return {};
  return narrow(full);
}

std::string current_folder() {
  wchar_t path[MAX_PATH + 1];
  const DWORD n = GetCurrentDirectoryW(MAX_PATH + 1, path);
  return n == 0 || n > MAX_PATH ? std::string() : narrow(path);
}

bool stdin_is_terminal() { return GetFileType(GetStdHandle(STD_INPUT_HANDLE)) == FILE_TYPE_CHAR; }

void flush_terminal_input() { FlushConsoleInputBuffer(GetStdHandle(STD_INPUT_HANDLE)); }

// Returns 1 with a byte in c, 0 at the end of input and -1 on an error. It reads from the handle
// directly, past any buffer of the C runtime.
int read_stdin_byte(char& c) {
  const long got = read(standard_input(), reinterpret_cast<unsigned char*>(&c), 1);
  return got < 0 ? -1 : static_cast<int>(got);
}

}  // namespace braxo::os
