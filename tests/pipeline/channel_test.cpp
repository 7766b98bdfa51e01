#include "pipeline/channel.h"

#include <gtest/gtest.h>

#ifndef BRAXO_NO_THREADS

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace braxo {
namespace {

std::string pull_all(Channel& c) {
  std::string got;
  unsigned char buf[1000];
  for (std::size_t k; (k = c.pull(buf, sizeof buf)) > 0;) got.append(reinterpret_cast<const char*>(buf), k);
  return got;
}

std::string pull_all_pieces(Channel& c) {
  std::string got;
  for (auto piece = c.pull_piece(); !piece.empty(); piece = c.pull_piece())
    got.append(reinterpret_cast<const char*>(piece.data()), piece.size());
  return got;
}

// Many times what the channel holds goes through it in order, in pieces of every size, while
// the writer waits for the reader; a last piece short of a block comes before the end. The
// reader copies, or reads the channel's blocks where they are.
TEST(Channel, HandsOnEveryByteInOrderThroughItsFewBlocks) {
  std::string text;
  for (int i = 0; text.size() < 20 * Channel::kBlock * Channel::kBlocks + 123; ++i)
    text += std::to_string(i) + (i % 7 == 0 ? "\r\n" : " ");
  for (const std::size_t blocks : {Channel::kBlocks, std::size_t{1}}) {
    for (const bool in_place : {false, true}) {
      Channel c(blocks);
      std::thread writer([&] {
        for (std::size_t at = 0, piece = 1; at < text.size(); at += piece, piece = piece * 3 % 70001 + 1)
          c.put(reinterpret_cast<const unsigned char*>(text.data() + at), std::min(piece, text.size() - at));
        c.close();
      });
      EXPECT_EQ(in_place ? pull_all_pieces(c) : pull_all(c), text) << blocks << " blocks";
      writer.join();
    }
  }
}

// A reader that is gone: stop() wakes a writer waiting for room with Stopped, and close()
// after it neither waits nor throws; drop() lets the writer go on to its end without waiting.
TEST(Channel, AWriterWhoseReaderIsGoneIsStoppedOrLetRunOn) {
  const std::string block(Channel::kBlock, 'x');
  const auto* p = reinterpret_cast<const unsigned char*>(block.data());
  {
    Channel c;
    std::atomic<bool> stopped{false};
    std::thread writer([&] {
      try {
        for (;;) c.put(p, block.size());  // fills the channel, then waits for room
      } catch (const Channel::Stopped&) {
        stopped = true;
      }
      c.close();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    c.stop();
    writer.join();
    EXPECT_TRUE(stopped);
    unsigned char one;
    EXPECT_EQ(c.pull(&one, 1), 0u) << "a stopped channel gives its reader the end";
  }
  {
    Channel c;
    c.drop();
    for (std::size_t i = 0; i < 4 * Channel::kBlocks; ++i) c.put(p, block.size());  // never waits
    c.close();
    unsigned char one;
    EXPECT_EQ(c.pull(&one, 1), 0u) << "what a dropped channel was given is gone";
  }
}

}  // namespace
}  // namespace braxo

#endif
