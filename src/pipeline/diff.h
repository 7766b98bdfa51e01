// A unified diff of a file against its formatted text, as patch reads it.
#pragma once

#include <string>
#include <string_view>

namespace braxo {

// "--- NAME" and "+++ NAME", then hunks with 3 lines of context; lines keep their CR, and a
// last line without a line end is marked as diff marks it. Empty when the texts are equal.
std::string unified_diff(std::string_view before, std::string_view after, std::string_view name);

}  // namespace braxo
