// DOS file names on a case-sensitive host file system.
#pragma once

#include <string>
#include <string_view>

namespace braxo {

constexpr bool is_dos_separator(char c) { return c == '\\' || c == '/'; }
// DOS ignores the case of ASCII letters: names and option letters are compared upper-cased.
constexpr char dos_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The host path for a DOS name. '\' and '/' both separate directories. Each component is
// looked up in its directory: an exact match first, else the first entry (in byte order) that
// is equal ignoring ASCII case; a component that matches nothing is kept as written, so a new
// file is created under the name as given.
std::string host_path(std::string_view dos_name);

// The text after the last '\', '/' or ':'; the whole name when it has none of them.
std::string_view base_name(std::string_view dos_name);

}  // namespace braxo
