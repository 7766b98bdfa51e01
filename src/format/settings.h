// The six settings that shape a run; read-only once formatting starts.
#pragma once

#include <cstdint>

namespace braxo {

struct Settings {
  std::int16_t action_same_line = 1;   // 1: an action statement may stay on its header's line; 0: moved
  std::int16_t comment_column = 41;    // column of trailing comments, as given: 1 to 72, 0 none
  std::int16_t header_trailer = 0;     // not 0: header line first, trailer line last
  std::int16_t indent_size = 4;        // columns per nesting level, 1 to 8
  std::int16_t brace_style = 1;        // 1: "do", "switch" and "else" stand apart from their brace
  std::int16_t confirm_overwrite = 1;  // 1: ask before an existing output or work file is replaced
  // Beside the six (--spaces): every tab braxo itself writes, in the indentation and the fill to
  // the comment column, is written as spaces to the same column.
  bool spaces = false;
  // The settled form's line ends; kKeep, the source's own, is told apart before a run starts and
  // is never seen by the passes.
  enum class LineEnds : std::int16_t { kCrLf, kLf, kKeep };
  LineEnds line_ends = LineEnds::kCrLf;
};

}  // namespace braxo
