#include "pipeline/diff.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <dtl/dtl.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "format/messages.h"
#include "pipeline/line_index.h"
#include "pipeline/tokens.h"

namespace braxo {

namespace {

constexpr std::size_t kBlock = 64 * 1024;

[[noreturn]] void unreadable() {
  fatal(kExitFatal, std::string(), "the texts to compare cannot be read back: " + os::last_error(),
        kWholeText);
}

// The lines of a file, each with its line end (LF, and a CR before it); a last line without
// one has none. The file is read at offsets from its start.
class LineReader {
 public:
  explicit LineReader(os::File f) : file_(f), buf_(std::make_unique<unsigned char[]>(kBlock)) {}
  // The next line into `line`; false at the end.
  bool next(std::string& line) {
    line.clear();
    for (;;) {
      if (at_ == len_) {
        const long got = os::read_full_at(file_, buf_.get(), kBlock, offset_);
        if (got < 0) unreadable();
        if (got == 0) return !line.empty();
        offset_ += got;
        at_ = 0;
        len_ = static_cast<std::size_t>(got);
      }
      const unsigned char* p = buf_.get() + at_;
      const auto* lf = static_cast<const unsigned char*>(std::memchr(p, '\n', len_ - at_));
      const std::size_t n = lf ? static_cast<std::size_t>(lf - p) + 1 : len_ - at_;
      line.append(reinterpret_cast<const char*>(p), n);
      at_ += n;
      if (lf) return true;
    }
  }

 private:
  os::File file_;
  std::unique_ptr<unsigned char[]> buf_;
  std::int64_t offset_ = 0;
  std::size_t at_ = 0, len_ = 0;
};

// One text of the two: its lines as they are read, its tokens with the line each begins on,
// and the lines read that no group has taken yet. Braxo's own header line and trailer, which
// the settled form of a script with -H1 has, are lines without tokens here.
struct Side {
  Side(os::File f, bool framed, bool framed_if_own) : lines(f), framed(framed), framed_if_own(framed_if_own) {
    reader.record_token_lines(&token_lines);
  }

  // Reads one more line; false once the text has ended (its tokens then all read).
  bool read_line() {
    if (ended) return false;
    std::string line;
    if (!lines.next(line)) {
      // The last line held back is the trailer of a frame, else text.
      if (held_back && !(header_skipped && without_line_end(*held_back) == msg::kTrailer)) feed(*held_back);
      held_back.reset();
      reader.finish();
      ended = true;
      return false;
    }
    ++read;
    held.push_back(line);
    if (read == 1 && (framed || (framed_if_own && msg::is_header_line(without_line_end(line))))) {
      header_skipped = true;
      return true;
    }
    if (!header_skipped) {
      feed(line);
      return true;
    }
    if (held_back) feed(*held_back);
    held_back = std::move(line);
    return true;
  }
  void feed(const std::string& line) { reader.feed(line); }
  // The line of the text a token's line (as the reader counts the lines fed) is.
  long line_of(long fed) const { return fed + (header_skipped ? 1 : 0); }

  LineReader lines;
  TokenReader reader;
  std::vector<long> token_lines;
  bool framed, framed_if_own;
  bool header_skipped = false;
  std::optional<std::string> held_back;  // with a frame: the last line read, which may be the trailer
  std::deque<std::string> held;          // lines from group_from on
  long group_from = 1;
  long read = 0;
  bool ended = false;
};

// "a,b" as a hunk header gives a range: an empty range names the line before it.
std::string range(long first, long count) {
  if (count == 0) first = first > 0 ? first - 1 : 0;
  return std::to_string(first) + "," + std::to_string(count);
}

// Text held in memory up to a size, then in a temporary file.
class Spill {
 public:
  ~Spill() {
    if (file_ != os::kNoFile) os::close(file_);
  }
  void append(std::string_view s) {
    text_.append(s);
    if (text_.size() >= (1u << 20)) spill();
  }
  void write_to(ByteSink& out) {
    if (file_ != os::kNoFile) {
      spill();
      std::vector<unsigned char> buf(kBlock);
      for (std::int64_t at = 0;;) {
        const long got = os::read_full_at(file_, buf.data(), buf.size(), at);
        if (got < 0) unreadable();
        if (got == 0) break;
        out.put(buf.data(), static_cast<std::size_t>(got));
        at += got;
      }
      os::close(file_);
      file_ = os::kNoFile;
    }
    out.put(reinterpret_cast<const unsigned char*>(text_.data()), text_.size());
    text_.clear();
  }

