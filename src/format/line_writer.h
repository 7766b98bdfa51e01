// The output line: the text pending for it, and how it goes out, after the line's
// indentation, with the columns it reaches counted.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <cstring>

#include "base/chars.h"
#include "format/char_source.h"
#include "format/keywords.h"
#include "format/nesting.h"
#include "format/settings.h"
#include "io/dos_stream.h"

namespace braxo {

constexpr int kLineCapacity = 512;  // pending characters an output line may hold
// Columns are counted up to here and no further: a line can grow without end (its text goes
// out at each comma), and every rule that asks a column is done with it long before. A
// multiple of 16, so the alignment's sums come out the same.
constexpr int kColumnCap = 1 << 30;

// Copies the run [p, q) of input characters to d: the first kRunSlack in one piece (the block
// and the line buffer have room after them), the rest, if any, after it.
inline void copy_run(unsigned char* d, const unsigned char* p, const unsigned char* q) {
  static_assert(DosReader::kSlack >= kRunSlack, "an input block has a piece's room after its end");
  constexpr std::size_t piece = kRunSlack;
  std::memcpy(d, p, piece);
  if (static_cast<std::size_t>(q - p) > piece)
    std::memcpy(d + piece, p + piece, static_cast<std::size_t>(q - p) - piece);
}

class LineWriter {
 public:
  // The indentation comes from `nesting`, in steps of the settings' size.
  LineWriter(DosWriter& out, const Settings& s, Nesting& nesting)
      : out_(out), settings_(s), nesting_(nesting), line_has_lf_(s.spaces) {}
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  // The pending text.
  int pending() const { return line_len_; }
  unsigned char pending_at(int i) const { return line_buf_[static_cast<std::size_t>(i)]; }
  bool last_pending_is(int c) const { return line_len_ > 0 && pending_at(line_len_ - 1) == c; }
  int room() const { return kLineCapacity - line_len_; }
  void append_char(int c) {
    if (line_len_ >= kLineCapacity) buffer_overrun();
    if (c == '\n') line_has_lf_ = true;
    line_buf_[static_cast<std::size_t>(line_len_)] = static_cast<unsigned char>(c);
    ++line_len_;
  }
  // Appends the input characters [p, q), no tab or line end among them, at most room().
  void append_run(const unsigned char* p, const unsigned char* q) {
    copy_run(line_buf_.data() + line_len_, p, q);
    line_len_ = static_cast<std::int16_t>(line_len_ + (q - p));
  }
  // What the space rule appends after a first word that is no keyword, or before any text:
  // blanks at the start of a line are dropped, since the indentation is written anew.
  void append_blank() {
    if (!at_line_start_ || line_len_ > 0) append_char(' ');
  }
  void drop_last() { --line_len_; }
  void drop_trailing_spaces() {
    while (last_pending_is(' ')) --line_len_;
  }
  // The last pending character, a '=' or '!', becomes a blank (before the pair it begins).
  void blank_last() { line_buf_[static_cast<std::size_t>(line_len_ - 1)] = ' '; }

  // Keywords.
  // The keyword bit of the pending text's first word; rules that ask several lists take it once.
  // Once the answer is settled it is kept: the pending text only loses blanks and carets at its
  // end, and nothing changes a character of it but a last '=' or '!' turned blank, so the text
  // up to the word's last letter stays, and the word stays while the text ends there or a
  // word-end character follows it.
  BRAXO_INLINE unsigned first_word() {
    const int e = first_word_end_;
    if (e == -1 || (e >= 0 && (e == line_len_ ||
                               (e < line_len_ && ends_keyword(line_buf_[static_cast<std::size_t>(e)])))))
      return first_word_bits_;
    const FirstWord w = first_word_of(line_buf_.data(), line_len_);
    first_word_bits_ = w.bit;
    first_word_end_ = static_cast<std::int16_t>(w.settled_at);
    return w.bit;
  }
  // Whether the pending text's first word is a word of the list.
  BRAXO_INLINE bool match_keyword(KeywordList list) { return in_list(first_word(), list); }

  // The line as written.
  // Columns already written on the output line (at most kColumnCap).
  int out_column() const { return out_column_; }
  // n is at most a line buffer's or an indentation's width, far below the cap.
  void advance_column(int n) {
    out_column_ += n;
    if (out_column_ > kColumnCap) out_column_ = kColumnCap;
  }
  // The last character written on the output line; 0 when none yet.
  unsigned char last_written() const { return last_written_; }
  // Whether the line's indentation is still to be dealt with.
  bool at_line_start() const { return at_line_start_; }
  void line_started() { at_line_start_ = false; }  // the line gets no indentation
  void restart_line() { at_line_start_ = true; }   // the next text is written as a line's start
  // The next line start gets one extra indentation step.
  void continue_line() { continuation_pending_ = true; }
  bool continues() const { return continuation_pending_; }

  // Writes the pending text, after the line's indentation when the line begins with it.
  void emit_pending() {
    if (line_len_ != 0) {
      write_pending();
    } else if (at_line_start_) {
      // The line counts as started although nothing was written: later text on it gets no indentation.
      at_line_start_ = false;
      continuation_pending_ = false;
    }
  }
  // Writes the indentation inside a line (before a '}').
  void emit_indent();
  void end_line();
  // Pads from the column of the next character appended with tabs to the last tab stop that
  // does not pass the comment column and spaces after it.
  void pad_to_comment_column();

 private:
  void write_pending();
  // Writes the indentation of a line that begins and returns where its text goes, with room
  // bytes kept there.
  unsigned char* write_line_start(std::size_t room);
  unsigned char* write_with_fills_as_spaces(unsigned char* d);
  void tabs_as_spaces(int& tabs, int& spaces) const;
  int indent_columns() { return nesting_.indent_steps() * settings_.indent_size; }
  [[noreturn]] void buffer_overrun();

  DosWriter& out_;
  const Settings& settings_;
  Nesting& nesting_;
  // The pending text of the output line, and room after it for a piece of input copied whole
  // (which also lets the text be copied out in whole pieces).
  std::array<unsigned char, kLineCapacity + kRunSlack> line_buf_{};
  std::int16_t line_len_ = 0;         // pending characters
  std::int16_t first_word_end_ = -2;  // when first_word_bits_ holds: see first_word()
  unsigned first_word_bits_ = 0;      // the keyword bit of that word
  int out_column_ = 0;                // columns already written on the output line (at most kColumnCap)
  int real_column_ = 0;               // with --spaces: the same, tabs in literals counted to their tab stop
  // With --spaces: a fill to the comment column stands in the pending text as the tabs it is
  // without --spaces (so the line's limits are the same), and goes out as the spaces they reach.
  std::bitset<kLineCapacity> fill_tab_;  // which pending tabs are such a fill's
  std::int16_t fill_tabs_ = 0;           // how many; 0: none pending
  std::uint8_t last_written_ = 0;        // last character written on the output line; 0: none yet
  bool at_line_start_ = true;            // the line's indentation has not been dealt with
  bool continuation_pending_ = false;    // the next line start gets one extra indentation step
  bool line_has_lf_ = false;             // an LF was appended: it goes out as CR-LF (always with --spaces)
};

}  // namespace braxo
