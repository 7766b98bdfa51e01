// Bytes from one thread to another through a few blocks in memory, for passes that run at once:
// the writer waits while the blocks are full, the reader while they are empty, so that memory
// stays flat however long the text.
#pragma once

#ifndef BRAXO_NO_THREADS

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <span>
#include <vector>

#include "io/dos_stream.h"

namespace braxo {

class Channel final : public ByteSink, public ByteSource {
 public:
  static constexpr std::size_t kBlock = 64 * 1024;
  static constexpr std::size_t kBlocks = 4;  // full blocks waiting, at most, unless told otherwise

  explicit Channel(std::size_t blocks = kBlocks) : blocks_(blocks) {}

  // Thrown to the writer of a channel that was stopped: the text is wanted no more.
  struct Stopped {};

  void put(const unsigned char* p, std::size_t n) override;
  // The writer is done: the reader gets what is left, then the end. Never Stopped.
  void close();
  std::size_t pull(unsigned char* d, std::size_t n) override;
  // The next bytes in the channel's own block, without a copy: valid until the next pull; an
  // empty piece at the end.
  std::span<const unsigned char> pull_piece();
  // The reader is gone: the writer gets Stopped, the reader the end.
  void stop();
  // The reader is gone, but the writer is to go on to its end: what it writes is dropped.
  void drop();

 private:
  void hand_on();  // the filled block goes to the reader

  bool next_block();  // the reader's block is done: the next full one, false at the end

  const std::size_t blocks_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<unsigned char>> full_;
  std::vector<std::vector<unsigned char>> spare_;
  bool closed_ = false;
  bool stopped_ = false;
  bool dropping_ = false;
  // Each side's own block: the writer's being filled, the reader's being emptied from read_at_.
  std::vector<unsigned char> filling_;
  std::vector<unsigned char> reading_;
  std::size_t read_at_ = 0;
};

}  // namespace braxo

#endif
