#include "format/keywords.h"

#include "format/formatter.h"

namespace braxo {

int match_keyword_in(const unsigned char* text, int len, KeywordList list) {
  // The word starts at the first lowercase letter; a NUL before it stops the scan and can never
  // start a word, so such text matches nothing.
  int start = 0;
  while (start < len && !(text[start] >= 'a' && text[start] <= 'z') && text[start] != 0) ++start;
  if (start == len) return 0;
  for (const std::string_view word : list) {
    const int end = start + static_cast<int>(word.size());
    if (end > len) continue;
    if (word != std::string_view(reinterpret_cast<const char*>(text + start), word.size())) continue;
    if (end == len || is_word_end(text[end])) return 1;
  }
  return 0;
}

std::int16_t Formatter::match_keyword(KeywordList list) const {
  return static_cast<std::int16_t>(match_keyword_in(line_buf.data(), line_len, list));
}

}  // namespace braxo
