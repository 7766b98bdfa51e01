// The command line: option letters, their values and validation, and the help text.
#pragma once

#include <cstdint>
#include <cstdio>

#include "format/settings.h"

namespace braxo {

// Reads the options into `s`, upper-casing every argument in place, validates them (writing the
// invalid-parameter message and the help text to `err` when a value was replaced), and stores
// the comment column minus one. Returns one more than the number of non-option arguments.
// An unknown option letter ends the run with status 3.
std::int16_t parse_options(int argc, char** argv, Settings& s, std::FILE* err);

// The decimal value at the start of `text`: blanks, an optional sign, digits; low 16 bits.
std::int16_t decimal_value(const char* text);

void print_help(std::FILE* stream);
// Writes nothing itself: the help text travels with the Fatal to standard error; status 3.
[[noreturn]] void usage_error();

}  // namespace braxo
