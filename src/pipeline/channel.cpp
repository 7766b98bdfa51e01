/*
 * Passes blocks from one writer thread to one reader thread and recycles the emptied ones through
 * spare_. filling_ belongs to the writer, reading_ and read_at_ to the reader, and these are used
 * without the lock while bytes are copied; the queues and flags are shared under mutex_.
 */
#include "pipeline/channel.h"

#ifndef BRAXO_NO_THREADS

#include <algorithm>
#include <cstring>

namespace braxo {

void Channel::put(const unsigned char* p, std::size_t n) {
  while (n > 0) {
    // A new block, or the reader's initial empty one come back through spare_, has no room yet; a
    // used one keeps its capacity.
    if (filling_.capacity() < kBlock) filling_.reserve(kBlock);
    const std::size_t take = std::min(n, kBlock - filling_.size());
    filling_.insert(filling_.end(), p, p + take);
    p += take;
    n -= take;
    if (filling_.size() == kBlock) hand_on();
  }
}

void Channel::hand_on() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return full_.size() < blocks_ || stopped_ || dropping_; });
  if (stopped_) throw Stopped{};
  if (dropping_) {
    // The block stays with the writer, which refills it without waiting again.
    filling_.clear();
    return;
  }
  full_.push_back(std::move(filling_));
  if (!spare_.empty()) {
    filling_ = std::move(spare_.back());
    spare_.pop_back();
  } else {
    filling_ = std::vector<unsigned char>();
  }
  filling_.clear();
  lock.unlock();
  changed_.notify_all();
}

void Channel::close() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!filling_.empty()) {
      changed_.wait(lock, [this] { return full_.size() < blocks_ || stopped_ || dropping_; });
      // A reader gone wants nothing more, nor an end.
      if (!stopped_ && !dropping_) full_.push_back(std::move(filling_));
      filling_ = std::vector<unsigned char>();
    }
    // Set after the last block is queued, so the reader cannot see the end before it.
    closed_ = true;
  }
  changed_.notify_all();
}

bool Channel::next_block() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !full_.empty() || closed_ || stopped_; });
  // A stop discards blocks still waiting, while a close lets them be read first.
  if (stopped_ || full_.empty()) return false;
  reading_.clear();
  spare_.push_back(std::move(reading_));
  reading_ = std::move(full_.front());
  full_.pop_front();
  read_at_ = 0;
  lock.unlock();
  changed_.notify_all();
  return true;
}

std::size_t Channel::pull(unsigned char* d, std::size_t n) {
  if (read_at_ == reading_.size() && !next_block()) return 0;
  // May give less than asked: with 100 bytes left in the block, a pull of 300 returns 100.
  const std::size_t take = std::min(n, reading_.size() - read_at_);
  std::memcpy(d, reading_.data() + read_at_, take);
  read_at_ += take;
  return take;
}

std::span<const unsigned char> Channel::pull_piece() {
  if (read_at_ == reading_.size() && !next_block()) return {};
  const std::span<const unsigned char> piece(reading_.data() + read_at_, reading_.size() - read_at_);
  read_at_ = reading_.size();
  return piece;
}

void Channel::stop() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Changed under the lock, since a waiter between its test and its sleep would otherwise miss
    // the wake-up.
    stopped_ = true;
  }
  changed_.notify_all();
}

void Channel::drop() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    dropping_ = true;
    full_.clear();
  }
  changed_.notify_all();
}

}  // namespace braxo

#endif
