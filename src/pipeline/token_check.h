// Whether a formatted text has the tokens of its source, found while the text is written: a
// file is replaced only by the same script.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "io/dos_stream.h"
#include "pipeline/settle.h"
#include "pipeline/tokens.h"

namespace braxo {

// The bytes written, as a DosWriter writes them, go to output() (its header line and trailer
// left out when `header_trailer`); the source's characters as its DosReader delivers them go to
// source(), or, when a source file is given, the check reads that file itself as the output
// comes (the settled form writes its text only after all its passes). The tokens are read and
// compared beside the run, on a thread of their own where the build has threads, so the run
// waits for little more than the last block.
class TokenCheck {
 public:
  // What output() is given: the text as written, whose header line and trailer (when
  // `header_trailer`) are braxo's; or a body that gets them only once it is checked; or such a
  // body with LF line ends (each CR-LF read as LF already).
  enum class Output : std::uint8_t { kFramed, kBody, kLfBody };
  explicit TokenCheck(bool header_trailer, os::File source_file = os::kNoFile,
                      Output output = Output::kFramed);
  // The source as a text in memory, read as a source file is, which must outlive the check.
  TokenCheck(bool header_trailer, std::string_view source_text, Output output = Output::kFramed);
  ~TokenCheck();
  TokenCheck(const TokenCheck&) = delete;
  TokenCheck& operator=(const TokenCheck&) = delete;

  ByteSink& source() { return source_; }
  ByteSink& output() { return output_; }
  // Both texts are complete: where their token strings first differ, or -1 when they agree.
  std::int64_t finish();

 private:
  // The two texts compared, each the index of its state in the arrays below.
  enum Side : int { kSource = 0, kOutput = 1 };
  struct Tap final : ByteSink {
    Tap(TokenCheck& c, Side side) : check(c), side(side) {}
    void put(const unsigned char* p, std::size_t n) override { check.take(side, p, n); }
    TokenCheck& check;
    Side side;
  };
  // Feeds a token reader.
  struct Feed final : ByteSink {
    explicit Feed(TokenReader& r) : reader(r) {}
    void put(const unsigned char* p, std::size_t n) override { reader.feed(p, n); }
    TokenReader& reader;
  };
  struct Piece {
    std::vector<unsigned char> bytes;
    bool end = false;  // the text has ended
  };

  void take(Side side, const unsigned char* p, std::size_t n);
  void hand_over(Side side, Piece piece);
  void read(Side side, Piece& piece);  // the comparing side of the check
  void compare();
  bool source_is_behind() const;
  void read_source_file();
  void work();
  void take_piece(std::unique_lock<std::mutex>& lock);
  void start();  // the comparing side begins, on its thread where the build has threads
  void guarded(void (TokenCheck::*job)());  // runs a thread's job, keeping what ends it
  // The source's tokens, seen from the comparing side: read by it, or by a thread of their own.
  std::string_view source_tokens() const;
  void take_source_tokens(std::size_t n);
  std::int64_t source_tokens_written() const;
  void read_source_tokens();  // the source's own thread
  bool take_source_piece();   // the comparing side takes what that thread read

  Tap source_{*this, kSource};
  Tap output_{*this, kOutput};
  bool header_trailer_;
  bool output_framed_;
  os::File source_file_;
  std::string_view source_text_;
  bool source_given_;  // the check reads the source itself, from the file or the text
  std::int64_t source_at_ = 0;
  // Read by the comparing side.
  TokenReader readers_[2];
  bool ended_[2] = {false, false};
  Feed feeds_[2] = {Feed(readers_[0]), Feed(readers_[1])};
  // With the header and trailer: they are taken off the output, and off a source file when it
  // brings braxo's own (the settled form replaces them).
  FrameRemover frames_[2];
  std::int64_t differs_ = -1;
  std::exception_ptr error_;  // what ended the comparing side, given to the run by finish()
  // With a source to read itself and threads, the check reads its tokens on a thread of their
  // own, so that each text's tokens are read at the speed of one: they come as pieces of the
  // token string.
  bool source_thread_ = false;
  std::string source_tokens_;  // taken from the pieces, not yet compared from source_taken_
  std::size_t source_taken_ = 0;
  std::int64_t source_dropped_ = 0;  // tokens compared and let go of before source_tokens_
#ifndef BRAXO_NO_THREADS
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Piece> queue_[2];
  bool done_ = false;  // the comparing side has finished
  std::thread worker_;
  std::deque<std::string> source_pieces_;
  bool source_pieces_end_ = false;  // the last piece is in
  bool source_failed_ = false;      // the source could not be read again
  std::thread source_worker_;
#endif
};

}  // namespace braxo
