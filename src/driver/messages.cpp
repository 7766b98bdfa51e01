#include "driver/messages.h"

#include <cstdio>

namespace braxo::msg {

namespace {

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

std::string unknown_flag_message(std::string_view arg) {
  return join({"\n", arg, " :- Unknown flag", help_text()});
}

std::string open_failed_message(std::string_view name) {
  return join({"\nUnable to open ", name, ". Try BRAXO ?\n"});
}

std::string overwrite_question(std::string_view name) {
  return join({"\nFile ", name, " exists! Overwrite? (y/n) "});
}

std::string work_failed_message(std::string_view name) {
  return join({"\nUnable to open workfile :", name, ", Aborting execution\n"});
}

std::string rename_failed_message(std::string_view work_name, std::string_view out_name) {
  return join({"\nRename of \"", work_name, "\" to \"", out_name, "\" failed!"});
}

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

std::string not_formatted_message(std::string_view name) { return join({name, ": not formatted\n"}); }

std::string formatted_message(std::string_view name) { return join({name, ": formatted\n"}); }

std::string in_place_summary(int formatted, int settled, int refused) {
  std::string s = std::to_string(formatted) + (formatted == 1 ? " file" : " files") + " formatted";
  if (settled > 0) s += ", " + std::to_string(settled) + " already settled";
  if (refused > 0) s += ", " + std::to_string(refused) + " refused";
  return s + "\n";
}

std::string partial_output_message(std::string_view work_name, std::string_view out_name) {
  return join({"braxo: the partial output is in ", work_name, "; ", out_name, " is unchanged\n"});
}

std::string work_kept_message(std::string_view work_name) {
  return join({"braxo: the formatted text stays in ", work_name, "\n"});
}

}  // namespace braxo::msg

namespace braxo {
void write_err(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); }
}  // namespace braxo
