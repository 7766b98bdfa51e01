// DOS text streams over the system's files: CR-LF in, Ctrl-Z as the end, LF out as CR-LF.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "io/os.h"

namespace braxo {

// Takes the bytes a stream hands on: a stage of a chain of passes, or a tap that watches them.
class ByteSink {
 public:
  virtual void put(const unsigned char* p, std::size_t n) = 0;

 protected:
  ~ByteSink() = default;
};

// Hands out the bytes of a stream that is made as it is read (the output of a pass before).
class ByteSource {
 public:
  // At most n bytes into d: how many, 0 at the end. Waits for them while none are there.
  virtual std::size_t pull(unsigned char* d, std::size_t n) = 0;

 protected:
  ~ByteSource() = default;
};

// Reads a DOS text stream in large blocks of characters. A CR-LF pair arrives as one LF, a
// lone CR as CR, a Ctrl-Z byte ends the input, and once the input has ended every read reports
// the end again. A last line without its line end (as many DOS editors leave it, often before a
// Ctrl-Z) reads as if it had one: one LF comes before the end. An empty input stays empty.
// Runs of bytes are copied in whole pieces of kRunSlack bytes, whatever their length: every
// place a run is copied from or to (an input block, the line buffer, the room an output
// reservation asks for) has at least that many bytes after the run that may be read and
// written.
inline constexpr std::size_t kRunSlack = 16;

// A read failure ends the run with a message that names the input.
class DosReader {
 public:
  static constexpr std::size_t kBlock = 64 * 1024;
  // Characters of the blocks before a block that stand in front of it, so that a reader can
  // look back from any position of a block; 0 where the input has none.
  static constexpr std::size_t kMargin = 8;
  // Bytes after a block's end that may be read, so that a reader can copy a short run of
  // characters in one piece. The first is an LF, so that a search for characters that are no
  // line end stops at the block's end by itself; the others are of no meaning.
  static constexpr std::size_t kSlack = kRunSlack;

  DosReader() = default;
  void attach_file(os::File f, std::string name);  // reads f; name is for messages
  // Reads a caller-owned byte range, handed out `window` bytes at a time, as a pipe may.
  void attach_memory(const void* data, std::size_t n, std::size_t window = SIZE_MAX);
  // Reads what `source` hands out; name is for messages. With `lf_text` its line ends are LF
  // already (a CR before one is a character of its own) and are read as they stand.
  void attach_source(ByteSource* source, std::string name, bool lf_text = false);

  // From now on every block is also handed to `tap` (null: to none) as it is delivered.
  void tap(ByteSink* t) { tap_ = t; }
  // Text after the Ctrl-Z that ends the input ends the run instead of being dropped: only more
  // Ctrl-Z bytes may follow it. Holds until the next attach.
  void refuse_text_after_end() { strict_end_ = true; }
  // Whether the first line end read so far was a bare LF (not CR-LF): the text's own line ends.
  bool reads_lf_line_ends() const { return first_line_end_ == 1; }

  // The next block of characters, never empty, in [begin, end); false at the end, with begin
  // and end at an empty block (whose margin still holds the last characters). The block stays
  // valid until the next call.
  bool next_block(const unsigned char*& begin, const unsigned char*& end);

 private:
  long read_raw(unsigned char* d, std::size_t n);  // bytes of the stream as they stand
  void check_after_end(const unsigned char* chunk, std::size_t at, std::size_t got);

  std::unique_ptr<unsigned char[]> block_;        // kMargin characters, a held CR, a chunk, kSlack
  std::array<unsigned char, kMargin> history_{};  // the last characters delivered; 0 before the first
  unsigned char last_ = '\n';                     // the last character delivered; LF also when none was
  bool held_cr_ = false;                          // a chunk ended in CR: its LF may open the next one
  bool lf_text_ = false;                          // see attach_source()
  bool ended_ = false;                            // a Ctrl-Z, the stream's end or a failure was met
  bool strict_end_ = false;                       // see refuse_text_after_end()
  std::uint8_t first_line_end_ = 0;               // 0: none read yet; 1: LF; 2: CR-LF
  long lines_before_ = 0;                         // with strict_end_: line ends in the chunks read so far
  os::File file_ = os::kNoFile;                   // none: memory input
  ByteSource* source_ = nullptr;                  // a stream made as it is read, when not null
  const unsigned char* memory_ = nullptr;         // memory input not handed out yet
  std::size_t memory_left_ = 0;
  std::size_t window_ = SIZE_MAX;
  std::string name_;
  ByteSink* tap_ = nullptr;
};

// Copies n bytes to d with every LF as CR-LF (d needs room for 2 * n); returns the end of the
// copy.
unsigned char* copy_as_dos_text(unsigned char* d, const unsigned char* p, std::size_t n);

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
  void attach_sink(ByteSink* sink);
  // From now on every byte written is also handed to `tap` (null: to none) before it goes out.
  void tap(ByteSink* t) { tap_ = t; }
  // The file this writer writes to, while nothing has been written to it and nothing taps it, so
  // that its bytes may go to the file directly (written after its own ones, at the file's
  // position); kNoFile when the output is no file of its own (a string, a stage, standard
  // output) or has bytes already.
  os::File untouched_file() const {
    return used_ || len_ > 0 || tap_ != nullptr || file_ == os::standard_output() ? os::kNoFile : file_;
  }
  // Writes n bytes to that file as they stand, past the block; a failure is fatal, as for the
  // writer's own bytes. Thread-safe as far as nothing else uses the writer meanwhile.
  void write_through(const unsigned char* p, std::size_t n) {
    if (!os::write_all(file_, p, n)) failed();
  }

  // Every byte goes out one way: the writer makes room in its block, the caller fills it (LF
  // as CR-LF: see copy_as_dos_text) and hands back where it ended.
  // Room for n more bytes (at most kBlock), to be filled and then handed back with commit().
  unsigned char* reserve(std::size_t n) {
    assert(n <= kBlock && "a reservation fits in one block");
    if (len_ + n > kBlock) flush();
    return buf_.get() + len_;
  }
  void commit(unsigned char* end) { len_ = static_cast<std::size_t>(end - buf_.get()); }
  // Writes n bytes of any length, each LF as CR-LF.
  void write(const unsigned char* p, std::size_t n);
  void write(std::string_view s) { write(reinterpret_cast<const unsigned char*>(s.data()), s.size()); }
  // Writes n bytes of any length as they stand: text whose line ends are written already.
  void write_as_is(const unsigned char* p, std::size_t n);
  void write_as_is(std::string_view s) {
    write_as_is(reinterpret_cast<const unsigned char*>(s.data()), s.size());
  }

  void flush();          // hands every buffered byte to the output; a failure is fatal
  void flush_quietly();  // the same after a fatal error: failures are ignored
  // Drops what is buffered and closes the file, ignoring failures: its text is thrown away.
  void discard();
  // Flushes, makes the data durable when `sync` is set, and closes the file (standard output
  // is flushed only). A failure is fatal.
  void close(bool sync);

 private:
  [[noreturn]] void failed();
  bool drain();  // writes out the buffer; false when a write failed

  std::unique_ptr<unsigned char[]> buf_;
  std::size_t len_ = 0;
  bool used_ = false;  // bytes have gone out since the output was attached
  os::File file_ = os::kNoFile;
  std::string* sink_ = nullptr;
  ByteSink* stage_ = nullptr;
  ByteSink* tap_ = nullptr;
  std::string name_;
};

}  // namespace braxo
