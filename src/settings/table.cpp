/*
 * Keeps the settings of the modern modes in one constant table and looks entries up by exact name,
 * by word and by nearest spelling. Each row carries two plain functions that read and write its
 * field of Settings as an int, whatever type the field has. The setters check nothing: a caller
 * compares the value with low and high, or takes it from word_value, before it sets.
 */
#include "settings/table.h"

#include <algorithm>
#include <vector>

namespace braxo {

namespace {

// The accessors of a setting that is a 16-bit number of the engine's.
template <std::int16_t Settings::*m>
int get(const Settings& s) {
  return s.*m;
}
template <std::int16_t Settings::*m>
void set(Settings& s, int v) {
  s.*m = static_cast<std::int16_t>(v);
}

// Rows are filled by position, in the order of LongSetting's fields. A word's place in its list is
// the value it stands for, so reordering the words changes what they set.
constexpr LongSetting kLongSettings[] = {
    {"indent",
     'I',
     get<&Settings::indent_size>,
     set<&Settings::indent_size>,
     1,
     8,
     "the indentation step is 1 to 8",
     {},
     false,
     "the indentation step, 1 to 8 (-I)"},
    {"comment-column",
     'C',
     get<&Settings::comment_column>,
     set<&Settings::comment_column>,
     0,
     72,
     "the comment column is 0 (none) to 72",
     {},
     false,
     "the column of a trailing comment, 0 (none) to 72 (-C)"},
    {"header",
     'H',
     get<&Settings::header_trailer>,
     set<&Settings::header_trailer>,
     1,
     1,
     "",
     {},
     true,
     "a header line and a trailer around the script (-H1)"},
    {"braces",
     'P',
     get<&Settings::brace_style>,
     set<&Settings::brace_style>,
     0,
     1,
     "the braces after else, do and switch are as-typed or own-line",
     {"as-typed", "own-line"},
     false,
     "own-line: a brace after else, do or switch on a line of its own;\nas-typed: where it stands (-P1, "
     "-P0)"},
    {"action",
     'B',
     get<&Settings::action_same_line>,
     set<&Settings::action_same_line>,
     0,
     1,
     "an action statement goes on the next-line or stays on the same-line",
     {"next-line", "same-line"},
     false,
     "same-line: an action statement may stay on its header's line;\nnext-line: it goes on the next (-B1, "
     "-B0)"},
    {"line-ends",
     0,
     [](const Settings& s) { return static_cast<int>(s.line_ends); },
     [](Settings& s, int v) { s.line_ends = static_cast<Settings::LineEnds>(v); },
     0,
     2,
     "the line ends are crlf, lf or keep (the source's own)",
     {"crlf", "lf", "keep"},
     false,
     "the settled form's line ends: crlf (DOS text, the default), lf,\nor keep: each file's own"},
    {"spaces",
     0,
     [](const Settings& s) { return s.spaces ? 1 : 0; },
     [](Settings& s, int v) { s.spaces = v != 0; },
     1,
     1,
     "",
     {},
     true,
     "indent and fill with spaces only, never with tabs of braxo's own"},
};

// Edits (insertions, deletions, changes) from a to b.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  // After step i, row[j] is the number of edits from the first i characters of a to the first j of
  // b, so one row is enough.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // Kept before it is overwritten: it is the diagonal of the next column.
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

int word_value(const LongSetting& l, std::string_view word) {
  // Unused places are skipped, so an empty word gives -1 and not the index of a gap.
  for (int i = 0; i < 3; ++i) {
    if (!l.words[i].empty() && l.words[i] == word) return i;
  }
  return -1;
}

std::span<const LongSetting> long_settings() { return kLongSettings; }

const LongSetting* find_long_setting(std::string_view name) {
  for (const LongSetting& l : kLongSettings) {
    if (l.name == name) return &l;
  }
  return nullptr;
}

std::string_view nearest_name(std::string_view name, std::span<const std::string_view> others) {
  std::string_view best;
  // One above the largest distance accepted, as the test below is strict: 2 edits for a name of 6
  // characters, 4 for one of 12.
  std::size_t best_distance = std::max<std::size_t>(2, name.size() / 3) + 1;
  const auto consider = [&](std::string_view known) {
    // The start of a name counts as one edit: "comment" is 7 insertions from "comment-column" and
    // would otherwise be too far.
    const std::size_t d = known.starts_with(name) && name.size() >= 3 ? 1 : edit_distance(name, known);
    if (d < best_distance) {
      best = known;
      best_distance = d;
    }
  };
  for (const LongSetting& l : kLongSettings) consider(l.name);
  for (const std::string_view o : others) consider(o);
  return best;
}

}  // namespace braxo
