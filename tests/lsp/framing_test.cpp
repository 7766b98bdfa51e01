/*
 * Checks that message bodies come out of a byte stream whole, whatever sizes the stream arrives
 * in, and that unreadable messages are passed over with a line in the log. A MessageReader pulls
 * bytes through one callback and reports through another; the tests supply both from memory and
 * call next() until it returns false. The inputs are built with frame(), so writer and reader are
 * checked against each other.
 */
#include "lsp/framing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace braxo::lsp {
namespace {

// Reads every message from `input`, handed over `chunk` bytes at a time.
struct Read {
  std::vector<std::string> bodies;
  std::vector<std::string> log;
};
Read read_all(const std::string& input, std::size_t chunk = 7) {
  Read r;
  std::size_t at = 0;
  MessageReader reader(
      [&](char* buf, std::size_t n) {
        // Never more than the reader's buffer, the chunk size or what is left. Once the input is
        // used up this is 0, and the returned 0 tells the reader that the stream has ended.
        const std::size_t take = std::min({n, chunk, input.size() - at});
        std::copy_n(input.data() + at, take, buf);
        at += take;
        return static_cast<long>(take);
      },
      [&](const std::string& line) { r.log.push_back(line); });
  std::string body;
  while (reader.next(body)) r.bodies.push_back(body);
  return r;
}

// After a message that cannot be read, the good ones behind it must still arrive, so a bad header
// may not cost the reader its place in the stream. Ending inside a body is logged; ending inside a
// header is not.
TEST(Framing, ReadsWhatItWritesAndSkipsWhatItCannotRead) {
  const std::string good = frame("{\"a\":1}") + frame("{}");
  struct {
    const char* what;
    std::string input;
    std::vector<std::string> bodies;
    std::size_t logged;
  } const cases[] = {
      {"framed messages", good, {"{\"a\":1}", "{}"}, 0},
      {"other headers, any case, LF alone",
       "content-length:  2 \nContent-Type: application/vscode-jsonrpc; charset=utf-8\n\n{}",
       {"{}"},
       0},
      {"no length", "Content-Type: x\r\n\r\n" + good, {"{\"a\":1}", "{}"}, 1},
      {"a length that is no number", "Content-Length: 1e3\r\n\r\n" + good, {"{\"a\":1}", "{}"}, 1},
      {"an overlong header line", std::string(200000, 'x') + "\r\n\r\n" + good, {"{\"a\":1}", "{}"}, 2},
      {"blank lines between", "\r\n" + frame("{}") + "\r\n\r\n" + frame("[]"), {"{}", "[]"}, 0},
      {"the end inside a body", "Content-Length: 10\r\n\r\n{}", {}, 1},
      {"the end inside a header", "Content-Len", {}, 0},
  };
  for (const auto& c : cases) {
    // Chunks of one byte split headers, line ends and bodies at each possible place. The largest
    // hands over most inputs in one read if the reader's buffer allows, and still needs several
    // for the 200000-byte header line.
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{100000}}) {
      const Read r = read_all(c.input, chunk);
      EXPECT_EQ(r.bodies, c.bodies) << c.what << ", chunk " << chunk;
      EXPECT_EQ(r.log.size(), c.logged) << c.what << ", chunk " << chunk;
    }
  }
  EXPECT_EQ(frame("{}"), "Content-Length: 2\r\n\r\n{}");
}

TEST(Framing, SkipsABodyOver64MiBWithoutHoldingIt) {
  // One byte over the limit, the smallest body that must be refused.
  const std::size_t big = kMaxBody + 1;
  const std::string head = "Content-Length: " + std::to_string(big) + "\r\n\r\n";
  const std::string after = frame("{}");
  std::size_t at = 0;
  std::vector<std::string> log;
  MessageReader reader(
      [&](char* buf, std::size_t n) {
        const std::size_t total = head.size() + big + after.size();
        const std::size_t take = std::min(n, total - at);
        for (std::size_t i = 0; i < take; ++i, ++at) {
          // The bytes are made on demand from their position: the header, then blanks for the
          // body, then the framed "{}", so the test does not hold the large body either.
          buf[i] = at < head.size() ? head[at] : at < head.size() + big ? ' ' : after[at - head.size() - big];
        }
        return static_cast<long>(take);
      },
      [&](const std::string& line) { log.push_back(line); });
  std::string body;
  ASSERT_TRUE(reader.next(body));
  EXPECT_EQ(body, "{}");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("over 64 MiB"), std::string::npos) << log[0];
  EXPECT_FALSE(reader.next(body));
}

}  // namespace
}  // namespace braxo::lsp
