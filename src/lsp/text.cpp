#include "lsp/text.h"

#include <algorithm>
#include <vector>

#include "pipeline/line_index.h"

namespace braxo::lsp {

namespace {

// The bytes of the UTF-8 sequence that `lead` begins, as far as it is well formed in `text`.
std::size_t sequence_length(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  // A stray continuation byte wants 1 and a sequence cut short ends at its last fitting byte, so
  // the result is at least 1 and loops that step by it advance.
  const std::size_t want = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  std::size_t n = 1;
  while (n < want && at + n < text.size() && (static_cast<unsigned char>(text[at + n]) & 0xC0) == 0x80) ++n;
  return n;
}

// Code units of a character of `n` UTF-8 bytes.
long units(std::size_t n, Encoding e) {
  if (e == Encoding::kUtf8) return static_cast<long>(n);
  // Four bytes hold a character past U+FFFF, which UTF-16 writes as a surrogate pair.
  return n == 4 ? 2 : 1;
}

long units_between(std::string_view text, std::size_t from, std::size_t to, Encoding e) {
  long count = 0;
  for (std::size_t at = from; at < to;) {
    const std::size_t n = static_cast<unsigned char>(text[at]) < 0x80 ? 1 : sequence_length(text, at);
    count += units(n, e);
    at += n;
  }
  return count;
}

}  // namespace

DosText to_dos(std::string_view utf8) {
  DosText d;
  d.bytes.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    if (static_cast<unsigned char>(utf8[at]) < 0x80) {
      d.bytes.push_back(utf8[at++]);
      continue;
    }
    const std::size_t n = sequence_length(utf8, at);
    // "aéb" gives the bytes 61 80 62 and the others C3 A9.
    d.others.append(utf8.substr(at, n));
    d.bytes.push_back(kStandIn);
    at += n;
  }
  return d;
}

bool from_dos(std::string_view bytes, std::string_view others, std::string& utf8) {
  utf8.clear();
  utf8.reserve(bytes.size() + others.size());
  std::size_t next = 0;
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) < 0x80) {
      utf8.push_back(c);
      continue;
    }
    // On failure `utf8` holds just the part rebuilt so far.
    if (c != kStandIn || next >= others.size()) return false;
    const std::size_t n = sequence_length(others, next);
    utf8.append(others.substr(next, n));
    next += n;
  }
  return next == others.size();
}

namespace {

// Where the line end at text[at] ends, as the protocol counts line ends: "\r\n", "\n" and a lone
// "\r" each end a line.
std::size_t past_line_end(std::string_view text, std::size_t at) {
  return text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? at + 2 : at + 1;
}

// Where line `line` (from 0, as the protocol counts) begins; the text's size past its last line.
std::size_t line_start(std::string_view text, long line) {
  std::size_t start = 0;
  for (long l = 0; l < line; ++l) {
    const std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) return text.size();
    start = past_line_end(text, end);
  }
  return start;
}

}  // namespace

Position position_at(std::string_view text, std::size_t offset, Encoding e) {
  offset = std::min(offset, text.size());
  Position p;
  std::size_t start = 0;
  for (std::size_t end = text.find_first_of("\r\n"); end != std::string_view::npos && end < offset;
       end = text.find_first_of("\r\n", start)) {
    const std::size_t next = past_line_end(text, end);
    if (next > offset) break;  // between the CR and the LF of a line end
    ++p.line;
    start = next;
  }
  p.character = units_between(text, start, offset, e);
  return p;
}

long line_length(std::string_view text, long line, Encoding e) {
  const std::size_t start = line_start(text, line);
  std::size_t end = text.find_first_of("\r\n", start);
  if (end == std::string_view::npos) end = text.size();
  return units_between(text, start, end, e);
}

Span dos_line_span(std::string_view text, long line, Encoding e) {
  std::size_t start = 0;
  for (long l = 1; l < line && start < text.size(); ++l) {
    const std::size_t end = text.find('\n', start);
    start = end == std::string_view::npos ? text.size() : end + 1;
  }
  std::size_t end = text.find('\n', start);
  if (end == std::string_view::npos) end = text.size();
  if (end > start && text[end - 1] == '\r') --end;
  return Span{position_at(text, start, e), position_at(text, end, e)};
}

long dos_line_of(std::string_view text, long line) {
  const std::size_t start = line_start(text, line);
  return 1 +
         static_cast<long>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(start), '\n'));
}

bool line_edit(std::string_view before, std::string_view after, Edit& e) {
  if (before == after) return false;
  const std::vector<std::string_view> a = lines_with_ends(before);
  const std::vector<std::string_view> b = lines_with_ends(after);
  std::size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  std::size_t tail = 0;
  // Stopping at the head keeps a line from being matched twice: "a\na\n" to "a\n" has head 1 and
  // tail 0, so bytes 2 to 4 go.
  while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
    ++tail;
  const auto offset = [](const std::vector<std::string_view>& lines, std::string_view text,
                         std::size_t line) {
    // The lines are views into `text`, so pointer distance is the offset; an index past the last
    // line means the text's end, as when lines are appended.
    return line < lines.size() ? static_cast<std::size_t>(lines[line].data() - text.data()) : text.size();
  };
  e.from = offset(a, before, head);
  e.to = offset(a, before, a.size() - tail);
  const std::size_t b_from = offset(b, after, head);
  e.text = std::string(after.substr(b_from, offset(b, after, b.size() - tail) - b_from));
  return true;
}

}  // namespace braxo::lsp
