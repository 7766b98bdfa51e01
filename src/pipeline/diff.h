// A unified diff of a file against its formatted text, as patch reads it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace braxo {

// "--- NAME" and "+++ NAME", then hunks with 3 lines of context; lines keep their CR, and a
// last line without a line end is marked as diff marks it. Empty when the texts are equal.
std::string unified_diff(std::string_view before, std::string_view after, std::string_view name);

// The lines of a text without their line ends (LF, or CR-LF); a last line may have none.
std::vector<std::string_view> bare_lines(std::string_view text);

// The lines of `after`, counted from 1, that a shortest edit from `before` adds: the lines that
// differ from the text they came from. Lines are compared without their line ends, so a text
// that only changes LF to CR-LF changes no line. Its time grows with the lines times the edits.
std::vector<int> added_lines(std::string_view before, std::string_view after);

}  // namespace braxo
