#include "pipeline/settle.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#ifndef BRAXO_NO_THREADS
#include <thread>
#endif

#include "base/line_ends.h"
#include "format/messages.h"
#include "pipeline/channel.h"
#include "pipeline/failure.h"
#include "pipeline/token_check.h"
#include "pipeline/tokens.h"

namespace braxo {

namespace {

// The bytes the trimmer stops at in code, in a literal of each kind and in a comment; it copies
// the others as they come.
constexpr ByteSet stops(std::string_view these) {
  ByteSet t{};
  for (const char c : these) t[static_cast<unsigned char>(c)] = true;
  return t;
}
constexpr ByteSet kCodeStops = stops("\r\n^\"'/");
constexpr ByteSet kDoubleQuotedStops = stops("\"^");
constexpr ByteSet kSingleQuotedStops = stops("'^");
constexpr ByteSet kCommentStops = stops("\r\n");

[[noreturn]] void temp_failed() {
  fatal(kExitFatal, "\nUnable to use a temporary file: " + os::last_error() + ". Cannot continue!\n",
        "a temporary file for the passes cannot be written");
}

// A temporary file, gone when this goes.
struct TempFile {
  TempFile() : file(os::create_temp_file()) {
    if (file == os::kNoFile) temp_failed();
  }
  ~TempFile() { os::close(file); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  os::File file;
};

// Hands on a pass's text while comparing it with the text the pass read. While the two agree
// nothing is written: when they agree to the end, the earlier text is the settled one. At the
// first difference the agreeing part is copied from the earlier text, and the rest follows.
class CompareStage final : public ByteSink {
 public:
  CompareStage(os::File reference, os::File out) : reference_(reference), out_(out) {}

  void put(const unsigned char* p, std::size_t n) override {
    if (!reference_.same()) {
      out_.put(p, n);
      return;
    }
    const std::int64_t before = reference_.agreed();
    reference_.put(p, n);
    if (reference_.same()) return;
    copy_agreed(before);
    out_.put(p, n);
  }
  // True when the text was the reference's, to its end.
  bool settled() {
    if (!reference_.same()) return false;
    const std::int64_t agreed = reference_.agreed();
    if (reference_.same_to_end()) return true;
    copy_agreed(agreed);
    return false;
  }
  std::int64_t size() const { return out_.size(); }

 private:
  // Writes the first n bytes of the reference, which this text agreed with.
  void copy_agreed(std::int64_t n) {
    for (std::int64_t at = 0; at < n;) {
      const auto take = static_cast<std::size_t>(std::min<std::int64_t>(n - at, kHeapBlock));
      if (reference_.read(at, buf_.get(), take) != take) temp_failed();
      out_.put(buf_.get(), take);
      at += static_cast<std::int64_t>(take);
    }
  }

  FileComparison reference_;
  FileStage out_;
  std::unique_ptr<unsigned char[]> buf_ = std::make_unique<unsigned char[]>(kHeapBlock);
};

// Writes characters as DOS text (each LF as CR-LF), as the reader delivered them before.
class DosText final : public ByteSink {
 public:
  explicit DosText(ByteSink& next) : next_(next) {}
  void put(const unsigned char* p, std::size_t n) override {
    while (n > 0) {
      const std::size_t take = std::min(n, kHeapBlock / 2);
      next_.put(buf_.get(), static_cast<std::size_t>(copy_as_dos_text(buf_.get(), p, take) - buf_.get()));
      p += take;
      n -= take;
    }
  }
  void finish() {}

