// The settled form of a script: the classic rules with the blanks at the end of each output
// line dropped, applied again to their own output until a pass changes nothing.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/chars.h"
#include "format/formatter.h"
#include "io/dos_stream.h"
#include "io/os.h"
#include "pipeline/frame.h"

namespace braxo {

constexpr int kMaxSettlePasses = 8;

// Drops the blanks (spaces and tabs) before each line end of a DOS text and hands the rest on,
// reading the text as the SALT compiler does: inside a quoted literal, which may span lines,
// every byte stays; in a "//" comment the blanks before its line end go too. A blank right after
// a caret stays: without it the caret would escape the line end.
class LineEndTrimmer final : public ByteSink {
 public:
  explicit LineEndTrimmer(ByteSink& next) : next_(next), buf_(kStart) {}
  void put(const unsigned char* p, std::size_t n) override;
  // The text has ended: blanks still held are at the end of its last line.
  void finish();

 private:
  static constexpr std::size_t kStart = 72 * 1024;  // a block handed in, and blanks held
  enum class State : std::uint8_t { kCode, kLiteral, kComment };
  void emit(unsigned char c) {
    if (len_ == buf_.size()) make_room(1);
    buf_[len_++] = c;
  }
  void drop_blanks() {
    while (len_ > floor_ && chars::is_blank(buf_[len_ - 1])) --len_;
  }
  void make_room(std::size_t n);

  ByteSink& next_;
  State state_ = State::kCode;
  unsigned char quote_ = 0;  // the quote that ends the literal
  bool escaped_ = false;     // a caret came last: the next character is taken as it is
  bool slash_ = false;       // a '/' outside literals and comments came last
  bool cr_ = false;          // a CR came last, not written yet: with an LF after it, it ends a line
  // The text not handed on yet. Its blanks at the end may still end a line; those before
  // floor_ never do (a blank escaped by a caret).
  std::vector<unsigned char> buf_;
  std::size_t len_ = 0;
  std::size_t floor_ = 0;
};

// Writes bytes to a file as they come.
class FileStage final : public ByteSink {
 public:
  explicit FileStage(os::File f) : file_(f) {}
  void put(const unsigned char* p, std::size_t n) override;
  std::int64_t size() const { return size_; }

 private:
  os::File file_;
  std::int64_t size_ = 0;
};

// The passes' buffers are this large and on the heap: the settled form runs on a small
// thread's stack, as the classic run does.
inline constexpr std::size_t kHeapBlock = 64 * 1024;

// Compares the bytes handed to it with those of a file, from the file's start (read at offsets,
// so the file may be read on elsewhere at the same time).
class FileComparison final : public ByteSink {
 public:
  explicit FileComparison(os::File f) : file_(f) {}
  void put(const unsigned char* p, std::size_t n) override;
  // The bytes handed over so far agree with the file's first bytes.
  bool same() const { return same_; }
  // How many bytes agreed before the first difference.
  std::int64_t agreed() const { return agreed_; }
  // All bytes agreed and the file holds no more.
  bool same_to_end();
  // Reads n bytes of the file at `at` into `buf` (fewer at its end); a failure is fatal.
  std::size_t read(std::int64_t at, unsigned char* buf, std::size_t n) const;

 private:
  os::File file_;
  bool same_ = true;
  std::int64_t agreed_ = 0;
  std::unique_ptr<unsigned char[]> buf_ = std::make_unique<unsigned char[]>(kHeapBlock);
};

// The script the first pass reads, as it can be read again from its start: an open file (read
// at offsets) or a text in memory, which outlives the run.
struct ScriptBytes {
  os::File file = os::kNoFile;
  std::string_view text;
};

// Formats the script `first` reads to its settled form under first.settings and writes it to
// `dest` (after whatever `dest` holds already), then the trailer when the settings ask for one.
// The first passes run at once where there are threads (see set_passes_at_once), any later ones
// through temporary files; `dest` gets nothing unless the text settles within
// kMaxSettlePasses passes and has the tokens of `script`, which must be the bytes `first` reads.
// Fatal errors of the first pass leave as they are met; a later pass that fails, a text that
// does not settle, or one that would not be the same script ends the run with a Fatal about
// the whole text (the last one names `name` as unchanged, or says nothing was written).
// With `header_name`, settle writes the header itself (when the settings ask for one), in the
// line ends of the output: with --line-ends=keep those are only known once the script is read.
void settle(Formatter& first, DosWriter& dest, const ScriptBytes& script, std::string_view header_name = {},
            std::string_view name = {});

// How many passes of the settled form run at once, each on a thread of its own: 0 (as at the
// start) lets settle choose from the processors there are; 1 runs them one after another.
// The bytes are the same either way.
void set_passes_at_once(int n);

}  // namespace braxo
