// The state of one formatting run and the operations on it. A Formatter reads one DOS text
// stream and writes the beautified script to another; every rule is a member function.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "base/chars.h"
#include "base/fatal.h"
#include "format/keywords.h"
#include "format/settings.h"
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

constexpr int kLineCapacity = 512;  // pending characters an output line may hold
// Columns are counted up to here and no further: a line can grow without end (its text goes
// out at each comma), and every rule that asks a column is done with it long before. A
// multiple of 16, so the alignment's sums come out the same.
constexpr int kColumnCap = 1 << 30;
constexpr int kMaxBraces = 10;     // braces open at once
constexpr int kMaxHeldIfs = 10;    // "if" states held at one brace depth
constexpr int kMaxCtlLevels = 10;  // control levels
// Brace-less bodies open at once at one control level ("if (a) while (b) for (;;) x;" opens
// three). Real scripts nest a handful; without a limit the indentation grows without bound.
constexpr int kMaxBodies = 40;

using chars::is_ascii_letter;
// A blank of the input (space or tab): the main loop drops one after another, a tab counting as one.
using chars::is_blank;

using ByteSet = std::array<bool, 256>;

// All bytes but those given, and never a tab or LF: a tab is delivered as spaces and a line end
// ends a line of the input.
constexpr ByteSet bytes_except(std::string_view stops) {
  ByteSet t{};
  for (int c = 0; c < 256; ++c) t[static_cast<std::size_t>(c)] = true;
  for (const char c : std::string_view("\t\n")) t[static_cast<unsigned char>(c)] = false;
  for (const char c : stops) t[static_cast<unsigned char>(c)] = false;
  return t;
}

// Copies the run [p, q) of input characters to d: the first kRunSlack in one piece (the block
// and the line buffer have room after them), the rest, if any, after it.
inline void copy_run(unsigned char* d, const unsigned char* p, const unsigned char* q) {
  static_assert(DosReader::kSlack >= kRunSlack, "an input block has a piece's room after its end");
  constexpr std::size_t piece = kRunSlack;
  std::memcpy(d, p, piece);
  if (static_cast<std::size_t>(q - p) > piece)
    std::memcpy(d + piece, p + piece, static_cast<std::size_t>(q - p) - piece);
}

// Where the character source stands in the input block. The main loop's fast path (scan),
// next_char and take_run read at `pos` and move it; refill() alone moves to another block and
// sets begin, end and nonblank_before. The look-backs read them all; expand_tab() moves its
// own anchor forward. Lines are counted as their line feeds are read.
struct Source {
  const unsigned char* begin = kNothingRead.data() + DosReader::kMargin;  // the block, its margin before it
  const unsigned char* pos = begin;                                       // next character to read
  const unsigned char* end = begin;
  unsigned char nonblank_before = 0;       // last non-blank character before the block; 0: none
  long lines = 1;                          // the input line being read: one more than the line feeds read
  const unsigned char* column_at = begin;  // a character in the block whose column is known...
  unsigned column = 0;                     // ...and that column

  // Before the first block: an empty one, with its margin before it and the LF after it that
  // every block has.
  static constexpr std::array<unsigned char, DosReader::kMargin + 1> kNothingRead = [] {
    std::array<unsigned char, DosReader::kMargin + 1> a{};
    a[DosReader::kMargin] = '\n';
    return a;
  }();
};

// Bytes that go straight through the default rule when the main loop reads them.
inline constexpr ByteSet kPlainBytes = bytes_except(" !\"'(),/:;=?^{}");
// Bytes copied as they come inside a literal of each kind (a caret escapes the byte after it),
// and inside a comment.
inline constexpr ByteSet kDoubleQuotedBytes = bytes_except("\"^");
inline constexpr ByteSet kSingleQuotedBytes = bytes_except("'^");
inline constexpr ByteSet kCommentBytes = bytes_except("");
// Bytes copied as they come inside a "for" header: all but those its rule looks at.
inline constexpr ByteSet kHeaderBytes = bytes_except("\"'()/;^");

// What a '{' keeps for its block, and the "if" states held at its depth.
struct BraceFrame {
  std::int16_t saved_if_count = 0;                           // if_count of the enclosing block
  std::int16_t saved_if_fresh = 0;                           // if_fresh of the enclosing block
  long brace_line = 0;                                       // input line of the brace, for messages
  std::array<std::int16_t, kMaxHeldIfs> if_saved_indent{};   // level at "if ("
  std::array<std::int16_t, kMaxHeldIfs> if_saved_pending{};  // body levels then
};

// A control level: brace-less bodies open at it, and the brace depth that began it.
struct CtlLevel {
  std::int16_t ctl_pending = 0;      // open brace-less body levels
  std::int16_t ctl_brace_depth = 0;  // depth inside the brace that began it
};

// Writes the header line that names the script (`display_name`: its file name as DOS has it,
// or the console's), when the settings ask for a header.
void write_header(DosWriter& out, const Settings& s, std::string_view display_name);
// The name the settled form's header gives a file, one way however it was typed: its base name
// upper-cased as DOS writes it, each character a header line may not hold written as '_', so
// that braxo always knows the line as its own. The console's name stays as it is.
std::string settled_header_name(std::string_view display_name);

