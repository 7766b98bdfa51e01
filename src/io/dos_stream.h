// DOS text streams over the system's files: CR-LF in, Ctrl-Z as the end, LF out as CR-LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "io/os.h"

namespace braxo {

// Reads a DOS text stream in large blocks. A CR-LF pair arrives as one LF, a lone CR as CR,
// a Ctrl-Z byte ends the input, and once the input has ended every read reports the end again.
// A last line without its line end (as many DOS editors leave it, often before a Ctrl-Z) reads
// as if it had one: one LF comes before the end. An empty input stays empty.
// A read failure ends the run with a message that names the input.
class DosReader {
 public:
  static constexpr std::size_t kBlock = 64 * 1024;

  DosReader() = default;
  void attach_file(os::File f, std::string name);  // reads f; name is for messages
  // Reads a caller-owned byte range, handed out `window` bytes at a time, as a pipe may.
  void attach_memory(const void* data, std::size_t n, std::size_t window = SIZE_MAX);

  // The next character: 0 to 255, or -1 at the end.
  int get() {
    if (pos_ == end_ && !refill()) return -1;
    const unsigned char c = buf_[pos_++];
    if (c != '\r' && c != 0x1A) return c;
    return special(c);
  }

  // The bytes buffered after the read position, refilled when none are left; empty at the end.
  // Callers take plain bytes from it with skip(); CR and Ctrl-Z must go through get().
  std::span<const unsigned char> window() {
    if (pos_ == end_ && !refill()) return {};
    return {buf_ + pos_, end_ - pos_};
  }
  void skip(std::size_t n) { pos_ += n; }

 private:
  bool refill();      // the next block, or the line end owed at the end; false at the end
  bool read_block();  // the next block of the file; false at its end
  bool end_input(std::size_t delivered);
  int special(unsigned char c);

  const unsigned char* buf_ = nullptr;
  std::size_t pos_ = 0;          // next byte of buf_ to deliver
  std::size_t end_ = 0;          // bytes valid in buf_
  unsigned char carry_ = 10;     // last byte of the block before buf_'s; LF also when there was none
  os::File file_ = os::kNoFile;  // none: memory input, or the input has ended
  const unsigned char* memory_ = nullptr;  // memory input not handed out yet
  std::size_t memory_left_ = 0;
  std::size_t window_ = SIZE_MAX;
  std::unique_ptr<unsigned char[]> block_;
  std::string name_;
};

// Copies n bytes to d (room for 2 * n) with every LF as CR-LF; returns the end of the copy.
inline unsigned char* copy_as_dos_text(unsigned char* d, const unsigned char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] == '\n') *d++ = '\r';
    *d++ = p[i];
  }
  return d;
}

// Writes a DOS text stream in large blocks: every LF reaches the file as CR-LF.
// Output goes to a file descriptor or, for tests, to a string. A failed write ends the run
// with a message that names the output.
class DosWriter {
 public:
  static constexpr std::size_t kBlock = 64 * 1024;

  DosWriter();
  // A writer left by a failed run lets go of its file (nothing more is written to it), so that
  // a batch of many runs does not run out of file handles.
  ~DosWriter();
  DosWriter(const DosWriter&) = delete;
  DosWriter& operator=(const DosWriter&) = delete;
  void attach_file(os::File f, std::string name);
  void attach_string(std::string* sink);

  // Every byte goes out one way: the writer makes room in its block, the caller fills it (LF
  // as CR-LF: see copy_as_dos_text) and hands back where it ended.
  // Room for n more bytes (at most kBlock), to be filled and then handed back with commit().
  unsigned char* reserve(std::size_t n) {
    if (len_ + n > kBlock) flush();
    return buf_.get() + len_;
  }
  void commit(unsigned char* end) { len_ = static_cast<std::size_t>(end - buf_.get()); }
  // Writes n bytes of any length, each LF as CR-LF.
  void write(const unsigned char* p, std::size_t n);
  void write(std::string_view s) { write(reinterpret_cast<const unsigned char*>(s.data()), s.size()); }

  void flush();          // hands every buffered byte to the output; a failure is fatal
  void flush_quietly();  // the same after a fatal error: failures are ignored
  // Flushes, makes the data durable when `sync` is set, and closes the file (standard output
  // is flushed only). A failure is fatal.
  void close(bool sync);

 private:
  [[noreturn]] void failed();
  bool drain();  // writes out the buffer; false when a write failed

  std::unique_ptr<unsigned char[]> buf_;
  std::size_t len_ = 0;
  os::File file_ = os::kNoFile;
  std::string* sink_ = nullptr;
  std::string name_;
};

}  // namespace braxo
