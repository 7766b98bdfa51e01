#include "driver/files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <random>
#include <vector>

#include "base/chars.h"
#include "base/fatal.h"
#include "driver/messages.h"
#include "driver/options.h"
#include "format/messages.h"
#include "io/dos_path.h"
#include "io/os.h"

namespace braxo {

namespace {

// Where the extension of a name begins, or npos when it has none. Only the name's last
// component (after its last '\', '/' or ':'; a host path's after its last '/') has one: a '.' in
// a folder's name is no extension, so "./login" and "scripts.old/login" get ".SLT" too.
std::size_t extension_at(const std::string& name, bool host) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return dot;
  const std::size_t cut = host ? name.rfind('/') : name.find_last_of("\\/:");
  if (cut != std::string::npos && cut > dot) return std::string::npos;
  return dot;
}

void check_length(const std::string& name) {
  if (name.size() > kMaxNameLength)
    fatal(kExitFatal, msg::name_too_long_message(name), name + ": a DOS name is 64 characters at the most",
          kOwnLine);
}

// Runs a step of name handling; running out of memory in it ends the run with status 4.
template <typename Step>
void with_name_memory(Step step) {
  try {
    step();
  } catch (const std::bad_alloc&) {
    // Written here and not carried by the Fatal: building its message would need memory too.
    write_err(msg::kNoNameMemory);
    fatal(kExitFatal, std::string());
  }
}

// Whether two files hold the same bytes; false also when either cannot be read.
bool same_bytes(const std::string& a, const std::string& b) {
  const os::File fa = os::open_source(a, true);
  const os::File fb = fa == os::kNoFile ? os::kNoFile : os::open_source(b, true);
  bool same = fb != os::kNoFile;
  std::vector<unsigned char> ba(64 * 1024), bb(64 * 1024);
  for (std::int64_t at = 0; same;) {
    const long na = os::read_full_at(fa, ba.data(), ba.size(), at);
    const long nb = os::read_full_at(fb, bb.data(), bb.size(), at);
    same = na >= 0 && na == nb && std::memcmp(ba.data(), bb.data(), static_cast<std::size_t>(na)) == 0;
    if (na <= 0) break;
    at += na;
  }
  if (fa != os::kNoFile) os::close(fa);
  if (fb != os::kNoFile) os::close(fb);
  return same;
}

bool is_script_name(std::string_view name) {
  return name.size() > 4 && name[name.size() - 4] == '.' && dos_upper(name[name.size() - 3]) == 'S' &&
         dos_upper(name[name.size() - 2]) == 'L' && dos_upper(name[name.size() - 1]) == 'T';
}

// The .slt files under a folder, in any order, and what could not be looked at: a folder that
// cannot be read, and a script's name that leads nowhere (a link to nothing, to itself) or to
// no regular file, each with why.
void walk_folder(const std::string& dir, std::vector<FileName>& found) {
  std::vector<std::string> entries;
  if (!os::read_directory(dir, entries)) {
    found.push_back(
        FileName{dir, dir, true,
                 "the folder cannot be read (" + os::last_error() + "); its scripts were not looked at"});
    return;
  }
  for (const std::string& e : entries) {
    if (e == "." || e == "..") continue;
    const std::string path = dir + (dir.ends_with('/') || dir.ends_with('\\') ? "" : "/") + e;
    const os::PathKind kind = os::path_kind(path);
    if (kind == os::PathKind::kFolder && e[0] != '.') walk_folder(path, found);
    if (!is_script_name(e)) continue;
    if (kind == os::PathKind::kFile) found.push_back(FileName{path, path, true});
    if (kind == os::PathKind::kOther) {
      const os::File f = os::open_source(path, true);
      if (f != os::kNoFile) {
        os::close(f);
      } else {
        found.push_back(FileName{path, path, true, os::last_error() + "; it was passed over"});
      }
    }
  }
}

}  // namespace

char* trim(char* text, int mode) {
  const std::size_t len = std::strlen(text);
  if (len == 0) return text;
  if (mode >= 0) {
    for (std::size_t i = len; i > 0 && chars::trims(text[i - 1]); --i) text[i - 1] = '\0';
  }
  if (mode <= 0) {
    std::size_t first = 0;
    while (text[first] != '\0' && chars::trims(text[first])) ++first;
    if (first > 0) {
      std::memmove(text, text + first, len - first);
      std::memset(text + len - first, 0, first);
    }
  }
  return text;
}