 private:
  ByteSink& next_;
  std::unique_ptr<unsigned char[]> buf_ = std::make_unique<unsigned char[]>(kHeapBlock);
};

// Runs one pass of `f` through the trimmer into `stage`.
void run_pass(Formatter& f, ByteSink& stage) {
  LineEndTrimmer trim(stage);
  f.out.attach_sink(&trim);
  f.run();
  trim.finish();
}

[[noreturn]] void not_settled(std::string phrase) {
  fatal(kExitFatal, std::string(), std::move(phrase), kWholeText);
}

// The classic rules over the text in `file`, its output thrown away: a failure leaves as Fatal.
void classic_pass(os::File file, const Settings& s) {
  struct Discard final : ByteSink {
    void put(const unsigned char*, std::size_t) override {}
  } discard;
  if (!os::rewind(file, false)) temp_failed();
  Formatter f(s);
  f.in.attach_file(file, "a temporary file");
  f.out.attach_sink(&discard);
  f.run();
}

}  // namespace

void LineEndTrimmer::put(const unsigned char* p, std::size_t n) {
  // Each byte writes at most itself, and a CR held from before may come first: with that room
  // made, the loop writes through a local pointer and keeps the state in locals.
  if (len_ + n + 1 > buf_.size()) make_room(n + 1);
  unsigned char* const base = buf_.data();
  unsigned char* d = base + len_;
  unsigned char* floor = base + floor_;
  State state = state_;
  bool escaped = escaped_, slash = slash_, cr = cr_;
  const auto line_end = [&] {
    while (d > floor && (d[-1] == ' ' || d[-1] == '\t')) --d;
    if (state == State::kComment) state = State::kCode;
    slash = false;
  };
  const unsigned char* const e = p + n;
  while (p != e) {
    if (cr) {
      cr = false;
      if (*p == '\n') {
        ++p;
        line_end();
        *d++ = '\r';
        *d++ = '\n';
        continue;
      }
      *d++ = '\r';  // a CR alone is a character like any other
      slash = false;
    }
    if (escaped) {
      escaped = false;
      slash = false;
      const unsigned char c = *p++;
      if (c == '\r' && state == State::kCode) {
        cr = true;
        continue;
      }
      *d++ = c;
      if (c == ' ' || c == '\t') floor = d;
      continue;
    }
    const ByteSet& set = state == State::kCode      ? kCodeStops
                         : state == State::kComment ? kCommentStops
                         : quote_ == '"'            ? kDoubleQuotedStops
                                                    : kSingleQuotedStops;
    if (!set[*p]) {
      do {
        *d++ = *p++;
      } while (p != e && !set[*p]);
      slash = false;
      if (p == e) break;
    }
    const unsigned char c = *p++;
    if (c == '\r') {
      cr = true;
      continue;
    }
    if (c == '\n') {
      line_end();
      *d++ = '\n';
      continue;
    }
    *d++ = c;
    if (state == State::kLiteral) {
      if (c == '^') {
        escaped = true;
      } else {
        state = State::kCode;
      }
    } else if (c == '/') {
      if (slash) state = State::kComment;
      slash = !slash;
    } else {
      slash = false;
      if (c == '^') {
        escaped = true;
      } else {
        state = State::kLiteral;
        quote_ = c;
      }
    }
  }
  len_ = static_cast<std::size_t>(d - base);
  floor_ = static_cast<std::size_t>(floor - base);
  state_ = state;
  escaped_ = escaped;
  slash_ = slash;
  cr_ = cr;
  // What cannot change any more goes on at once: the next stage, a pass comparing, gets its text
  // as soon as it can, and the text held waits no longer than the blanks at its end.
  make_room(0);
}

// Hands on all but the blanks at the end, which may still end a line; grows when they fill it.
void LineEndTrimmer::make_room(std::size_t n) {
  std::size_t keep = len_;
  while (keep > floor_ && (buf_[keep - 1] == ' ' || buf_[keep - 1] == '\t')) --keep;
  next_.put(buf_.data(), keep);
  std::memmove(buf_.data(), buf_.data() + keep, len_ - keep);
  len_ -= keep;
  floor_ = 0;
  if (len_ + n > buf_.size()) buf_.resize(std::max(2 * buf_.size(), len_ + n));
}

void LineEndTrimmer::finish() {
  if (cr_) emit('\r');
  cr_ = false;
  if (state_ != State::kLiteral) drop_blanks();
  if (len_ > 0) next_.put(buf_.data(), len_);
  len_ = 0;
  floor_ = 0;
}

void FileStage::put(const unsigned char* p, std::size_t n) {
  if (!os::write_all(file_, p, n)) temp_failed();
  size_ += static_cast<std::int64_t>(n);
}

void FileComparison::put(const unsigned char* p, std::size_t n) {
  while (same_ && n > 0) {
    const std::size_t take = std::min(n, kHeapBlock);
    const std::size_t got = read(agreed_, buf_.get(), take);
    std::size_t k = got == take && std::memcmp(buf_.get(), p, take) == 0 ? take : 0;
    while (k < got && buf_[k] == p[k]) ++k;
    agreed_ += static_cast<std::int64_t>(k);
    if (k < take) same_ = false;
    p += take;
    n -= take;
  }
}

bool FileComparison::same_to_end() {
  unsigned char one;
  if (same_ && read(agreed_, &one, 1) != 0) same_ = false;
  return same_;
}

std::size_t FileComparison::read(std::int64_t at, unsigned char* buf, std::size_t n) const {
  const long got = os::read_full_at(file_, buf, n, at);
  if (got < 0) temp_failed();
  return static_cast<std::size_t>(got);
}

namespace {

// The script with braxo's own header and trailer taken off, and the script as it came.
struct Unframed {
  std::unique_ptr<TempFile> text;    // what the first pass reads instead of the script
  std::unique_ptr<TempFile> framed;  // the script as it came, kept while a frame was taken off
};

// A header and trailer of braxo's own that the script brings are replaced, not doubled: the
// first pass reads the script without them (its lines counted as the script's). The script as
// it came is kept too, for the one case where that frame was text the rules read.
Unframed take_frame_off(Formatter& first, bool& source_lf) {
  Unframed u{std::make_unique<TempFile>(), std::make_unique<TempFile>()};
  FileStage stage(u.text->file);
  DosText dos(stage);
  FileStage whole_stage(u.framed->file);
  DosText whole(whole_stage);
  FrameRemover frame(false, dos, true);
  const unsigned char *begin, *end;
  while (first.in.next_block(begin, end)) {
    frame.put(begin, static_cast<std::size_t>(end - begin));
    whole.put(begin, static_cast<std::size_t>(end - begin));
  }
  frame.finish();
  dos.finish();
  source_lf = first.in.reads_lf_line_ends();
  if (!os::rewind(u.text->file, false)) temp_failed();
  first.in.attach_file(u.text->file, "a temporary file");
  if (frame.header_removed()) {
    first.start_at_line(2);
  } else {
    u.framed.reset();
  }
  return u;
}

// The first pass, into `out`. Its fatal errors leave as they are met, but for a frame taken off
// that was text the rules read (its trailer can close a "for" header left open): then the script
// as it came decides. Where the classic rules refuse it too, theirs is the failure; else taking
// the frame off is what broke it.
void first_pass(Formatter& first, os::File out, const TempFile* framed, const Settings& s) {
  FileStage stage(out);
  try {
    run_pass(first, stage);
  } catch (const Fatal&) {
    if (framed == nullptr) throw;
    classic_pass(framed->file, s);
    not_settled(
        "without the header and trailer of braxo's own that it brings, its text cannot be "
        "formatted; nothing was written");
  }
}

// A pass after the first that failed: its message, about the whole text, unless nothing in the
// text made it fail.
[[noreturn]] void later_pass_failed(int pass, std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const Fatal& e) {
    if (e.phrase.empty()) throw;
    not_settled("its formatted text cannot be formatted again (pass " + std::to_string(pass) + ": " +
                e.phrase + "); nothing was written");
  }
}

// Passes over the text in `a`, numbered from `first`, until one changes nothing; the settled text
// is then in `a`. A pass that fails, or a text still changing after kMaxSettlePasses, ends the
// run about the whole text.
void later_passes(std::unique_ptr<TempFile>& a, std::unique_ptr<TempFile>& b, const Settings& s, int first) {
  if (!b) b = std::make_unique<TempFile>();
  for (int pass = first;; ++pass) {
    if (pass > kMaxSettlePasses) {
      not_settled("formatting it again still changes it after " + std::to_string(kMaxSettlePasses) +
                  " passes; nothing was written");
    }
    if (!os::rewind(a->file, false) || !os::rewind(b->file, true)) temp_failed();
    auto f = std::make_unique<Formatter>(s);
    f->in.attach_file(a->file, "a temporary file");
    CompareStage stage(a->file, b->file);
    try {
      run_pass(*f, stage);
    } catch (const Fatal&) {
      later_pass_failed(pass, std::current_exception());
    }
    if (stage.settled()) return;
    std::swap(a, b);
  }
}

[[noreturn]] void not_same_script(const ScriptBytes& script, std::int64_t differs, std::string_view name,
                                  bool framed);

#ifndef BRAXO_NO_THREADS
// Compares a pass's output with its input as both stream by, each side from a thread of its own.
// They agree while every byte so far is the same; the bytes by which one side is ahead are kept
// until the other catches up (no more than the pass holds back: a block read, a line written).
class StreamComparison {
 public:
  void input(const unsigned char* p, std::size_t n) { add(true, p, n); }
  void output(const unsigned char* p, std::size_t n) { add(false, p, n); }
  // Both ended: they were the same text.
  bool same() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return !differs_ && at_ == ahead_.size();
  }

