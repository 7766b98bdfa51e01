#include "pipeline/token_check.h"

#include <algorithm>
#include <cstring>

#include "format/messages.h"

namespace braxo {

#ifndef BRAXO_NO_THREADS
namespace {
// Pieces waiting on each side at most: memory stays flat however far the run gets ahead.
constexpr std::size_t kMaxWaiting = 4;
}  // namespace
#endif

TokenCheck::TokenCheck(bool header_trailer, os::File source_file, Output output)
    : header_trailer_(header_trailer),
      output_framed_(output == Output::kFramed),
      source_file_(source_file),
      source_given_(source_file != os::kNoFile),
      readers_{TokenReader(!source_given_), TokenReader(false)},
      frames_{FrameRemover(false, feeds_[0]), FrameRemover(true, feeds_[1])} {
  start();
}

TokenCheck::TokenCheck(bool header_trailer, std::string_view source_text, Output output)
    : header_trailer_(header_trailer),
      output_framed_(output == Output::kFramed),
      source_file_(os::kNoFile),
      source_text_(source_text),
      source_given_(true),
      readers_{TokenReader(false), TokenReader(false)},
      frames_{FrameRemover(false, feeds_[0]), FrameRemover(true, feeds_[1])} {
  start();
}

void TokenCheck::start() {
#ifndef BRAXO_NO_THREADS
  worker_ = std::thread([this] {
    // Whatever ends this side (memory, a file that cannot be read) ends the run on its own
    // thread, through finish(), and never the process.
    try {
      work();
    } catch (...) {
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        error_ = std::current_exception();
        done_ = true;
      }
      changed_.notify_all();
    }
  });
#endif
}

TokenCheck::~TokenCheck() {
#ifndef BRAXO_NO_THREADS
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (auto& q : queue_) {
      q.clear();
      q.push_back(Piece{{}, true});
    }
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
#endif
}

void TokenCheck::take(Side side, const unsigned char* p, std::size_t n) {
  hand_over(side, Piece{std::vector<unsigned char>(p, p + n), false});
}

std::int64_t TokenCheck::finish() {
  if (!source_given_) hand_over(kSource, Piece{{}, true});
  hand_over(kOutput, Piece{{}, true});
#ifndef BRAXO_NO_THREADS
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return done_; });
#endif
  if (error_) std::rethrow_exception(error_);
  return differs_;
}

void TokenCheck::hand_over(Side side, Piece piece) {
#ifndef BRAXO_NO_THREADS
  std::unique_lock<std::mutex> lock(mutex_);
  auto& q = queue_[side];
  changed_.wait(lock, [&] { return q.size() < kMaxWaiting || done_; });
  if (done_) return;  // the texts differ already, or the check is over
  q.push_back(std::move(piece));
  lock.unlock();
  changed_.notify_all();
#else
  if (differs_ < 0 && !(ended_[0] && ended_[1])) read(side, piece);
  while (differs_ < 0 && source_is_behind()) read_source_file();
#endif
}

// With a source file, its tokens are read while they are fewer than the output's, or once the
// output has ended.
bool TokenCheck::source_is_behind() const {
  return source_given_ && !ended_[0] &&
         (ended_[1] || readers_[0].tokens().size() <= readers_[1].tokens().size());
}

void TokenCheck::read_source_file() {
  Piece piece;
  piece.bytes.resize(64 * 1024);
  long got = 0;
  if (source_file_ != os::kNoFile) {
    got = os::read_full_at(source_file_, piece.bytes.data(), piece.bytes.size(), source_at_);
  } else {
    const std::string_view rest = source_text_.substr(static_cast<std::size_t>(source_at_));
    got = static_cast<long>(std::min(rest.size(), piece.bytes.size()));
    std::memcpy(piece.bytes.data(), rest.data(), static_cast<std::size_t>(got));
  }
  // A source that cannot be read again ends the check with a difference at its start, so that
  // nothing is replaced by a text nobody compared.
  if (got < 0) {
    differs_ = 0;
    return;
  }
  source_at_ += got;
  piece.bytes.resize(static_cast<std::size_t>(got));
  piece.end = got == 0;
  read(kSource, piece);
}

#ifndef BRAXO_NO_THREADS
// Takes pieces as they come, from the side whose tokens are behind when it has any, so that
// neither side waits for a piece the other holds back.
void TokenCheck::work() {
  for (;;) {
    if (differs_ < 0 && source_is_behind()) {
      read_source_file();
    } else {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return !queue_[0].empty() || !queue_[1].empty(); });
      take_piece(lock);
    }
    if (differs_ >= 0 || (ended_[0] && ended_[1])) {
      const std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
      break;
    }
  }
  changed_.notify_all();
}

// Takes the next piece, from the side whose tokens are behind when it has one waiting.
void TokenCheck::take_piece(std::unique_lock<std::mutex>& lock) {
  {
    const bool behind = readers_[1].tokens().size() < readers_[0].tokens().size();
    Side side = behind ? kOutput : kSource;
    if (queue_[side].empty()) side = side == kSource ? kOutput : kSource;
    Piece piece = std::move(queue_[side].front());
    queue_[side].pop_front();
    lock.unlock();
    changed_.notify_all();
    read(side, piece);
  }
}
#endif

void TokenCheck::read(Side side, Piece& piece) {
  if (ended_[side]) return;
  // The source as a reader delivers it keeps whatever header it has; a framed output and a
  // source file read again lose braxo's.
  const bool framed = header_trailer_ && (side == kOutput ? output_framed_ : source_given_);
  if (framed) {
    frames_[side].put(piece.bytes.data(), piece.bytes.size());
  } else {
    readers_[side].feed(piece.bytes.data(), piece.bytes.size());
  }
  if (piece.end) {
    if (framed) frames_[side].finish();
    readers_[side].finish();
    ended_[side] = true;
  }
  compare();
}

void TokenCheck::compare() {
  TokenReader& a = readers_[0];
  TokenReader& b = readers_[1];
  const std::string_view x = a.tokens(), y = b.tokens();
  const std::size_t k = std::min(x.size(), y.size());
  const auto m = std::mismatch(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(k), y.begin());
  const std::int64_t base = a.written() - static_cast<std::int64_t>(x.size());
  if (m.first != x.begin() + static_cast<std::ptrdiff_t>(k)) {
    differs_ = base + (m.first - x.begin());
    return;
  }
  a.take(k);
  b.take(k);
  // A text that has ended and has fewer tokens differs where its tokens end.
  if ((ended_[0] && x.size() < y.size()) || (ended_[1] && y.size() < x.size()) ||
      (ended_[0] && ended_[1] && x.size() != y.size())) {
    differs_ = base + static_cast<std::int64_t>(k);
  }
}

}  // namespace braxo