void Files::open_files(const std::vector<FileName>& names, const Settings& s, DosReader& in, DosWriter& out) {
  settings_ = s;
  with_name_memory([&] { open_named(names, in, out); });
}

void Files::open_source(const FileName& name, const Settings& s, DosReader& in) {
  settings_ = s;
  with_name_memory([&] {
    name_source(name);
    in_fd = open_file(0);
    in.attach_file(in_fd, in_name);
    if (policy_.regular_only || policy_.settling) in.refuse_text_after_end();
  });
}

void Files::open_standard_input(const Settings& s, DosReader& in, std::string name) {
  settings_ = s;
  in_fd = copy_standard_input();
  have_in = true;
  in_name = std::move(name);
  in.attach_file(in_fd, in_name);
  in.refuse_text_after_end();
}

// Standard input to its end in a temporary file that has no name, from its start; a file
// redirected to it is read as it is.
os::File Files::copy_standard_input() {
  if (const os::File f = os::standard_input_as_file(); f != os::kNoFile) {
    stdin_copy_ = f;
    return f;
  }
  const os::File copy = os::create_temp_file();
  if (copy == os::kNoFile)
    fatal(kExitFatal, std::string(), "standard input cannot be kept in a temporary file: " + os::last_error(),
          kOwnLine);
  stdin_copy_ = copy;
  const std::unique_ptr<unsigned char[]> block = std::make_unique<unsigned char[]>(DosReader::kBlock);
  for (;;) {
    const long got = os::read(os::standard_input(), block.get(), DosReader::kBlock);
    if (got < 0)
      fatal(kExitFatal, std::string(), "standard input cannot be read: " + os::last_error(), kOwnLine);
    if (got == 0) break;
    if (!os::write_all(copy, block.get(), static_cast<std::size_t>(got)))
      fatal(kExitFatal, std::string(),
            "standard input cannot be kept in a temporary file: " + os::last_error(), kOwnLine);
  }
  if (!os::rewind(copy, false))
    fatal(kExitFatal, std::string(), "standard input cannot be kept in a temporary file: " + os::last_error(),
          kOwnLine);
  return copy;
}

// The source gets ".SLT" when it has no extension.
void Files::name_source(const FileName& name) {
  in_name = name.text;
  in_typed_ = name.typed;
  host_names = name.host;
  // A host path that names a file as typed and has no .SLT beside it (/dev/stdin, say) is
  // read as typed.
  if (extension_at(in_name, host_names) == std::string::npos &&
      !(host_names && os::exists(in_name) && !os::exists(in_name + ".SLT")))
    in_name += ".SLT";
  if (!host_names) check_length(in_name);
  have_in = true;
}

void Files::open_named(const std::vector<FileName>& names, DosReader& in, DosWriter& out) {
  std::string display = stdin_name_.empty() ? std::string(msg::kConsoleInput) : stdin_name_;
  if (!names.empty()) {
    name_source(names[0]);
    display = in_name;
    // The settled form to a named output reads the source a second time for its check.
    if (policy_.settling && names.size() > 1) policy_.regular_only = policy_.cleans_up = true;
    in_fd = open_file(0);
  } else if (policy_.settling) {
    in_fd = copy_standard_input();  // its check reads it again
  }
  in.attach_file(in_fd, have_in ? in_name : std::string("standard input"));
  // The settled form keeps all of a script: text after its Ctrl-Z is not silently lost.
  if (policy_.regular_only || policy_.settling) in.refuse_text_after_end();
  if (names.size() > 1) {
    out_name = names[1].text;
    host_names = names[1].host;
    if (extension_at(out_name, host_names) == std::string::npos)
      out_name += in_name.substr(in_name.rfind('.'));
    if (!host_names) check_length(out_name);
    display = out_name;
    work_name = out_name.substr(0, out_name.rfind('.')) + ".$$$";
    if (!host_names) check_length(work_name);
    have_out = true;
    const os::File work = open_file(1);
    if (work == os::kNoFile) {
      // Nothing can replace the file: it is compared with its settled form instead, and only
      // a file that would change is refused.
      unchanged_only_ = std::make_unique<FileComparison>(in_fd);
      out.attach_sink(unchanged_only_.get());
    } else {
      out.attach_file(work, work_name);
    }
    // The settled form checks its text itself, before any of it is written.
    if (!policy_.settling) {
      check_ = std::make_unique<TokenCheck>(settings_.header_trailer != 0);
      in.tap(&check_->source());
      out.tap(&check_->output());
    }
  } else {
    out.attach_file(os::standard_output(), "standard output");
  }
  // The settled form's header is written by its passes, in the line ends they settle on.
  if (policy_.settling) {
    settled_header_ = settled_header_name(display);
  } else {
    write_header(out, settings_, display);
  }
}

