#include "driver/options.h"

#include "base/fatal.h"
#include "driver/messages.h"

namespace braxo {

namespace {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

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

std::int16_t parse_options(int argc, char** argv, Settings& s, std::FILE* err) {
  int count = argc;
  for (int a = 1; a < argc; ++a) {
    char* arg = argv[a];
    for (char* p = arg; *p; ++p) {
      if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    }
    if (arg[0] != '-' && arg[0] != '/') continue;
    --count;
    const char* scan = arg + 1;
    while (*scan) {
      const std::int16_t v = decimal_value(scan + 1);
      const char letter = *scan++;
      switch (letter) {
        case 'B': s.action_same_line = v; break;
        case 'C': s.comment_column = v; break;
        case 'H': s.header_trailer = v; break;
        case 'I': s.indent_size = v; break;
        case 'P': s.brace_style = v; break;
        case 'R': s.confirm_overwrite = v; break;
        case '-': continue;  // a separator between letters
        default: fatal(kExitUsage, msg::unknown_flag_message(arg));
      }
      while (is_digit(*scan)) ++scan;
    }
  }
  bool replaced = false;
  replaced |= keep_in_range(s.indent_size, 1, 8, 4);
  replaced |= keep_in_range(s.comment_column, 0, 72, 41);
  replaced |= keep_in_range(s.brace_style, 0, 1, 1);
  replaced |= keep_in_range(s.confirm_overwrite, 0, 1, 1);
  replaced |= keep_in_range(s.action_same_line, 0, 1, 1);
  if (replaced) {
    std::fwrite(msg::kInvalidSwitch.data(), 1, msg::kInvalidSwitch.size(), err);
    print_help(err);
  }
  return static_cast<std::int16_t>(count);
}

}  // namespace braxo
