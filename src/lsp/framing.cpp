/*
 * Cuts a stream of bytes into message bodies and puts the header on outgoing ones. next() reads
 * header lines until a blank one, then takes as many bytes as Content-Length said. Everything
 * comes out of buf_, where at_ marks the first byte not yet used; when more is needed, fill()
 * appends a chunk and may first drop the used part. Because that moves at_, positions in the
 * buffer must not be kept across a call to fill().
 */
#include "lsp/framing.h"

#include <algorithm>
#include <cctype>

namespace braxo::lsp {

namespace {

constexpr std::size_t kMaxHeaderLine = 8192;
constexpr std::size_t kChunk = 65536;

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The value of a Content-Length header; -1 when it is no length.
long long length_of(std::string_view value) {
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  // Eighteen digits at most stay below 10^18, which fits a long long, so the sum below cannot
  // overflow.
  if (value.empty() || value.size() > 18) return -1;
  long long n = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

bool MessageReader::fill() {
  // The used bytes are dropped only once they make up half the buffer, so that the rest is not
  // moved for every small message.
  if (at_ > 0 && at_ >= buf_.size() / 2) {
    buf_.erase(0, at_);
    at_ = 0;
  }
  const std::size_t had = buf_.size();
  buf_.resize(had + kChunk);
  const long got = source_(buf_.data() + had, kChunk);
  // The buffer was grown by a whole chunk for the source to write into; it is cut back to what
  // really came, also on an error.
  buf_.resize(had + static_cast<std::size_t>(got > 0 ? got : 0));
  if (got < 0) log_("braxo: the client's input could not be read; the server stops");
  return got > 0;
}

bool MessageReader::line(std::string& out) {
  bool too_long = false;
  for (;;) {
    const std::size_t end = buf_.find('\n', at_);
    if (end != std::string::npos) {
      if (!too_long) {
        out.assign(buf_, at_, end - at_);
        if (!out.empty() && out.back() == '\r') out.pop_back();
      } else {
        out = "\x01";  // no header has this name: the block is said to have no length
      }
      at_ = end + 1;
      return true;
    }
    if (buf_.size() - at_ > kMaxHeaderLine) {
      if (!too_long) log_("braxo: a header line of the client's is over 8 KiB; it is skipped");
      too_long = true;
      at_ = buf_.size();
    }
    if (!fill()) return false;
  }
}

bool MessageReader::skip(std::size_t n) {
  while (n > 0) {
    // Fills only when nothing is left unused, so fill() discards the old bytes each time and a
    // huge body passes through without piling up.
    if (at_ == buf_.size() && !fill()) return false;
    const std::size_t take = std::min(n, buf_.size() - at_);
    at_ += take;
    n -= take;
  }
  return true;
}

bool MessageReader::next(std::string& body) {
  for (;;) {
    long long length = -1;
    bool any = false;
    std::string header;
    for (;;) {
      if (!line(header)) return false;
      if (header.empty()) break;
      any = true;
      const std::size_t colon = header.find(':');
      if (colon != std::string::npos &&
          same_name(std::string_view(header).substr(0, colon), "Content-Length"))
        length = length_of(std::string_view(header).substr(colon + 1));
    }
    if (!any) continue;  // a blank line between messages
    if (length < 0) {
      log_("braxo: a message of the client's has no Content-Length; it is skipped");
      continue;
    }
    const auto n = static_cast<std::size_t>(length);
    // An oversized body must still be read past, or its bytes would be taken for the next header.
    if (n > kMaxBody) {
      log_("braxo: a message of the client's is " + std::to_string(length) +
           " bytes, over 64 MiB; it is skipped");
      if (!skip(n)) return false;
      continue;
    }
    while (buf_.size() - at_ < n) {
      if (!fill()) {
        log_("braxo: the client's input ends inside a message");
        return false;
      }
    }
    // A length of 0 is valid and gives an empty body with true.
    body.assign(buf_, at_, n);
    at_ += n;
    return true;
  }
}

std::string frame(std::string_view body) {
  std::string out = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  out.append(body);
  return out;
}

}  // namespace braxo::lsp
