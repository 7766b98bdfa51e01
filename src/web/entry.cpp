#include "web/entry.h"

#include <exception>
#include <vector>

#include "base/fatal.h"
#include "driver/command_line.h"
#include "driver/messages.h"
#include "driver/options.h"
#include "pipeline/failure.h"
#include "pipeline/format_text.h"
#include "pipeline/lines.h"

namespace braxo::web {

namespace {

std::vector<std::string> split_words(std::string_view options) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < options.size()) {
    const std::size_t start = options.find_first_not_of(" \t\r\n", at);
    if (start == std::string_view::npos) break;
    std::size_t end = options.find_first_of(" \t\r\n", start);
    if (end == std::string_view::npos) end = options.size();
    words.emplace_back(options.substr(start, end - start));
    at = end;
  }
  return words;
}

// argv for the words: argv[0] first, each word a string of its own that the run may change.
struct Arguments {
  explicit Arguments(const std::vector<std::string>& words) : text(words) {
    text.insert(text.begin(), "braxo");
    for (std::string& t : text) argv.push_back(t.data());
    argv.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(argv.size()) - 1; }
  std::vector<std::string> text;
  std::vector<char*> argv;
};

// The word of the command line that would name a file, or the mode that works on files; empty
// when the words are options alone. A help request ("braxo ?...") reads nothing else.
std::string file_word(const std::vector<std::string>& words) {
  if (words.empty() || words[0][0] == '?') return std::string();
  Arguments args(words);
  const CommandLine cl = read_command_line(args.argc(), args.argv.data());
  if (cl.mode == Mode::kCheck) return "--check";
  if (cl.mode == Mode::kInPlace) return "--in-place";
  if (cl.mode == Mode::kDiff) return "--diff";
  if (!cl.names.empty()) return cl.names.front().typed;
  return std::string();
}

// What "braxo WORDS <script" does, with the script in memory: the help and version texts, the
// option letters' warnings and the banner as the command line writes them, then the one call
// that formats a text.
void run(std::string_view script, const std::vector<std::string>& words, Result& r) {
  Arguments args(words);
  const Invocation v = read_invocation(args.argc(), args.argv.data());
  if (v.answered) {
    r.output = v.text;
    r.status = v.status;
    return;
  }
  const CommandLine& cl = v.cl;
  const Settings s = v.settings;
  r.messages = v.messages;
  if (shows_banner(cl)) r.messages += msg::kBanner;
  TextResult t = !cl.lines.empty()
                     ? format_text_lines(script, s, cl.lines, cl.stdin_name)
                     : format_text(script, s, cl.settle ? Form::kSettled : Form::kClassic, cl.stdin_name);
  r.output = std::move(t.output);
  // As the command line says it: the modern modes in braxo's own lines alone.
  r.messages += cl.modern && !cl.verbose ? braxo_lines_only(t.messages) : t.messages;
  r.status = t.status;
  r.line = t.line;
  if (r.status == 0) r.changed = changed_lines(script, r.output, s.header_trailer != 0);
}

}  // namespace

Result format(std::string_view script, std::string_view options) {
  Result r;
  try {
    const std::vector<std::string> words = split_words(options);
    const std::string named = file_word(words);
    if (!named.empty()) {
      r.status = kExitFatal;
      r.messages = "braxo: " + named + ": the page formats the script in its editor and takes options only\n";
      return r;
    }
    run(script, words, r);
  } catch (...) {
    // A usage error, or memory that ran out outside the formatting.
    const Fatal f = as_fatal(std::current_exception());
    r.output.clear();
    r.status = f.status;
    r.messages += failure_text(f, "<stdin>");
  }
  return r;
}

}  // namespace braxo::web

namespace {
braxo::web::Result last;
}

extern "C" {

int braxo_web_format(const char* script, int size, const char* options) {
  last = braxo::web::format(std::string_view(script, size < 0 ? 0 : static_cast<std::size_t>(size)),
                            options == nullptr ? "" : options);
  return last.status;
}
const char* braxo_web_output() { return last.output.data(); }
int braxo_web_output_size() { return static_cast<int>(last.output.size()); }
const char* braxo_web_messages() { return last.messages.data(); }
int braxo_web_messages_size() { return static_cast<int>(last.messages.size()); }
int braxo_web_line() { return static_cast<int>(last.line); }
const int* braxo_web_changed() { return last.changed.data(); }
int braxo_web_changed_count() { return static_cast<int>(last.changed.size()); }
}
