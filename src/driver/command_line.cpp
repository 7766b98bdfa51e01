#include "driver/command_line.h"

#include <cstring>
#include <string_view>

#include "base/chars.h"
#include "base/fatal.h"
#include "driver/messages.h"
#include "driver/options.h"
#include "io/dos_path.h"
#include "io/os.h"

namespace braxo {

namespace {

using chars::is_digit;

// A DOS name: upper-cased, as DOS has it.
FileName dos_name(const char* arg) {
  FileName n{arg, arg, false};
  for (char& c : n.text) c = dos_upper(c);
  return n;
}

}  // namespace

bool is_option_string(const char* arg) {
  if (arg[0] != '-' && arg[0] != '/') return false;
  for (const char* p = arg + 1; *p;) {
    const char letter = *p++;
    // A '-' between letters is skipped, and a lone "-" or "/" passes as an option string with no
    // letters.
    if (letter == '-') continue;
    if (find_option_letter(letter) == nullptr) return false;
    while (is_digit(*p)) ++p;
  }
  return true;
}

namespace {

bool is_modern_mode(std::string_view word) {
  return word == "--check" || word == "--in-place" || word == "--diff" || word == "--settle" ||
         word == "--print-config";
}

// A long option that only the modern modes take: a setting of the settled form's, or one of
// --lines, --config, --no-config and --verbose. Given without a mode it means --settle. The
// classic command line took none of them (each was an unknown flag).
bool implies_settle(std::string_view word) {
  if (!word.starts_with("--")) return false;
  const std::string_view name =
      word.substr(2, word.find('=') == std::string_view::npos ? word.npos : word.find('=') - 2);
  // --spaces has always been taken by the classic run too.
  return (find_long_setting(std::string(name)) != nullptr && name != "spaces") || name == "lines" ||
         name == "config" || name == "no-config" || name == "verbose";
}

// An argument beginning with "--" that is no long option of braxo's: the classic command line
// never took one, so it is always this one-line usage error, with the nearest name.
[[noreturn]] void unknown_long_option(std::string_view word) {
  const std::string_view typed = word.substr(0, word.find('='));
  const std::string_view near = nearest_long_option(typed.substr(2));
  std::string what = "unknown option " + std::string(typed);
  if (!near.empty()) what += " (did you mean --" + std::string(near) + "?)";
  modern_usage_error(what);
}

// A name: a host path as typed, or a DOS name.
FileName name_as_typed(char* arg) { return arg[0] == '/' ? FileName{arg, arg, true} : dos_name(arg); }

// A name in a modern command line: where it names a folder, or a file with an extension, as
// typed, it is that one, also where a name of other case stands beside it; the others are found
// as DOS finds them (ignoring case, with .SLT added).
FileName modern_name(char* arg) {
  if (!os::kNamesIgnoreCase) {
    const os::PathKind kind = os::path_kind(arg);
    const std::string_view last = base_name(arg);
    if (kind == os::PathKind::kFolder || kind == os::PathKind::kLinkToFolder ||
        (kind == os::PathKind::kFile && last.find('.') != std::string_view::npos))
      return FileName{arg, arg, true};
  }
  return name_as_typed(arg);
}

// A long option of a modern command line that sets a setting, its value taken from "=VALUE" or
// from the next argument; anything else that begins with "--" ends the run.
OptionWord long_setting(std::string_view word, int& a, int argc, char** argv) {
  const std::size_t equals = word.find('=');
  const std::string name(
      word.substr(2, equals == std::string_view::npos ? std::string_view::npos : equals - 2));
  const LongSetting* l = find_long_setting(name);
  if (l == nullptr) unknown_long_option(word);
  OptionWord w{std::string(word), name, std::string()};
  if (l->flag) {
    if (equals != std::string_view::npos) modern_usage_error("--" + name + " takes no value");
    return w;
  }
  if (equals != std::string_view::npos) {
    w.value = std::string(word.substr(equals + 1));
  } else if (a + 1 < argc) {
    w.value = argv[++a];
    w.typed += "=" + w.value;
  } else {
    modern_usage_error("--" + name + " needs a value");
  }
  return w;
}

}  // namespace

CommandLine read_command_line(int argc, char** argv) {
  CommandLine cl;
  bool& modern = cl.modern;
  bool implied = false;
  for (int a = 1; a < argc && std::string_view(argv[a]) != "--"; ++a) {
    modern |= is_modern_mode(argv[a]);
    implied |= implies_settle(argv[a]);
  }
  if (implied && !modern) cl.settle = modern = true;
  bool names_only = false;
  for (int a = 1; a < argc; ++a) {
    char* arg = argv[a];
    const std::string_view word(arg);
    if (names_only) {
      cl.names.push_back(name_as_typed(arg));
      continue;
    }
    if (word == "--") {
      names_only = true;
    } else if (word == "--help") {
      if (cl.mode == Mode::kClassic) cl.mode = Mode::kHelp;
    } else if (word == "--version") {
      if (cl.mode == Mode::kClassic) cl.mode = Mode::kVersion;
    } else if (word == "--quiet") {
      cl.quiet = true;
    } else if (word == "--settle") {
      cl.settle = true;
    } else if (word == "--spaces") {
      cl.spaces = true;
    } else if (word.starts_with("--stdin-name=")) {
      cl.stdin_name = std::string(word.substr(13));
    } else if (word == "--stdin-name" && a + 1 < argc) {
      cl.stdin_name = argv[++a];
    } else if (word == "--stdin-name") {
      modern_usage_error("--stdin-name needs a value: the name standard input goes by");
    } else if (modern && word == "--verbose") {
      cl.verbose = true;
    } else if (modern && (word == "--lines" || word.starts_with("--lines="))) {
      std::string_view value;
      if (word == "--lines") {
        if (a + 1 >= argc) modern_usage_error("--lines needs a value: A:B, the source lines A to B");
        value = argv[++a];
      } else {
        value = word.substr(8);
      }
      LineRange r{};
      if (!parse_line_range(value, r))
        modern_usage_error("--lines " + std::string(value) +
                           ": a range is A:B, the source lines A to B (1 <= A <= B)");
      cl.lines.push_back(r);
    } else if (modern && word == "--no-config") {
      cl.no_config = true;
    } else if (modern && word.starts_with("--config=")) {
      cl.config = std::string(word.substr(9));
    } else if (modern && word == "--config") {
      if (a + 1 >= argc) modern_usage_error("--config needs a value: the configuration file to read");
      cl.config = argv[++a];
    } else if (word == "--print-config") {
      if (cl.mode == Mode::kClassic) cl.mode = Mode::kPrintConfig;
    } else if (word == "--check" || word == "--in-place" || word == "--diff") {
      if (cl.mode == Mode::kClassic) {
        cl.mode = word == "--check" ? Mode::kCheck : word == "--diff" ? Mode::kDiff : Mode::kInPlace;
      }
      cl.settle = true;
    } else if (modern && word == "-") {
      cl.names.push_back(FileName{arg, arg, false});  // standard input
    } else if (modern) {
      if (word.starts_with("--")) {
        cl.modern_options.push_back(long_setting(word, a, argc, argv));
      } else if (is_option_string(arg)) {
        cl.modern_options.push_back(OptionWord{arg, std::string(), std::string()});
      } else {
        cl.names.push_back(modern_name(arg));
      }
    } else if (word.starts_with("--")) {
      unknown_long_option(word);
    } else if (os::kSlashPathsAreHostPaths && arg[0] == '/' && std::strchr(arg + 1, '/') != nullptr &&
               !is_option_string(arg)) {
      // A host path such as /home/me/login.slt: kept as typed.
      cl.names.push_back(FileName{arg, arg, true});
    } else if (arg[0] == '-' || arg[0] == '/') {
      cl.options.push_back(arg);
    } else {
      cl.names.push_back(dos_name(arg));
    }
  }
  return cl;
}

Invocation read_invocation(int argc, char** argv) {
  Invocation v;
  if (argc > 1 && argv[1][0] == '?') {
    v.answered = true;
    v.text = msg::help_text();
    v.status = kExitFatal;  // as ever
    return v;
  }
  v.cl = read_command_line(argc, argv);
  if (v.cl.mode == Mode::kHelp || v.cl.mode == Mode::kVersion) {
    v.answered = true;
    v.text = v.cl.mode == Mode::kHelp
                 ? std::string(msg::kModernUsage) + msg::long_options_help() + msg::help_text()
                 : msg::version_text();
    return v;
  }
  if (v.cl.modern) {
    parse_modern_options(v.cl.modern_options, v.settings);  // refused at once, whatever the files
  } else {
    v.messages = parse_options(v.cl.options, v.settings);
  }
  v.settings.spaces = v.cl.spaces;
  return v;
}

}  // namespace braxo
