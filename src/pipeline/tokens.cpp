#include "pipeline/tokens.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/chars.h"
#include "base/fatal.h"
#include "base/line_ends.h"
#include "format/messages.h"
#include "pipeline/frame.h"

namespace braxo {

namespace {

// What stands between tokens: a blank, or a line end (the reader has made CR-LF an LF).
constexpr bool separates_tokens(char c) { return chars::is_blank(c) || c == '\n'; }

// The length of the operator at t[i] (1 when it is a character alone), as C has them: << >>
// <<= >>=, == != <= >=, += -= *= /= %= &= |= ^=, && || ++ -- and ->. Which of them SALT takes
// is not known, so a space put into any of them is a change the check sees.
constexpr std::size_t operator_length(const char* t, std::size_t i, std::size_t n) {
  const char a = t[i];
  const char b = i + 1 < n ? t[i + 1] : '\0';
  if ((a == '<' || a == '>') && b == a) return i + 2 < n && t[i + 2] == '=' ? 3 : 2;
  if (b == '=' && std::string_view("=!<>+-*/%&|^").find(a) != std::string_view::npos) return 2;
  if (a == b && (a == '&' || a == '|' || a == '+' || a == '-')) return 2;
  return a == '-' && b == '>' ? 2 : 1;
}

// What a character at a token's start begins: a character alone, an operator that may be a pair
// of C's, blanks, a word, a literal, a caret's token, or a comment or a slash.
enum Kind : unsigned char { kAlone, kPair, kBlank, kWord, kQuote, kCaret, kSlash };
constexpr auto kKinds = [] {
  std::array<Kind, 256> t{};
  for (int c = 0; c < 256; ++c) t[static_cast<std::size_t>(c)] = chars::is_word_char(c) ? kWord : kAlone;
  for (const char c : std::string_view("=!<>&|+-%*")) t[static_cast<unsigned char>(c)] = kPair;
  for (const char c : std::string_view(" \t\n")) t[static_cast<unsigned char>(c)] = kBlank;
  t['"'] = t['\''] = kQuote;
  t['^'] = kCaret;
  t['/'] = kSlash;
  return t;
}();

// Bytes of a literal that are its content and nothing more: all but the quotes, the caret, 0
// and 1.
constexpr auto kInLiteral = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 256; ++c)
    t[static_cast<std::size_t>(c)] =
        std::string_view("\"'^\0\1", 5).find(static_cast<char>(c)) == std::string_view::npos;
  return t;
}();

// A byte of a token into d: a 0 or 1 as 1 and '0' or '1', so that a 0 ends a token alone.
inline char* put_token_byte(char* d, char c) {
  if (c == '\0' || c == '\1') {
    *d++ = '\1';
    *d++ = c == '\0' ? '0' : '1';
  } else {
    *d++ = c;
  }
  return d;
}

// Texts read in blocks of this size.
constexpr std::size_t kRead = 64 * 1024;
// Text read and consumed is dropped once there is this much of it.
constexpr std::size_t kDrop = 64 * 1024;

}  // namespace

void TokenReader::feed(const unsigned char* p, std::size_t n) {
  if (ended_ || finished_ || n == 0) return;
  if (decoded_) {
    s_.append(reinterpret_cast<const char*>(p), n);
    last_ = s_.back();
    scan();
    return;
  }
  if (const void* z = std::memchr(p, 0x1A, n)) {
    n = static_cast<std::size_t>(static_cast<const unsigned char*>(z) - p);
    ended_ = true;
  }
  if (cr_ && n > 0) {
    cr_ = false;
    if (p[0] != '\n') s_ += '\r';
  }
  const std::size_t before = s_.size();
  s_.resize(before + n);
  std::size_t k = drop_cr_of_crlf(p, n, reinterpret_cast<unsigned char*>(s_.data()) + before);
  if (n > 0 && p[n - 1] == '\r') {
    cr_ = true;  // its LF may open the next piece
    --k;
  }
  s_.resize(before + k);
  if (ended_ && cr_) {
    cr_ = false;
    s_ += '\r';
  }
  if (s_.size() > i_) last_ = s_.back();
  scan();
}

void TokenReader::finish() {
  if (finished_) return;
  if (cr_) {
    cr_ = false;
    s_ += '\r';
    last_ = '\r';
  }
  // A last line without its line end is read as if it had one.
  if (last_ != '\n') s_ += '\n';
  finished_ = true;
  scan();
}

void TokenReader::take(std::size_t n) {
  taken_ += n;
  if (taken_ >= kDrop && taken_ * 2 >= out_len_) {
    std::memmove(out_.data(), out_.data() + taken_, out_len_ - taken_);
    out_len_ -= taken_;
    dropped_ += static_cast<std::int64_t>(taken_);
    taken_ = 0;
  }
}

