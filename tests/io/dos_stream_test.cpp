/*
 * Checks the reader and writer that stand between DOS text, with its CR-LF line ends, and the bare
 * line feeds used inside the program. The reader takes a descriptor or a piece of memory and hands
 * out blocks until next_block returns false; it stops at a Ctrl-Z and closes a last line that
 * lacks its line end. The writer turns line feeds back into CR-LF and may hold text until flush or
 * close. A system error in either one surfaces as a Fatal that names the file.
 */
#include "io/dos_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "base/fatal.h"
#include "support/harness.h"

namespace braxo {
namespace {

// Every block's characters in a row; each block's margin is checked against what came before,
// and the LF after it.
std::string read_all(DosReader& r, int extra_reads = 2) {
  std::string got;
  const unsigned char* b = nullptr;
  const unsigned char* e = nullptr;
  // Compares the kMargin bytes in front of b with the tail of got, filled up with zero bytes on
  // the left: after `a\n` just the last two are not zero. It has to run before the new block is
  // added to got.
  const auto margin_ok = [&] {
    std::string before(DosReader::kMargin, '\0');
    const std::size_t n = std::min(got.size(), before.size());
    before.replace(before.size() - n, n, got.substr(got.size() - n));
    return std::string(reinterpret_cast<const char*>(b) - before.size(), before.size()) == before;
  };
  while (r.next_block(b, e)) {
    EXPECT_NE(b, e) << "a block is never empty";
    EXPECT_TRUE(margin_ok()) << "the margin must hold the characters before the block";
    EXPECT_EQ(*e, '\n') << "an LF stands after every block, so that a scan stops there";
    got.append(reinterpret_cast<const char*>(b), static_cast<std::size_t>(e - b));
  }
  // The margin is read through b, so next_block must leave b pointing into its buffer even when it
  // returns false, and even for an empty input.
  EXPECT_TRUE(margin_ok()) << "at the end too";
  for (int i = 0; i < extra_reads; ++i) EXPECT_FALSE(r.next_block(b, e)) << "the end must be reported again";
  return got;
}

// Views rather than C strings, because a case may contain a zero byte; such a case states its
// length, as the five bytes of `\xff\x80\0x\n` do.
struct ReadCase {
  std::string_view name, input, expected;
};

// Each case whole, and handed out 1, 2 and 3 bytes at a time, as a pipe may: a CR-LF pair or
// a Ctrl-Z then falls at the edge of a chunk.
void expect_reads(std::initializer_list<ReadCase> cases) {
  for (const ReadCase& c : cases) {
    for (const std::size_t window : {SIZE_MAX, std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
      SCOPED_TRACE(std::string(c.name) + ", window " + std::to_string(window));
      DosReader r;
      r.attach_memory(c.input.data(), c.input.size(), window);
      EXPECT_EQ(read_all(r), c.expected);
    }
  }
}

// Only the CR directly before an LF is dropped: `a\r\r\n` loses its second CR and becomes `a\r\n`.
TEST(DosReader, DeliversDosLineEnds) {
  expect_reads({
      {"crlf becomes lf", "a\r\nb\r\n", "a\nb\n"},
      {"lone cr stays", "a\rb\n", "a\rb\n"},
      {"cr cr lf", "a\r\r\n", "a\r\n"},
      {"cr lf cr lf", "\r\n\r\nab\r\n", "\n\nab\n"},
      {"ctrl-z ends the input", std::string_view("a\nb\n\x1az\n", 7), "a\nb\n"},
      {"bytes above 127 and nul", std::string_view("\xff\x80\0x\n", 5), std::string_view("\xff\x80\0x\n", 5)},
  });
}

// A line feed is added when some text came and its last character is not one already. So `a\r\n`
// gains nothing, input without text stays empty, and `a\r`, whose CR is a plain character, becomes
// `a\r\n`.
TEST(DosReader, ClosesALastLineWithoutItsLineEnd) {
  expect_reads({
      {"text", "a\r\nb", "a\nb\n"},
      {"text and ctrl-z", "a\r\n}\x1a", "a\n}\n"},
      {"text, ctrl-z and more text", "a\x1a\r\nb", "a\n"},
      {"text and crlf", "a\r\n", "a\n"},
      {"text and lf", "a\n", "a\n"},
      {"crlf and ctrl-z", "a\r\n\x1a", "a\n"},
      {"empty", "", ""},
      {"only ctrl-z", "\x1a", ""},
      {"lone cr at the end", "a\r", "a\r\n"},
      {"lone cr before ctrl-z", "a\r\x1a", "a\r\n"},
  });
}

// The file's last byte, or the Ctrl-Z, may sit at the start of a block of its own.
TEST(DosReader, ClosesTheLastLineAcrossBlocks) {
  // Exactly one block long, so whatever follows it, or the end itself, is met after a full block.
  // Dropping one letter with `substr(1)` makes room for a last byte inside the same block.
  const std::string full(DosReader::kBlock, 'x');
  struct Case {
    std::string name, input, expected;
  } cases[] = {
      {"text fills the block", full, full + "\n"},
      {"cr ends the block and the file", full.substr(1) + "\r", full.substr(1) + "\r\n"},
      {"ctrl-z opens the next block", full + "\x1a", full + "\n"},
      {"line end fills the block", full.substr(1) + "\n", full.substr(1) + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    test::write_file(dir.file("in"), c.input);
    const int fd = ::open(dir.file("in").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    DosReader r;
    r.attach_file(fd, "in");
    EXPECT_EQ(read_all(r), c.expected);
    ::close(fd);
  }
}

TEST(DosReader, JoinsCrLfSplitAcrossBlocks) {
  test::TempDir dir;
  // One letter short of a block: the CR is the block's last byte and the LF comes after it, so the
  // reader cannot decide on the CR until it has seen more.
  std::string bytes(DosReader::kBlock - 1, 'x');
  bytes += "\r\nend";
  test::write_file(dir.file("in"), bytes);
  const int fd = ::open(dir.file("in").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  DosReader r;
  r.attach_file(fd, "in");
  const std::string got = read_all(r);
  ::close(fd);
  EXPECT_EQ(got, std::string(DosReader::kBlock - 1, 'x') + "\nend\n");
}

// read_all starts with an empty got and so expects a margin of zero bytes before `x`; anything
// left from the first stream would fail that check.
TEST(DosReader, AStreamAttachedAnewHasNothingBeforeIt) {
  DosReader r;
  r.attach_memory("first stream\n", 13);
  EXPECT_EQ(read_all(r), "first stream\n");
  r.attach_memory("x\n", 2);
  EXPECT_EQ(read_all(r), "x\n") << "its first block's margin holds nothing of the stream before";
}

TEST(DosReader, ReadFailureIsFatalAndNamesTheInput) {
  test::TempDir dir;
  const int fd = ::open(dir.path.c_str(), O_RDONLY);  // reading a directory fails
  ASSERT_GE(fd, 0);
  DosReader r;
  r.attach_file(fd, "LOGIN.SLT");
  const unsigned char* b = nullptr;
  const unsigned char* e = nullptr;
  try {
    r.next_block(b, e);
    FAIL() << "a failed read must not pass for the end of the script";
  } catch (const Fatal& f) {
    EXPECT_EQ(f.status, kExitFatal);
    EXPECT_EQ(f.message, "\nUnable to read LOGIN.SLT: Is a directory. Cannot continue!\n");
  }
  EXPECT_FALSE(r.next_block(b, e)) << "after the failure the input has ended";
  ::close(fd);
}

TEST(DosWriter, WritesEveryLineFeedAsCrLf) {
  std::string sink;
  DosWriter w;
  w.attach_string(&sink);
  w.write("a\nb\n\n");
  w.write("c\n\t\t");
  std::string big(DosWriter::kBlock * 2 + 3, 'z');
  big[DosWriter::kBlock - 1] = '\n';  // the CR lands at a block's end
  w.write(big);
  const std::string lines(DosWriter::kBlock, '\n');  // twice as long once written
  w.write(lines);
  // The writer may still hold the last part, so the string is complete only after this.
  w.flush();
  std::string expected_big = big;
  expected_big.insert(DosWriter::kBlock - 1, "\r");
  std::string expected_lines;
  for (std::size_t i = 0; i < lines.size(); ++i) expected_lines += "\r\n";
  EXPECT_EQ(sink, "a\r\nb\r\n\r\nc\r\n\t\t" + expected_big + expected_lines);
}

TEST(DosWriter, FullDiskIsFatalAndNamesTheOutput) {
  const int fd = ::open("/dev/full", O_WRONLY);
  if (fd < 0) GTEST_SKIP() << "no /dev/full here";
  DosWriter w;
  w.attach_file(fd, "OUT.$$$");
  // Outside the try on purpose: five characters do not fill a block, so the error is expected from
  // close, when the held text goes out.
  w.write("text\n");
  try {
    w.close(true);
    FAIL() << "a failed write must be fatal";
  } catch (const Fatal& f) {
    EXPECT_EQ(f.status, kExitFatal);
    EXPECT_NE(f.message.find("OUT.$$$"), std::string::npos) << f.message;
  }
}

}  // namespace
}  // namespace braxo
