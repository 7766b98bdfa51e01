/*
 * Checks the helpers that carry editor text to one-byte characters and back, turn byte offsets
 * into line and character positions, and reduce a reformatting to one replacement. The conversion
 * is tested as a round trip, and each edit is applied to its old text, so offsets and replacement
 * must agree.
 */
#include "lsp/text.h"

#include <gtest/gtest.h>

#include <string>

namespace braxo::lsp {
namespace {

TEST(EditorText, EachCharacterBeyondAsciiIsOneByteAndComesBack) {
  // é is in code page 437, € and the emoji are not; a lone continuation byte is kept as it is.
  const std::string text = "x = \"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\";\r\n\x80";
  const DosText d = to_dos(text);
  // Three characters of two, three and four bytes shrink to one 0x80 each; the final 0x80 was
  // already in the input.
  EXPECT_EQ(d.bytes, "x = \"\x80\x80\x80\";\r\n\x80");
  std::string back;
  ASSERT_TRUE(from_dos(d.bytes, d.others, back));
  EXPECT_EQ(back, text);
  EXPECT_FALSE(from_dos(d.bytes + "\x80", d.others, back)) << "one stand-in too many";
  // Every 0x80 uses up an entry of the second argument, so even the lone input byte needs one
  // there.
  EXPECT_FALSE(from_dos("\x80", "", back));
  EXPECT_FALSE(from_dos("a", "\xC3\xA9", back)) << "a character left over";
}

TEST(EditorText, PositionsCountTheClientsCodeUnits) {
  const std::string text = "a\xC3\xA9\xF0\x9F\x98\x80z\r\nb\n";
  struct {
    std::size_t offset;
    Encoding e;
    long line, character;
  } const cases[] = {
      {0, Encoding::kUtf16, 0, 0},  {3, Encoding::kUtf16, 0, 2},  {7, Encoding::kUtf16, 0, 4},
      {8, Encoding::kUtf16, 0, 5},  {8, Encoding::kUtf8, 0, 8},   {10, Encoding::kUtf16, 1, 0},
      {13, Encoding::kUtf16, 2, 0}, {99, Encoding::kUtf16, 2, 0},
  };
  // Offset 7 follows a (1 unit), é (1) and the emoji (2), hence character 4 in UTF-16. Offset 99
  // lies past the end and gives the end position.
  for (const auto& c : cases) {
    const Position p = position_at(text, c.offset, c.e);
    EXPECT_EQ(p.line, c.line) << c.offset;
    EXPECT_EQ(p.character, c.character) << c.offset;
  }
  EXPECT_EQ(line_length(text, 0, Encoding::kUtf16), 5);  // without the CR
  EXPECT_EQ(line_length(text, 0, Encoding::kUtf8), 8);
  EXPECT_EQ(line_length(text, 1, Encoding::kUtf16), 1);
  // A line number past the last line has length 0.
  EXPECT_EQ(line_length(text, 5, Encoding::kUtf16), 0);
}

TEST(EditorText, TheEditLeavesOutTheLinesBothShare) {
  struct {
    const char *what, *before, *after;
    std::size_t from, to;
    const char* text;
  } const cases[] = {
      {"a middle line", "a\nb\nc\n", "a\nB\nc\n", 2, 4, "B\n"},
      {"a line split", "a\nb c\nd\n", "a\nb\nc\nd\n", 2, 6, "b\nc\n"},
      {"lines joined", "a\n{\n\nb\n", "a {\nb\n", 0, 5, "a {\n"},
      {"the last line's end", "a\nb", "a\nb\n", 2, 3, "b\n"},
      {"CR-LF kept", "a\r\nb\r\n", "a\r\n  b\r\n", 3, 6, "  b\r\n"},
      {"all of it", "x", "y\n", 0, 1, "y\n"},
      {"a repeated line", "a\na\n", "a\na\na\n", 4, 4, "a\n"},
  };
  for (const auto& c : cases) {
    Edit e;
    ASSERT_TRUE(line_edit(c.before, c.after, e)) << c.what;
    EXPECT_EQ(e.from, c.from) << c.what;
    EXPECT_EQ(e.to, c.to) << c.what;
    EXPECT_EQ(e.text, c.text) << c.what;
    // The offsets count bytes of the old text. For the repeated line the shared start takes all 4
    // bytes, leaving a pure insertion at 4.
    std::string applied = c.before;
    applied.replace(e.from, e.to - e.from, e.text);
    EXPECT_EQ(applied, c.after) << c.what;
  }
  Edit e;
  EXPECT_FALSE(line_edit("a\n", "a\n", e));
}

}  // namespace
}  // namespace braxo::lsp