void TokenReader::grow(std::size_t n) {
  out_.resize(std::max(2 * out_.size(), std::max(out_len_ + n, kRead)));
}

// One path reads every token. Two characters of lookahead decide everything but literals,
// comments and words, which read on to their end; what is not decided waits for more text.
// The read position and the end of the tokens stay in locals while tokens are copied (stores
// of characters could change any member), and go back to the members where a literal, a
// comment or a line to note needs them.
void TokenReader::scan() {
  const bool noting = note_until_ >= 0;
  // The line of a token at t[at], whose bytes go to d.
  const auto note_before = [this](std::size_t at, const char* d) {
    out_len_ = static_cast<std::size_t>(d - out_.data());
    note(at);
  };
  for (;;) {
    if (literal_ != 0 && !literal_piece()) break;
    const std::size_t n = s_.size();
    const std::size_t safe = finished_ ? n : (n > 2 ? n - 2 : 0);
    const char* const t = s_.data();  // t[n] is a 0: one character past the end may be read
    std::size_t i = i_;
    // Each character read writes at most three bytes: a 0 or 1 alone, escaped, and its end.
    char* d = room(3 * (n - i) + 1);
    bool plain_next = plain_next_;
    enum { kRead, kMore, kLiteral, kComment } stop = kRead;
    while (i < safe) {
      const char c = t[i];
      const Kind k = kKinds[static_cast<unsigned char>(c)];
      if (k == kBlank) {
        plain_next = false;
        do {
          ++i;
        } while (i < n && kKinds[static_cast<unsigned char>(t[i])] == kBlank);
        continue;
      }
      const bool escaped = plain_next;
      plain_next = false;
      if (k == kWord) {
        // Copied as it is read; a word the text may go on with is taken back.
        std::size_t w = i;
        do {
          *d++ = t[w++];
        } while (w < n && kKinds[static_cast<unsigned char>(t[w])] == kWord);
        if (w == n && !finished_) {
          d -= w - i;
          plain_next = escaped;
          stop = kMore;
          break;
        }
        if (noting) note_before(i, d - (w - i));
        *d++ = '\0';
        i = w;
        continue;
      }
      std::size_t length = 1;
      switch (escaped ? kPair : k) {  // after a caret every character is ordinary
        case kQuote: stop = kLiteral; break;
        case kSlash:
          if (t[i + 1] == '/') stop = kComment;
          length = operator_length(t, i, n);  // a slash alone, or "/="
          break;
        case kCaret:
          // The character after a caret is ordinary: it opens no literal or comment.
          length = t[i + 1] == '=' ? 2 : 1;
          plain_next = length == 1;
          break;
        case kPair: length = operator_length(t, i, n); break;
        default: break;
      }
      if (stop != kRead) break;
      if (noting) note_before(i, d);
      if (length == 1) {
        d = put_token_byte(d, c);
      } else {
        for (std::size_t j = 0; j < length; ++j) *d++ = t[i + j];
      }
      *d++ = '\0';
      i += length;
    }
    i_ = i;
    plain_next_ = plain_next;
    out_len_ = static_cast<std::size_t>(d - out_.data());
    if (stop == kLiteral) {
      note(i_);
      put(t[i_]);
      literal_ = t[i_];
      ++i_;
      continue;
    }
    if (stop != kComment || !comment()) break;
  }
  if (i_ >= kDrop && i_ * 2 >= s_.size()) {
    if (note_until_ >= 0) {
      lines_ += static_cast<long>(std::count(s_.begin() + static_cast<std::ptrdiff_t>(lines_at_),
                                             s_.begin() + static_cast<std::ptrdiff_t>(i_), '\n'));
      lines_at_ = i_;
    }
    s_.erase(0, i_);
    lines_at_ -= i_;
    i_ = 0;
  }
}

