#include "driver/options.h"

#include <string>

#include "base/chars.h"
#include "base/fatal.h"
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

}  // namespace

std::int16_t decimal_value(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  unsigned acc = 0;  // wraps harmlessly: only the low 16 bits count
  for (; is_digit(*text); ++text) acc = acc * 10u + static_cast<unsigned>(*text - '0');
  if (negative) acc = 0u - acc;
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
