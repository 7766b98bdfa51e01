// The characters of the script as the rules read them: one at a time with one of lookahead,
// a tab as the spaces to its tab stop (inside a literal the tab itself), and a few questions
// about what came before, answered by looking back from the read position.
#pragma once

#include <array>
#include <cstdint>

#include "io/dos_stream.h"

namespace braxo {

// The few small operations the rules call at almost every character are inlined wherever they
// are called: the compiler's own choice depends on how much else the program holds, and it cost
// a fifth of the time once the modern modes were linked in.
#if defined(__GNUC__)
#define BRAXO_INLINE [[gnu::always_inline]] inline
#else
#define BRAXO_INLINE inline
#endif

class CharSource {
 public:
  explicit CharSource(DosReader& in) : in_(in) {}
  CharSource(const CharSource&) = delete;
  CharSource& operator=(const CharSource&) = delete;

  // The next character: the one held back first, then a tab's spaces owed, then the input;
  // -1 at its end (which ends the run while a construct is read through).
  BRAXO_INLINE std::int16_t next_char() {
    if (pushback_ != -1) {
      const std::int16_t v = pushback_;
      pushback_ = -1;
      return v;
    }
    if (tab_fill_ != 0) {
      --tab_fill_;
      return ' ';
    }
    if (pos_ == end_ && !refill()) return end_of_input();
    const unsigned char c = *pos_++;
    if (c == '\t') return expand_tab();
    if (c == '\n') ++lines_;
    return c;
  }
  // The next character, held back to be read again.
  BRAXO_INLINE std::int16_t peek() { return pushback_ = next_char(); }
  // The character held back (-1: none), and what changes it.
  std::int16_t held() const { return pushback_; }
  void hold(std::int16_t c) { pushback_ = c; }
  void consume() { pushback_ = -1; }  // the character held back is taken
  // A character held back or a tab's spaces owed come before the input block's bytes.
  bool owes() const { return pushback_ != -1 || tab_fill_ != 0; }

  // Inside a quoted literal a tab stays a tab.
  void keep_tabs(bool keep) { keep_tabs_ = keep; }
  // A construct read through across line ends, where the end of input is premature; `what`
  // names it in the message, at the line where it begins (the line being read).
  void read_inside(const char* what) {
    reading_inside_ = what;
    reading_since_ = lines_;
  }
  void read_inside_done() { reading_inside_ = nullptr; }

  // The input block, for the paths that read runs of bytes at once: the bytes in
  // [position(), block_end()), an LF after them. move_to() sets the read position in the block;
  // a line feed read there is counted with line_read().
  const unsigned char* position() const { return pos_; }
  const unsigned char* block_end() const { return end_; }
  void move_to(const unsigned char* p) { pos_ = p; }
  void line_read() { ++lines_; }
  // Moves to the next block of the input, carrying the look-backs over; false at the end.
  bool refill();
  // The script's text starts on this input line (its lines before were taken off).
  void start_at_line(long line) { lines_ = line; }

  // Look-backs from the read position.
  // The character read before the last one, as the input holds it (a tab stays a tab).
  unsigned char prior_input_char() const { return pos_[-2]; }
  // The last character before the line end just read that is not a blank; 0 when none was read.
  unsigned char nonblank_before_line_end() const;
  // The column, counted with tab stops every 8, of the next character of the input.
  unsigned input_column() const { return column_at(pos_); }
  // The input line being read: one more than the line ends read so far.
  long input_line() const { return lines_; }
  // The input line where the run stands: the line whose text or line end was read last.
  long stop_line() const { return pos_[-1] == '\n' && lines_ > 1 ? lines_ - 1 : lines_; }

 private:
  std::int16_t end_of_input();
  std::int16_t expand_tab();
  // The column, counted with tab stops every 8, where the character at p stands.
  unsigned column_at(const unsigned char* p) const;
  [[noreturn]] void premature_end() const;

  // Before the first block: an empty one, with its margin before it and the LF after it that
  // every block has.
  static constexpr std::array<unsigned char, DosReader::kMargin + 1> kNothingRead = [] {
    std::array<unsigned char, DosReader::kMargin + 1> a{};
    a[DosReader::kMargin] = '\n';
    return a;
  }();

  DosReader& in_;
  // Where the source stands in the input block. refill() alone moves to another block and sets
  // begin_, end_ and nonblank_before_; expand_tab() moves the column's anchor forward. Lines are
  // counted as their line feeds are read.
  const unsigned char* begin_ = kNothingRead.data() + DosReader::kMargin;  // the block, its margin before it
  const unsigned char* pos_ = begin_;                                      // next character to read
  const unsigned char* end_ = begin_;
  const unsigned char* column_at_ = begin_;  // a character in the block whose column is known...
  unsigned column_ = 0;                      // ...and that column
  long lines_ = 1;                           // the input line being read: one more than the line feeds read
  // The two that next_char asks first stand together on a boundary of their own, so that the
  // test of both is one load that overlaps no byte a rule has just stored.
  alignas(4) std::int16_t pushback_ = -1;  // -1: slot empty
  std::int16_t tab_fill_ = 0;              // spaces still owed for the last tab
  unsigned char nonblank_before_ = 0;      // last non-blank character before the block; 0: none
  bool keep_tabs_ = false;                 // inside a quoted literal a tab stays a tab
  // The construct a rule reads through, across line ends: the end of input is premature then.
  // Every other rule stops at its line's end, which every input has. For messages, with the
  // input line where it began.
  const char* reading_inside_ = nullptr;
  long reading_since_ = 0;
};

}  // namespace braxo
