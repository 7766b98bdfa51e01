// The tokens of a SALT script, as far as meaning goes: formatting must leave them as they are.
// The program compares them before it replaces a file; the tests and the fuzz target compare
// them after every run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/os.h"

namespace braxo {

// Reads the tokens of a DOS text handed over in pieces of any size (CR-LF read as LF, a Ctrl-Z
// ends it, a last line without its line end has one):
// - identifiers and numbers (letters, digits, '_' and bytes 128 to 255) as one token each;
// - quoted literals, from a quote to the next of the same kind that no caret escapes, byte for
//   byte (a caret before a line end too: it is content of the string); a quote with no closing quote
//   opens a literal that ends with the text (the formatter refuses such a script, so the
//   check need not look ahead to the end for it);
// - a "//" comment as one token of its words; "/*" and "*/" open and close nothing (SALT's
//   compiler takes no such comment), so the text between them is read like any other;
// - C's operators of two or three characters (== += <<= -> and the others) as one token
//   each, and ^= too; every other character alone;
// - a caret alone, also before a line end (no source gives SALT a line continuation); the
//   character after it opens no literal or comment and is read as usual.
// The tokens come out as one string of bytes, each token followed by a 0 (a 0 or 1 byte inside
// a token is written as 1 and '0' or '1'), so two texts have the same tokens exactly when their
// strings are equal. Memory: what a token needs before it is complete (a comment until its line
// end; a literal goes out in pieces as it comes), and what the caller leaves unread.
class TokenReader {
 public:
  TokenReader() = default;
  // `decoded`: the text comes as a DosReader delivers it, its line ends read already.
  explicit TokenReader(bool decoded) : decoded_(decoded) {}
  void feed(const unsigned char* p, std::size_t n);
  void feed(std::string_view s) { feed(reinterpret_cast<const unsigned char*>(s.data()), s.size()); }
  void finish();

  // The tokens read and not yet taken.
  std::string_view tokens() const { return std::string_view(out_.data() + taken_, out_len_ - taken_); }
  void take(std::size_t n);
  // Bytes of tokens written so far, taken or not.
  std::int64_t written() const { return dropped_ + static_cast<std::int64_t>(out_len_); }
  // From now on, notes the input line of each token that begins at or before `offset` of the
  // token string; line() is the last one noted.
  void note_lines_until(std::int64_t offset) { note_until_ = offset; }
  // From now on, appends the input line where each token begins to `lines`.
  void record_token_lines(std::vector<long>* lines) {
    token_lines_ = lines;
    note_until_ = INT64_MAX;
  }
  long line() const { return noted_line_; }

 private:
  void scan();
  bool comment();  // false: its line end is not read yet
  // Room for n more bytes of tokens.
  char* room(std::size_t n) {
    if (out_len_ + n > out_.size()) grow(n);
    return out_.data() + out_len_;
  }
  void grow(std::size_t n);
  void put(char c) { *room(1) = c, ++out_len_; }
  void end_token() { put('\0'); }
  void note(std::size_t at) {
    if (note_until_ >= 0) note_line(at);
  }
  void note_line(std::size_t at);
  bool literal_piece();

  bool decoded_ = false;
  std::string s_;  // text decoded and not yet read (from i_)
  std::size_t i_ = 0;
  bool cr_ = false;     // the text so far ends in a CR, not yet decoded
  bool ended_ = false;  // a Ctrl-Z was met
  bool finished_ = false;
  char last_ = '\n';  // the last character decoded
  bool plain_next_ = false;
  char literal_ = 0;  // the quote of the literal being read; 0: none
  std::string out_;   // the tokens are out_[taken_, out_len_); the rest is room
  std::size_t out_len_ = 0;
  std::size_t taken_ = 0;
  std::int64_t dropped_ = 0;  // bytes of tokens taken and gone from out_
  // Lines: lines_ is the line at s_[lines_at_] (counted past the text dropped from s_).
  std::int64_t note_until_ = -1;
  std::vector<long>* token_lines_ = nullptr;
  long noted_line_ = 0;
  long lines_ = 1;
  std::size_t lines_at_ = 0;
};

// The tokens of a whole DOS text, one string each.
std::vector<std::string> tokens(std::string_view dos_text);
// The same with the header line and the trailer (of -H) taken off the output first.
std::vector<std::string> output_tokens(std::string_view output, bool header_trailer);

// The input line of `source` (a DOS text) where the token stands that begins at or before
// `offset` of its token string, the last such; 1 when there is none. A read failure is fatal.
long line_of_token(os::File source, std::int64_t offset);
long line_of_token(std::string_view source, std::int64_t offset);

}  // namespace braxo
