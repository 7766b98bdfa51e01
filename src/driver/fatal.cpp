/*
 * Puts names, line numbers and system reasons into the fixed message wording, and throws the Fatal
 * that carries a message. The builders only return strings and print nothing.
 */
#include "driver/fatal.h"

#include <utility>

namespace braxo {

void fatal(int status, std::string message) { throw Fatal{status, std::move(message)}; }

std::string rename_failed_message(std::string_view work_name, std::string_view out_name) {
  // Unlike the other texts built here, this one ends without a line feed.
  std::string m = "\nRename of \"";
  m.append(work_name).append("\" to \"").append(out_name).append("\" failed!");
  return m;
}

std::string limit_message(std::string_view what, long line) {
  std::string m = "\n";
  m.append(what).append(" at input line ").append(std::to_string(line)).append(". Cannot continue!\n");
  return m;
}

std::string name_too_long_message(std::string_view name) {
  // The 64 is part of the text and does not follow a changed limit.
  std::string m = "\nFile name too long (more than 64 characters): ";
  m.append(name).append(". Cannot continue!\n");
  return m;
}

std::string no_answer_message(std::string_view name) {
  std::string m = "\nNo answer for ";
  m.append(name).append(": standard input has ended. Cannot continue!\n");
  return m;
}

std::string read_failed_message(std::string_view name, std::string_view reason) {
  std::string m = "\nUnable to read ";
  m.append(name).append(": ").append(reason).append(". Cannot continue!\n");
  return m;
}

std::string write_failed_message(std::string_view name, std::string_view reason) {
  std::string m = "\nUnable to write ";
  m.append(name).append(": ").append(reason).append(". Cannot continue!\n");
  return m;
}

}  // namespace braxo
