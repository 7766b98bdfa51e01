// Where the text comes from and where it goes: source, output and work files.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "format/settings.h"
#include "io/dos_stream.h"
#include "io/os.h"
#include "pipeline/token_check.h"

namespace braxo {

constexpr std::size_t kMaxNameLength = 64;

// Removes blanks (codes 0 to 32 and 128 to 255) from the end when mode >= 0 and from the
// start when mode <= 0, in place. Returns text.
char* trim(char* text, int mode);

// A file named on the command line.
struct FileName {
  std::string text;   // as used: a DOS name upper-cased, a host path as typed
  std::string typed;  // as the user typed it, for messages that say where
  bool host = false;  // a host path (it begins with '/'): no upper-casing, no 64-character limit
  // Met in a folder walk and not to be read: why (the walk names it and goes on).
  std::string problem = {};
};

// How a run treats its files: one value, set when the run's files are made.
struct FilePolicy {
  // The output is the settled form, written after all its passes and checked by them;
  // standard input is kept in a temporary file, for that check to read again.
  bool settling = false;
  // The source must be a regular file (it is read more than once and must not block).
  bool regular_only = false;
  // A modern mode's work file: a name of its own, removed on a signal or a failure.
  bool cleans_up = false;
  bool refuses_read_only = false;  // a file no one may write is not replaced
  // An output file that is a symbolic link: the file it leads to is replaced, and the link
  // stays (the work file stands beside that file).
  bool follows_links = false;
  // An output that already holds the text written stays untouched (its time too), and the
  // work file goes; where none can be made, only a file that would change is refused.
  bool keeps_unchanged = false;
  // Messages about a file name it as the user typed it, and what was looked for.
  bool typed_names = false;

  static FilePolicy classic() { return {}; }
  // --settle: to standard output, or to a named output through a work file of its own.
  static FilePolicy settled() { return {.settling = true, .typed_names = true}; }
  // --check and --diff: a source read more than once, nothing replaced.
  static FilePolicy reading() { return {.regular_only = true, .cleans_up = true, .typed_names = true}; }
  static FilePolicy in_place() {
    return {.settling = true,
            .regular_only = true,
            .cleans_up = true,
            .refuses_read_only = true,
            .follows_links = true,
            .keeps_unchanged = true,
            .typed_names = true};
  }
};

class Files {
 public:
  explicit Files(FilePolicy policy = FilePolicy::classic()) : policy_(policy) {}
  // Lets go of a source that a failed run left open.
  ~Files();
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;

  // Attaches the input and output streams to the files named (source, then output; standard
  // input and output when there are none), asks the overwrite questions and writes the header
  // line. Running out of memory for the names ends the run with status 4.
  void open_files(const std::vector<FileName>& names, const Settings& s, DosReader& in, DosWriter& out);
  // Attaches the input stream to the named source alone; the header is the caller's.
  void open_source(const FileName& name, const Settings& s, DosReader& in);
  // The same for standard input ("-"): it is copied first to a temporary file that has no name
  // (it is read more than once), which source_file() then gives; `name` is for messages.
  void open_standard_input(const Settings& s, DosReader& in, std::string name);
  // The source as it was opened.
  os::File source_file() const { return in_fd; }
  // The file a refused settled form leaves unchanged, for its message: the output, else the
  // source; none for standard input.
  std::string unchanged_name() const;
  // Closes the streams and has the work file replace the output file, once the tokens of what
  // was written are found to be those of the source.
  void finish(DosWriter& out);
  // False when the output already held the text written (FilePolicy::keeps_unchanged).
  bool changed() const { return changed_; }
  // The settled form's header name, for settle to write (open_files writes no header then).
  const std::string& settled_header() const { return settled_header_; }
  // After a failure in a modern mode: the partial work file goes (out lets go of it first),
  // unless it holds the whole text and only its rename failed. Returns the work file's name
  // when it stays, else an empty string.
  std::string abandon(DosWriter& out);
  // After a failure in a classic run: the work file that stays, as it always has (empty when
  // there is none), and whether it holds the whole text (only its rename failed).
  std::string kept_work() const;
  bool work_is_whole() const { return rename_tried; }
  const std::string& output_name() const { return out_name; }

  // What the header calls standard input.
  void stdin_named(std::string name) { stdin_name_ = std::move(name); }

  os::File open_file(int mode);
  const std::string& source_name() const { return in_name; }  // with its extension
  const std::string& source_path() const { return in_path; }

 private:
  void open_named(const std::vector<FileName>& names, DosReader& in, DosWriter& out);
  void name_source(const FileName& name);
  void ask_overwrite(const std::string& name);
  bool read_answer(char* answer);
  void discard_typed_ahead();
  void replace_output();
  void check_same_script();
  os::File copy_standard_input();
  void refuse_work_over_source() const;
  os::File cannot_replace(Fatal why);
  os::File create_classic_work();
  os::File create_unique_work();
  void forget_work();

  FilePolicy policy_;
  Settings settings_;
  std::string in_name, out_name, work_name;  // DOS names upper-cased, or host paths as typed
  std::string in_path, out_path, work_path;  // the host paths they resolve to
  bool have_in = false;
  bool have_out = false;
  bool work_made = false;     // the work file was created...
  bool rename_tried = false;  // ...and holds the whole text: only its rename was left
  bool host_names = false;    // the names are host paths
  os::File in_fd = os::standard_input();
  bool answer_line_open = false;       // a long answer's rest is still waiting on standard input
  std::unique_ptr<TokenCheck> check_;  // with an output file: the tokens read and written
  std::string stdin_name_;
  os::File stdin_copy_ = os::kNoFile;               // standard input kept in a temporary file
  std::unique_ptr<FileComparison> unchanged_only_;  // no work file: the output compared instead
  Fatal cannot_replace_{kExitFatal, {}, {}, 0};     // why the output could not be replaced
  std::string in_typed_;                            // the source as the user typed it
  os::Identity source_identity_;                    // the source as it was opened
  os::Identity expected_output_;                    // what stands at the output's name until it is replaced
  bool removed_on_signal_ = false;                  // work_path is registered for removal on a signal
  std::string settled_header_;
  bool changed_ = true;
};

// The names with each folder among them replaced by the .slt files under it (the extension in
// any case), sorted; hidden folders are passed over and a link to a folder is not followed.
// What cannot be looked at comes among them with its problem.
std::vector<FileName> with_folders_walked(const std::vector<FileName>& names);

// Whether `name` matches `pattern`, where '*' stands for any run of characters and '?' for any
// one, and letters match in either case.
bool matches_wildcard(std::string_view pattern, std::string_view name);
// The names with each one whose last part holds '*' or '?' replaced by the files of its folder
// that match it, sorted; one that matches nothing stays as it is (and is reported missing), as
// where a shell expands them. For Windows, whose shell leaves them to the program.
std::vector<FileName> with_wildcards_expanded(const std::vector<FileName>& names);

}  // namespace braxo