struct Formatter {
  explicit Formatter(const Settings& s) : settings(s), line_has_lf(s.spaces) {}

  Settings settings;       // as the command line gave them
  bool bulk_paths = true;  // false: every byte goes through next_char (tests compare the two)
  DosReader in;            // the script
  DosWriter out;           // the beautified script

  // Main loop.
  std::int16_t prev_dispatched = 0;  // the character dispatched last (a space after a respaced ==)
  bool do_written = false;           // "do" was just written by the space rule; the next text needs a space

  // Character source. Most questions about what came before are answered by looking back
  // from the read position (see the look-backs below) rather than kept in fields.
  Source src;
  std::int16_t pushback_char = -1;  // -1: slot empty
  std::int16_t tab_fill = 0;        // spaces still owed for the last tab
  bool keep_tabs = false;           // inside a quoted literal a tab stays a tab
  // The construct a rule reads through, across line ends: the end of input is premature then.
  // Every other rule stops at its line's end, which every input has. For messages, with the
  // input line where it began.
  const char* reading_inside = nullptr;
  long reading_since = 0;

  // Line buffer and writer.
  // The pending text of the output line, and room after it for a piece of input copied whole
  // (which also lets the text be copied out in whole pieces).
  std::array<unsigned char, kLineCapacity + kRunSlack> line_buf{};
  std::int16_t line_len = 0;         // pending characters
  std::int16_t first_word_end = -2;  // when first_word_bits holds: see first_word()
  unsigned first_word_bits = 0;      // the keyword bit of that word
  int out_column = 0;                // columns already written on the output line (at most kColumnCap)
  int real_column = 0;               // with --spaces: the same, tabs in literals counted to their tab stop
  // With --spaces: a fill to the comment column stands in the pending text as the tabs it is
  // without --spaces (so the line's limits are the same), and goes out as the spaces they reach.
  std::bitset<kLineCapacity> fill_tab;  // which pending tabs are such a fill's
  std::int16_t fill_tabs = 0;           // how many; 0: none pending
  std::uint8_t last_written = 0;        // last character written on the output line; 0: none yet
  bool at_line_start = true;            // the line's indentation has not been dealt with
  bool continuation_pending = false;    // the next line start gets one extra indentation step
  bool line_has_lf = false;             // an LF was appended: it goes out as CR-LF (always with --spaces)
  // (The four one-byte members stand together: a padding byte before the nesting counts, which
  // the compiler reads along with them, makes valgrind take them for unset.)

  // Nesting.
  std::int16_t indent_level = 0;  // indentation in steps
  std::int16_t brace_depth = 0;   // open braces
  std::int16_t paren_depth = 0;   // open parentheses outside "for" headers
  std::int16_t if_count = 0;      // "if" states held at this brace depth
  std::int16_t if_fresh = -1;     // 1: the statement in progress is the direct body of an if/else
  // By brace depth: what a '{' saved, and the "if" states held inside it (held at depths 0 to
  // kMaxBraces, so the last row's brace fields are never used).
  std::array<BraceFrame, kMaxBraces + 1> braces{};
  std::int16_t ctl_level = 0;                 // current control level
  std::array<CtlLevel, kMaxCtlLevels> ctl{};  // by control level
  // The input line of each open parenthesis, for messages, by depth (the deepest ones share the
  // last row).
  static constexpr int kParenRows = 16;
  std::array<long, kParenRows> paren_line{};

  // Character rules.
  bool decl_statement = false;     // the statement is a declaration (a type word began one)
  std::int16_t action_header = 0;  // "for"/"if"/"while" seen on this output line (with -B0)
  bool ternary_pending = false;    // the next ':' closes a '?'
  std::uint8_t last_plain = 0;     // last character of the default rule, or a literal's quote

  // Runs the main loop to the end of the input, then checks the balance, writes what is still
  // pending and the trailer, and flushes the output. A fatal error leaves as Fatal, with the
  // input line where the run stood when it names none, once what was written before it has
  // been handed to the output.
  void run();
  void main_loop();
  void scan();
  void accept_and_dispatch(std::int16_t c);
  void dispatch(std::int16_t c);
  void finish_run();
  std::string unbalanced_phrase() const;
  // The three rules that read the character just dispatched take it as cur_char.
  void space_after_do(std::int16_t cur_char);

  // Character source.
  BRAXO_INLINE std::int16_t next_char() {
    if (pushback_char != -1) {
      const std::int16_t v = pushback_char;
      pushback_char = -1;
      return v;
    }
    if (tab_fill != 0) {
      --tab_fill;
      return ' ';
    }
    if (src.pos == src.end && !refill()) return end_of_input();
    const unsigned char c = *src.pos++;
    if (c == '\t') return expand_tab();
    if (c == '\n') ++src.lines;
    return c;
  }
  BRAXO_INLINE std::int16_t peek() { return pushback_char = next_char(); }
  // Moves to the next block of the input, carrying the look-backs over; false at the end.
  bool refill();
  std::int16_t end_of_input();
  // Reads the longest run of bytes of `set` that the input block holds and appends it, as
  // next_char and append_char would one by one, as far as the line buffer has room; nothing
  // while the pushback slot holds a character or tab spaces are owed. Returns the number of
  // bytes taken.
  std::size_t take_run(const ByteSet& set);
  std::int16_t expand_tab();
  [[noreturn]] void premature_end();