 private:
  void add(bool input, const unsigned char* p, std::size_t n) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (differs_ || n == 0) return;
    if (at_ < ahead_.size() && ahead_is_input_ != input) {
      const std::size_t k = std::min(n, ahead_.size() - at_);
      if (std::memcmp(ahead_.data() + at_, p, k) != 0) {
        differs_ = true;
        ahead_ = std::vector<unsigned char>();
        at_ = 0;
        return;
      }
      at_ += k;
      p += k;
      n -= k;
      if (n == 0) return;
    }
    if (at_ == ahead_.size()) {
      ahead_.clear();
      at_ = 0;
    } else if (at_ > ahead_.size() / 2) {
      ahead_.erase(ahead_.begin(), ahead_.begin() + static_cast<std::ptrdiff_t>(at_));
      at_ = 0;
    }
    ahead_is_input_ = input;
    ahead_.insert(ahead_.end(), p, p + n);
  }

  std::mutex mutex_;
  std::vector<unsigned char> ahead_;  // the side ahead's bytes from at_ on, not compared yet
  std::size_t at_ = 0;
  bool ahead_is_input_ = false;
  bool differs_ = false;
};

// The blanks at the line ends of a pass's text dropped on a thread of their own: the pass writes
// its text as the rules give it into `raw`, and this hands the trimmed text on: as LF text to
// the next pass (and to the comparison with the pass's input, after the first pass), or for the
// last pass as DOS text to the tail and as LF text to the token check.
struct Trimming {
  Channel raw{2};            // the trimming keeps up with its pass: a short queue is enough
  Channel* next = nullptr;   // the next pass's input, when there is one
  ByteSink* tail = nullptr;  // else where the last pass's text is kept
  StreamComparison* compare = nullptr;
  ByteSink* check = nullptr;  // the token check, for the last pass's text
  bool stopped = false;       // a pass after this one failed first
  std::exception_ptr error;
  std::thread thread;
};

