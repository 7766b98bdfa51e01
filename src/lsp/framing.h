// The Language Server Protocol's framing: a header block ("Content-Length: N", blank line), then N
// bytes of JSON.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace braxo::lsp {

// The largest message body read; a longer one is skipped.
inline constexpr std::size_t kMaxBody = std::size_t{64} << 20;

// Reads framed messages from a byte source. A header block with no usable length, an overlong
// header line or a body over kMaxBody is said on the log and skipped: the reader goes on at the
// next header it can read, and memory stays bounded by kMaxBody.
class MessageReader {
 public:
  // Fills up to `n` bytes; the count read, 0 at the end of input, below 0 on a read error.
  using Source = std::function<long(char* buf, std::size_t n)>;
  using Log = std::function<void(const std::string& line)>;

  MessageReader(Source source, Log log) : source_(std::move(source)), log_(std::move(log)) {}

  // The next message's body; false at the end of input (or a read error, said on the log).
  bool next(std::string& body);

 private:
  bool fill();                  // more bytes into the buffer; false at the end
  bool line(std::string& out);  // the next header line without its line end
  bool skip(std::size_t n);     // drops n bytes of input
  Source source_;
  Log log_;
  std::string buf_;
  std::size_t at_ = 0;
};

// A body with its header, as it goes out.
std::string frame(std::string_view body);

}  // namespace braxo::lsp
