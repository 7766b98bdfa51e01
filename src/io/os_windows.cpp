// The operating-system calls on Windows. Names arrive in the ANSI code page, as the C runtime
// hands over the command line, and are widened for the W functions.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "io/os.h"

namespace braxo::os {

namespace {

HANDLE handle(File f) { return reinterpret_cast<HANDLE>(f); }
File file_of(HANDLE h) { return h == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<File>(h); }

DWORD saved_error = 0;

bool failed() {
  saved_error = GetLastError();
  return false;
}

std::wstring wide(const std::string& s) {
  if (s.empty()) return std::wstring();
  const int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

std::string narrow(const wchar_t* w) {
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

File standard_input() { return file_of(GetStdHandle(STD_INPUT_HANDLE)); }
File standard_output() { return file_of(GetStdHandle(STD_OUTPUT_HANDLE)); }

File open_source(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(wide(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    SetLastError(ERROR_DIRECTORY);
    failed();
    return kNoFile;
  }
  const File f = file_of(CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (f == kNoFile) failed();
  return f;
}

File create_work_file(const std::string& path) {
  const std::wstring w = wide(path);
  DeleteFileW(w.c_str());
  // CREATE_NEW fails on anything left at the name; a reparse point is never followed.
  const File f = file_of(CreateFileW(w.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (f == kNoFile) failed();
  return f;
}

// The attributes travel with the replacement instead (see replace).
void copy_permissions(const std::string&, File) {}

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
    failed();
    DeleteFileW(name);
  }
  return file_of(h);
}

bool rewind(File file, bool empty) {
  LARGE_INTEGER zero{};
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
  at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  DWORD got = 0;
  const bool ok = ReadFile(handle(file), buf, static_cast<DWORD>(n), &got, &at) != 0;
  const DWORD error = GetLastError();
  SetFilePointerEx(handle(file), here, nullptr, FILE_BEGIN);
  if (ok) return static_cast<long>(got);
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

std::string last_error() {
  wchar_t* text = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                 nullptr, saved_error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string s = text ? narrow(text) : "error " + std::to_string(saved_error);
  if (text) LocalFree(text);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == '.')) s.pop_back();
  return s;
}

std::string link_target(const std::string&) { return {}; }

bool remove(const std::string& path) { return DeleteFileW(wide(path).c_str()) != 0 || failed(); }

bool exists(const std::string& path) {
  return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool replace(const std::string& from, const std::string& to) {
  const std::wstring t = wide(to);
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

std::vector<std::string> directory_entries(const std::string& dir) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  const HANDLE h = FindFirstFileW(wide(dir + "\\*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    names.push_back(narrow(found.cFileName));
  } while (FindNextFileW(h, &found));
  FindClose(h);
  return names;
}

bool stdin_is_terminal() { return GetFileType(GetStdHandle(STD_INPUT_HANDLE)) == FILE_TYPE_CHAR; }

void flush_terminal_input() { FlushConsoleInputBuffer(GetStdHandle(STD_INPUT_HANDLE)); }

int read_stdin_byte(char& c) {
  const long got = read(standard_input(), reinterpret_cast<unsigned char*>(&c), 1);
  return got < 0 ? -1 : static_cast<int>(got);
}

}  // namespace braxo::os