// DOS text handed on with each CR-LF as LF: the passes after the first read it so, as their
// reader would have made it, and compare it so (which tells the same texts apart, as every LF in
// a pass's text has its CR).
class LfText final : public ByteSink {
 public:
  explicit LfText(ByteSink& next) : next_(next) {}
  void put(const unsigned char* p, std::size_t n) override {
    while (n > 0) {
      const std::size_t take = std::min(n, kHeapBlock);
      unsigned char* d = buf_.get();
      if (cr_ && *p != '\n') *d++ = '\r';  // the CR held from before was alone
      cr_ = p[take - 1] == '\r';
      d += drop_cr_of_crlf(p, take, d);
      if (cr_) --d;  // its LF may open the next piece
      next_.put(buf_.get(), static_cast<std::size_t>(d - buf_.get()));
      p += take;
      n -= take;
    }
  }
  void finish() {
    if (cr_) next_.put(reinterpret_cast<const unsigned char*>("\r"), 1);
    cr_ = false;
  }

 private:
  ByteSink& next_;
  bool cr_ = false;
  std::unique_ptr<unsigned char[]> buf_ = std::make_unique<unsigned char[]>(kHeapBlock + 1);
};

// A writer is done with `c`: it closes, or when even that fails (memory), stops it, keeping the
// first failure in `error`.
void close_or_stop(Channel& c, std::exception_ptr& error) {
  try {
    c.close();
  } catch (...) {
    if (!error) error = std::current_exception();
    c.stop();
  }
}

