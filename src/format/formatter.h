// The rules of one formatting run. A Formatter reads one DOS text stream and writes the
// beautified script to another; every rule is a member function, and the state it touches
// belongs to the character source, the output line or the nesting, each behind its operations.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/chars.h"
#include "base/fatal.h"
#include "format/char_source.h"
#include "format/keywords.h"
#include "format/line_writer.h"
#include "format/nesting.h"
#include "format/settings.h"
#include "io/dos_stream.h"

namespace braxo {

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

// Bytes that go straight through the default rule when the main loop reads them.
inline constexpr ByteSet kPlainBytes = bytes_except(" !\"'(),/:;=?^{}");
// Bytes copied as they come inside a literal of each kind (a caret escapes the byte after it),
// and inside a comment.
inline constexpr ByteSet kDoubleQuotedBytes = bytes_except("\"^");
inline constexpr ByteSet kSingleQuotedBytes = bytes_except("'^");
inline constexpr ByteSet kCommentBytes = bytes_except("");
// Bytes copied as they come inside a "for" header: all but those its rule looks at.
inline constexpr ByteSet kHeaderBytes = bytes_except("\"'()/;^");

// Writes the header line that names the script (`display_name`: its file name as DOS has it,
// or the console's), when the settings ask for a header.
void write_header(DosWriter& out, const Settings& s, std::string_view display_name);
// The name the settled form's header gives a file, one way however it was typed: its base name
// upper-cased as DOS writes it, each character a header line may not hold written as '_', so
// that braxo always knows the line as its own. The console's name stays as it is.
std::string settled_header_name(std::string_view display_name);

class Formatter {
 public:
  explicit Formatter(const Settings& s) : settings(s) {}
  Formatter(const Formatter&) = delete;
  Formatter& operator=(const Formatter&) = delete;

  Settings settings;  // as the command line gave them
  DosReader in;       // the script
  DosWriter out;      // the beautified script

  // Runs the main loop to the end of the input, then checks the balance, writes what is still
  // pending and the trailer, and flushes the output. A fatal error leaves as Fatal, with the
  // input line where the run stood when it names none, once what was written before it has
  // been handed to the output.
  void run();
  // false: every byte goes through next_char, none through the paths that read runs of bytes
  // (tests compare the two).
  void use_bulk_paths(bool use) { bulk_paths_ = use; }
  // The script's text starts on this input line (its lines before were taken off).
  void start_at_line(long line) { src_.start_at_line(line); }

 private:
  void main_loop();
  void scan();
  void accept_and_dispatch(std::int16_t c);
  void dispatch(std::int16_t c);
  void finish_run();
  // The three rules that read the character just dispatched take it as cur_char.
  void space_after_do(std::int16_t cur_char);
  // Reads the longest run of bytes of `set` that the input block holds and appends it, as
  // next_char and append_char would one by one, as far as the line has room; nothing while a
  // character is held back or tab spaces are owed. Returns the number of bytes taken.
  std::size_t take_run(const ByteSet& set);

  // Lines.
  void end_line() {
    line_.end_line();
    action_header_ = 0;
  }
  void flush_and_end_line() {
    line_.emit_pending();
    end_line();
  }

  // Nesting.
  void indent_body();
  void open_brace();
  void close_brace();
  void check_open_brace_limits();
  // Ends the run: `what` begins the classic message, `phrase` says it plainly.
  [[noreturn]] void limit_reached(std::string_view what, std::string_view phrase);

  // Character rules.
  void newline_rule();
  void space_rule();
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

  CharSource src_{in};
  Nesting nest_;
  LineWriter line_{out, settings, nest_};
  bool bulk_paths_ = true;
  // The main loop.
  std::int16_t prev_dispatched_ = 0;  // the character dispatched last (a space after a respaced ==)
  bool do_written_ = false;           // "do" was just written by the space rule; the next text needs a space
  // The character rules.
  bool decl_statement_ = false;     // the statement is a declaration (a type word began one)
  bool ternary_pending_ = false;    // the next ':' closes a '?'
  std::uint8_t last_plain_ = 0;     // last character of the default rule, or a literal's quote
  std::int16_t action_header_ = 0;  // "for"/"if"/"while" seen on this output line (with -B0)
};

}  // namespace braxo
