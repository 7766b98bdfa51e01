#include "pipeline/lines.h"

#include <algorithm>

#include "base/chars.h"
#include "base/fatal.h"
#include "pipeline/diff.h"
#include "pipeline/tokens.h"

namespace braxo {

namespace {

// A text's tokens, and the input line where each begins, read in one pass.
struct TokenLines {
  std::vector<long> lines;
  std::string tokens;
};
TokenLines token_lines(std::string_view text) {
  TokenLines t;
  TokenReader r;
  r.record_token_lines(&t.lines);
  r.feed(text);
  r.finish();
  t.tokens = r.tokens();
  return t;
}

// Where each line of a DOS text begins, and its end: line n (from 1) is [at[n - 1], at[n]).
std::vector<std::size_t> line_starts(std::string_view text) {
  std::vector<std::size_t> at = {0};
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') at.push_back(i + 1);
  }
  if (at.back() != text.size()) at.push_back(text.size());  // a last line without its line end
  return at;
}

// Lines first to last (from 1) of a text, as it holds them.
std::string_view lines_of(std::string_view text, const std::vector<std::size_t>& at, long first, long last) {
  const auto b = at[static_cast<std::size_t>(first - 1)];
  const auto e = at[static_cast<std::size_t>(last)];
  return text.substr(b, e - b);
}

// Calls each(in_from, in_to, out_from, out_to) for each group in which a text and its formatted
// form (the same tokens, beginning on the lines `in` and `out`) correspond: source lines in_from
// to in_to and output lines out_from to out_to (from 1; an empty run has to < from). A group
// ends before a token that begins a later line in both texts, and at the end.
template <class Each>
void for_each_group(const std::vector<long>& in, const std::vector<long>& out,
                    const std::vector<std::size_t>& in_at, const std::vector<std::size_t>& out_at,
                    Each each) {
  const long in_lines = static_cast<long>(in_at.size()) - 1;
  const long out_lines = static_cast<long>(out_at.size()) - 1;
  const std::size_t n = std::min(in.size(), out.size());
  long in_from = 1, out_from = 1;  // where the group being read begins
  for (std::size_t i = 0; i <= n; ++i) {
    const bool last = i == n;
    if (!last && (i == 0 || in[i] == in[i - 1] || out[i] == out[i - 1])) continue;
    const long in_to = last ? in_lines : in[i] - 1;
    const long out_to = last ? out_lines : out[i] - 1;
    if (in_to < in_from && out_to < out_from) continue;
    each(in_from, in_to, out_from, out_to);
    in_from = in_to + 1;
    out_from = out_to + 1;
  }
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
  const std::vector<std::size_t> in_at = line_starts(source);
  const std::vector<std::size_t> out_at = line_starts(settled);
  const auto wanted = [&](long first, long last) {
    return std::any_of(ranges.begin(), ranges.end(),
                       [&](const LineRange& r) { return r.first <= last && r.last >= first; });
  };
  std::string merged;
  for_each_group(token_lines(source).lines, token_lines(settled).lines, in_at, out_at,
                 [&](long in_from, long in_to, long out_from, long out_to) {
                   if (wanted(in_from, std::max(in_from, in_to))) {
                     if (out_to >= out_from) merged.append(lines_of(settled, out_at, out_from, out_to));
                   } else if (in_to >= in_from) {
                     merged.append(lines_of(source, in_at, in_from, in_to));
                   }
                 });
  return merged;
}

std::vector<int> changed_lines(std::string_view source, std::string_view formatted, bool framed) {
  std::vector<int> changed;
  std::string_view body = formatted;
  int shift = 0;  // output lines before the body
  const auto count = [](std::string_view t) { return static_cast<int>(line_starts(t).size()) - 1; };
  if (framed) {
    // The header and the trailer are lines of braxo's own: the body lies between them.
    const std::size_t first_end = body.find('\n');
    if (first_end == std::string_view::npos) return added_lines(source, formatted);
    body.remove_prefix(first_end + 1);
    std::size_t end = body.size();
    if (end > 0 && body[end - 1] == '\n') --end;
    const std::size_t trailer = body.rfind('\n', end == 0 ? 0 : end - 1);
    body = trailer == std::string_view::npos ? std::string_view() : body.substr(0, trailer + 1);
    shift = 1;
    changed.push_back(1);
  }
  const TokenLines in_tokens = token_lines(source), out_tokens = token_lines(body);
  if (in_tokens.tokens != out_tokens.tokens) return added_lines(source, formatted);
  const std::vector<std::size_t> in_at = line_starts(source);
  const std::vector<std::size_t> out_at = line_starts(body);
  for_each_group(in_tokens.lines, out_tokens.lines, in_at, out_at,
                 [&](long in_from, long in_to, long out_from, long out_to) {
                   if (out_to < out_from) return;
                   const std::string_view in =
                       in_to >= in_from ? lines_of(source, in_at, in_from, in_to) : std::string_view();
                   mark_new_lines(in, lines_of(body, out_at, out_from, out_to),
                                  shift + static_cast<int>(out_from), changed);
                 });
  if (framed) changed.push_back(shift + count(body) + 1);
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
  if (tokens(merged) != tokens(script)) {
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