void run_trimming(Trimming& t) {
  struct Lf final : ByteSink {
    explicit Lf(Trimming& t) : t(t) {}
    void put(const unsigned char* q, std::size_t n) override {
      if (t.compare != nullptr) t.compare->output(q, n);
      if (t.check != nullptr) t.check->put(q, n);
      if (t.next != nullptr) t.next->put(q, n);
    }
    Trimming& t;
  } lf_sinks(t);
  struct Sink final : ByteSink {
    Sink(Trimming& t, LfText& lf) : t(t), lf(lf) {}
    void put(const unsigned char* q, std::size_t n) override {
      if (t.tail != nullptr) t.tail->put(q, n);
      lf.put(q, n);
    }
    Trimming& t;
    LfText& lf;
  };
  try {
    LfText lf(lf_sinks);
    Sink sink(t, lf);
    LineEndTrimmer trim(sink);
    for (auto piece = t.raw.pull_piece(); !piece.empty(); piece = t.raw.pull_piece())
      trim.put(piece.data(), piece.size());
    trim.finish();
    lf.finish();
  } catch (const Channel::Stopped&) {
    t.stopped = true;
    t.raw.drop();  // the pass goes on to its end
  } catch (...) {
    t.error = std::current_exception();
    t.raw.drop();
    if (t.next != nullptr) t.next->stop();
  }
  if (t.next != nullptr) close_or_stop(*t.next, t.error);
}

// A pass after the first, on a thread of its own: it reads the text of the pass before from its
// channel and writes its own to its trimming, which hands it to the next pass's channel, or for
// the last one to the tail.
struct LaterPass {
  explicit LaterPass(int n) : number(n) {}
  int number;
  Channel in;
  StreamComparison compare;
  Trimming trimming;
  bool stopped = false;
  std::exception_ptr error;
  std::thread thread;
  // The pass and its trimming ran to their ends, and its text was the one it read.
  bool settled() { return !stopped && !trimming.stopped && compare.same(); }
};

void run_later_pass(LaterPass& p, const Settings& s) {
  struct Source final : ByteSource {
    Source(ByteSource& in, StreamComparison& c) : in(in), compare(c) {}
    std::size_t pull(unsigned char* d, std::size_t n) override {
      const std::size_t k = in.pull(d, n);
      compare.input(d, k);
      return k;
    }
    ByteSource& in;
    StreamComparison& compare;
  };
  try {
    Source source(p.in, p.compare);
    auto f = std::make_unique<Formatter>(s);
    f->in.attach_source(&source, "a temporary file", true);
    f->out.attach_sink(&p.trimming.raw);
    f->run();
    // What the reader left unread still counts: the text is settled only if it is all the same.
    const auto rest = std::make_unique<unsigned char[]>(kHeapBlock);
    while (source.pull(rest.get(), kHeapBlock) > 0) {
    }
  } catch (const Channel::Stopped&) {
    p.stopped = true;  // a pass before failed: this one's text is of no use
  } catch (...) {
    p.error = std::current_exception();
    // The passes before go on to their ends, where a failure of theirs comes first; those after
    // are of no use.
    p.in.drop();
    if (p.trimming.next != nullptr) p.trimming.next->stop();
  }
  close_or_stop(p.trimming.raw, p.error);
}

int override_passes_at_once = 0;
// Below this size a text in memory is settled one pass after another.
constexpr std::size_t kSmallText = 256 * 1024;

int passes_at_once(const ScriptBytes& script) {
  if (override_passes_at_once > 0) return std::min(override_passes_at_once, kMaxSettlePasses);
  // A text in memory is an editor's document or the page's: small, where threads cost more
  // than they bring, and in a server that may be short of memory.
  if (script.file == os::kNoFile && script.text.size() < kSmallText) return 1;
  // Three passes settle most scripts; a script that needs more goes on one pass at a time. Two
  // processors run the three faster than two passes and then one more (1.0 s against 1.5 s on
  // 100 MB); one runs them one after another.
  return std::thread::hardware_concurrency() >= 2 ? 3 : 1;
}

