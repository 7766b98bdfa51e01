#include "driver/run.h"

#include <cstdio>
#include <exception>
#include <map>
#include <new>
#include <vector>

#include "driver/command_line.h"
#include "driver/messages.h"
#include "driver/options.h"
#include "format/messages.h"
#include "io/dos_path.h"
#include "io/os.h"
#include "pipeline/diff.h"
#include "pipeline/failure.h"
#include "pipeline/format_text.h"
#include "pipeline/lines.h"
#include "pipeline/settle.h"
#include "pipeline/tokens.h"
#include "settings/config.h"

namespace braxo {

namespace {

// The whole file, as bytes; empty when it cannot be read (the formatter has read it already).
// Every byte of an open file, read at offsets from its start.
std::string file_bytes(os::File f) {
  std::string bytes;
  os::read_whole(f, bytes);
  return bytes;
}

// Standard input to its end, as bytes.
std::string standard_input_bytes() {
  std::string bytes;
  std::vector<unsigned char> block(64 * 1024);
  for (long got; (got = os::read(os::standard_input(), block.data(), block.size())) != 0;) {
    if (got < 0)
      fatal(kExitFatal, std::string(), "standard input cannot be read: " + os::last_error(), kOwnLine);
    bytes.append(reinterpret_cast<const char*>(block.data()), static_cast<std::size_t>(got));
  }
  return bytes;
}

// A name that stands for standard input in the modern modes.
bool is_standard_input(const FileName& name) { return name.text == "-"; }

// Status 0 once everything written reached standard output; a failed write is no success.
int written_to_stdout(std::string_view what) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    fatal(kExitFatal, std::string(), std::string(what) + " cannot be written to standard output", kOwnLine);
  }
  return kExitOk;
}

}  // namespace

int Run::main(int argc, char** argv) {
  try {
    return execute(argc, argv);
  } catch (...) {
    return fail(as_fatal(std::current_exception()));
  }
}

int Run::execute(int argc, char** argv) {
  Invocation v = read_invocation(argc, argv);
  if (v.answered) {
    std::fwrite(v.text.data(), 1, v.text.size(), stdout);
    if (v.status != kExitOk) {  // "?", as ever: status 4
      std::fflush(stdout);
      return v.status;
    }
    return written_to_stdout(v.cl.mode == Mode::kHelp ? "the help text" : "the version");
  }
  CommandLine& cl = v.cl;
  settle_ = cl.settle;
  // A stream the modern modes may use that was closed would be taken by the first file
  // opened: a work file would then be written as standard output, say.
  if (cl.modern) {
    const int closed = os::closed_standard_stream();
    if (closed >= 0) {
      static constexpr const char* kStreams[] = {"standard input", "standard output", "standard error"};
      fatal(kExitFatal, std::string(),
            std::string(kStreams[closed]) + " is closed; nothing was read or written", kOwnLine);
    }
  }
  cl_ = &cl;
  braxos_words_ = cl.modern && !cl.verbose;
  settings_ = v.settings;
  write_err(v.messages);
  quiet_ = !shows_banner(cl);
  summary_ = !cl.quiet;
  stdin_name_ = cl.stdin_name;
  if (!stdin_name_.empty()) label_ = stdin_name_;
  if (cl.mode == Mode::kPrintConfig) return print_config(cl.names);
  if (cl.mode != Mode::kClassic) {
    const std::vector<FileName> names =
        with_folders_walked(os::kShellExpandsWildcards ? cl.names : with_wildcards_expanded(cl.names));
    // A configuration file that is wrong, or settings that --lines cannot take, end the run
    // before any file is touched.
    for (const FileName& name : names) refuse_lines_with_header(settings_for(name));
    if (cl.names.empty()) {
      modern_usage_error(std::string(cl.mode == Mode::kCheck  ? "--check"
                                     : cl.mode == Mode::kDiff ? "--diff"
                                                              : "--in-place") +
                         " needs a file name" +
                         (cl.mode == Mode::kInPlace ? "" : ", or - for standard input"));
    }
    banner();
    if (cl.mode == Mode::kCheck) return check(names);
    if (cl.mode == Mode::kDiff) return diff(names);
    return in_place(names);
  }
  if (cl.names.size() > 2) {
    if (cl.modern) modern_usage_error("--settle takes a source and an output at the most");
    usage_error();
  }
  if (cl.modern) settings_ = settings_for(cl.names.empty() ? FileName{"-", "-", false} : cl.names[0]);
  refuse_lines_with_header(settings_);
  return format_one(cl.names);
}

