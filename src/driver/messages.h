// Every text the driver writes: the banner, the help text, its messages and the header line.
#pragma once

#include <string>
#include <string_view>

#include "pipeline/failure.h"

namespace braxo::msg {

inline constexpr std::string_view kBanner =
    "\nBRAXO.EXE -- a TELIX SALT-code beautifier vers 1.0. -- Aug 10 1988 --\n"
    "          Author: BRAXO contributors\n"
    "          BRAXO ? for help\n";
inline constexpr std::string_view kInvalidSwitch =
    "\nAn invalid switch parameter was set to default value\a\n\n";
inline constexpr std::string_view kNoNameMemory = "\nInsufficient memory available, Cannot continue!\n";
inline constexpr std::string_view kOpenModeInvalid = "Openfile option invalid\n";

// The help text, 19 lines.
std::string help_text();
// "\nARG :- Unknown flag" and the help text.
std::string unknown_flag_message(std::string_view arg);
// "\nUnable to open NAME. Try BRAXO ?\n"
std::string open_failed_message(std::string_view name);
// "\nFile NAME exists! Overwrite? (y/n) "
std::string overwrite_question(std::string_view name);
// "\nUnable to open workfile :NAME, Aborting execution\n"
std::string work_failed_message(std::string_view name);
// "\nRename of "W" to "O" failed!"
std::string rename_failed_message(std::string_view work_name, std::string_view out_name);
// A name longer than a DOS name may be.
std::string name_too_long_message(std::string_view name);
// Standard input ended while an overwrite question waited for its answer.
std::string no_answer_message(std::string_view name);

// What --help adds after the classic help text.
// --help, before the long options: the modern usage.
inline constexpr std::string_view kModernUsage =
    "braxo re-indents and re-spaces SALT scripts (Telix). Its modern modes write the settled form:\n"
    "the classic rules with no blank left at a line end, applied until nothing changes, and only\n"
    "when it is the same script (its tokens are checked).\n"
    "\n"
    "  braxo --in-place FILE|FOLDER...   replace each file by its settled form\n"
    "  braxo --check FILE|FOLDER...      write nothing; status 1 and each file named that would change\n"
    "  braxo --diff FILE|FOLDER...       a unified diff of each file against its settled form\n"
    "  braxo --settle [FILE|-]           the settled form to standard output (so does a setting alone:\n"
    "                                    braxo --indent=2 FILE)\n"
    "  braxo --lsp                       a language server for editors (Neovim, Emacs, Helix, Kate, ...)\n"
    "\n"
    "Settings come from braxo.toml (or .braxo.toml) in the script's folder or the nearest one above,\n"
    "with the long names below as keys (indent = 2), then from the command line.\n";
// --help, after the modern usage: every long option, the settings' lines from their table.
std::string long_options_help();
// "braxo VERSION" and what it is.
std::string version_text();
// The version alone: "1.1".
std::string_view version_number();
// --check: "NAME: not formatted"
std::string not_formatted_message(std::string_view name);
// --in-place, a file it changed: "NAME: formatted"
std::string formatted_message(std::string_view name);
// --in-place at the end: "2 files formatted, 5 already settled, 1 refused" (the last two when
// there are any)
std::string in_place_summary(int formatted, int settled, int refused);
// A classic run that failed keeps its work file: "braxo: the partial output is in W; O is unchanged"
std::string partial_output_message(std::string_view work_name, std::string_view out_name);
// A work file that holds the whole formatted text stays: "braxo: the formatted text stays in W"
std::string work_kept_message(std::string_view work_name);

}  // namespace braxo::msg

namespace braxo {
// Writes the text to standard error as it stands.
void write_err(std::string_view text);
}  // namespace braxo
