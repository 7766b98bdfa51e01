// The settled form over some lines of a script only (--lines): the output lines that come from
// the source lines asked for are the settled form's, every other line stays as the source has it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "format/settings.h"
#include "pipeline/format_text.h"

namespace braxo {

// Source lines first to last, counted from 1, both included.
struct LineRange {
  long first, last;
};

// Reads "A:B" (1 <= A <= B); false when it is no such range.
bool parse_line_range(std::string_view text, LineRange& range);

// The source and its settled form (the same tokens, in the same order) merged: the lines of
// each group in which they correspond are the settled form's when any source line of the group
// lies in a range, else the source's, byte for byte. A group is the smallest run of source lines
// and output lines whose tokens stand only in each other: a source line the rules split and the
// lines it became are one group, and so are lines the rules join. Lines without a token (blank,
// or inside a literal that spans lines) go with the group before them.
std::string merge_line_ranges(std::string_view source, std::string_view settled,
                              const std::vector<LineRange>& ranges);

// The lines of `formatted` (from 1) that differ from the source lines they came from: each
// output line of a group (as merge_line_ranges reads them) that is none of the group's source
// lines, compared without line ends. With `framed`, its first and last lines are braxo's header
// and trailer, which count as changed. Texts whose tokens are not the same are compared by a
// diff of their lines instead.
std::vector<int> changed_lines(std::string_view source, std::string_view formatted, bool framed);

// format_text's settled form over the lines asked only (see merge_line_ranges), as every front
// end gives it: refused with a header and trailer, which have no source lines, and given only
// when it keeps the script's tokens.
TextResult format_text_lines(std::string_view script, const Settings& s, const std::vector<LineRange>& ranges,
                             std::string_view name = {});

}  // namespace braxo
