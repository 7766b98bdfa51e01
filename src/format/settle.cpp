#include "format/settle.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "format/messages.h"

namespace braxo {

namespace {

// What the trimmer does with a byte while it reads code, and while it reads a literal: copy it
// with the bytes like it, or look at it.
constexpr ByteSet plain_except(std::string_view stops) {
  ByteSet t{};
  for (int c = 0; c < 256; ++c) t[static_cast<std::size_t>(c)] = true;
  for (const char c : stops) t[static_cast<unsigned char>(c)] = false;
  return t;
}
constexpr ByteSet kPlainCode = plain_except(" \t\r\n^\"'/");
constexpr ByteSet kPlainDoubleQuoted = plain_except("\"^");
constexpr ByteSet kPlainSingleQuoted = plain_except("'^");
constexpr ByteSet kPlainComment = plain_except(" \t\r\n");

constexpr bool is_trimmed_blank(unsigned char c) { return c == ' ' || c == '\t'; }

[[noreturn]] void temp_failed() {
  fatal(kExitFatal, "\nUnable to use a temporary file: " + os::last_error() + ". Cannot continue!\n",
        "a temporary file for the passes cannot be written");
}

// A temporary file, gone when this goes.
struct TempFile {
  TempFile() : file(os::create_temp_file()) {
    if (file == os::kNoFile) temp_failed();
  }
  ~TempFile() { os::close(file); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  os::File file;
};

// Hands on a pass's text while comparing it with the text the pass read. While the two agree
// nothing is written: when they agree to the end, the earlier text is the settled one. At the
// first difference the agreeing part is copied from the earlier text, and the rest follows.
class CompareStage final : public ByteSink {
 public:
  CompareStage(os::File reference, os::File out) : reference_(reference), out_(out) {}

  void put(const unsigned char* p, std::size_t n) override {
    if (!reference_.same()) {
      out_.put(p, n);
      return;
    }
    const std::int64_t before = reference_.agreed();
    reference_.put(p, n);
    if (reference_.same()) return;
    copy_agreed(before);
    out_.put(p, n);
  }
  // True when the text was the reference's, to its end.
  bool settled() {
    if (!reference_.same()) return false;
    const std::int64_t agreed = reference_.agreed();
    if (reference_.same_to_end()) return true;
    copy_agreed(agreed);
    return false;
  }
  std::int64_t size() const { return out_.size(); }

 private:
  // Writes the first n bytes of the reference, which this text agreed with.
  void copy_agreed(std::int64_t n) {
    for (std::int64_t at = 0; at < n;) {
      const auto take = static_cast<std::size_t>(std::min<std::int64_t>(n - at, sizeof buf_));
      if (reference_.read(at, buf_, take) != take) temp_failed();
      out_.put(buf_, take);
      at += static_cast<std::int64_t>(take);
    }
  }

