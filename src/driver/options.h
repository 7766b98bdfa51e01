// The command line: option letters, their values and validation, and the help text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "format/settings.h"

namespace braxo {

// The classic option letters, and the setting each one sets.
struct OptionLetter {
  char letter;  // upper case; the command line takes either case
  std::int16_t Settings::*setting;
};
inline constexpr OptionLetter kOptionLetters[] = {
    {'B', &Settings::action_same_line}, {'C', &Settings::comment_column}, {'H', &Settings::header_trailer},
    {'I', &Settings::indent_size},      {'P', &Settings::brace_style},    {'R', &Settings::confirm_overwrite},
};
// The entry for a letter of either case; null when it is none.
const OptionLetter* find_option_letter(char letter);

// Reads the option strings ('-' or '/', then letters with their values) into `s` and validates
// them. Returns what the run writes to standard error about them: the invalid-parameter message
// and the help text when a value was replaced, else nothing. An unknown option letter ends the
// run with status 3.
std::string parse_options(const std::vector<const char*>& options, Settings& s);

// The decimal value at the start of `text`: blanks, an optional sign, digits; low 16 bits.
std::int16_t decimal_value(const char* text);

void print_help(std::FILE* stream);
// Writes nothing itself: the help text travels with the Fatal to standard error; status 3.
[[noreturn]] void usage_error();

}  // namespace braxo
