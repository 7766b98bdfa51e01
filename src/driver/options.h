// The command line: option letters, their values and validation, and the help text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "format/settings.h"
#include "settings/table.h"

namespace braxo {

struct OptionWord;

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

// The long option nearest to `name` (without its "--"), for a "did you mean"; empty when none
// is near.
std::string_view nearest_long_option(std::string_view name);
// Ends the run of a modern command line with status 3 and one line: "braxo: WHAT; see braxo --help".
[[noreturn]] void modern_usage_error(std::string_view what);

// Reads the setting words of a modern command line into `s`, in order. A value out of range, or
// a word a setting does not take, ends the run with status 3 and one line that names the word as
// typed and says what the values are: nothing is put in its place.
void parse_modern_options(const std::vector<OptionWord>& words, Settings& s);

// The decimal value at the start of `text`: blanks, an optional sign, digits; low 16 bits.
std::int16_t decimal_value(const char* text);

void print_help(std::FILE* stream);
// Writes nothing itself: the help text travels with the Fatal to standard error; status 3.
[[noreturn]] void usage_error();

}  // namespace braxo