 private:
  void spill() {
    if (file_ == os::kNoFile) file_ = os::create_temp_file();
    if (file_ == os::kNoFile ||
        !os::write_all(file_, reinterpret_cast<const unsigned char*>(text_.data()), text_.size()))
      fatal(kExitFatal, std::string(), "a temporary file for the diff cannot be written: " + os::last_error(),
            kWholeText);
    text_.clear();
  }
  std::string text_;
  os::File file_ = os::kNoFile;
};

// Turns lines that stay and changes into hunks with three lines of context, as patch reads them.
class Hunks {
 public:
  Hunks(ByteSink& out, std::string_view name) : out_(out), name_(name) {}

  void same(std::string line) {
    ++a_next_;
    ++b_next_;
    if (!open_) {
      before_.push_back(std::move(line));
      if (before_.size() > kContext) before_.pop_front();
      return;
    }
    after_.push_back(std::move(line));
    if (after_.size() > 2 * kContext) {
      close();
      while (after_.size() > kContext) after_.pop_front();
      before_ = std::move(after_);
      after_.clear();
    }
  }

  template <class Lines>
  void change(const Lines& minus, std::size_t m_from, std::size_t m_to, const Lines& plus, std::size_t p_from,
              std::size_t p_to) {
    if (!open_) {
      open_ = true;
      a_first_ = a_next_ - static_cast<long>(before_.size());
      b_first_ = b_next_ - static_cast<long>(before_.size());
      a_count_ = b_count_ = 0;
      for (const std::string& l : before_) line(' ', l);
      before_.clear();
    } else {
      for (const std::string& l : after_) line(' ', l);
      after_.clear();
    }
    for (std::size_t i = m_from; i < m_to; ++i) line('-', minus[i]), ++a_next_;
    for (std::size_t i = p_from; i < p_to; ++i) line('+', plus[i]), ++b_next_;
  }

  // True when any hunk was written.
  bool finish() {
    if (open_) close();
    return any_;
  }

 private:
  static constexpr std::size_t kContext = 3;

  void line(char mark, const std::string& l) {
    if (mark != '+') ++a_count_;
    if (mark != '-') ++b_count_;
    body_.append(std::string_view(&mark, 1));
    body_.append(l);
    if (l.empty() || l.back() != '\n') body_.append("\n\\ No newline at end of file\n");
  }
  void put(std::string_view s) { out_.put(reinterpret_cast<const unsigned char*>(s.data()), s.size()); }
  void close() {
    for (std::size_t i = 0; i < after_.size() && i < kContext; ++i) line(' ', after_[i]);
    if (!any_) {
      put("--- ");
      put(name_);
      put("\n+++ ");
      put(name_);
      put("\n");
      any_ = true;
    }
    put("@@ -" + range(a_first_, a_count_) + " +" + range(b_first_, b_count_) + " @@\n");
    body_.write_to(out_);
    open_ = false;
  }

