/*
 * Builds the driver's texts and returns them as strings, leaving it to the caller where they go;
 * write_err alone writes anything. Messages with a name in them are pieced together by join, from
 * fixed text and the caller's words. The classic help comes from a fixed list of lines, while the
 * long options' help sets rows made from the settings table between two fixed blocks. Nothing is
 * kept between calls.
 */
#include "driver/messages.h"

#include <algorithm>
#include <cstdio>

#include "settings/table.h"

namespace braxo::msg {

namespace {

// help_text ends each entry with a newline, so an entry that already ends in one leaves an empty
// line after it. That is how the blocks of the help are set apart.
constexpr std::string_view help_lines[] = {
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
};

// The pieces one after the other.
std::string join(std::initializer_list<std::string_view> parts) {
  // The views are read only during the call, so a caller may pass a temporary string: it lives
  // until the caller's whole return expression is done.
  std::string m;
  for (const std::string_view p : parts) m.append(p);
  return m;
}

}  // namespace

std::string help_text() {
  std::string text;
  for (const std::string_view line : help_lines) text.append(line).append("\n");
  return text;
}

// parse_options passes the whole option string in upper case, not just the letter it stopped at:
// -i2x is reported as "-I2X".
std::string unknown_flag_message(std::string_view arg) {
  return join({"\n", arg, " :- Unknown flag", help_text()});
}

std::string open_failed_message(std::string_view name) {
  return join({"\nUnable to open ", name, ". Try BRAXO ?\n"});
}

// Ends in a blank and no newline, so that the answer is typed on the question's own line.
std::string overwrite_question(std::string_view name) {
  return join({"\nFile ", name, " exists! Overwrite? (y/n) "});
}

std::string work_failed_message(std::string_view name) {
  return join({"\nUnable to open workfile :", name, ", Aborting execution\n"});
}

std::string rename_failed_message(std::string_view work_name, std::string_view out_name) {
  return join({"\nRename of \"", work_name, "\" to \"", out_name, "\" failed!"});
}

// The 64 is part of the text and does not follow kMaxNameLength: a change to that limit has to be
// made here too.
std::string name_too_long_message(std::string_view name) {
  return join({"\nFile name too long (more than 64 characters): ", name, ". Cannot continue!\n"});
}

std::string no_answer_message(std::string_view name) {
  return join({"\nNo answer for ", name, ": standard input has ended. Cannot continue!\n"});
}

std::string version_text() {
  return join(
      {"braxo ", BRAXO_VERSION,
       "\nA beautifier for SALT scripts, the script language of the Telix communications program.\n"});
}

std::string_view version_number() { return BRAXO_VERSION; }

// Begins with the name, not with a newline as the classic messages do, so several of these in a
// row give one line for each file.
std::string not_formatted_message(std::string_view name) { return join({name, ": not formatted\n"}); }

std::string formatted_message(std::string_view name) { return join({name, ": formatted\n"}); }

// The first count is shown even when it is 0, the other two only above 0. For example, 1, 0 and 2
// give "1 file formatted, 2 refused", and 0, 3 and 0 give "0 files formatted, 3 already settled".
std::string in_place_summary(int formatted, int settled, int refused) {
  std::string s = std::to_string(formatted) + (formatted == 1 ? " file" : " files") + " formatted";
  if (settled > 0) s += ", " + std::to_string(settled) + " already settled";
  if (refused > 0) s += ", " + std::to_string(refused) + " refused";
  return s + "\n";
}

std::string partial_output_message(std::string_view work_name, std::string_view out_name) {
  return join({"braxo: the partial output is in ", work_name, "; ", out_name, " is unchanged\n"});
}

// Matches the state Files::work_is_whole() reports, where just the rename is left to do;
// partial_output_message is the wording for a text cut short.
std::string work_kept_message(std::string_view work_name) {
  return join({"braxo: the formatted text stays in ", work_name, "\n"});
}

namespace {
constexpr std::string_view kLongOptionsBefore =
    "\nLong options, beside the classic ones:\n"
    "  --help            this text, on standard output\n"
    "  --version         the version of braxo\n"
    "  --quiet           no banner on standard error\n"
    "  --verbose         the banner in the modern modes too, which show none otherwise\n"
    "  --settle          write the settled form: no blank at a line end, and formatting it\n"
    "                    again changes nothing\n"
    "  --check FILE...   write nothing; exit 1 and name each file whose settled form differs\n"
    "  --in-place FILE...  replace each file by its settled form, through its own work file\n"
    "  --diff FILE...    a unified diff of each file against its settled form\n";
// Its last lines announce the classic command line, so the classic help text has to come right
// after this block.
constexpr std::string_view kLongOptionsAfter =
    "  --lines=A:B       only the lines that come from source lines A to B are formatted\n"
    "                    (repeatable; every other line stays as it is)\n"
    "  --stdin-name NAME  standard input's name in messages and the header\n"
    "  --config FILE     the configuration file for every script, instead of the braxo.toml\n"
    "                    found from its folder upward; --no-config reads none\n"
    "  --print-config FILE  the settings FILE would get, and where each comes from\n"
    "  --lsp             serve the Language Server Protocol on standard input and output:\n"
    "                    the settled form on an editor's request, refusals as diagnostics\n"
    "  --                every later argument is a file name\n"
    "A folder given to --check, --in-place or --diff stands for the .slt files under it.\n"
    "With --settle, --check, --in-place and --diff, options may stand anywhere, a long one\n"
    "takes its value after = or as the next argument, and a value out of range is refused.\n"
    "\n"
    "The classic command line, which writes the classic bytes (BRAXO ? shows this part alone):\n"
    "\n";
}  // namespace

std::string long_options_help() {
  std::string text(kLongOptionsBefore);
  for (const LongSetting& l : long_settings()) {
    std::string usage = "  --" + std::string(l.name);
    // A flag takes no value; for the others, an empty first word marks a setting that takes a
    // number.
    if (!l.flag) usage += l.words[0].empty() ? "=N" : "=WORD";
    // Help starts at column 20, or two blanks after a longer usage: "  --indent=N" has 12
    // characters and is padded to 20, while a usage of 19 grows to 21.
    usage.resize(std::max<std::size_t>(usage.size() + 2, 20), ' ');
    std::string_view help = l.help;
    // Each newline in the help ends a row, and remove_prefix steps past it, so the next search
    // starts on the following piece.
    for (std::size_t cut; (cut = help.find('\n')) != std::string_view::npos; help.remove_prefix(cut + 1)) {
      text.append(usage).append(help.substr(0, cut)).append("\n");
      // Later rows carry 20 blanks in place of the usage, which lines them up under the first.
      usage.assign(20, ' ');
    }
    // The loop stops at the last piece without writing it; a help with no newline is written here
    // whole, beside its usage.
    text.append(usage).append(help).append("\n");
  }
  return text.append(kLongOptionsAfter);
}

}  // namespace braxo::msg

namespace braxo {
// Goes by the view's length, since a string_view need not end in a zero byte.
void write_err(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); }

}  // namespace braxo
