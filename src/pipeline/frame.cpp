#include "pipeline/frame.h"

#include <algorithm>
#include <cstring>

#include "format/messages.h"

namespace braxo {

void FrameRemover::put(const unsigned char* p, std::size_t n) {
  // A Ctrl-Z ends a DOS text: a trailer before it is at the end.
  if (ended_ || n == 0) return;
  if (const void* z = std::memchr(p, 0x1A, n)) {
    n = static_cast<std::size_t>(static_cast<const unsigned char*>(z) - p);
    ended_ = true;
  }
  if (in_first_line_) {
    const auto* lf = static_cast<const unsigned char*>(std::memchr(p, '\n', n));
    const std::size_t k = lf ? static_cast<std::size_t>(lf - p) + 1 : n;
    first_.append(reinterpret_cast<const char*>(p), k);
    p += k;
    n -= k;
    if (!lf) return;
    in_first_line_ = false;
    std::string_view line(first_);
    line.remove_suffix(1);
    if (!decoded_ && line.ends_with('\r')) line.remove_suffix(1);
    if (always_ || msg::is_header_line(line)) {
      header_removed_ = true;
    } else {
      pass(reinterpret_cast<const unsigned char*>(first_.data()), first_.size());
    }
    first_.clear();
  }
  pass(p, n);
}

// Hands on all but the last bytes, which may be the trailer and a line end.
void FrameRemover::pass(const unsigned char* p, std::size_t n) {
  const std::size_t keep = msg::kTrailer.size() + 2;
  if (held_.size() + n <= keep) {
    held_.append(reinterpret_cast<const char*>(p), n);
    return;
  }
  const std::size_t out = held_.size() + n - keep;  // bytes that can no longer be the trailer
  const std::size_t from_held = std::min(out, held_.size());
  if (from_held > 0) {
    next_.put(reinterpret_cast<const unsigned char*>(held_.data()), from_held);
    last_passed_ = static_cast<unsigned char>(held_[from_held - 1]);
    passed_any_ = true;
  }
  held_.erase(0, from_held);
  const std::size_t from_p = out - from_held;
  if (from_p > 0) {
    next_.put(p, from_p);
    last_passed_ = p[from_p - 1];
    passed_any_ = true;
  }
  held_.append(reinterpret_cast<const char*>(p + from_p), n - from_p);
}

void FrameRemover::finish() {
  if (in_first_line_) {
    // A first line without a line end is the whole text.
    in_first_line_ = false;
    if (always_ || msg::is_header_line(first_)) {
      header_removed_ = true;
      first_.clear();
      return;
    }
    pass(reinterpret_cast<const unsigned char*>(first_.data()), first_.size());
  }
  // The trailer is braxo's only on a line of its own.
  std::string_view rest(held_);
  for (const std::string_view end : {"\r\n", "\n", ""}) {
    if (decoded_ && end == "\r\n") continue;
    if (rest.size() < msg::kTrailer.size() + end.size() || !rest.ends_with(end)) continue;
    const std::string_view before = rest.substr(0, rest.size() - end.size() - msg::kTrailer.size());
    const bool line_start = before.empty() ? !passed_any_ || last_passed_ == '\n' : before.back() == '\n';
    // Only a whole frame is braxo's: a trailer without the header is the script's own text.
    if (rest.substr(before.size()).starts_with(msg::kTrailer) && line_start && (always_ || header_removed_)) {
      rest = before;
      break;
    }
  }
  if (!rest.empty()) next_.put(reinterpret_cast<const unsigned char*>(rest.data()), rest.size());
  held_.clear();
}

namespace {
struct StringStage final : ByteSink {
  void put(const unsigned char* p, std::size_t n) override {
    text.append(reinterpret_cast<const char*>(p), n);
  }
  std::string text;
};
}  // namespace

std::string without_frame(std::string_view text, bool first_line_is_header) {
  StringStage out;
  FrameRemover r(first_line_is_header, out);
  r.put(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  r.finish();
  return out.text;
}

std::string_view frame_body(std::string_view framed) {
  const std::size_t first_end = framed.find('\n');
  if (first_end == std::string_view::npos) return {};
  std::string_view body = framed.substr(first_end + 1);
  std::size_t end = body.size();
  if (end > 0 && body[end - 1] == '\n') --end;
  const std::size_t last = end == 0 ? std::string_view::npos : body.rfind('\n', end - 1);
  const std::size_t last_start = last == std::string_view::npos ? 0 : last + 1;
  if (body.substr(last_start).starts_with(msg::kTrailer)) body = body.substr(0, last_start);
  return body;
}

}  // namespace braxo
