#include "driver/options.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/chars.h"
#include "base/fatal.h"
#include "driver/command_line.h"
#include "driver/messages.h"
#include "io/dos_path.h"

namespace braxo {

namespace {

using chars::is_digit;

// Replaces a value outside [lo, hi] by its default; true when it did.
bool keep_in_range(std::int16_t& v, int lo, int hi, std::int16_t fallback) {
  if (v >= lo && v <= hi) return false;
  v = fallback;
  return true;
}

// The long options that are no setting, for the nearest name.
constexpr std::string_view kOtherLongOptions[] = {
    "help", "version",    "quiet",  "verbose",   "settle",       "check", "in-place",
    "diff", "stdin-name", "config", "no-config", "print-config", "lines"};

// What a letter's value must be in a modern command line, and how a refusal says it.
struct LetterRange {
  char letter;
  int low, high;
  std::string_view range;
};
constexpr LetterRange kLetterRanges[] = {
    {'B', 0, 1, "the action setting is 0 or 1"},
    {'C', 0, 72, "the comment column is 0 (none) to 72"},
    {'I', 1, 8, "the indentation step is 1 to 8"},
    {'P', 0, 1, "the brace style is 0 or 1"},
    {'R', 0, 1, "the overwrite question is 0 (off) or 1"},
};

// Digits alone, as a number no larger than it needs to be to be out of every range; -1: not digits.
int digits_value(std::string_view text) {
  if (text.empty()) return -1;
  int v = 0;
  for (const char c : text) {
    if (!is_digit(c)) return -1;
    v = std::min(v * 10 + (c - '0'), 100000);
  }
  return v;
}

// A value out of its setting's range is refused, not replaced: "braxo: -I9: the indentation step is 1 to 8".
[[noreturn]] void refuse_value(const std::string& typed, std::string_view range) {
  fatal(kExitUsage, std::string(), typed + ": " + std::string(range), kOwnLine);
}

void set_letter(Settings& s, char letter, int value) {
  s.*(find_option_letter(letter)->setting) = static_cast<std::int16_t>(value);
}

}  // namespace

std::string_view nearest_long_option(std::string_view name) { return nearest_name(name, kOtherLongOptions); }

void modern_usage_error(std::string_view what) {
  fatal(kExitUsage, std::string(), std::string(what) + "; see braxo --help", kOwnLine);
}

void parse_modern_options(const std::vector<OptionWord>& words, Settings& s) {
  for (const OptionWord& w : words) {
    if (!w.name.empty()) {
      const LongSetting& l = *find_long_setting(w.name);
      int v = l.flag ? 1 : digits_value(w.value);
      if (!l.words[0].empty()) v = word_value(l, w.value);
      if (v < l.low || v > l.high) refuse_value(w.typed, l.range);
      l.set(s, v);
      continue;
    }
    // A classic option string: each letter and its digits, checked one by one.
    for (const char* scan = w.typed.c_str() + 1; *scan;) {
      const char* start = scan;
      const char letter = dos_upper(*scan++);
      if (letter == '-') continue;
      const char* digits = scan;
      while (is_digit(*scan)) ++scan;
      const int v = digits == scan
                        ? 0
                        : digits_value(std::string_view(digits, static_cast<std::size_t>(scan - digits)));
      const std::string typed = "-" + std::string(start, static_cast<std::size_t>(scan - start));
      if (find_option_letter(letter) == nullptr) modern_usage_error(typed + ": no such option letter");
      for (const LetterRange& r : kLetterRanges) {
        if (r.letter == letter && (v < r.low || v > r.high)) refuse_value(typed, r.range);
      }
      set_letter(s, letter, v);
    }
  }
}

std::int16_t decimal_value(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  unsigned acc = 0;  // wraps harmlessly: only the low 16 bits count
  for (; is_digit(*text); ++text) acc = acc * 10u + static_cast<unsigned>(*text - '0');
  if (negative) acc = 0u - acc;
  // Keeps the low 16 bits as a signed number: "70000" gives 4464 and "40000" gives -25536.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(acc & 0xFFFFu));
}

void print_help(std::FILE* stream) {
  const std::string text = msg::help_text();
  std::fwrite(text.data(), 1, text.size(), stream);
}

void usage_error() { fatal(kExitUsage, msg::help_text()); }

const OptionLetter* find_option_letter(char letter) {
  for (const OptionLetter& o : kOptionLetters) {
    if (o.letter == dos_upper(letter)) return &o;
  }
  return nullptr;
}

std::string parse_options(const std::vector<const char*>& options, Settings& s) {
  for (const char* arg : options) {
    const char* scan = arg + 1;
    while (*scan) {
      const std::int16_t v = decimal_value(scan + 1);
      const char letter = *scan++;
      if (letter == '-') continue;  // a separator between letters
      const OptionLetter* o = find_option_letter(letter);
      if (o == nullptr) {
        std::string upper(arg);
        for (char& c : upper) c = dos_upper(c);
        fatal(kExitUsage, msg::unknown_flag_message(upper));
      }
      s.*(o->setting) = v;
      while (is_digit(*scan)) ++scan;
    }
  }
  bool replaced = false;
  replaced |= keep_in_range(s.indent_size, 1, 8, 4);
  replaced |= keep_in_range(s.comment_column, 0, 72, 41);
  replaced |= keep_in_range(s.brace_style, 0, 1, 1);
  replaced |= keep_in_range(s.confirm_overwrite, 0, 1, 1);
  replaced |= keep_in_range(s.action_same_line, 0, 1, 1);
  if (!replaced) return std::string();
  return std::string(msg::kInvalidSwitch) + msg::help_text();
}

}  // namespace braxo
