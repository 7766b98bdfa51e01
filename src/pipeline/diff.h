// A unified diff of a file against its formatted text, as patch reads it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "io/dos_stream.h"
#include "io/os.h"

namespace braxo {

// Writes to `out` a unified diff of the text in the file `before` against the text in `after`,
// its formatted form (the same tokens, in the same order): "--- NAME" and "+++ NAME", then hunks
// with 3 lines of context; lines keep their CR, and a last line without a line end is marked as
// diff marks it. False, and nothing written, when the texts are equal. With `framed`, the first
// and last lines of `after` are braxo's header and trailer (and those of `before` where it
// brings braxo's own). The lines correspond through their tokens, group by group, so the time is
// linear in the texts and the memory holds a few lines (a hunk too large to hold goes through a
// temporary file); texts whose tokens differ are one group from where they begin to differ.
bool unified_diff(os::File before, os::File after, bool framed, std::string_view name, ByteSink& out);

// The lines of `after`, counted from 1, that a shortest edit from `before` adds: the lines that
// differ from the text they came from. Lines are compared without their line ends, so a text
// that only changes LF to CR-LF changes no line. Its time grows with the lines times the edits.
std::vector<int> added_lines(std::string_view before, std::string_view after);

}  // namespace braxo
