// A small tokenizer for SALT scripts, used to check that formatting never changes what a
// script means: the tokens of the output must equal the tokens of the input.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace braxo::test {

// Tokens of a DOS text (CR-LF read as LF, a Ctrl-Z ends it, a last line without its line end
// has one):
// - identifiers and numbers (letters, digits, '_' and bytes 128 to 255) as one token each;
// - quoted literals, from a quote to the next of the same kind that no caret escapes, byte for
//   byte (a caret before a line end is no part of the literal);
// - a "//" comment as one token of its words; a "/* */" comment as one token without blanks;
// - == != <= >= && || ++ -- as one token; every other character alone;
// - a caret alone; the character after it opens no literal or comment and is read as usual;
//   a caret before a line end is a blank.
std::vector<std::string> tokens(std::string_view dos_text);

// The same tokens with the header line and the trailer (of -H) taken off the output first.
std::vector<std::string> output_tokens(std::string_view output, bool header_trailer);

}  // namespace braxo::test
