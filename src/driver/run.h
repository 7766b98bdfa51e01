// One run of the program, from its command line to its exit status.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "driver/command_line.h"
#include "driver/files.h"
#include "format/formatter.h"
#include "format/settings.h"
#include "settings/config.h"

namespace braxo {

class Run {
 public:
  // Runs the whole program. Returns the exit status of a run that ends normally (0, 4 after a
  // help request, the status of --check, --in-place or --diff); every other ending leaves as
  // Fatal.
  int execute(int argc, char** argv);
  // After a Fatal: hands what was already written to the output (in a classic run), ignoring
  // further failures, writes the message and the line that says where it happened, and
  // returns the status.
  int fail(const Fatal& f);
  // The whole program as an entry runs it: execute, and every way it can end turned into a
  // status with its message (running out of memory and any other exception included).
  int main(int argc, char** argv);

 private:
  int format_one(const std::vector<FileName>& names);
  int print_config(const std::vector<FileName>& names);
  std::string config_for(const FileName& name) const;
  Settings settings_for(const FileName& name);
  void settle_into(DosWriter& dest, const std::string& header_name);
  void refuse_lines_with_header(const Settings& s) const;
  void open_standard_input();
  int check(const std::vector<FileName>& files);
  int in_place(const std::vector<FileName>& files);
  int diff(const std::vector<FileName>& files);
  void new_run(const Settings& s, FilePolicy policy);
  template <typename One>
  int each_file(const std::vector<FileName>& files, One one);
  void report(const Fatal& f);
  void banner() const;

  Settings settings_;
  const CommandLine* cl_ = nullptr;  // while execute runs
  ConfigCache configs_;
  bool quiet_ = false;
  bool summary_ = true;            // --in-place names what it changed and counts the files (not with --quiet)
  bool settle_ = false;            // the output is the settled form
  bool braxos_words_ = false;      // a failure is said in braxo's own lines alone (a modern mode)
  std::string label_ = "<stdin>";  // the source as the user named it, for messages
  std::string stdin_name_;         // --stdin-name
  bool line_ends_given_ = false;   // the file's settings set line-ends (braxo.toml or the command line)
  // One file's run: its files, its formatter (the first pass when settling) and, when
  // settling, the writer of the settled text.
  std::unique_ptr<Files> files_;
  std::unique_ptr<Formatter> formatter_;
  std::unique_ptr<DosWriter> dest_;
};

}  // namespace braxo