os::File Files::open_file(int mode) {
  if (mode == 0) {
    in_path = host_path(in_name);
    const os::File f = os::open_source(in_path, policy_.regular_only);
    // The message names the file looked for, which may not be the name as typed; the modern
    // modes name both.
    if (f == os::kNoFile) {
      const std::string why = os::last_error();
      fatal(kExitFatal, msg::open_failed_message(in_name),
            policy_.typed_names && !in_typed_.empty() && in_typed_ != in_path
                ? in_typed_ + ": " + why + " (looked for " + in_path + ")"
                : in_path + ": " + why,
            kOwnLine);
    }
    source_identity_ = os::identity(f);
    return f;
  }
  if (mode != 1) {
    write_err(msg::kOpenModeInvalid);
    usage_error();
  }
  out_path = host_path(out_name);
  work_path = host_path(work_name);
  if (policy_.follows_links) {
    const std::string target = os::link_target(out_path);
    if (!target.empty()) {
      out_path = target;
      work_path = target.substr(0, extension_at(target, true)) + ".$$$";
      work_name = work_path;
    }
  }
  // A modern mode's work file has a name of its own; the classic one is OUT.$$$, as ever.
  if (!policy_.cleans_up) refuse_work_over_source();
  if (policy_.refuses_read_only && !os::is_writable(out_path)) {
    return cannot_replace(
        Fatal{kExitFatal, std::string(), "is read-only; nothing was written", 0, kWholeText});
  }
  if (settings_.confirm_overwrite != 0) {
    if (os::exists(out_path)) ask_overwrite(out_name);
    if (!policy_.cleans_up && os::exists(work_path)) ask_overwrite(work_name);
  }
  // What must still stand at the output's name when the work file replaces it: the file read,
  // or whatever stands there now.
  expected_output_ =
      have_in && os::is_same_file(in_fd, out_path) ? source_identity_ : os::identity_at(out_path);
  const os::File f = policy_.cleans_up ? create_unique_work() : create_classic_work();
  if (f == os::kNoFile) {
    const std::string reason = os::last_error();
    forget_work();
    if (policy_.cleans_up) {
      return cannot_replace(
          Fatal{kExitFatal, std::string(),
                out_name + ": no work file can be made beside it (" + reason + "); nothing was written", 0,
                kOwnLine});
    }
    fatal(kExitFatal, msg::work_failed_message(work_name), work_name + ": cannot be made: " + reason,
          kOwnLine);
  }
  work_made = true;
  // A file keeps its owner and group: where the system does not allow that, it is not replaced.
  if (!os::copy_owner(out_path, f)) {
    const std::string reason = os::last_error();
    os::close(f);
    os::remove(work_path);
    work_made = false;
    forget_work();
    fatal(kExitFatal, std::string(),
          out_name + ": its owner and group cannot be kept (" + reason + "); nothing was written", kOwnLine);
  }
  os::copy_permissions(out_path, f);
  return f;
}

// A file in place that cannot be replaced fails only if it would change; elsewhere at once.
os::File Files::cannot_replace(Fatal why) {
  if (!policy_.keeps_unchanged) throw why;
  cannot_replace_ = std::move(why);
  return os::kNoFile;
}

// Whatever stands at the work name goes, and the file is made anew without following a link
// planted there, so the run can never write through that name into another file.
os::File Files::create_classic_work() { return os::create_work_file(work_path); }

