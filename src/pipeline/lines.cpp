#include "pipeline/lines.h"

#include <algorithm>

#include "base/chars.h"
#include "base/fatal.h"
#include "pipeline/diff.h"
#include "pipeline/frame.h"
#include "pipeline/line_index.h"
#include "pipeline/tokens.h"

namespace braxo {

namespace {

// Calls each(in_from, in_to, out_from, out_to) for each group in which a text and its formatted
// form correspond: source lines in_from to in_to and output lines out_from to out_to (from 1;
// an empty run has to < from). A group ends before a token that begins a later line in both
// texts, and at the end. The tokens of both are read side by side, in blocks, and only what is
// not paired yet is kept; false, with the groups so far given, where the tokens differ.
template <class Each>
bool for_each_group(std::string_view in, std::string_view out, Each each) {
  constexpr std::size_t kBlock = 64 * 1024;
  const std::string_view text[2] = {in, out};
  TokenReader reader[2];
  std::vector<long> lines[2];
  std::size_t fed[2] = {0, 0};
  bool ended[2] = {false, false};
  for (int k = 0; k < 2; ++k) reader[k].record_token_lines(&lines[k]);
  long from[2] = {1, 1}, prev[2] = {0, 0};
  std::size_t i = 0;
  for (;;) {
    const std::size_t n = std::min(lines[0].size(), lines[1].size());
    for (; i < n; ++i) {
      const long x = lines[0][i], y = lines[1][i];
      if (i > 0 && x != prev[0] && y != prev[1] && (x - 1 >= from[0] || y - 1 >= from[1])) {
        each(from[0], x - 1, from[1], y - 1);
        from[0] = x;
        from[1] = y;
      }
      prev[0] = x;
      prev[1] = y;
    }
    if (i >= kBlock) {
      for (std::vector<long>& l : lines) l.erase(l.begin(), l.begin() + static_cast<std::ptrdiff_t>(i));
      i = 0;
    }
    const std::string_view ta = reader[0].tokens(), tb = reader[1].tokens();
    const std::size_t k = std::min(ta.size(), tb.size());
    if (ta.substr(0, k) != tb.substr(0, k)) return false;
    reader[0].take(k);
    reader[1].take(k);
    if (ended[0] && ended[1]) break;
    const int side = !ended[0] && (ended[1] || lines[0].size() <= lines[1].size()) ? 0 : 1;
    const std::size_t take = std::min(kBlock, text[side].size() - fed[side]);
    reader[side].feed(reinterpret_cast<const unsigned char*>(text[side].data() + fed[side]), take);
    fed[side] += take;
    if (fed[side] == text[side].size()) {
      reader[side].finish();
      ended[side] = true;
    }
  }
  if (!reader[0].tokens().empty() || !reader[1].tokens().empty() || lines[0].size() != lines[1].size())
    return false;
  const long in_lines = line_count(in), out_lines = line_count(out);
  if (in_lines >= from[0] || out_lines >= from[1]) each(from[0], in_lines, from[1], out_lines);
  return true;
}

// Marks the lines of a group's output (its first is line `first`) that are none of the group's
// source lines. A group is a few lines, or the lines of one literal, which stay as they were:
// the lines both share at its ends are passed over first.
void mark_new_lines(std::string_view in, std::string_view out, int first, std::vector<int>& changed) {
  const std::vector<std::string_view> a = bare_lines(in), b = bare_lines(out);
  std::size_t head = 0, tail = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
    ++tail;
  for (std::size_t n = head; n < b.size() - tail; ++n) {
    if (std::find(a.begin(), a.end(), b[n]) == a.end()) changed.push_back(first + static_cast<int>(n));
  }
}

// The text with every line end as LF (`lf`) or as CR-LF.
std::string with_line_ends(std::string_view text, bool lf) {
  std::string out;
  out.reserve(text.size() + (lf ? 0 : text.size() / 16));
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      if (!lf) out += '\r';
      continue;
    }
    if (c == '\n' && !lf && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += c;
  }
  return out;
}

}  // namespace

bool parse_line_range(std::string_view text, LineRange& range) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  const auto number = [](std::string_view digits, long& v) {
    if (digits.empty() || digits.size() > 9) return false;
    v = 0;
    for (const char c : digits) {
      if (!chars::is_digit(c)) return false;
      v = v * 10 + (c - '0');
    }
    return true;
  };
  return number(text.substr(0, colon), range.first) && number(text.substr(colon + 1), range.last) &&
         range.first >= 1 && range.first <= range.last;
}

std::string merge_line_ranges(std::string_view source, std::string_view settled,
                              const std::vector<LineRange>& ranges) {
  const auto wanted = [&](long first, long last) {
    return std::any_of(ranges.begin(), ranges.end(),
                       [&](const LineRange& r) { return r.first <= last && r.last >= first; });
  };
  std::string merged;
  LineWalk in{source}, out{settled};
  const bool same = for_each_group(source, settled, [&](long in_from, long in_to, long, long out_to) {
    const std::string_view a = in.take(in_to), b = out.take(out_to);
    merged.append(wanted(in_from, std::max(in_from, in_to)) ? b : a);
  });
  // Texts of other tokens have no groups: nothing of them can be merged.
  return same ? merged : std::string();
}

std::vector<int> changed_lines(std::string_view source, std::string_view formatted, bool framed) {
  std::vector<int> changed;
  std::string_view body = formatted;
  int shift = 0;  // output lines before the body
  if (framed) {
    // The header and the trailer are lines of braxo's own: the body lies between them.
    if (formatted.find('\n') == std::string_view::npos) return added_lines(source, formatted);
    body = frame_body(formatted);
    shift = 1;
    changed.push_back(1);
  }
  LineWalk in{source}, out{body};
  const bool same = for_each_group(source, body, [&](long, long in_to, long out_from, long out_to) {
    const std::string_view a = in.take(in_to), b = out.take(out_to);
    if (out_to >= out_from) mark_new_lines(a, b, shift + static_cast<int>(out_from), changed);
  });
  if (!same) return added_lines(source, formatted);
  if (framed) changed.push_back(shift + static_cast<int>(line_count(body)) + 1);
  return changed;
}

TextResult format_text_lines(std::string_view script, const Settings& s, const std::vector<LineRange>& ranges,
                             std::string_view name) {
  if (s.header_trailer != 0) {
    return TextResult{std::string(), kExitUsage,
                      "braxo: --lines does not go with a header and trailer (-H1, header = true)\n", 0,
                      "--lines does not go with a header and trailer"};
  }
  TextResult r = format_text(script, s, Form::kSettled, name);
  if (r.status != 0) return r;
  std::string merged = merge_line_ranges(script, r.output, ranges);
  // Line ends that are set hold for every line: no text ends up with line ends of two kinds.
  if (s.line_ends != Settings::LineEnds::kKeep)
    merged = with_line_ends(merged, s.line_ends == Settings::LineEnds::kLf);
  if (!for_each_group(script, merged, [](long, long, long, long) {})) {
    const std::string label = name.empty() ? std::string("<stdin>") : std::string(name);
    return TextResult{
        std::string(), kExitFatal,
        "braxo: " + label +
            ": the lines asked for cannot be formatted apart from the rest; nothing was written\n",
        0, "the lines asked for cannot be formatted apart from the rest"};
  }
  r.output = std::move(merged);
  return r;
}

}  // namespace braxo
