#include "io/dos_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/fatal.h"

namespace braxo {

void DosReader::attach_fd(int fd, std::string name) {
  name_ = std::move(name);
  if (!block_) block_ = std::make_unique<unsigned char[]>(kBlock);
  buf_ = block_.get();
  pos_ = end_ = 0;
  carry_ = '\n';
  fd_ = fd;
}

void DosReader::attach_memory(const void* data, std::size_t n) {
  buf_ = static_cast<const unsigned char*>(data);
  pos_ = 0;
  end_ = n;
  carry_ = '\n';
  fd_ = -1;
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
  if (fd_ < 0) return false;
  if (end_ > 0) carry_ = buf_[end_ - 1];
  for (;;) {
    const ssize_t got = ::read(fd_, block_.get(), kBlock);
    if (got > 0) {
      buf_ = block_.get();
      pos_ = 0;
      end_ = static_cast<std::size_t>(got);
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    const int err = errno;
    fd_ = -1;  // the input has ended for good
    pos_ = end_ = 0;
    // A failed read is not the end of the script: treating it so would replace the output
    // with a truncated text.
    if (got < 0)
      fatal(kExitFatal, read_failed_message(name_, std::strerror(err)), "the input cannot be read");
    return false;
  }
}

// The input ends after the first `delivered` bytes of the block. When the last byte delivered
// was not a line end, the block becomes one LF, delivered before the end; either way every
// later read finds an LF delivered last and reports the end.
bool DosReader::end_input(std::size_t delivered) {
  const unsigned char last = delivered > 0 ? buf_[delivered - 1] : carry_;
  fd_ = -1;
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

void DosWriter::attach_fd(int fd, std::string name) {
  fd_ = fd;
  sink_ = nullptr;
  name_ = std::move(name);
  len_ = 0;
}

void DosWriter::attach_string(std::string* sink) {
  fd_ = -1;
  sink_ = sink;
  name_ = "the output";
  len_ = 0;
}

void DosWriter::write_long(const unsigned char* p, std::size_t n) {
  const unsigned char* const end = p + n;
  while (p < end) {
    const auto* lf =
        static_cast<const unsigned char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    const unsigned char* run_end = lf ? lf : end;
    while (p < run_end) {
      if (len_ == kBlock) flush();
      const std::size_t room = kBlock - len_;
      const std::size_t take = std::min(room, static_cast<std::size_t>(run_end - p));
      std::memcpy(buf_.get() + len_, p, take);
      len_ += take;
      p += take;
    }
    if (lf) {
      put('\n');
      ++p;
    }
  }
}

void DosWriter::fill_long(unsigned char c, std::size_t n) {
  while (n > 0) {
    if (len_ == kBlock) flush();
    const std::size_t take = std::min(n, kBlock - len_);
    std::memset(buf_.get() + len_, c, take);
    len_ += take;
    n -= take;
  }
}

void DosWriter::flush() {
  if (const int err = drain()) failed(err);
}

void DosWriter::flush_quietly() {
  drain();
  len_ = 0;
}

int DosWriter::drain() {
  if (sink_) {
    sink_->append(reinterpret_cast<const char*>(buf_.get()), len_);
    len_ = 0;
    return 0;
  }
  std::size_t done = 0;
  while (done < len_) {
    const ssize_t put = ::write(fd_, buf_.get() + done, len_ - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return put < 0 ? errno : ENOSPC;
    done += static_cast<std::size_t>(put);
  }
  len_ = 0;
  return 0;
}

void DosWriter::close(bool sync) {
  flush();
  if (fd_ < 0) return;
  // fsync on a pipe or terminal fails with EINVAL; only a real file needs to reach the disk.
  if (sync && ::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) failed(errno);
  if (fd_ > STDERR_FILENO) {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) failed(errno);
  }
}

void DosWriter::failed(int err) {
  len_ = 0;  // what could not be written is dropped, so a later flush does not retry it
  fatal(kExitFatal, write_failed_message(name_, std::strerror(err)), "the output cannot be written");
}

}  // namespace braxo