// A hidden name beside the output that no other file has: made only where nothing stands, so
// that no file of anyone else's is ever opened or removed. A signal removes it from before it
// is made, so that none can leave it behind.
os::File Files::create_unique_work() {
  const std::size_t cut = out_path.find_last_of(os::kNamesIgnoreCase ? "\\/:" : "/");
  const std::string folder = cut == std::string::npos ? std::string() : out_path.substr(0, cut + 1);
  const std::string base = out_path.substr(folder.size());
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz";
  std::random_device random;
  for (int tries = 0; tries < 100; ++tries) {
    // Where names are short (DOS), BRX and five letters, with the classic work file's extension.
    std::string name = folder + (os::kShortNames ? "BRX" : "." + base + ".braxo-");
    for (int i = 0; i < (os::kShortNames ? 5 : 8); ++i)
      name += kLetters[random() % (os::kShortNames ? 36 : sizeof kLetters - 1)];
    if (os::kShortNames) name += ".$$$";
    work_path = work_name = name;
    removed_on_signal_ = os::remove_on_signal(work_path);
    const os::File f = os::create_new_file(work_path);
    if (f != os::kNoFile) return f;
    const bool taken = os::exists_already();
    forget_work();
    if (!taken) break;
  }
  return os::kNoFile;
}

// A source whose name is the work name would be removed when the work file is made: it is
// never touched.
void Files::refuse_work_over_source() const {
  if (!have_in || (work_path != in_path && !os::is_same_file(in_fd, work_path))) return;
  fatal(kExitFatal, msg::work_failed_message(work_name),
        "the work file " + work_name + " would be the source " + in_name + " itself; nothing was written",
        kOwnLine);
}

void Files::forget_work() {
  if (removed_on_signal_) os::keep_on_signal(work_path);
  removed_on_signal_ = false;
}

void Files::ask_overwrite(const std::string& name) {
  for (;;) {
    write_err(msg::overwrite_question(name));
    std::fflush(stderr);
    discard_typed_ahead();
    char answer[10] = {};
    if (!read_answer(answer))
      fatal(kExitFatal, msg::no_answer_message(name),
            name + ": standard input ended before the question was answered; nothing was written", kOwnLine);
    trim(answer, 0);
    char c = answer[0];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == 'n') fatal(kExitFatal, "");
    if (c == 'y') return;
  }
}

// One answer line of at most 9 characters, read byte by byte so that nothing beyond it is
// taken from standard input. False when standard input has ended before any character.
bool Files::read_answer(char* answer) {
  int n = 0;
  while (n < 9) {
    char c;
    if (os::read_stdin_byte(c) <= 0) return n > 0;
    answer[n++] = c;
    if (c == '\n') return true;
  }
  answer_line_open = true;
  return true;
}

// Nothing typed ahead may answer a question: a terminal's queue is flushed, and the rest of
// an over-long piped answer line is skipped.
void Files::discard_typed_ahead() {
  if (os::stdin_is_terminal()) {
    os::flush_terminal_input();
    answer_line_open = false;
    return;
  }
  while (answer_line_open) {
    char c;
    if (os::read_stdin_byte(c) <= 0 || c == '\n') answer_line_open = false;
  }
}

Files::~Files() {
  forget_work();
  check_.reset();
  if (have_in && in_fd != os::kNoFile && in_fd != os::standard_input()) os::close(in_fd);
  if (!have_in && stdin_copy_ != os::kNoFile) os::close(stdin_copy_);
}

void Files::finish(DosWriter& out) {
  if (unchanged_only_) {
    out.close(false);
    const bool same = unchanged_only_->same_to_end();
    unchanged_only_.reset();
    if (!same) throw cannot_replace_;
    changed_ = false;
    os::close(in_fd);
    in_fd = os::kNoFile;
    return;
  }
  out.close(have_out);
  if (check_) check_same_script();
  if (have_in || in_fd == stdin_copy_) os::close(in_fd);
  in_fd = os::kNoFile;
  stdin_copy_ = os::kNoFile;
  if (have_out && policy_.keeps_unchanged && same_bytes(work_path, out_path)) {
    changed_ = false;
    os::remove(work_path);
    forget_work();
    work_made = false;
    return;
  }
  if (have_out) replace_output();
}

