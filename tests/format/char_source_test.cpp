#include "format/char_source.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "support/harness.h"

namespace braxo {
namespace {

// A character source over a text of its own, handed out `window` bytes at a time.
struct Source {
  explicit Source(std::string_view input, std::size_t window = SIZE_MAX) : text(input) {
    in.attach_memory(text.data(), text.size(), window);
  }
  std::string text;
  DosReader in;
  CharSource src{in};
};

TEST(CharSource, ExpandsTabsToEightColumnStops) {
  struct Case {
    std::string_view name, input;
    int spaces;  // spaces the tab becomes
  } cases[] = {
      {"column 0", "\tx", 8},
      {"column 5", "abcde\tx", 3},
      {"column 8", "abcdefgh\tx", 8},
      {"after a line end", "ab\n\tx", 8},
      {"after a lone cr", "ab\r\tx", 8},
      {"column 2", "ab\tx", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Source b(c.input);
    std::string got;
    for (std::int16_t ch = b.src.next_char(); ch != -1; ch = b.src.next_char()) got += static_cast<char>(ch);
    const std::size_t tab = c.input.find('\t');
    EXPECT_EQ(got, std::string(c.input.substr(0, tab)) +
                       std::string(static_cast<std::size_t>(c.spaces), ' ') + "x\n");
  }
}

TEST(CharSource, CharacterAfterTabIsReadAtTheTabStop) {
  Source b("ab\tc");
  for (int i = 0; i < 8; ++i) b.src.next_char();  // a, b and six spaces
  EXPECT_EQ(b.src.input_column(), 8u);
  EXPECT_EQ(b.src.next_char(), 'c');
  EXPECT_EQ(b.src.input_column(), 9u);
}

TEST(CharSource, PushbackComesBeforeOwedTabSpaces) {
  Source b("\tx");
  EXPECT_EQ(b.src.next_char(), ' ');
  b.src.hold('q');
  EXPECT_EQ(b.src.next_char(), 'q');
  for (int i = 0; i < 7; ++i) EXPECT_EQ(b.src.next_char(), ' ');
  EXPECT_EQ(b.src.next_char(), 'x');
}

// The look-backs must see across block ends: each case is read whole and one byte at a time.
TEST(CharSource, LooksBackAcrossBlocks) {
  struct Case {
    std::string_view name, input;
    int reads;  // characters read before asking
    unsigned char nonblank, prior;
    unsigned column;
    long line;
  } cases[] = {
      {"spaces before the line end", "x;  \n", 5, ';', ' ', 0, 1},
      {"tab before the line end", "x;\t\n", 9, ';', '\t', 0, 1},
      {"empty line", "x;\n\n", 4, '\n', '\n', 0, 2},
      {"nothing before", "\n", 1, 0, 0, 0, 1},
      {"only blanks before", "  \t \n", 10, 0, ' ', 0, 1},
      {"tabs after text", "ab\tc\td\n", 18, 'd', 'd', 0, 1},
  };
  for (const Case& c : cases) {
    for (const std::size_t window : {SIZE_MAX, std::size_t{1}}) {
      SCOPED_TRACE(std::string(c.name) + ", window " + std::to_string(window));
      Source b(c.input, window);
      std::int16_t last = -1;
      for (int i = 0; i < c.reads; ++i) last = b.src.next_char();
      ASSERT_EQ(last, '\n') << "a line end read last";
      EXPECT_EQ(b.src.nonblank_before_line_end(), c.nonblank);
      EXPECT_EQ(b.src.prior_input_char(), c.prior);
      EXPECT_EQ(b.src.input_column(), c.column);
      EXPECT_EQ(b.src.stop_line(), c.line);
      EXPECT_EQ(b.src.input_line(), c.line + 1);
    }
  }
}

TEST(CharSource, ColumnCountsTabsThatTheMainLoopSkipped) {
  // The blanks after "a " are dropped unread; the tab after "b" still stops at column 16.
  const std::string_view input = "a \t\t b\tc";
  for (const std::size_t window : {SIZE_MAX, std::size_t{1}, std::size_t{3}}) {
    SCOPED_TRACE(window);
    Source b(input, window);
    CharSource& s = b.src;
    s.next_char();
    s.next_char();
    // Skipped as the main loop's fast path skips them: unread, straight in the block.
    for (;;) {
      if (s.position() == s.block_end()) {
        ASSERT_TRUE(s.refill());
      }
      if (*s.position() == 'b') break;
      s.move_to(s.position() + 1);
    }
    EXPECT_EQ(s.input_column(), 17u);
    EXPECT_EQ(s.next_char(), 'b');
    for (int i = 0; i < 6; ++i) EXPECT_EQ(s.next_char(), ' ');
    EXPECT_EQ(s.next_char(), 'c');
    EXPECT_EQ(s.input_column(), 25u);
  }
}

TEST(CharSource, EndOfInputInsideAConstructAcrossLinesIsPremature) {
  Source b("a");
  b.src.read_inside("the string that begins here is not closed");
  EXPECT_EQ(b.src.next_char(), 'a');
  EXPECT_EQ(b.src.next_char(), '\n') << "the last line is closed first";
  try {
    b.src.next_char();
    FAIL() << "the end of input inside a string must be fatal";
  } catch (const Fatal& f) {
    EXPECT_EQ(f.status, 4);
    EXPECT_EQ(f.message, "\n\a\aInput file ends prematurely. Cannot continue!!\n");
    EXPECT_EQ(f.phrase, "the string that begins here is not closed");
  }
}

TEST(CharSource, EndOfInputInTheMainLoopIsNormal) {
  Source b("");
  EXPECT_EQ(b.src.next_char(), -1);
  EXPECT_EQ(b.src.next_char(), -1);
}

// A read that fails after the first block names the line where the run stood, counted once.
// The script is read from this process's own memory, where no page follows the first block.
TEST(CharSource, AReadThatFailsLaterNamesTheLineOnce) {
  const long page = ::sysconf(_SC_PAGESIZE);
  const std::size_t text = DosReader::kBlock;
  void* area = ::mmap(nullptr, text + static_cast<std::size_t>(page), PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(area, MAP_FAILED);
  auto* bytes = static_cast<char*>(area);
  for (std::size_t i = 0; i < text; i += 64) {
    std::memset(bytes + i, 'x', 62);
    bytes[i + 62] = ';';
    bytes[i + 63] = '\n';
  }
  // Unmapped, not only protected: the process's own memory file reads through a protection.
  ASSERT_EQ(::munmap(bytes + text, static_cast<std::size_t>(page)), 0);
  const int fd = ::open("/proc/self/mem", O_RDONLY);
  if (fd < 0) GTEST_SKIP() << "no /proc/self/mem here";
  ASSERT_EQ(::lseek(fd, reinterpret_cast<off_t>(bytes), SEEK_SET), reinterpret_cast<off_t>(bytes));
  Formatter f(Settings{});
  std::string sink;
  f.in.attach_file(fd, "the script");
  f.out.attach_string(&sink);
  try {
    f.run();
    ADD_FAILURE() << "the second read must fail";
  } catch (const Fatal& e) {
    EXPECT_EQ(e.phrase, "the input cannot be read");
    EXPECT_EQ(e.line, static_cast<long>(text / 64)) << "the 1024 lines of the first block, once";
  }
  ::close(fd);
  ::munmap(area, text);
}

}  // namespace
}  // namespace braxo