  ByteSink& out_;
  std::string name_;
  bool any_ = false;
  bool open_ = false;
  long a_next_ = 1, b_next_ = 1;  // the next line of each text
  long a_first_ = 0, b_first_ = 0, a_count_ = 0, b_count_ = 0;
  std::deque<std::string> before_;  // context lines that may open the next hunk
  std::deque<std::string> after_;   // context lines after the last change of the open hunk
  Spill body_;
};

// The lines of a group of each text up to `a_to` and `b_to` (all that are held when -1): lines
// both have at the group's ends stay, the ones between change.
void group(Side& a, Side& b, long a_to, long b_to, Hunks& hunks) {
  const auto take = [](Side& s, long to) {
    std::vector<std::string> lines;
    const long n = to < 0 ? static_cast<long>(s.held.size()) : to - s.group_from + 1;
    for (long i = 0; i < n && !s.held.empty(); ++i) {
      lines.push_back(std::move(s.held.front()));
      s.held.pop_front();
    }
    s.group_from += static_cast<long>(lines.size());
    return lines;
  };
  const std::vector<std::string> x = take(a, a_to), y = take(b, b_to);
  std::size_t head = 0, tail = 0;
  while (head < x.size() && head < y.size() && x[head] == y[head]) ++head;
  while (tail < x.size() - head && tail < y.size() - head && x[x.size() - 1 - tail] == y[y.size() - 1 - tail])
    ++tail;
  for (std::size_t i = 0; i < head; ++i) hunks.same(x[i]);
  if (head < x.size() - tail || head < y.size() - tail)
    hunks.change(x, head, x.size() - tail, y, head, y.size() - tail);
  for (std::size_t i = x.size() - tail; i < x.size(); ++i) hunks.same(x[i]);
}

}  // namespace

bool unified_diff(os::File before, os::File after, bool framed, std::string_view name, ByteSink& out) {
  Side a(before, false, framed), b(after, framed, false);
  Hunks hunks(out, name);
  // Token i of both texts, as far as both are read; a group ends before a token that begins a
  // later line in both.
  std::size_t i = 0;
  long a_prev = 0, b_prev = 0;
  bool same_tokens = true;
  for (;;) {
    const std::size_t n = std::min(a.token_lines.size(), b.token_lines.size());
    for (; i < n; ++i) {
      const long x = a.line_of(a.token_lines[i]), y = b.line_of(b.token_lines[i]);
      if (i > 0 && x != a_prev && y != b_prev) group(a, b, x - 1, y - 1, hunks);
      a_prev = x;
      b_prev = y;
    }
    if (i >= kBlock) {
      a.token_lines.erase(a.token_lines.begin(), a.token_lines.begin() + static_cast<std::ptrdiff_t>(i));
      b.token_lines.erase(b.token_lines.begin(), b.token_lines.begin() + static_cast<std::ptrdiff_t>(i));
      i = 0;
    }
    // The tokens read on both sides must agree; texts that do not are one group from here on.
    const std::string_view ta = a.reader.tokens(), tb = b.reader.tokens();
    const std::size_t k = std::min(ta.size(), tb.size());
    if (ta.substr(0, k) != tb.substr(0, k)) {
      same_tokens = false;
      break;
    }
    a.reader.take(k);
    b.reader.take(k);
    if (a.ended && b.ended) break;
    Side& behind = !a.ended && (b.ended || a.token_lines.size() <= b.token_lines.size()) ? a : b;
    behind.read_line();
  }
  if (!same_tokens) {
    while (a.read_line()) {
    }
    while (b.read_line()) {
    }
  }
  group(a, b, -1, -1, hunks);
  return hunks.finish();
}

std::vector<int> added_lines(std::string_view before, std::string_view after) {
  const std::vector<std::string_view> a = bare_lines(before);
  const std::vector<std::string_view> b = bare_lines(after);
  std::vector<int> changed;
  if (a == b) return changed;
  dtl::Diff<std::string_view> d(a, b);
  d.onHuge();
  d.compose();
  for (const auto& e : d.getSes().getSequence()) {
    if (e.second.type == dtl::SES_ADD) changed.push_back(static_cast<int>(e.second.afterIdx));
  }
  return changed;
}

}  // namespace braxo