// A header and trailer have no source lines for --lines to keep or format: a usage error, said
// once for the whole command line.
void Run::refuse_lines_with_header(const Settings& s) const {
  if (!cl_->lines.empty() && s.header_trailer != 0)
    fatal(kExitUsage, std::string(), "--lines does not go with a header and trailer (-H1, header = true)",
          kOwnLine);
}

// The settled form into `dest`; with --lines, the settled form over the lines asked only, every
// other line as the source has it (worked out in memory), checked to keep the source's tokens.
void Run::settle_into(DosWriter& dest, const std::string& header_name) {
  if (cl_ == nullptr || cl_->lines.empty()) {
    settle(*formatter_, dest, ScriptBytes{.file = files_->source_file(), .text = {}}, header_name,
           files_->unchanged_name());
    return;
  }
  const os::File f = files_->source_file();
  const std::string source = f == os::standard_input() ? standard_input_bytes() : file_bytes(f);
  // The lines left as they are keep the file's line ends: the formatted ones take them too,
  // unless line-ends is set, so that no file ends up with line ends of two kinds.
  Settings s = formatter_->settings;
  if (!line_ends_given_) s.line_ends = Settings::LineEnds::kKeep;
  const TextResult r = format_text_lines(source, s, cl_->lines, label_);
  // Its messages are written as they stand: they are the lines the run would write.
  if (r.status != 0) fatal(r.status, r.messages);
  dest.write_as_is(r.output);
  dest.flush();
}

// The configuration a script takes: the one --config names, else the one found from its folder
// (standard input's: the folder of --stdin-name's name, else the current one); none in a
// classic command line or with --no-config.
std::string Run::config_for(const FileName& name) const {
  if (!cl_->modern || cl_->no_config) return std::string();
  if (!cl_->config.empty()) return cl_->config;
  if (name.text == "-") return find_config(stdin_name_.empty() ? std::string(".") : folder_of(stdin_name_));
  return find_config(folder_of(name.host ? name.text : host_path(name.text)));
}

// The settings for a script: the defaults, then its configuration, then the command line.
Settings Run::settings_for(const FileName& name) {
  if (!cl_->modern) return settings_;
  Settings s;
  const std::string path = config_for(name);
  line_ends_given_ = false;
  if (!path.empty()) {
    const Config& c = configs_.get(path);
    apply_config(c, s);
    for (const ConfigValue& v : c.values) line_ends_given_ = line_ends_given_ || v.key == "line-ends";
  }
  for (const OptionWord& w : cl_->modern_options)
    line_ends_given_ = line_ends_given_ || w.name == "line-ends";
  parse_modern_options(cl_->modern_options, s);
  s.spaces = s.spaces || cl_->spaces;
  return s;
}

// --print-config FILE: the settings FILE would be formatted with, each with where it came from.
int Run::print_config(const std::vector<FileName>& names) {
  if (names.size() != 1) modern_usage_error("--print-config needs one file name");
  const std::string path = config_for(names[0]);
  std::map<std::string, std::string> from;
  std::string text = "# configuration: " + (path.empty() ? std::string("none") : path) + "\n";
  if (!path.empty()) {
    for (const ConfigValue& v : configs_.get(path).values) from[v.key] = path + ":" + std::to_string(v.line);
  }
  for (const OptionWord& w : cl_->modern_options) {
    if (!w.name.empty()) {
      from[w.name] = "command line: " + w.typed;
      continue;
    }
    for (const char* p = w.typed.c_str() + 1; *p; ++p) {
      for (const LongSetting& l : long_settings()) {
        if (l.letter != 0 && l.letter == dos_upper(*p))
          from[std::string(l.name)] = "command line: " + w.typed;
      }
    }
  }
  if (cl_->spaces) from["spaces"] = "command line: --spaces";
  text += describe_settings(settings_for(names[0]), from);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return written_to_stdout("the settings");
}

