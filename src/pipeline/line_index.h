// The lines of a DOS text as braxo counts them, for the diff, --lines and the page's and the
// editor's edits: a line ends after an LF (a CR before it belongs to its line end), and a last
// line without an LF is a line too. (The language server's positions count a lone CR as a line
// end as well, as its protocol does: lsp/text.h.)
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

namespace braxo {

// Walks a text's lines in order.
struct LineWalk {
  std::string_view text;
  std::size_t at = 0;
  long next = 1;  // the line at `at`, from 1

  bool done() const { return at >= text.size(); }
  // The next line, with its line end.
  std::string_view line() {
    const std::size_t from = at;
    const std::size_t end = text.find('\n', at);
    at = end == std::string_view::npos ? text.size() : end + 1;
    ++next;
    return text.substr(from, at - from);
  }
  // Lines next to `to` (from 1), as the text holds them; empty when to < next.
  std::string_view take(long to) {
    const std::size_t from = at;
    while (next <= to && !done()) line();
    return text.substr(from, at - from);
  }
};

// A line without its line end (LF, or CR-LF).
inline std::string_view without_line_end(std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

inline long line_count(std::string_view text) {
  const auto ends = static_cast<long>(std::count(text.begin(), text.end(), '\n'));
  return ends + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

// The lines of a text, each with its line end.
inline std::vector<std::string_view> lines_with_ends(std::string_view text) {
  std::vector<std::string_view> lines;
  for (LineWalk w{text}; !w.done();) lines.push_back(w.line());
  return lines;
}

// The lines of a text without their line ends.
inline std::vector<std::string_view> bare_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (LineWalk w{text}; !w.done();) lines.push_back(without_line_end(w.line()));
  return lines;
}

}  // namespace braxo
