/*
 * Feeds short scripts to the formatter and compares what comes back character for character:
 * spacing, comments, quoted text, for headers and input that stops early. The tables pair an input
 * with its expected output, and expect_formats runs them; rows for input that must fail give a
 * status and a message instead. The last test drives a Rig itself, because it looks into the Fatal
 * that the run throws, at its phrase and its line.
 */
#include <gtest/gtest.h>

#include "support/harness.h"

namespace braxo {
namespace {

using test::expect_formats;

// A run of spaces shrinks to one, and none is put in where there was none. The one space survives
// even when the line then breaks: "x; y;" becomes "x; " with its space, then "y;" on the next
// line.
TEST(Lookahead, KeepsAtMostOneSpaceAfterATokenAndNoneBeforeABrace) {
  expect_formats({
      {"comma, no space", "a,b\n", "a,b\n"},
      {"comma, three spaces", "a,   b\n", "a, b\n"},
      {"spaces then brace", "f()   {\n}\n", "f()\n{\n}\n"},
      {"spaces at the line end", "a,   \nb\n", "a, \nb\n"},
      {"two statements on a line", "x; y;\n", "x; \ny;\n"},
      {"lone slash after a comma", "a, / b\n", "a, / b\n"},
      {"lone slash ending a line", "a, /\nb\n", "a, /\nb\n"},
  });
}

// The column is 40 with tab stops every 8: "x; " ends at column 3, and five tabs lead to 8, 16,
// 24, 32 and 40. Text already past column 40 gets no tabs and keeps its single space.
TEST(Comments, TrailingCommentsMoveToTheCommentColumn) {
  expect_formats({
      {"after a statement, with spaces", "x;   // c\n", "x; \t\t\t\t\t// c\n"},
      {"after a statement, no space", "x;// c\n", "x;\t\t\t\t\t// c\n"},
      {"alone on its line keeps the indentation", "{\n// c\n}\n", "{\n    // c\n}\n"},
      {"after pending text, padded from the text start", "{\nx // c\n}\n", "{\n    x \t\t\t\t\t// c\n}\n"},
      {"after a literal that begins the line: no padding", "\"s\" // c\n", "\"s\" // c\n"},
      {"after a comma, padded", "f(a,  // c\nb);\n", "f(a, \t\t\t\t\t// c\nb);\n"},
      {"past the comment column", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx; // c\n",
       "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx; // c\n"},
  });
}

TEST(Comments, BlockCommentOpenerStaysWhole) {
  expect_formats({
      {"after a statement", "x; /* c */\n", "x; /* c */\n"},
      {"after an opening brace", "{ /* c */\n}\n", "{ /* c */\n}\n"},
      {"after a closing brace", "{\n} /* c */\n", "{\n} /* c */\n"},
      {"after a label", "f()\n{\ndone: /* c */\nx;\n}\n", "f()\n{\ndone: /* c */\n    x;\n}\n"},
      {"a slash before another character still ends the line", "x; /y\n", "x; /\ny\n"},
  });
}

// Between quotes, spacing, indentation and comment detection are off until the same kind of quote
// returns. A caret hides the character after it: in "a^^" the second caret is the hidden one, so
// the next quote closes the string and x=1 starts a new statement.
TEST(Literals, PassThroughUnchanged) {
  expect_formats({
      {"blanks kept", "x = \"a   b\";\n", "x = \"a   b\";\n"},
      {"tab kept as a tab", "x = \"a\tb\";\n", "x = \"a\tb\";\n"},
      {"tab after a literal still expands from its column", "\"\t\"\tx\n", "\"\t\" x\n"},
      {"caret escapes the quote", "prints(\"Say ^\"hi  there^\" // not a comment\");\n",
       "prints(\"Say ^\"hi  there^\" // not a comment\");\n"},
      {"caret escapes a single quote", "c = '^'  x';  y;\n", "c = '^'  x'; \ny;\n"},
      {"caret escapes a caret", "s = \"a^^\";x=1;\n", "s = \"a^^\";\nx=1;\n"},
      {"caret before a line end stays", "{\ns = \"a^\n  b\";\n}\n", "{\n    s = \"a^\n  b\";\n}\n"},
      {"single quotes alike", "s = 'a\"b  c';\n", "s = 'a\"b  c';\n"},
      {"other quote and slashes inside", "s = \"it's // not\";\n", "s = \"it's // not\";\n"},
      {"literal ending its line continues", "{\nx = \"a\"\n+ b;\n}\n", "{\n    x = \"a\"\n        + b;\n}\n"},
      {"literal across two lines gets no indentation inside", "{\nx = \"ab\n  cd\";\n}\n",
       "{\n    x = \"ab\n  cd\";\n}\n"},
      {"literal across lines at the start of a line", "{\n\"a\n\"}\n", "{\n    \"a\n\"}\n"},
      {"literal across lines before a brace", "f()\n{\nx = 'a\ndo b' {\n}\n}\n",
       "f()\n{\n    x = 'a\ndo b'\n    {\n    }\n}\n"},
  });
}

// The semicolons of a for header end no statement, so the header must be followed to its matching
// parenthesis. Quoted or caret-escaped ones do not count: "for (i=0; i<^); i=i+1)" ends at its
// last parenthesis.
TEST(ForHeaders, AreCopiedRaw) {
  // A joining caret leaves a space between n and max, which would otherwise run together, but none
  // inside quotes, where a and b become ab. Without a caret the line break stays and the body goes
  // one step deeper: inside a brace it stands at column 12, a tab and four spaces, instead of 8.
  expect_formats({
      {"blanks and equals kept", "for (i=0;  i<3; i = i+1)\nx;\n", "for (i=0;  i<3; i = i+1)\n    x;\n"},
      {"quotes hide ; and )", "for (s=\";)\"; f(\")\"); g(x))\ny;\n",
       "for (s=\";)\"; f(\")\"); g(x))\n    y;\n"},
      {.name = "caret before a line end joins lines",
       .input = "for (i=0; i<3;^\n i=i+1)\nx;\n",
       .expected = "for (i=0; i<3; i=i+1)\n    x;\n",
       .classic_join = true},
      {.name = "caret join keeps words apart",
       .input = "for (i=0; i<n^\nmax; i=i+1)\nx;\n",
       .expected = "for (i=0; i<n max; i=i+1)\n    x;\n",
       .classic_join = true},
      {"comment inside a header", "{\nfor (i=0; // don't (stop);\ni<3; i=i+1)\nx;\n}\n",
       "{\n    for (i=0; // don't (stop);\ni<3; i=i+1)\n\t    x;\n}\n"},
      {"caret keeps an escaped character", "for (i=0; i<^); i=i+1)\nx;\n",
       "for (i=0; i<^); i=i+1)\n    x;\n"},
      {"caret escapes a quote in header text", "for (s = \"^\"\"; s; s)\nx;\n",
       "for (s = \"^\"\"; s; s)\n    x;\n"},
      {.name = "caret in header text joins lines",
       .input = "for (s=\"a^\nb\"; s; t)\nx;\n",
       .expected = "for (s=\"ab\"; s; t)\n    x;\n",
       .classic_join = true},
      {"tab inside quoted header text stays", "for (s=\"\t\"; a; b)\nx;\n", "for (s=\"\t\"; a; b)\n    x;\n"},
      {"header across lines without a caret", "{\nfor (i=0;\n  i<3; i=i+1)\nx;\n}\n",
       "{\n    for (i=0;\n  i<3; i=i+1)\n\t    x;\n}\n"},
      {"action on the header's line stays", "for (i=0; i<3; i=i+1) x;\n", "for (i=0; i<3; i=i+1) x;\n"},
  });
}

// The line end is supplied only where a line was begun, which is why empty input gives empty
// output and not a blank line.
TEST(EndOfInput, ALastLineWithoutItsLineEndIsClosed) {
  expect_formats({
      {"after a semicolon", "x;", "x;\n"},
      {"after a closing brace", "{\n}", "{\n}\n"},
      {"trailing comment", "x; // c", "x; \t\t\t\t\t// c\n"},
      {"comment alone", "// c", "// c\n"},
      {"after a declaration's equals sign", "int x =", "int x           = \n"},
      {"after a for header's action", "for (i=0; i<3; i=i+1) x;", "for (i=0; i<3; i=i+1) x;\n"},
      {"after a plain character", "x", "x\n"},
      {"ctrl-z right after a brace", "{\n}\x1a", "{\n}\n"},
      {"empty input", "", ""},
  });
}

// A missing line end can be supplied, a missing quote or parenthesis cannot, so these runs end
// with status 4. In "abc^" the final quote is escaped and belongs to the text, which leaves the
// string open.
TEST(EndOfInput, InsideALiteralOrHeaderIsPremature) {
  using test::kPrematureEnd;
  expect_formats({
      {.name = "literal", .input = "x = \"abc", .status = 4, .message = std::string(kPrematureEnd)},
      {.name = "literal whose last quote is escaped",
       .input = "x = \"abc^\"",
       .status = 4,
       .message = std::string(kPrematureEnd)},
      {.name = "for header",
       .input = "for (i = 0; i < 3",
       .status = 4,
       .message = std::string(kPrematureEnd)},
      {.name = "quoted text in a for header",
       .input = "for (s = \"a;",
       .status = 4,
       .message = std::string(kPrematureEnd)},
  });
}

// What never closes is named where it begins: a string, a "for" header, the last parenthesis.
TEST(LiteralsAndComments, WhatNeverClosesIsNamedWhereItBegins) {
  struct Case {
    const char* input;
    std::string phrase;
    long line;  // the line the failure names: where it began, or where the run stood
  } cases[] = {
      {"f()\n{\nx;\ns = \"abc\n\n\n", "the string that begins here is not closed", 4},
      {"f()\n{\n\nfor (i = 0;\ni < 3;\n", "the for header that begins here is not closed", 4},
      {"x = f(a,\ng(b),\nc\n", "unbalanced parentheses at the end (the last open parenthesis is on line 1)",
       3},
      {"x = f(a,\ng(b,\nc\n", "unbalanced parentheses at the end (the last open parenthesis is on line 2)",
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    test::Rig b(c.input);
    try {
      b.f.run();
      // Reached only when run() returns normally; FAIL() leaves the whole test, so later cases are
      // not tried.
      FAIL() << "the run must fail";
    } catch (const Fatal& f) {
      EXPECT_EQ(f.phrase, c.phrase);
      EXPECT_EQ(f.line, c.line);
    }
  }
}

}  // namespace
}  // namespace braxo
