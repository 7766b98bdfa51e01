#include "web/entry.h"

#include <cstdio>
#include <new>
#include <vector>

#include "base/fatal.h"
#include "driver/command_line.h"
#include "driver/run.h"
#include "io/os.h"

namespace braxo::web {

namespace {

std::vector<std::string> split_words(std::string_view options) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < options.size()) {
    const std::size_t start = options.find_first_not_of(" \t\r\n", at);
    if (start == std::string_view::npos) break;
    std::size_t end = options.find_first_of(" \t\r\n", start);
    if (end == std::string_view::npos) end = options.size();
    words.emplace_back(options.substr(start, end - start));
    at = end;
  }
  return words;
}

// argv for the words: argv[0] first, each word a string of its own that the run may change.
struct Arguments {
  explicit Arguments(const std::vector<std::string>& words) : text(words) {
    text.insert(text.begin(), "braxo");
    for (std::string& t : text) argv.push_back(t.data());
    argv.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(argv.size()) - 1; }
  std::vector<std::string> text;
  std::vector<char*> argv;
};

// The word of the command line that would name a file, or the mode that works on files; empty
// when the words are options alone. A help request ("braxo ?...") reads nothing else.
std::string file_word(const std::vector<std::string>& words) {
  if (words.empty() || words[0][0] == '?') return std::string();
  Arguments args(words);
  const CommandLine cl = read_command_line(args.argc(), args.argv.data());
  if (cl.mode == Mode::kCheck) return "--check";
  if (cl.mode == Mode::kInPlace) return "--in-place";
  if (cl.mode == Mode::kDiff) return "--diff";
  if (!cl.names.empty()) return cl.names.front().typed;
  return std::string();
}

std::string take_all(os::File f) {
  std::string bytes;
  std::vector<unsigned char> block(64 * 1024);  // on the heap: the page's stack is small
  for (long got;
       (got = os::read_at(f, block.data(), block.size(), static_cast<std::int64_t>(bytes.size()))) > 0;) {
    bytes.append(reinterpret_cast<const char*>(block.data()), static_cast<std::size_t>(got));
  }
  return bytes;
}

// Standard input, output and error on three files of a folder of their own for one run, and
// back after it. They are opened by name: a redirected stream is the file at its name.
class Streams {
 public:
  explicit Streams(std::string_view script) : folder_(os::create_temp_folder()) {
    if (folder_.empty()) return;
    const os::File in = os::create_file(path(0));
    if (in == os::kNoFile) return;
    const bool written =
        os::write_all(in, reinterpret_cast<const unsigned char*>(script.data()), script.size());
    os::close(in);
    if (!written) return;
    files_[0] = os::open_source(path(0));
    files_[1] = os::create_file(path(1));
    files_[2] = os::create_file(path(2));
    for (os::File f : files_) {
      if (f == os::kNoFile) return;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    for (int i = 0; i < 3; ++i) {
      kept_[i] = os::redirect_standard(i, files_[i]);
      if (kept_[i] == os::kNoFile) return;
    }
    ready_ = true;
  }
  ~Streams() {
    give_back();
    for (int i = 0; i < 3; ++i) {
      if (files_[i] != os::kNoFile) os::close(files_[i]);
      if (!folder_.empty()) os::remove(path(i));
    }
    if (!folder_.empty()) os::remove_folder(folder_);
  }
  bool ready() const { return ready_; }
  // Ends the run's streams and returns what it wrote to standard output and error.
  void collect(Result& r) {
    std::fflush(stdout);
    std::fflush(stderr);
    give_back();
    r.output = take_all(files_[1]);
    r.messages = take_all(files_[2]);
  }

 private:
  std::string path(int i) const { return folder_ + (i == 0 ? "/in" : i == 1 ? "/out" : "/err"); }
  void give_back() {
    for (int i = 0; i < 3; ++i) {
      if (kept_[i] != os::kNoFile) os::restore_standard(i, kept_[i]);
      kept_[i] = os::kNoFile;
    }
  }
  std::string folder_;
  os::File files_[3] = {os::kNoFile, os::kNoFile, os::kNoFile};
  os::File kept_[3] = {os::kNoFile, os::kNoFile, os::kNoFile};
  bool ready_ = false;
};

}  // namespace

Result format(std::string_view script, std::string_view options) {
  Result r;
  const std::vector<std::string> words = split_words(options);
  const std::string named = file_word(words);
  if (!named.empty()) {
    r.status = kExitFatal;
    r.messages = "braxo: " + named + ": the page formats the script in its editor and takes options only\n";
    return r;
  }
  Streams streams(script);
  if (!streams.ready()) {
    r.status = kExitFatal;
    r.messages = "braxo: cannot set up the run's streams: " + os::last_error() + "\n";
    return r;
  }
  Arguments args(words);
  Run run;
  try {
    r.status = run.execute(args.argc(), args.argv.data());
  } catch (const Fatal& f) {
    r.status = run.fail(f);
    if (!f.phrase.empty() && f.line > 0) r.line = f.line;  // the line its message names
  } catch (const std::bad_alloc&) {
    std::fputs("braxo: out of memory\n", stderr);
    r.status = kExitFatal;
  }
  streams.collect(r);
  return r;
}

}  // namespace braxo::web

namespace {
braxo::web::Result last;
}

extern "C" {

int braxo_web_format(const char* script, int size, const char* options) {
  last = braxo::web::format(std::string_view(script, size < 0 ? 0 : static_cast<std::size_t>(size)),
                            options == nullptr ? "" : options);
  return last.status;
}
const char* braxo_web_output() { return last.output.data(); }
int braxo_web_output_size() { return static_cast<int>(last.output.size()); }
const char* braxo_web_messages() { return last.messages.data(); }
int braxo_web_messages_size() { return static_cast<int>(last.messages.size()); }
int braxo_web_line() { return static_cast<int>(last.line); }
}
