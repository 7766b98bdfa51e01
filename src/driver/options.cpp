#include "driver/options.h"

#include "driver/fatal.h"

namespace braxo {

namespace {

constexpr const char* help_lines[] = {
    "Telix-source code beautifier (BRAXO.EXE). Command format is:\n",
    "\tBRAXO [-Bn][-Cnn][-Hn][-In][-Pn][-Rn] source[.slt] newfile[.slt]",
    "\tBRAXO [-Bn][-Cnn][-Hn][-In][-Pn][-Rn] <infile >outfile",
    "\tBRAXO [-Bn][-Cnn][-Hn][-In][-Pn][-Rn] source[.slt] >outfile",
    "\t[ ] refer to optional parameters that affect formatting.\n",
    "When the source file extension is omitted, a \".SLT\" is appended.",
    "When newfile[.SLT] is omitted, output is to STDOUT. Similarly, if no",
    "file is specified, input is from STDIN and output is to STDOUT.\n",
    "-Bn\tB0 \"if, while, for\" action statements on lines after closing ')'.",
    "-Cnn\tdefines the column to the right of statements where comments",
    "\tshould begin.  -Cnn, if specified, must respect  0< nn <73.",
    "-Hn\tcontrols insertion of program comment as header and trailer lines.",
    "-In\tis indentation for each nesting level. Indent value be  0< n <9.",
    "-Pn\tcontrols style of brace alignment. -P0 means it is not wanted!",
    "-Rn\tcontrols overwriting of output file. -R1 prompts for permission.\n",
    "For example: Indent by 2s, output to printer: BRAXO >PRN -I2C33P0\n",
    "Warning...Do not allow \">newfile.SLT\" to be same as INPUT file name",
    "\tas distruction of input source file by output file will occur.\n",
    "\tDefaults: -b1 -i4 -c41 -h0-p1-r1      BRAXO contributors. Aug 10 1988.",
    nullptr,
};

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

std::string help_text() {
  std::string text;
  for (const char* const* line = help_lines; *line; ++line) text.append(*line).append("\n");
  return text;
}

void print_help(std::FILE* stream) {
  const std::string text = help_text();
  std::fwrite(text.data(), 1, text.size(), stream);
}

void usage_error() { fatal(kExitUsage, help_text()); }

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
        default: {
          std::string m = "\n";
          m.append(arg).append(msg::kUnknownFlag).append(help_text());
          fatal(kExitUsage, std::move(m));
        }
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
  --s.comment_column;
  return static_cast<std::int16_t>(count);
}

}  // namespace braxo
