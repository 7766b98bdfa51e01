#include "io/dos_stream.h"

#include <algorithm>
#include <cstring>

#include "base/fatal.h"
#include "base/line_ends.h"

namespace braxo {

void DosReader::attach_file(os::File f, std::string name) {
  attach_memory(nullptr, 0);
  name_ = std::move(name);
  file_ = f;
}

void DosReader::attach_memory(const void* data, std::size_t n, std::size_t window) {
  if (!block_) block_ = std::make_unique<unsigned char[]>(kMargin + 1 + kBlock + kSlack);
  std::memset(block_.get(), 0, kMargin + 1);
  history_.fill(0);  // a stream attached anew has nothing before it
  last_ = '\n';
  held_cr_ = false;
  lf_text_ = false;
  ended_ = false;
  strict_end_ = false;
  first_line_end_ = 0;
  lines_before_ = 0;
  file_ = os::kNoFile;
  source_ = nullptr;
  memory_ = static_cast<const unsigned char*>(data);
  memory_left_ = n;
  window_ = window;
}

namespace {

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

void DosReader::attach_source(ByteSource* source, std::string name, bool lf_text) {
  attach_memory(nullptr, 0);
  name_ = std::move(name);
  source_ = source;
  lf_text_ = lf_text;
}

long DosReader::read_raw(unsigned char* d, std::size_t n) {
  if (source_ != nullptr) return static_cast<long>(source_->pull(d, n));
  if (memory_left_ > 0) {
    const std::size_t k = std::min({n, window_, memory_left_});
    std::memcpy(d, memory_, k);
    memory_ += k;
    memory_left_ -= k;
    return static_cast<long>(k);
  }
  if (file_ == os::kNoFile) return 0;
  const long got = os::read(file_, d, n);
  if (got <= 0) file_ = os::kNoFile;  // the input has ended for good
  // A failed read is not the end of the script: treating it so would replace the output
  // with a truncated text.
  if (got < 0) fatal(kExitFatal, read_failed_message(name_, os::last_error()), "the input cannot be read");
  return got;
}

// The Ctrl-Z at chunk[at] ends the text; a byte after it that is no Ctrl-Z (in this chunk
// or in what the stream still holds) would be lost, so the run ends, naming the Ctrl-Z's line.
void DosReader::check_after_end(const unsigned char* chunk, std::size_t at, std::size_t got) {
  const auto not_end = [](unsigned char c) { return c != 0x1A; };
  bool text_after = std::any_of(chunk + at + 1, chunk + got, not_end);
  if (!text_after) {
    // What follows in the stream is read into a block of its own: the chunk's text is still
    // to be delivered.
    const std::unique_ptr<unsigned char[]> rest = std::make_unique<unsigned char[]>(kBlock);
    for (long k = read_raw(rest.get(), kBlock); k > 0 && !text_after; k = read_raw(rest.get(), kBlock))
      text_after = std::any_of(rest.get(), rest.get() + k, not_end);
  }
  if (!text_after) return;
  const long line = lines_before_ + static_cast<long>(std::count(chunk, chunk + at, '\n')) + 1;
  fatal(kExitFatal, std::string(), "text follows the Ctrl-Z that ends the script here; nothing was written",
        line);
}

bool DosReader::next_block(const unsigned char*& begin, const unsigned char*& end) {
  unsigned char* const chunk = block_.get() + kMargin + 1;
  unsigned char* start = chunk;
  std::size_t n = 0;
  while (!ended_ && n == 0) {
    start = chunk;
    const long got = read_raw(chunk, kBlock);
    if (got <= 0) {
      ended_ = true;
    } else {
      n = static_cast<std::size_t>(got);
      if (const void* z = std::memchr(chunk, 0x1A, n)) {
        n = static_cast<std::size_t>(static_cast<const unsigned char*>(z) - chunk);
        ended_ = true;
        if (strict_end_) check_after_end(chunk, n, static_cast<std::size_t>(got));
      } else if (strict_end_) {
        lines_before_ += static_cast<long>(std::count(chunk, chunk + n, '\n'));
      }
    }
    if (held_cr_) {
      *--start = '\r';
      ++n;
      held_cr_ = false;
    }
    if (first_line_end_ == 0) {
      if (const void* lf = std::memchr(start, '\n', n)) {
        const auto* at = static_cast<const unsigned char*>(lf);
        first_line_end_ = at != start && at[-1] == '\r' ? 2 : 1;
      }
    }
    if (lf_text_) continue;
    n = drop_cr_of_crlf(start, n, start);
    // A CR at the end of a chunk may be the first half of a CR-LF pair.
    if (!ended_ && n > 0 && start[n - 1] == '\r') {
      held_cr_ = true;
      --n;
    }
  }
  // At the end a last line without its line end is closed.
  if (ended_ && (n > 0 ? start[n - 1] : last_) != '\n') start[n++] = '\n';
  // The margin: the characters delivered last stand before the block. Its space in front of
  // the chunk holds the margin only, so that the chunk's bytes are never overwritten here.
  std::memmove(start - kMargin, history_.data(), kMargin);
  begin = start;
  end = start + n;
  start[n] = '\n';
  if (n == 0) return false;
  if (tap_) tap_->put(start, n);
  if (n >= kMargin) {
    std::memcpy(history_.data(), start + n - kMargin, kMargin);
  } else {
    std::memmove(history_.data(), history_.data() + n, kMargin - n);
    std::memcpy(history_.data() + kMargin - n, start, n);
  }
  last_ = start[n - 1];
  return true;
}

DosWriter::DosWriter() : buf_(std::make_unique<unsigned char[]>(kBlock)) {}

DosWriter::~DosWriter() {
  if (file_ != os::kNoFile && file_ != os::standard_output()) os::close(file_);
}

void DosWriter::attach_file(os::File f, std::string name) {
  file_ = f;
  sink_ = nullptr;
  stage_ = nullptr;
  name_ = std::move(name);
  len_ = 0;
  used_ = false;
}

void DosWriter::attach_string(std::string* sink) {
  file_ = os::kNoFile;
  sink_ = sink;
  stage_ = nullptr;
  name_ = "the output";
  len_ = 0;
  used_ = false;
}

void DosWriter::attach_sink(ByteSink* sink) {
  file_ = os::kNoFile;
  sink_ = nullptr;
  stage_ = sink;
  name_ = "the output";
  len_ = 0;
  used_ = false;
}

unsigned char* copy_as_dos_text(unsigned char* d, const unsigned char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] == '\n') *d++ = '\r';
    *d++ = p[i];
  }
  return d;
}

