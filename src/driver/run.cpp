#include "driver/run.h"

#include <cstdio>
#include <new>

#include "driver/command_line.h"
#include "driver/messages.h"
#include "driver/options.h"
#include "io/dos_path.h"
#include "io/os.h"

namespace braxo {

namespace {

void write_err(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); }

// The whole file, as bytes; empty when it cannot be read (the formatter has read it already).
std::string file_bytes(const std::string& path) {
  std::string bytes;
  const os::File f = os::open_source(path);
  if (f == os::kNoFile) return bytes;
  unsigned char block[65536];
  for (long got; (got = os::read(f, block, sizeof block)) > 0;) {
    bytes.append(reinterpret_cast<const char*>(block), static_cast<std::size_t>(got));
  }
  os::close(f);
  return bytes;
}

}  // namespace

int Run::execute(int argc, char** argv) {
  if (argc > 1 && argv[1][0] == '?') {
    print_help(stdout);
    std::fflush(stdout);
    return kExitFatal;
  }
  CommandLine cl = read_command_line(argc, argv);
  quiet_ = cl.quiet;
  if (cl.mode == Mode::kHelp) {
    print_help(stdout);
    std::fputs(msg::kLongOptionsHelp.data(), stdout);
    std::fflush(stdout);
    return kExitOk;
  }
  if (cl.mode == Mode::kVersion) {
    std::fputs(msg::version_text().c_str(), stdout);
    std::fflush(stdout);
    return kExitOk;
  }
  const int count = parse_options(static_cast<int>(cl.classic.size()), cl.classic.data(), settings_, stderr);
  const std::vector<FileName> names = file_names(cl);
  if (cl.mode == Mode::kCheck || cl.mode == Mode::kInPlace) {
    if (names.empty()) usage_error();
    banner();
    return cl.mode == Mode::kCheck ? check(names) : in_place(names);
  }
  if (count > 3 || names.size() > 2) usage_error();
  return format_one(names);
}

void Run::new_formatter(const Settings& s) {
  formatter_.reset();
  try {
    formatter_ = std::make_unique<Formatter>(s);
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
      if (one(name) != kExitOk && status == kExitOk) status = 1;
    } catch (const Fatal& f) {
      if (formatter_) formatter_->out.flush_quietly();
      report(f);
      status = kExitFatal;
    }
  }
  return status;
}

void Run::banner() const {
  if (!quiet_) write_err(msg::kBanner);
}

int Run::format_one(const std::vector<FileName>& names) {
  new_formatter(settings_);
  if (!names.empty()) label_ = names[0].typed;
  files_.open_files(names, settings_, formatter_->in, formatter_->out);
  banner();
  formatter_->run();
  files_.finish(formatter_->out);
  return kExitOk;
}

// Formats each file in memory: 0 when none would change, 1 when one would (each is named), 4
// when one fails (its message names it); the worst status wins.
int Run::check(const std::vector<FileName>& files) {
  // Outlives each run: after a failure what the writer still holds goes here.
  std::string text;
  return each_file(files, [&](const FileName& name) {
    new_formatter(settings_);
    Files source;
    source.open_source(name, settings_, formatter_->in);
    text.clear();
    formatter_->out.attach_string(&text);
    if (settings_.header_trailer != 0)
      formatter_->out.write(msg::header_line(base_name(source.source_name())));
    formatter_->run();
    source.finish(formatter_->out);
    if (text == file_bytes(source.source_path())) return kExitOk;
    write_err(msg::not_formatted_message(name.typed));
    return 1;
  });
}

// Formats each file in place through its own work file, as "braxo -R0 NAME NAME" does, and
// goes on after a failure; 4 when any failed.
int Run::in_place(const std::vector<FileName>& files) {
  Settings s = settings_;
  s.confirm_overwrite = 0;  // the user asked for the replacement
  return each_file(files, [&](const FileName& name) {
    new_formatter(s);
    Files both;
    both.open_files({name, name}, s, formatter_->in, formatter_->out);
    formatter_->run();
    both.finish(formatter_->out);
    return kExitOk;
  });
}

void Run::report(const Fatal& f) {
  write_err(f.message);
  if (!f.phrase.empty() && formatter_)
    write_err(msg::where_message(label_, formatter_->stop_line(), f.phrase));
}

int Run::fail(const Fatal& f) {
  if (formatter_) formatter_->out.flush_quietly();
  report(f);
  return f.status;
}

}  // namespace braxo
