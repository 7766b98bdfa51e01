// How a failure reads: the lines every entry writes after a fatal error, and what any other
// exception that ends a run says, as a Fatal.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "base/fatal.h"

namespace braxo {

namespace msg {
inline constexpr std::string_view kNoMemory = "\nNeed more memory to continue";
// The line after a fatal error met while formatting: "braxo: NAME:LINE: WHAT"
std::string where_message(std::string_view name, long line, std::string_view what);
// The same about the whole text: "braxo: NAME: WHAT"
std::string whole_file_message(std::string_view name, std::string_view what);
// A phrase that names what it is about: "braxo: WHAT"
std::string own_line_message(std::string_view what);
// The formatted text does not have the source's tokens from a line on; `out_name` is unchanged
// (none: nothing was written).
std::string not_same_script_phrase(std::string_view out_name);
}  // namespace msg

// What an exception that is no Fatal says, as one: out of memory above all, met anywhere.
Fatal as_fatal(std::exception_ptr e);

// The lines a failure writes: its classic message, then the line that says what and where
// (the source called `label`), then `after` (what an entry adds about its files).
std::string failure_text(const Fatal& f, std::string_view label, std::string_view after = {});

// The lines of braxo's own ("braxo: ...") of a failure's text, as the modern modes say it
// (the classic lines come only with --verbose); the whole text when it has none, so that no
// failure goes unsaid.
std::string braxo_lines_only(std::string_view text);

}  // namespace braxo
