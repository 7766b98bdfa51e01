// An editor's text and braxo's: the editor holds UTF-8, braxo reads one byte per character. Every
// character beyond ASCII stands in the engine as one byte from 128 up, which is what a DOS script
// in code page 437 holds for it; the engine gives all of those bytes the same class, so the
// layout is the one the same script gets as a DOS file, and each character comes back as the
// editor sent it, also one that code page 437 lacks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace braxo::lsp {

// The byte that stands for a character beyond ASCII.
inline constexpr char kStandIn = '\x80';

struct DosText {
  std::string bytes;   // the script as the engine reads it
  std::string others;  // the characters beyond ASCII, in order, as their UTF-8 bytes
};

DosText to_dos(std::string_view utf8);

// The engine's text with each stand-in replaced by the next of `others`; false when the count
// of stand-ins is not the count of characters (the engine always keeps them, so never).
bool from_dos(std::string_view bytes, std::string_view others, std::string& utf8);

// How a client counts a line's characters.
enum class Encoding { kUtf16, kUtf8 };

struct Position {
  long line = 0;       // from 0
  long character = 0;  // code units of the encoding from the line's start
};

// The client counts lines as the protocol does: "\r\n", "\n" and a lone "\r" each end one. A
// DOS text's lines (braxo's, in its messages) end at an LF only; a lone CR is a character.

// Where the byte at `offset` of a UTF-8 text stands.
Position position_at(std::string_view text, std::size_t offset, Encoding e);

// The length of a line (from 0) without its line end, in code units; 0 past the last line.
long line_length(std::string_view text, long line, Encoding e);

// Where line `line` of braxo's (from 1) begins and ends (before its line end) in the client's
// positions.
struct Span {
  Position start, end;
};
Span dos_line_span(std::string_view text, long line, Encoding e);
// braxo's line (from 1) that holds the start of the client's line `line` (from 0).
long dos_line_of(std::string_view text, long line);

// The one change that turns `before` into `after`: before[from, to) replaced by `text`, the
// leading and trailing lines the two share left out.
struct Edit {
  std::size_t from = 0, to = 0;
  std::string text;
};
// False when the texts are equal.
bool line_edit(std::string_view before, std::string_view after, Edit& e);

}  // namespace braxo::lsp