void Run::new_run(const Settings& s, FilePolicy policy) {
  formatter_.reset();
  dest_.reset();
  files_.reset();
  try {
    files_ = std::make_unique<Files>(policy);
    formatter_ = std::make_unique<Formatter>(s);
    if (settle_) dest_ = std::make_unique<DosWriter>();
  } catch (const std::bad_alloc&) {
    // Written here and not carried by the Fatal: building its message would need memory too.
    write_err(msg::kNoMemory);
    fatal(kExitFatal, std::string());
  }
}

// Runs `one` on each file, going on after a failure (its message names the file); the worst
// status wins: what `one` returns (0 or 1), or 4 for a failure.
template <typename One>
int Run::each_file(const std::vector<FileName>& files, One one) {
  int status = kExitOk;
  for (const FileName& name : files) {
    label_ = name.typed;
    try {
      if (!name.problem.empty()) fatal(kExitFatal, std::string(), name.problem, kWholeText);
      if (one(name) != kExitOk && status == kExitOk) status = 1;
    } catch (...) {
      report(as_fatal(std::current_exception()));
      status = kExitFatal;
    }
  }
  return status;
}

void Run::banner() const {
  if (!quiet_) write_err(msg::kBanner);
}

int Run::format_one(const std::vector<FileName>& given) {
  // With --settle, "-" alone is standard input, as no name is; a named output needs a source
  // it can read again.
  std::vector<FileName> names = given;
  if (!names.empty() && is_standard_input(names[0])) {
    if (names.size() > 1)
      fatal(kExitUsage, std::string(), "an output file needs a source file: standard input (-) is read once",
            kOwnLine);
    names.clear();
  }
  new_run(settings_, settle_ ? FilePolicy::settled() : FilePolicy::classic());
  if (!names.empty()) label_ = names[0].typed;
  DosWriter& out = settle_ ? *dest_ : formatter_->out;
  files_->stdin_named(stdin_name_);
  files_->open_files(names, settings_, formatter_->in, out);
  banner();
  if (settle_) {
    settle_into(out, files_->settled_header());
  } else {
    formatter_->run();
  }
  files_->finish(out);
  return kExitOk;
}

// Formats each file to its settled form and compares it with the file: 0 when none would
// change, 1 when one would (each is named), 4 when one fails (its message names it).
int Run::check(const std::vector<FileName>& files) {
  return each_file(files, [&](const FileName& name) {
    settings_ = settings_for(name);
    new_run(settings_, FilePolicy::reading());
    os::File source = files_->source_file();
    if (is_standard_input(name)) {
      open_standard_input();
      source = files_->source_file();
    } else {
      files_->open_source(name, settings_, formatter_->in);
      source = os::open_source(files_->source_path(), true);
      if (source == os::kNoFile)
        fatal(kExitFatal, msg::open_failed_message(files_->source_name()),
              files_->source_path() + ": " + os::last_error(), kOwnLine);
    }
    const bool own = !is_standard_input(name);  // opened here, closed here
    FileComparison same(source);
    dest_->attach_sink(&same);
    try {
      settle_into(*dest_, settled_header_name(files_->source_name()));
    } catch (...) {
      if (own) os::close(source);
      throw;
    }
    const bool unchanged = same.same_to_end();
    if (own) os::close(source);
    files_->finish(*dest_);
    if (unchanged) return kExitOk;
    write_err(msg::not_formatted_message(label_));
    return 1;
  });
}

