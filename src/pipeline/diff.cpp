#include "pipeline/diff.h"

#include <dtl/dtl.hpp>
#include <string>
#include <vector>

namespace braxo {

namespace {

// The lines of a text, each with its LF (and a CR before it); a last line without one has none,
// so it never equals a line that has one.
std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    end = end == std::string_view::npos ? text.size() : end + 1;
    lines.emplace_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

// "a,b" as a hunk header gives a range: an empty range names the line before it.
std::string range(long long first, long long count) {
  if (count == 0) first = first > 0 ? first - 1 : 0;
  return std::to_string(first) + "," + std::to_string(count);
}

}  // namespace

std::string unified_diff(std::string_view before, std::string_view after, std::string_view name) {
  if (before == after) return {};
  const std::vector<std::string> a = lines_of(before);
  const std::vector<std::string> b = lines_of(after);
  dtl::Diff<std::string> d(a, b);
  d.onHuge();
  d.compose();
  d.composeUnifiedHunks();
  std::string out;
  out.append("--- ").append(name).append("\n+++ ").append(name).append("\n");
  for (const auto& h : d.getUniHunks()) {
    // Counted from the lines themselves: what the library counts is not always what patch reads.
    long long first_a = 0, first_b = 0, count_a = 0, count_b = 0;
    std::string body;
    const auto line = [&](char mark, const auto& e) {
      const dtl::elemInfo& info = e.second;
      if (mark != '+') {
        if (first_a == 0) first_a = info.beforeIdx;
        ++count_a;
      }
      if (mark != '-') {
        if (first_b == 0) first_b = info.afterIdx;
        ++count_b;
      }
      body.append(1, mark).append(e.first);
      if (e.first.empty() || e.first.back() != '\n') body.append("\n\\ No newline at end of file\n");
    };
    for (const auto& e : h.common[0]) line(' ', e);
    for (const auto& e : h.change) {
      line(e.second.type == dtl::SES_ADD ? '+' : e.second.type == dtl::SES_DELETE ? '-' : ' ', e);
    }
    for (const auto& e : h.common[1]) line(' ', e);
    // A hunk of additions alone starts after the line before them.
    if (first_a == 0) first_a = h.a + 1;
    if (first_b == 0) first_b = h.c + 1;
    out.append("@@ -")
        .append(range(first_a, count_a))
        .append(" +")
        .append(range(first_b, count_b))
        .append(" @@\n");
    out.append(body);
  }
  return out;
}

std::vector<std::string_view> bare_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    if (end > start && text[end - 1] == '\r') --end;
    lines.push_back(text.substr(start, end - start));
    start = next;
  }
  return lines;
}

std::vector<int> added_lines(std::string_view before, std::string_view after) {
  const std::vector<std::string_view> a = bare_lines(before);
  const std::vector<std::string_view> b = bare_lines(after);
  std::vector<int> changed;
  if (a == b) return changed;
  dtl::Diff<std::string_view> d(a, b);
  d.onHuge();
  d.compose();
  for (const auto& e : d.getSes().getSequence()) {
    if (e.second.type == dtl::SES_ADD) changed.push_back(static_cast<int>(e.second.afterIdx));
  }
  return changed;
}

}  // namespace braxo