// What the passes at once came to.
enum class AtOnce : std::uint8_t {
  kSettled,   // one of them settled the text, and it has the script's tokens
  kChanging,  // the text still changes: the last pass's is in the tail
  kNoThreads  // their threads could not be made, and nothing was read: the passes are to run one
              // after another
};

// Passes 1 to `depth` at once, each on its own thread, the last one's text into `tail` with its
// tokens checked against the script's as it comes.
AtOnce passes_at_once_into(Formatter& first, ByteSink& tail, const Settings& s, int depth,
                           const ScriptBytes& script, std::string_view name) {
  const bool in_file = script.file != os::kNoFile;
  std::unique_ptr<TokenCheck> check;
  try {
    check = in_file ? std::make_unique<TokenCheck>(false, script.file, TokenCheck::Output::kLfBody)
                    : std::make_unique<TokenCheck>(false, script.text, TokenCheck::Output::kLfBody);
  } catch (const std::system_error&) {
    return AtOnce::kNoThreads;
  }
  Trimming first_trimming;
  std::vector<std::unique_ptr<LaterPass>> later;
  for (int n = 2; n <= depth; ++n) later.push_back(std::make_unique<LaterPass>(n));
  first_trimming.next = &later[0]->in;
  for (std::size_t i = 0; i < later.size(); ++i) {
    Trimming& t = later[i]->trimming;
    t.compare = &later[i]->compare;
    if (i + 1 < later.size()) {
      t.next = &later[i + 1]->in;
    } else {
      t.tail = &tail;
      t.check = &check->output();
    }
  }
  // Whatever leaves early (a thread that cannot be made) stops and joins the threads started.
  struct Joiner {
    ~Joiner() { stop_and_join(); }
    void stop_and_join() {
      bool running = first.thread.joinable();
      for (auto& p : passes) running = running || p->thread.joinable() || p->trimming.thread.joinable();
      if (!running) return;
      const auto stop = [](Trimming& t) {
        t.raw.stop();
        if (t.next != nullptr) t.next->stop();
      };
      stop(first);
      for (auto& p : passes) {
        p->in.stop();
        stop(p->trimming);
      }
      if (first.thread.joinable()) first.thread.join();
      for (auto& p : passes) {
        if (p->thread.joinable()) p->thread.join();
        if (p->trimming.thread.joinable()) p->trimming.thread.join();
      }
    }
    Trimming& first;
    std::vector<std::unique_ptr<LaterPass>>& passes;
  };
  Joiner joiner{first_trimming, later};
  try {
    first_trimming.thread = std::thread(run_trimming, std::ref(first_trimming));
    for (auto& p : later) {
      p->thread = std::thread(run_later_pass, std::ref(*p), std::cref(s));
      p->trimming.thread = std::thread(run_trimming, std::ref(p->trimming));
    }
  } catch (const std::system_error&) {
    joiner.stop_and_join();
    return AtOnce::kNoThreads;
  }
  std::exception_ptr first_error;
  try {
    first.out.attach_sink(&first_trimming.raw);
    first.run();
  } catch (...) {
    first_error = std::current_exception();
  }
  close_or_stop(first_trimming.raw, first_error);
  first_trimming.thread.join();
  for (auto& p : later) {
    p->thread.join();
    p->trimming.thread.join();
  }
  // As one pass after another would have it: the first pass that fails or settles decides.
  if (first_error) std::rethrow_exception(first_error);
  if (first_trimming.error) std::rethrow_exception(first_trimming.error);
  for (auto p = later.begin(); p != later.end(); ++p) {
    if ((*p)->error) later_pass_failed((*p)->number, (*p)->error);
    if ((*p)->trimming.error) later_pass_failed((*p)->number, (*p)->trimming.error);
    if (!(*p)->settled()) continue;
    // The passes after it read the settled text and write it again; one of them can fail only
    // for want of something (memory, a file), and then the tail is not whole.
    for (auto q = p + 1; q != later.end(); ++q) {
      if ((*q)->error) std::rethrow_exception((*q)->error);
      if ((*q)->trimming.error) std::rethrow_exception((*q)->trimming.error);
    }
    const std::int64_t differs = check->finish();
    if (differs >= 0) not_same_script(script, differs, name, false);
    return AtOnce::kSettled;
  }
  return AtOnce::kChanging;
}
#endif