void TokenReader::note_line(std::size_t at) {
  if (written() > note_until_) return;
  lines_ += static_cast<long>(std::count(s_.begin() + static_cast<std::ptrdiff_t>(lines_at_),
                                         s_.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
  lines_at_ = at;
  noted_line_ = lines_;
  if (token_lines_ != nullptr) token_lines_->push_back(lines_);
}

// Copies what the text read so far holds of the open literal, byte for byte, and ends its token
// at its closing quote, the next of its kind that no caret escapes (carets pair from the left,
// so in "a^^" the last quote ends it and in "a^"" it does not), or at the end of the text. The
// literal goes out in pieces as its text comes, so that neither its length nor where the
// pieces meet matters. True when it has ended.
bool TokenReader::literal_piece() {
  const std::size_t n = s_.size();
  char* d = room(2 * (n - i_) + 1);
  const auto put_byte = [&d](char c) { d = put_token_byte(d, c); };
  const char* const t = s_.data();
  std::size_t k = i_;
  while (k < n && literal_ != 0) {
    // A run of bytes that are content and nothing more goes in one piece.
    while (k < n && kInLiteral[static_cast<unsigned char>(t[k])]) *d++ = t[k++];
    if (k == n) break;
    const char c = t[k];
    if (c == '^' && k + 1 < n) {
      // A caret keeps the character after it, so "^^" is a caret and nothing more; before a
      // line end both are the string's content too, which a join of the lines would change.
      put_byte(c);
      put_byte(t[k + 1]);
      k += 2;
      continue;
    }
    if (c == '^' && !finished_) break;  // what it escapes is not read yet
    put_byte(c);
    ++k;
    if (c == literal_) literal_ = 0;
  }
  if (finished_ && k == n) literal_ = 0;  // a literal never closed ends with the text
  if (literal_ == 0) *d++ = '\0';
  out_len_ = static_cast<std::size_t>(d - out_.data());
  i_ = k;
  return literal_ == 0;
}

// A "//" comment at i_, as one token of its words; false while its line end is not read yet.
bool TokenReader::comment() {
  const std::size_t n = s_.size();
  const char* const t = s_.data();
  const void* const line_end = std::memchr(t + i_, '\n', n - i_);
  if (line_end == nullptr && !finished_) return false;
  const std::size_t end =
      line_end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(line_end) - t) : n;
  note(i_);
  // "//" and each word after a space, written straight to the tokens: a byte takes at most two,
  // and a word one space more than the blank before it (the first word may have none).
  char* d = room(2 * (end - i_) + 4);
  *d++ = '/';
  *d++ = '/';
  std::size_t k = i_ + 2;
  for (;;) {
    while (k < end && separates_tokens(t[k])) ++k;
    if (k == end) break;
    *d++ = ' ';
    do {
      d = put_token_byte(d, t[k++]);
    } while (k < end && !separates_tokens(t[k]));
  }
  *d++ = '\0';
  out_len_ = static_cast<std::size_t>(d - out_.data());
  i_ = end;
  return true;
}

std::vector<std::string> tokens(std::string_view dos_text) {
  TokenReader r;
  r.feed(dos_text);
  r.finish();
  std::vector<std::string> out;
  std::string t;
  const std::string_view all = r.tokens();
  for (std::size_t k = 0; k < all.size(); ++k) {
    if (all[k] == '\0') {
      out.push_back(std::move(t));
      t.clear();
    } else if (all[k] == '\1') {
      t += all[++k] == '0' ? '\0' : '\1';
    } else {
      t += all[k];
    }
  }
  return out;
}

std::vector<std::string> output_tokens(std::string_view output, bool header_trailer) {
  return tokens(header_trailer ? frame_body(output) : output);
}

namespace {

// A part of a file, read in blocks.
struct Part {
  os::File file;
  std::int64_t at, end;

  // The next block into buf; 0 at the end of the part.
  std::size_t read(unsigned char* buf) {
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(end - at, kRead));
    if (want == 0) return 0;
    const long got = os::read_full_at(file, buf, want, at);
    if (got < 0) {
      fatal(kExitFatal, "\nUnable to read a file back: " + os::last_error() + ". Cannot continue!\n",
            "the formatted text cannot be read back");
    }
    at += got;
    if (got == 0) end = at;
    return static_cast<std::size_t>(got);
  }
  // Feeds r one more block, or finishes it; false once finished.
  bool feed(TokenReader& r, unsigned char* buf) {
    const std::size_t n = read(buf);
    if (n == 0) {
      r.finish();
      return false;
    }
    r.feed(buf, n);
    return true;
  }
};

}  // namespace

long line_of_token(os::File source, std::int64_t offset) {
  std::vector<unsigned char> buf(kRead);
  TokenReader r;
  r.note_lines_until(offset);
  Part p{source, 0, os::file_size(source)};
  while (r.written() <= offset && p.feed(r, buf.data())) r.take(r.tokens().size());
  return r.line() > 0 ? r.line() : 1;
}

long line_of_token(std::string_view source, std::int64_t offset) {
  TokenReader r;
  r.note_lines_until(offset);
  const auto* p = reinterpret_cast<const unsigned char*>(source.data());
  for (std::size_t at = 0; at < source.size() && r.written() <= offset; at += kRead) {
    r.feed(p + at, std::min(kRead, source.size() - at));
    r.take(r.tokens().size());
  }
  if (r.written() <= offset) r.finish();
  return r.line() > 0 ? r.line() : 1;
}

}  // namespace braxo
