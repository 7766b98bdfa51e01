/*
 * Turns a braxo.toml into values for a Settings: find_config climbs from a folder to the top,
 * read_config parses the file found, and apply_config stores the result. Keys and values are
 * checked against the settings table while the file is read, so a Config from read_config holds
 * only known keys with values that fit, and apply_config looks their entries up without testing
 * them. A fault in the file ends in fatal(), not in a partly filled Config.
 */
#include "settings/config.h"

// Header-only, and without exceptions: a parse gives its error as a value.
#define TOML_HEADER_ONLY 1
#define TOML_EXCEPTIONS 0
#ifdef BRAXO_DOS
// Numbers read without the C++ library's streams and locales, which BRAXO.EXE does not carry.
#define TOML_INT_CHARCONV 1
#define TOML_FLOAT_CHARCONV 1
#endif
#include <toml++/toml.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "base/fatal.h"
#include "io/os.h"
#include "settings/table.h"

namespace braxo {

namespace {

constexpr std::string_view kNames[] = {"braxo.toml", ".braxo.toml"};

bool is_separator(char c) { return c == '/' || (!os::kSlashPathsAreHostPaths && (c == '\\' || c == ':')); }

std::string joined(const std::string& folder, std::string_view name) {
  if (folder.empty() || is_separator(folder.back())) return folder + std::string(name);
  return folder + (os::kSlashPathsAreHostPaths ? "/" : "\\") + std::string(name);
}

// The folder above, or empty at the top.
std::string parent(const std::string& folder) {
  // "/a/b" gives "/a", then "/", then empty. Each result is shorter than the folder passed in,
  // which is what ends the climb in find_config.
  std::size_t end = folder.size();
  while (end > 1 && is_separator(folder[end - 1])) --end;
  std::size_t cut = end;
  while (cut > 0 && !is_separator(folder[cut - 1])) --cut;
  if (cut == 0 || cut == end) return std::string();  // no part left to take off
  const std::string up = folder.substr(0, cut);
  // The top keeps its separator: "/" would become empty without it, and "C:\" would become "C:",
  // which means the drive's current folder.
  return up.size() > 1 && is_separator(up.back()) && !(up.size() == 3 && up[1] == ':')
             ? up.substr(0, up.size() - 1)
             : up;
}

bool is_absolute(const std::string& path) {
  if (!path.empty() && is_separator(path[0])) return true;
  return !os::kSlashPathsAreHostPaths && path.size() >= 2 && path[1] == ':';
}

// Does not return, and value_of relies on that: it reads a value right after the test that calls
// this.
[[noreturn]] void bad(const std::string& path, long line, const std::string& what) {
  fatal(kExitUsage, std::string(), path + ":" + std::to_string(line) + ": " + what, kOwnLine);
}

std::string file_text(const std::string& path) {
  const os::File f = os::open_source(path, true);
  if (f == os::kNoFile) fatal(kExitUsage, std::string(), path + ": " + os::last_error(), kOwnLine);
  std::string text;
  os::read_whole(f, text);
  os::close(f);
  return text;
}

// The options that say what to do rather than how to format: a braxo.toml that names one is told
// so, not offered the nearest setting.
constexpr std::string_view kCommandLineOnly[] = {"check",  "diff",       "in-place",     "settle",
                                                 "lines",  "stdin-name", "quiet",        "verbose",
                                                 "config", "no-config",  "print-config", "lsp"};

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// For a line TOML cannot read: when it gives a bare word (braces = as-typed), how to write it.
std::string quoting_hint(const std::string& text, long line) {
  std::size_t at = 0;
  for (long n = 1; n < line && at != std::string::npos; ++n) {
    at = text.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  if (at == std::string::npos) return std::string();
  std::string_view l(text);
  // On a last line without a line end, find gives npos; the count is then too large and substr
  // stops at the end of the text.
  l = l.substr(at, text.find('\n', at) - at);
  const std::size_t equals = l.find('=');
  if (equals == std::string_view::npos) return std::string();
  const std::string_view key = trimmed(l.substr(0, equals));
  std::string_view value = trimmed(l.substr(equals + 1));
  // Trimmed again for the blanks between the value and a trailing note: "as-typed  # mine" gives
  // "as-typed".
  value = trimmed(value.substr(0, value.find('#')));
  if (key.empty() || value.empty()) return std::string();
  const auto wordish = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
  };
  if (!std::all_of(value.begin(), value.end(), wordish)) return std::string();
  return " (a word is quoted: " + std::string(key) + " = \"" + std::string(value) + "\")";
}

// A key's value as its setting takes it; the line's message when it takes no such value.
int value_of(const std::string& path, const std::string& key, const toml::node& v, long line) {
  // The key must be a known one: read_config has refused the others, and the entry is used here
  // without a null test.
  const LongSetting* l = find_long_setting(key);
  if (l->flag) {
    if (!v.is_boolean()) bad(path, line, key + " is true or false");
    return *v.value<bool>() ? 1 : 0;
  }
  if (!l->words[0].empty()) {
    const std::optional<std::string> word = v.value<std::string>();
    const int value = word ? word_value(*l, *word) : -1;
    if (value < 0) bad(path, line, key + ": " + std::string(l->range));
    return value;
  }
  if (!v.is_integer()) bad(path, line, key + " is a number: " + std::string(l->range));
  // Compared in 64 bits, before the cast: indent = 4294967300 would be cut to 4 and pass as a step
  // in 1 to 8.
  const std::int64_t n = *v.value<std::int64_t>();
  if (n < l->low || n > l->high)
    bad(path, line, key + " = " + std::to_string(n) + ": " + std::string(l->range));
  return static_cast<int>(n);
}

}  // namespace

std::string folder_of(const std::string& path) {
  // The separator stays on: "src/a.s" gives "src/", and "/a.s" gives "/".
  std::size_t cut = path.size();
  while (cut > 0 && !is_separator(path[cut - 1])) --cut;
  return cut == 0 ? std::string(".") : path.substr(0, cut);
}

std::string find_config(const std::string& folder) {
  // The folder itself, however it is spelled: "sub/.." is the folder above sub, not sub.
  std::string at = os::real_path(folder);
  if (at.empty()) at = folder;
  // A relative path is put under the current folder, since parent() of "sub" is empty and the
  // folders above would not be searched.
  if (!is_absolute(at)) {
    const std::string here = os::current_folder();
    if (here.empty()) return std::string();
    at = at == "." || at == "./" ? here : joined(here, at);
  }
  for (; !at.empty(); at = parent(at)) {
    for (const std::string_view name : kNames) {
      const std::string candidate = joined(at, name);
      if (os::path_kind(candidate) == os::PathKind::kFile) return candidate;
    }
  }
  return std::string();
}

Config read_config(const std::string& path) {
  Config c{path, {}};
  const std::string text = file_text(path);
  const toml::parse_result parsed = toml::parse(std::string_view(text), std::string_view(path));
  if (!parsed) {
    const toml::parse_error& e = parsed.error();
    const long line = static_cast<long>(e.source().begin.line);
    bad(path, line, std::string(e.description()) + quoting_hint(text, line));
  }
  // The table runs in the order of its keys, not of the file, so with several bad keys the one
  // reported need not be the topmost.
  for (const auto& [k, v] : parsed.table()) {
    const std::string key(k.str());
    const long line = static_cast<long>(v.source().begin.line);
    if (find_long_setting(key) == nullptr) {
      if (std::find(std::begin(kCommandLineOnly), std::end(kCommandLineOnly), key) !=
          std::end(kCommandLineOnly))
        bad(path, line,
            key + " is an option of the command line (--" + key + "), not a setting of braxo.toml");
      const std::string_view near = nearest_name(key);
      bad(path, line,
          "unknown key " + key +
              (near.empty() ? std::string() : " (did you mean " + std::string(near) + "?)"));
    }
    c.values.push_back(ConfigValue{key, value_of(path, key, v, line), line});
  }
  return c;
}

void apply_config(const Config& c, Settings& s) {
  // Neither the entry nor the range is tested here; both rest on read_config having checked them.
  for (const ConfigValue& v : c.values) find_long_setting(v.key)->set(s, v.value);
}

const Config& ConfigCache::get(const std::string& path) {
  // The reference handed out stays valid as more files are read, because a std::map does not move
  // its elements. A path is compared as spelled, so two spellings of one file are read separately.
  const auto found = read_.find(path);
  if (found != read_.end()) return found->second;
  return read_.emplace(path, read_config(path)).first->second;
}

std::string describe_settings(const Settings& s, const std::map<std::string, std::string>& from) {
  const auto line = [&](const std::string& key, const std::string& value) {
    const auto f = from.find(key);
    std::string l = key + " = " + value;
    // Pads to 28 columns so that the notes line up, with one blank before the '#' when the line is
    // already that long.
    l.resize(std::max<std::size_t>(l.size() + 1, 28), ' ');
    return l + "# " + (f == from.end() ? std::string("default") : f->second) + "\n";
  };
  std::string text;
  for (const LongSetting& l : long_settings()) {
    const int v = l.get(s);
    // A word's value is its index in words, so v must lie within them here.
    const std::string value = l.flag                ? std::string(v != 0 ? "true" : "false")
                              : !l.words[0].empty() ? "\"" + std::string(l.words[v]) + "\""
                                                    : std::to_string(v);
    text += line(std::string(l.name), value);
  }
  return text;
}

}  // namespace braxo