  // Look-backs from the read position.
  // The character read before the last one, as the input holds it (a tab stays a tab).
  unsigned char prior_input_char() const { return src.pos[-2]; }
  // The last character before the line end just read that is not a blank; 0 when none was read.
  unsigned char nonblank_before_line_end() const;
  // The column, counted with tab stops every 8, where the character at p stands.
  unsigned column_at(const unsigned char* p) const;
  unsigned input_column() const { return column_at(src.pos); }
  // The input line being read: one more than the line ends read so far.
  long input_line() const { return src.lines; }
  // The input line where the run stands: the line whose text or line end was read last.
  long stop_line() const { return src.pos[-1] == '\n' && src.lines > 1 ? src.lines - 1 : src.lines; }

  // Line buffer and writer.
  // n is at most a line buffer's or an indentation's width, far below the cap.
  void advance_column(int n) {
    out_column += n;
    if (out_column > kColumnCap) out_column = kColumnCap;
  }
  void append_char(int c) {
    if (line_len >= kLineCapacity) buffer_overrun();
    if (c == '\n') line_has_lf = true;
    line_buf[static_cast<std::size_t>(line_len)] = static_cast<unsigned char>(c);
    ++line_len;
  }
  bool last_pending_is(int c) const {
    return line_len > 0 && line_buf[static_cast<std::size_t>(line_len - 1)] == c;
  }
  void drop_trailing_spaces() {
    while (last_pending_is(' ')) --line_len;
  }
  // Writes the pending text, after the line's indentation when the line begins with it.
  void emit_pending() {
    if (line_len != 0) {
      write_pending();
    } else if (at_line_start) {
      // The line counts as started although nothing was written: later text on it gets no indentation.
      at_line_start = false;
      continuation_pending = false;
    }
  }
  void write_pending();
  // Writes the indentation of a line that begins and returns where its text goes, with room
  // bytes kept there.
  unsigned char* write_line_start(std::size_t room);
  unsigned char* write_with_fills_as_spaces(unsigned char* d);
  int indent_columns();
  void emit_indent();
  void end_line();
  void flush_and_end_line();
  void pad_to_comment_column();
  [[noreturn]] void buffer_overrun();

  // Keywords.
  // The keyword bit of the pending text's first word; rules that ask several lists take it once.
  // Once the answer is settled it is kept: the pending text only loses blanks and carets at its
  // end, and nothing changes a character of it but a last '=' or '!' turned blank, so the text
  // up to the word's last letter stays, and the word stays while the text ends there or a
  // word-end character follows it.
  BRAXO_INLINE unsigned first_word() {
    const int e = first_word_end;
    if (e == -1 ||
        (e >= 0 && (e == line_len || (e < line_len && ends_keyword(line_buf[static_cast<std::size_t>(e)])))))
      return first_word_bits;
    const FirstWord w = first_word_of(line_buf.data(), line_len);
    first_word_bits = w.bit;
    first_word_end = static_cast<std::int16_t>(w.settled_at);
    return w.bit;
  }
  // Whether the pending text's first word is a word of the list.
  BRAXO_INLINE bool match_keyword(KeywordList list) { return in_list(first_word(), list); }

  // Nesting.
  void save_if_state();
  void restore_if_state();
  void indent_body();
  void end_bodies();
  void end_if_statement();
  void open_brace();
  void close_brace();
  void check_open_brace_limits();
  // Ends the run: `what` begins the classic message, `phrase` says it plainly.
  [[noreturn]] void limit_reached(std::string_view what, std::string_view phrase);

  // Character rules.
  void newline_rule();
  void space_rule();
  // What the space rule does after a first word that is no keyword, or before any text:
  // blanks at the start of a line are dropped, since the indentation is written anew.
  void append_blank() {
    if (!at_line_start || line_len > 0) append_char(' ');
  }
  void bang_rule();
  void open_paren_rule();
  void copy_for();
  void close_paren_rule();
  void comma_rule();
  void colon_rule();
  void semicolon_rule();
  void question_rule();
  void caret_rule();
  void default_rule(std::int16_t cur_char);
  // What the default rule keeps of the last plain character it appended.
  void plain_appended(unsigned char c) { last_plain = c; }

  // Literals, comments and line ends.
  void read_string(std::int16_t quote);
  std::int16_t copy_for_header();
  void copy_quoted_in_header(std::int16_t quote);
  std::int16_t line_end_lookahead();
  void copy_comment_text();
  void finish_line();
  void slash_rule();

  // Assignment and comparison spacing.
  void space_operator();
  void align_assignment();
  void pad_for_assignment(int n);
  void join_comparison();
};

}  // namespace braxo