bool matches_wildcard(std::string_view pattern, std::string_view name) {
  // Where the last '*' stood, and where the name stood then: a mismatch after it lets the star
  // take one character more.
  std::size_t p = 0, n = 0, star = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || dos_upper(pattern[p]) == dos_upper(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::vector<FileName> with_wildcards_expanded(const std::vector<FileName>& names) {
  std::vector<FileName> all;
  for (const FileName& n : names) {
    const std::size_t cut = n.typed.find_last_of("\\/:");
    const std::string folder = cut == std::string::npos ? std::string() : n.typed.substr(0, cut + 1);
    const std::string pattern = n.typed.substr(folder.size());
    if (pattern.find_first_of("*?") == std::string::npos) {
      all.push_back(n);
      continue;
    }
    std::vector<std::string> found;
    for (const std::string& e : os::directory_entries(folder.empty() ? std::string(".") : folder)) {
      if (e != "." && e != ".." && matches_wildcard(pattern, e) &&
          os::path_kind(folder + e) == os::PathKind::kFile)
        found.push_back(folder + e);
    }
    if (found.empty()) all.push_back(n);
    std::sort(found.begin(), found.end());
    for (const std::string& f : found) {
      FileName expanded{f, f, n.host};
      if (!n.host) {
        for (char& c : expanded.text) c = dos_upper(c);
      }
      all.push_back(expanded);
    }
  }
  return all;
}

std::vector<FileName> with_folders_walked(const std::vector<FileName>& names) {
  std::vector<FileName> all;
  for (const FileName& n : names) {
    const std::string path = n.host ? n.text : host_path(n.text);
    if (n.text == "-" || os::path_kind(path) != os::PathKind::kFolder) {
      all.push_back(n);
      continue;
    }
    std::vector<FileName> found;
    walk_folder(path, found);
    std::sort(found.begin(), found.end(),
              [](const FileName& a, const FileName& b) { return a.text < b.text; });
    for (FileName& f : found) all.push_back(std::move(f));
  }
  return all;
}

// A text with other tokens than the source's would change what the script means: it replaces
// nothing.
void Files::check_same_script() {
  const std::int64_t differs = check_->finish();
  check_.reset();
  if (differs < 0) return;
  const os::File source = os::open_source(in_path);
  const long line = source == os::kNoFile ? 1 : line_of_token(source, differs);
  if (source != os::kNoFile) os::close(source);
  fatal(kExitFatal, std::string(), msg::not_same_script_phrase(out_name), line);
}

// A message names a work file only while it is there: another run may have renamed it away.
std::string Files::kept_work() const {
  return work_made && os::exists(work_path) ? work_name : std::string();
}

std::string Files::unchanged_name() const {
  if (have_out) return out_name;
  return in_fd == stdin_copy_ ? std::string() : in_name;
}

std::string Files::abandon(DosWriter& out) {
  out.discard();
  forget_work();
  if (!work_made) return {};
  if (rename_tried) return kept_work();
  os::remove(work_path);
  work_made = false;
  return {};
}

// One rename puts the finished text in place: the output file never stops existing and never
// holds part of a text.
void Files::replace_output() {
  // A file saved at the output's name during the run (by an editor, say) is kept as it is.
  if (os::identity_at(out_path) != expected_output_) {
    os::remove(work_path);
    work_made = false;
    forget_work();
    fatal(kExitFatal, std::string(),
          out_name + ": changed during the run; it is kept as it is and nothing was written", kOwnLine);
  }
  const bool replaced = os::replace(work_path, out_path);
  if (replaced) forget_work();
  if (!replaced && policy_.cleans_up) {
    // A modern mode's work file is nobody's to look for: it goes.
    const std::string reason = os::last_error();
    os::remove(work_path);
    work_made = false;
    forget_work();
    fatal(kExitFatal, std::string(), out_name + ": cannot be replaced (" + reason + "); nothing was written",
          kOwnLine);
  }
  rename_tried = true;
  if (!replaced) {
    fatal(kExitFatal, msg::rename_failed_message(work_name, out_name),
          work_name + " cannot replace " + out_name + ": " + os::last_error(), kOwnLine);
  }
}

}  // namespace braxo