void DosWriter::write(const unsigned char* p, std::size_t n) {
  while (n > 0) {
    const std::size_t take = std::min(n, kBlock / 2);
    commit(copy_as_dos_text(reserve(2 * take), p, take));
    p += take;
    n -= take;
  }
}

void DosWriter::write_as_is(const unsigned char* p, std::size_t n) {
  while (n > 0) {
    const std::size_t take = std::min(n, kBlock);
    unsigned char* d = reserve(take);
    std::memcpy(d, p, take);
    commit(d + take);
    p += take;
    n -= take;
  }
}

void DosWriter::flush() {
  if (!drain()) failed();
}

void DosWriter::flush_quietly() {
  // A failed pass hands nothing on: its stage's text is thrown away.
  if (!stage_) drain();
  len_ = 0;
}

void DosWriter::discard() {
  len_ = 0;
  if (file_ != os::kNoFile && file_ != os::standard_output()) os::close(file_);
  file_ = os::kNoFile;
}

bool DosWriter::drain() {
  if (len_ > 0) used_ = true;
  if (tap_ && len_ > 0) tap_->put(buf_.get(), len_);
  if (sink_) sink_->append(reinterpret_cast<const char*>(buf_.get()), len_);
  if (stage_ && len_ > 0) {
    const std::size_t n = len_;
    len_ = 0;  // a stage that fails leaves nothing to hand on again
    stage_->put(buf_.get(), n);
    return true;
  }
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
  const std::string why = os::last_error();
  fatal(kExitFatal, write_failed_message(name_, why), name_ + " cannot be written: " + why, kOwnLine);
}

}  // namespace braxo