  FileComparison reference_;
  FileStage out_;
  unsigned char buf_[64 * 1024];
};

// Runs one pass of `f` through the trimmer into `stage`.
void run_pass(Formatter& f, ByteSink& stage) {
  LineEndTrimmer trim(stage);
  f.out.attach_sink(&trim);
  f.run();
  trim.finish();
}

[[noreturn]] void not_settled(std::string phrase) {
  Fatal f{kExitFatal, std::string(), std::move(phrase)};
  f.whole_file = true;
  throw f;
}

}  // namespace

void LineEndTrimmer::put(const unsigned char* p, std::size_t n) {
  const unsigned char* const e = p + n;
  while (p != e) {
    // Runs of bytes that need no look are copied whole.
    if (!escaped_ && !cr_) {
      const ByteSet* plain = nullptr;
      if (state_ == State::kCode && held_.empty()) {
        plain = &kPlainCode;
      } else if (state_ == State::kLiteral) {
        plain = quote_ == '"' ? &kPlainDoubleQuoted : &kPlainSingleQuoted;
      } else if (state_ == State::kComment && held_.empty()) {
        plain = &kPlainComment;
      }
      if (plain && (*plain)[*p]) {
        const unsigned char* q = p + 1;
        while (q != e && (*plain)[*q]) ++q;
        if (len_ + static_cast<std::size_t>(q - p) > sizeof buf_) drain();
        const auto k = static_cast<std::size_t>(q - p);
        if (k >= sizeof buf_) {
          next_.put(p, k);
        } else {
          std::memcpy(buf_ + len_, p, k);
          len_ += k;
        }
        slash_ = false;
        p = q;
        continue;
      }
    }
    const unsigned char c = *p++;
    if (cr_) {
      cr_ = false;
      if (c == '\n') {
        line_end(true);
        continue;
      }
      unit('\r');
    }
    if (c == '\r' && state_ != State::kLiteral) {
      cr_ = true;
      continue;
    }
    if (c == '\n' && state_ != State::kLiteral) {
      line_end(false);
      continue;
    }
    unit(c);
  }
}

void LineEndTrimmer::line_end(bool crlf) {
  // A caret before a line end escapes nothing visible; the line ends all the same.
  escaped_ = false;
  slash_ = false;
  held_.clear();
  if (state_ == State::kComment) state_ = State::kCode;
  if (crlf) emit('\r');
  emit('\n');
}

void LineEndTrimmer::unit(unsigned char c) {
  switch (state_) {
    case State::kCode:
      if (escaped_) {
        escaped_ = false;
        slash_ = false;
        emit_held();
        emit(c);
        return;
      }
      if (is_trimmed_blank(c)) {
        held_.push_back(static_cast<char>(c));
        slash_ = false;
        return;
      }
      emit_held();
      if (c == '^') {
        escaped_ = true;
      } else if (c == '"' || c == '\'') {
        state_ = State::kLiteral;
        quote_ = c;
      } else if (c == '/' && slash_) {
        state_ = State::kComment;
      }
      slash_ = c == '/' && state_ == State::kCode;
      emit(c);
      return;
    case State::kLiteral:
      if (escaped_) {
        escaped_ = false;
      } else if (c == '^') {
        escaped_ = true;
      } else if (c == quote_) {
        state_ = State::kCode;
      }
      emit(c);
      return;
    case State::kComment:
      if (is_trimmed_blank(c)) {
        held_.push_back(static_cast<char>(c));
        return;
      }
      emit_held();
      emit(c);
      return;
  }
}

void LineEndTrimmer::emit_held() {
  for (const char b : held_) emit(static_cast<unsigned char>(b));
  held_.clear();
}

void LineEndTrimmer::finish() {
  if (cr_) {
    cr_ = false;
    unit('\r');
  }
  held_.clear();
  drain();
}

void LineEndTrimmer::drain() {
  if (len_ > 0) next_.put(buf_, len_);
  len_ = 0;
}

void FileStage::put(const unsigned char* p, std::size_t n) {
  if (!os::write_all(file_, p, n)) temp_failed();
  size_ += static_cast<std::int64_t>(n);
}

void FileComparison::put(const unsigned char* p, std::size_t n) {
  while (same_ && n > 0) {
    const std::size_t take = std::min(n, sizeof buf_);
    const std::size_t got = read(agreed_, buf_, take);
    std::size_t k = 0;
    while (k < got && buf_[k] == p[k]) ++k;
    agreed_ += static_cast<std::int64_t>(k);
    if (k < take) same_ = false;
    p += take;
    n -= take;
  }
}

bool FileComparison::same_to_end() {
  unsigned char one;
  if (same_ && read(agreed_, &one, 1) != 0) same_ = false;
  return same_;
}

std::size_t FileComparison::read(std::int64_t at, unsigned char* buf, std::size_t n) const {
  std::size_t got = 0;
  while (got < n) {
    const long k = os::read_at(file_, buf + got, n - got, at + static_cast<std::int64_t>(got));
    if (k < 0) temp_failed();
    if (k == 0) break;
    got += static_cast<std::size_t>(k);
  }
  return got;
}

void settle(Formatter& first, DosWriter& dest) {
  Settings s = first.settings;
  const bool trailer = s.header_trailer != 0;
  s.header_trailer = 0;  // written once, around the settled text
  first.settings = s;
  auto a = std::make_unique<TempFile>();
  auto b = std::make_unique<TempFile>();
  {
    FileStage stage(a->file);
    run_pass(first, stage);
  }
  for (int pass = 2;; ++pass) {
    if (pass > kMaxSettlePasses) {
      not_settled("formatting it again still changes it after " + std::to_string(kMaxSettlePasses) +
                  " passes; nothing was written");
    }
    if (!os::rewind(a->file, false) || !os::rewind(b->file, true)) temp_failed();
    auto f = std::make_unique<Formatter>(s);
    f->diag = nullptr;
    f->in.attach_file(a->file, "a temporary file");
    CompareStage stage(a->file, b->file);
    try {
      run_pass(*f, stage);
    } catch (const Fatal& e) {
      if (e.phrase.empty()) throw;
      not_settled("its formatted text cannot be formatted again (pass " + std::to_string(pass) + ": " +
                  e.phrase + "); nothing was written");
    }
    if (stage.settled()) break;
    std::swap(a, b);
  }
  // The settled text is in a.
  if (!os::rewind(a->file, false)) temp_failed();
  for (;;) {
    unsigned char* d = dest.reserve(DosWriter::kBlock);
    const long got = os::read(a->file, d, DosWriter::kBlock);
    if (got < 0) temp_failed();
    if (got == 0) break;
    dest.commit(d + got);
  }
  if (trailer) dest.write(msg::kTrailer);
  dest.flush();
}

}  // namespace braxo
