#include "io/dos_stream.h"

#include <algorithm>
#include <cstring>

#include "base/fatal.h"

namespace braxo {

void DosReader::attach_file(os::File f, std::string name) {
  name_ = std::move(name);
  if (!block_) block_ = std::make_unique<unsigned char[]>(kBlock);
  buf_ = block_.get();
  pos_ = end_ = 0;
  carry_ = '\n';
  file_ = f;
}

void DosReader::attach_memory(const void* data, std::size_t n, std::size_t window) {
  buf_ = nullptr;
  pos_ = end_ = 0;
  carry_ = '\n';
  file_ = os::kNoFile;
  memory_ = static_cast<const unsigned char*>(data);
  memory_left_ = n;
  window_ = window;
}

namespace {

const unsigned char kLineEnd[1] = {'\n'};

// The stream's messages; `reason` is the system's explanation.
std::string read_failed_message(std::string_view name, std::string_view reason) {
  std::string m = "\nUnable to read ";
  m.append(name).append(": ").append(reason).append(". Cannot continue!\n");
  return m;
}

std::string write_failed_message(std::string_view name, std::string_view reason) {
  std::string m = "\nUnable to write ";
  m.append(name).append(": ").append(reason).append(". Cannot continue!\n");
  return m;
}

}  // namespace

bool DosReader::refill() { return read_block() || end_input(end_); }

bool DosReader::read_block() {
  if (end_ > 0) carry_ = buf_[end_ - 1];
  if (memory_left_ > 0) {
    buf_ = memory_;
    pos_ = 0;
    end_ = std::min(memory_left_, window_);
    memory_ += end_;
    memory_left_ -= end_;
    return true;
  }
  if (file_ == os::kNoFile) return false;
  const long got = os::read(file_, block_.get(), kBlock);
  if (got > 0) {
    buf_ = block_.get();
    pos_ = 0;
    end_ = static_cast<std::size_t>(got);
    return true;
  }
  file_ = os::kNoFile;  // the input has ended for good
  pos_ = end_ = 0;
  // A failed read is not the end of the script: treating it so would replace the output
  // with a truncated text.
  if (got < 0) fatal(kExitFatal, read_failed_message(name_, os::last_error()), "the input cannot be read");
  return false;
}

// The input ends after the first `delivered` bytes of the block. When the last byte delivered
// was not a line end, the block becomes one LF, delivered before the end; either way every
// later read finds an LF delivered last and reports the end.
bool DosReader::end_input(std::size_t delivered) {
  const unsigned char last = delivered > 0 ? buf_[delivered - 1] : carry_;
  file_ = os::kNoFile;
  memory_left_ = 0;
  buf_ = kLineEnd;
  carry_ = '\n';
  pos_ = 0;
  end_ = last == '\n' ? 0 : 1;
  return end_ != 0;
}

int DosReader::special(unsigned char c) {
  if (c == 0x1A) return end_input(pos_ - 1) ? buf_[pos_++] : -1;
  // A CR: one LF when an LF follows, which may sit in the next block. At the end the CR stays
  // a CR, and the line end owed after it comes with the next read.
  if (pos_ == end_ && !read_block()) return '\r';
  if (buf_[pos_] != '\n') return '\r';
  ++pos_;
  return '\n';
}

DosWriter::DosWriter() : buf_(std::make_unique<unsigned char[]>(kBlock)) {}

DosWriter::~DosWriter() {
  if (file_ != os::kNoFile && file_ != os::standard_output()) os::close(file_);
}

void DosWriter::attach_file(os::File f, std::string name) {
  file_ = f;
  sink_ = nullptr;
  name_ = std::move(name);
  len_ = 0;
}

void DosWriter::attach_string(std::string* sink) {
  file_ = os::kNoFile;
  sink_ = sink;
  name_ = "the output";
  len_ = 0;
}

void DosWriter::write(const unsigned char* p, std::size_t n) {
  // In pieces that fit a block even when every byte is an LF.
  while (n > 0) {
    const std::size_t take = std::min(n, kBlock / 2);
    commit(copy_as_dos_text(reserve(2 * take), p, take));
    p += take;
    n -= take;
  }
}

void DosWriter::flush() {
  if (!drain()) failed();
}

void DosWriter::flush_quietly() {
  drain();
  len_ = 0;
}

bool DosWriter::drain() {
  if (sink_) sink_->append(reinterpret_cast<const char*>(buf_.get()), len_);
  const bool written = sink_ || len_ == 0 || os::write_all(file_, buf_.get(), len_);
  len_ = 0;
  return written;
}

void DosWriter::close(bool sync) {
  flush();
  if (file_ == os::kNoFile) return;
  if (sync && !os::sync(file_)) failed();
  if (file_ != os::standard_output()) {
    const os::File f = file_;
    file_ = os::kNoFile;
    if (!os::close(f)) failed();
  }
}

void DosWriter::failed() {
  len_ = 0;  // what could not be written is dropped, so a later flush does not retry it
  fatal(kExitFatal, write_failed_message(name_, os::last_error()), "the output cannot be written");
}

}  // namespace braxo