// The bytes of `file` from its start, to `sink`.
void read_back(os::File file, ByteSink& sink) {
  if (!os::rewind(file, false)) temp_failed();
  const auto buf = std::make_unique<unsigned char[]>(kHeapBlock);
  for (;;) {
    const long got = os::read(file, buf.get(), kHeapBlock);
    if (got < 0) temp_failed();
    if (got == 0) break;
    sink.put(buf.get(), static_cast<std::size_t>(got));
  }
}

#ifndef BRAXO_NO_THREADS
// The text in `from` moves to `to`, which was empty, and `from` is left empty, at its start.
void move_text(os::File from, os::File to) {
  FileStage stage(to);
  read_back(from, stage);
  if (!os::rewind(from, true)) temp_failed();
}
#endif

// The settled text to `dest`: as it stands, or with each CR-LF written as LF.
void copy_out(os::File settled, DosWriter& dest, bool lf) {
  if (!os::rewind(settled, false)) temp_failed();
  bool held_cr = false;  // a block ended in CR: the next one tells whether an LF follows
  for (;;) {
    unsigned char* d = dest.reserve(DosWriter::kBlock);
    const long got = os::read(settled, d + (lf ? 1 : 0), DosWriter::kBlock - 1);
    if (got < 0) temp_failed();
    if (got == 0) break;
    if (!lf) {
      dest.commit(d + got);
      continue;
    }
    const unsigned char* p = d + 1;
    const unsigned char* const e = p + got;
    unsigned char* q = d;
    if (held_cr && *p != '\n') *q++ = '\r';
    for (; p != e; ++p) {
      if (*p == '\r' && p + 1 == e) break;  // held for the next block
      if (*p == '\r' && p[1] == '\n') continue;
      *q++ = *p;
    }
    held_cr = e[-1] == '\r';
    dest.commit(q);
  }
  if (held_cr) dest.write_as_is("\r");
}

// The settled text's tokens differ from the script's at token byte `differs`.
// The script's line of the token at byte `offset` of the token string the check read. With
// `framed` the check read the script without a frame of braxo's own that it brings, so the
// tokens are counted the same way and the header's line is added back.
long line_of_checked_token(const ScriptBytes& script, std::int64_t offset, bool framed) {
  const bool in_file = script.file != os::kNoFile;
  if (!framed) return in_file ? line_of_token(script.file, offset) : line_of_token(script.text, offset);
  TokenReader r;
  r.note_lines_until(offset);
  struct Feed final : ByteSink {
    explicit Feed(TokenReader& r) : reader(r) {}
    void put(const unsigned char* p, std::size_t n) override {
      reader.feed(p, n);
      reader.take(reader.tokens().size());
    }
    TokenReader& reader;
  } feed(r);
  FrameRemover frame(false, feed);
  const auto buf = std::make_unique<unsigned char[]>(kHeapBlock);
  for (std::int64_t at = 0; r.written() <= offset;) {
    long got = 0;
    if (in_file) {
      got = os::read_full_at(script.file, buf.get(), kHeapBlock, at);
    } else if (static_cast<std::size_t>(at) < script.text.size()) {
      got = static_cast<long>(std::min(kHeapBlock, script.text.size() - static_cast<std::size_t>(at)));
      std::memcpy(buf.get(), script.text.data() + at, static_cast<std::size_t>(got));
    }
    if (got <= 0) {
      frame.finish();
      r.finish();
      break;
    }
    frame.put(buf.get(), static_cast<std::size_t>(got));
    at += got;
  }
  const long line = r.line() > 0 ? r.line() : 1;
  return frame.header_removed() ? line + 1 : line;
}

[[noreturn]] void not_same_script(const ScriptBytes& script, std::int64_t differs, std::string_view name,
                                  bool framed) {
  fatal(kExitFatal, std::string(), msg::not_same_script_phrase(name),
        line_of_checked_token(script, differs, framed));
}

