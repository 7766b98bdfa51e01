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
      readers_{TokenReader(!source_given_), TokenReader(output == Output::kLfBody)},
      frames_{FrameRemover(false, feeds_[0]), FrameRemover(true, feeds_[1])} {
  start();
}

TokenCheck::TokenCheck(bool header_trailer, std::string_view source_text, Output output)
    : header_trailer_(header_trailer),
      output_framed_(output == Output::kFramed),
      source_file_(os::kNoFile),
      source_text_(source_text),
      source_given_(true),
      readers_{TokenReader(false), TokenReader(output == Output::kLfBody)},
      frames_{FrameRemover(false, feeds_[0]), FrameRemover(true, feeds_[1])} {
  start();
}

void TokenCheck::start() {
#ifndef BRAXO_NO_THREADS
  source_thread_ = source_given_;
  if (source_thread_) source_worker_ = std::thread([this] { guarded(&TokenCheck::read_source_tokens); });
  try {
    worker_ = std::thread([this] { guarded(&TokenCheck::work); });
  } catch (...) {
    // No thread to compare: the source's goes too, and the check was never made.
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
    if (source_worker_.joinable()) source_worker_.join();
    throw;
  }
#endif
}

#ifndef BRAXO_NO_THREADS
// Whatever ends a thread of the check (memory, a file that cannot be read) ends the run through
// finish(), and never the process.
void TokenCheck::guarded(void (TokenCheck::*job)()) {
  try {
    (this->*job)();
  } catch (...) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      error_ = std::current_exception();
      done_ = true;
    }
    changed_.notify_all();
  }
}
#endif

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
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
  }
  changed_.notify_all();
  if (source_worker_.joinable()) source_worker_.join();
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
  return source_given_ && !ended_[0] && (ended_[1] || source_tokens().size() <= readers_[1].tokens().size());
}

std::string_view TokenCheck::source_tokens() const {
  if (!source_thread_) return readers_[0].tokens();
  return std::string_view(source_tokens_).substr(source_taken_);
}

void TokenCheck::take_source_tokens(std::size_t n) {
  if (!source_thread_) return readers_[0].take(n);
  source_taken_ += n;
  // Let go of what was compared once it is most of what is held.
  if (source_taken_ > source_tokens_.size() / 2 && source_taken_ >= 64 * 1024) {
    source_tokens_.erase(0, source_taken_);
    source_dropped_ += static_cast<std::int64_t>(source_taken_);
    source_taken_ = 0;
  }
}

std::int64_t TokenCheck::source_tokens_written() const {
  if (!source_thread_) return readers_[0].written();
  return source_dropped_ + static_cast<std::int64_t>(source_tokens_.size());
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
// The source's own thread: reads it and hands its tokens on in pieces, a few at a time.
void TokenCheck::read_source_tokens() {
  TokenReader& r = readers_[0];
  const bool framed = header_trailer_;  // a source read again loses braxo's header and trailer
  std::vector<unsigned char> bytes(64 * 1024);
  for (bool end = false; !end;) {
    long got = 0;
    if (source_file_ != os::kNoFile) {
      got = os::read_full_at(source_file_, bytes.data(), bytes.size(), source_at_);
    } else {
      const std::string_view rest = source_text_.substr(static_cast<std::size_t>(source_at_));
      got = static_cast<long>(std::min(rest.size(), bytes.size()));
      std::memcpy(bytes.data(), rest.data(), static_cast<std::size_t>(got));
    }
    end = got <= 0;
    if (got > 0) {
      source_at_ += got;
      if (framed) {
        frames_[0].put(bytes.data(), static_cast<std::size_t>(got));
      } else {
        r.feed(bytes.data(), static_cast<std::size_t>(got));
      }
    } else if (got == 0) {
      if (framed) frames_[0].finish();
      r.finish();
    }
    std::string piece(r.tokens());
    r.take(piece.size());
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return source_pieces_.size() < kMaxWaiting || done_; });
    if (done_) return;
    source_pieces_.push_back(std::move(piece));
    if (end) {
      source_pieces_end_ = true;
      source_failed_ = got < 0;
    }
    lock.unlock();
    changed_.notify_all();
  }
}

// Takes the next piece of the source's tokens, waiting for it; false when the check was ended
// meanwhile (the source's thread failed).
bool TokenCheck::take_source_piece() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !source_pieces_.empty() || done_; });
  if (source_pieces_.empty()) return false;
  std::string piece = std::move(source_pieces_.front());
  source_pieces_.pop_front();
  const bool last = source_pieces_end_ && source_pieces_.empty();
  const bool failed = source_failed_;
  lock.unlock();
  changed_.notify_all();
  if (source_taken_ == source_tokens_.size()) {
    // All compared: the piece takes the place of what was held, without a copy.
    source_dropped_ += static_cast<std::int64_t>(source_tokens_.size());
    source_tokens_ = std::move(piece);
    source_taken_ = 0;
  } else {
    source_tokens_ += piece;
  }
  if (!last) return true;
  // A source that cannot be read again ends the check with a difference at its start, so that
  // nothing is replaced by a text nobody compared.
  if (failed) {
    differs_ = 0;
    return true;
  }
  ended_[0] = true;
  return true;
}

// Takes pieces as they come, from the side whose tokens are behind when it has any, so that
// neither side waits for a piece the other holds back.
void TokenCheck::work() {
  for (;;) {
    if (differs_ < 0 && source_is_behind()) {
      if (source_thread_) {
        if (!take_source_piece()) return;
        if (differs_ < 0) compare();
      } else {
        read_source_file();
      }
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
    const bool behind = readers_[1].tokens().size() < source_tokens().size();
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
  TokenReader& b = readers_[1];
  const std::string_view x = source_tokens(), y = b.tokens();
  const std::size_t k = std::min(x.size(), y.size());
  const auto m = std::mismatch(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(k), y.begin());
  const std::int64_t base = source_tokens_written() - static_cast<std::int64_t>(x.size());
  if (m.first != x.begin() + static_cast<std::ptrdiff_t>(k)) {
    differs_ = base + (m.first - x.begin());
    return;
  }
  take_source_tokens(k);
  b.take(k);
  // A text that has ended and has fewer tokens differs where its tokens end.
  if ((ended_[0] && x.size() < y.size()) || (ended_[1] && y.size() < x.size()) ||
      (ended_[0] && ended_[1] && x.size() != y.size())) {
    differs_ = base + static_cast<std::int64_t>(k);
  }
}

}  // namespace braxo