// Standard input as a modern mode's source: named in messages by --stdin-name, else "-", and
// in a header as the classic run names it.
void Run::open_standard_input() {
  label_ = stdin_name_.empty() ? std::string("-") : stdin_name_;
  files_->open_standard_input(settings_, formatter_->in,
                              stdin_name_.empty() ? std::string(msg::kConsoleInput) : stdin_name_);
}

// Formats each file in place to its settled form through its own work file, as "braxo -R0
// --settle NAME NAME" does, and goes on after a failure; 4 when any failed.
int Run::in_place(const std::vector<FileName>& files) {
  for (const FileName& name : files) {
    if (is_standard_input(name))
      fatal(kExitUsage, std::string(), "--in-place replaces files: standard input (-) has none; try --settle",
            kOwnLine);
  }
  int formatted = 0, settled = 0;
  const int status = each_file(files, [&](const FileName& name) {
    Settings s = settings_for(name);
    s.confirm_overwrite = 0;  // the user asked for the replacement
    new_run(s, FilePolicy::in_place());
    files_->open_files({name, name}, s, formatter_->in, *dest_);
    settle_into(*dest_, files_->settled_header());
    files_->finish(*dest_);
    if (!files_->changed()) {
      ++settled;
    } else {
      ++formatted;
      if (summary_) write_err(msg::formatted_message(label_));
    }
    return kExitOk;
  });
  const int refused = static_cast<int>(files.size()) - formatted - settled;
  if (summary_) write_err(msg::in_place_summary(formatted, settled, refused));
  return status;
}

// Writes a unified diff of each file against its settled form: 0 when none would change, 1
// when one would, 4 when one fails.
int Run::diff(const std::vector<FileName>& files) {
  // Standard output as the diff writes it: every write checked.
  struct Stdout final : ByteSink {
    void put(const unsigned char* p, std::size_t n) override {
      if (!os::write_all(os::standard_output(), p, n))
        fatal(kExitFatal, std::string(), "standard output cannot be written: " + os::last_error(), kOwnLine);
    }
  } out;
  return each_file(files, [&](const FileName& name) {
    settings_ = settings_for(name);
    new_run(settings_, FilePolicy::reading());
    if (is_standard_input(name)) {
      open_standard_input();
    } else {
      files_->open_source(name, settings_, formatter_->in);
    }
    struct Temp {
      os::File file = os::create_temp_file();
      ~Temp() {
        if (file != os::kNoFile) os::close(file);
      }
    } settled;
    if (settled.file == os::kNoFile)
      fatal(kExitFatal, std::string(), "a temporary file for the diff cannot be made: " + os::last_error(),
            kWholeText);
    FileStage stage(settled.file);
    dest_->attach_sink(&stage);
    settle_into(*dest_, settled_header_name(files_->source_name()));
    dest_->flush();
    // Labelled with the file read, so that patch -p0 run where braxo ran finds it.
    const bool changed = unified_diff(files_->source_file(), settled.file, settings_.header_trailer != 0,
                                      is_standard_input(name) ? label_ : files_->source_path(), out);
    files_->finish(*dest_);
    return changed ? 1 : kExitOk;
  });
}

void Run::report(const Fatal& f) {
  std::string kept, partial;
  // A run whose formatter could not be made (out of memory) has written nothing.
  DosWriter* const out = dest_ ? dest_.get() : formatter_ ? &formatter_->out : nullptr;
  if (settle_ && files_ && out) kept = files_->abandon(*out);
  if (!settle_ && files_) (files_->work_is_whole() ? kept : partial) = files_->kept_work();
  std::string after;
  if (!kept.empty()) after += msg::work_kept_message(kept);
  if (!partial.empty()) after += msg::partial_output_message(partial, files_->output_name());
  const std::string text = failure_text(f, label_, after);
  write_err(braxos_words_ ? braxo_lines_only(text) : text);
}

int Run::fail(const Fatal& f) {
  report(f);
  return f.status;
}

}  // namespace braxo
