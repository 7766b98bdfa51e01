// Running out of memory while the file names are handled must end the run like any other
// fatal error (its message, status 4), not abort it. This file replaces the global operator new
// of the test program so that a test can make every allocation fail for a while.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "driver/files.h"
#include "driver/run.h"
#include "pipeline/tokens.h"
#include "support/harness.h"

namespace {
bool fail_allocations = false;  // while set, operator new fails
// While not negative, operator new succeeds this many more times (on any thread), then fails.
std::atomic<long> allocations_left{-1};
std::atomic<long long> bytes_requested{0};  // by operator new, from the start of the tests
}  // namespace

// Not inlined: the compiler would otherwise pair these with the library's own allocation.
[[gnu::noinline]] void* operator new(std::size_t n) {
  if (fail_allocations) throw std::bad_alloc();
  if (allocations_left.load() >= 0 && allocations_left.fetch_sub(1) <= 0) throw std::bad_alloc();
  bytes_requested += static_cast<long long>(n);
  if (void* p = std::malloc(n != 0 ? n : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace braxo {
namespace {

// Whether the operator new above is the one this program's strings use (a sanitizer may put
// its own in its place). The probe allocates as a long name does.
// Longer than a string holds without allocating.
constexpr const char* kName = "a_long_script_name";

bool allocations_can_fail() {
  fail_allocations = true;
  bool failed = false;
  try {
    const std::string probe(kName);
  } catch (const std::bad_alloc&) {
    failed = true;
  }
  fail_allocations = false;
  return failed;
}

TEST(Files, NoMemoryForTheNamesEndsWithStatusFour) {
  if (!allocations_can_fail()) GTEST_SKIP() << "operator new is the sanitizer's in this build";
  test::TempDir dir;
  test::write_file(dir.file("A_LONG_SCRIPT_NAME.SLT"), "x;\n");
  // The name is found from the directory it lies in.
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(dir.path);
  const std::vector<FileName> names = {{"A_LONG_SCRIPT_NAME", kName, false}};
  Files files;
  DosReader in;
  DosWriter out;
  testing::internal::CaptureStderr();
  int status = -1;
  std::size_t message_size = 1;
  fail_allocations = true;
  try {
    files.open_files(names, Settings{}, in, out);
  } catch (const Fatal& f) {
    status = f.status;
    message_size = f.message.size();
  }
  fail_allocations = false;
  std::filesystem::current_path(here);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nInsufficient memory available, Cannot continue!\n");
  EXPECT_EQ(status, 4);
  EXPECT_EQ(message_size, 0u) << "the message went to standard error already";
}

// Memory that runs out anywhere in a run, on the check's thread too, ends it with status 4, a
// message and the usual clean-up: never terminate, never a work file left, never half a file.
TEST(Files, NoMemoryAnywhereInARunEndsWithStatusFour) {
  if (!allocations_can_fail()) GTEST_SKIP() << "operator new is the sanitizer's in this build";
  std::string script;
  for (int i = 0; i < 3000; ++i) script += "main()\r\n{\r\nint x=\"a long enough literal\";\r\n}\r\n";
  const std::filesystem::path here = std::filesystem::current_path();
  int failures = 0;
  for (const char* mode : {"--in-place", "--check"}) {
    for (long left = 0; left < 400; left += 7) {
      SCOPED_TRACE(std::string(mode) + ", allocations before the failure: " + std::to_string(left));
      test::TempDir dir;
      test::write_file(dir.file("a.slt"), script);
      std::filesystem::current_path(dir.path);
      std::string args[] = {"braxo", "--quiet", mode, "a.slt"};
      char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), nullptr};
      testing::internal::CaptureStderr();
      int status = -1;
      {
        braxo::Run run;
        allocations_left = left;
        status = run.main(4, argv);
        allocations_left = -1;
      }
      const std::string err = testing::internal::GetCapturedStderr();
      std::filesystem::current_path(here);
      EXPECT_TRUE(status == 0 || status == 1 || status == 4) << status;
      if (status == 4) {
        ++failures;
        EXPECT_NE(err.find("memory"), std::string::npos) << err;
      }
      const std::string after = test::read_file(dir.file("a.slt"));
      EXPECT_TRUE(after == script || status == 0) << "a file is replaced only by a whole run";
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1) << "no work file left";
    }
  }
  EXPECT_GT(failures, 0) << "memory ran out in some runs";
}

// The token check reads a literal of any length in pieces: its memory does not grow with the
// literal, and the tokens the other side has matched can be let go while it is still open.
TEST(Tokens, ALongLiteralIsReadInBoundedMemory) {
  if (!allocations_can_fail()) GTEST_SKIP() << "operator new is the sanitizer's in this build";
  const std::string piece(64 * 1024, 'a');
  TokenReader r;
  r.feed("main()\r\n{\r\nx = \"");
  const long long before = bytes_requested;
  for (int i = 0; i < 256; ++i) {  // 16 MiB
    r.feed(piece);
    r.take(r.tokens().size());
  }
  const long long used = bytes_requested - before;
  EXPECT_LT(used, 1 << 20) << "bytes allocated while reading 16 MiB of one literal";
  r.feed("\";\r\n}\r\n");
  r.finish();
  // Compared as a flag: a failure would otherwise print 16 MiB.
  EXPECT_TRUE(r.tokens() == std::string_view("\"\0;\0}\0", 6)) << "the literal ends at its quote";
}

}  // namespace
}  // namespace braxo