// The settled text in `settled` (its body, without header and trailer) must have the tokens of
// the script: else nothing of it leaves.
void check_same_script(os::File settled, const ScriptBytes& script, bool header_trailer,
                       std::string_view name) {
  const bool in_file = script.file != os::kNoFile;
  std::unique_ptr<TokenCheck> check =
      in_file ? std::make_unique<TokenCheck>(header_trailer, script.file, TokenCheck::Output::kBody)
              : std::make_unique<TokenCheck>(header_trailer, script.text, TokenCheck::Output::kBody);
  read_back(settled, check->output());
  const std::int64_t differs = check->finish();
  check.reset();
  if (differs >= 0) not_same_script(script, differs, name, header_trailer);
}

}  // namespace

void set_passes_at_once(int n) {
#ifndef BRAXO_NO_THREADS
  override_passes_at_once = n;
#else
  (void)n;
#endif
}

void settle(Formatter& first, DosWriter& dest, const ScriptBytes& script, std::string_view header_name,
            std::string_view name) {
  Settings s = first.settings;
  const bool trailer = s.header_trailer != 0;
  s.header_trailer = 0;  // written once, around the settled text
  first.settings = s;
  auto a = std::make_unique<TempFile>();
  std::unique_ptr<TempFile> b;
  Unframed unframed;
  bool source_lf = false;  // the script's own line ends, for --line-ends=keep
  bool checked = false;    // the settled text's tokens are known to be the script's
#ifndef BRAXO_NO_THREADS
  // A script with braxo's own frame is settled one pass after another.
  const int depth = trailer ? 1 : passes_at_once(script);
  // A file of dest's own, with nothing in it yet, takes the last pass's text as it comes (a work
  // file: nobody sees it before it is whole and checked), where that text needs no change on
  // the way out.
  const os::File straight =
      depth >= 2 && s.line_ends != Settings::LineEnds::kLf ? dest.untouched_file() : os::kNoFile;
  struct Through final : ByteSink {
    explicit Through(DosWriter& dest) : dest(dest) {}
    void put(const unsigned char* p, std::size_t n) override { dest.write_through(p, n); }
    DosWriter& dest;
  } through(dest);
  FileStage temp(a->file);
  const AtOnce at_once =
      depth >= 2
          ? passes_at_once_into(first, straight != os::kNoFile ? static_cast<ByteSink&>(through) : temp, s,
                                depth, script, name)
          : AtOnce::kNoThreads;
  if (at_once != AtOnce::kNoThreads) {
    checked = at_once == AtOnce::kSettled;
    source_lf = first.in.reads_lf_line_ends();
    if (straight != os::kNoFile) {
      if (checked && !(s.line_ends == Settings::LineEnds::kKeep && source_lf)) return;
      // It needs more passes or LF line ends: it goes on from a temporary file, and dest starts
      // again from nothing.
      move_text(straight, a->file);
    }
    if (!checked) later_passes(a, b, s, depth + 1);
  } else
#endif
  {
    if (trailer) unframed = take_frame_off(first, source_lf);
    first_pass(first, a->file, unframed.framed.get(), s);
    if (!trailer) source_lf = first.in.reads_lf_line_ends();
    later_passes(a, b, s, 2);
  }
  if (!checked) check_same_script(a->file, script, trailer, name);
  Settings out = first.settings;
  out.header_trailer = trailer ? 1 : 0;
  if (out.line_ends == Settings::LineEnds::kKeep)
    out.line_ends = source_lf ? Settings::LineEnds::kLf : Settings::LineEnds::kCrLf;
  const bool lf = out.line_ends == Settings::LineEnds::kLf;
  if (trailer && !header_name.empty()) write_header(dest, out, header_name);
  copy_out(a->file, dest, lf);
  // The settled form ends with one line end, the trailer's too, as line-oriented tools expect.
  if (trailer) {
    dest.write(msg::kTrailer);
    dest.write_as_is(lf ? "\n" : "\r\n");
  }
  dest.flush();
}

}  // namespace braxo
