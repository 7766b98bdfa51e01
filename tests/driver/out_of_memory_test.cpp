// Running out of memory while the file names are handled must end the run like any other
// fatal error (its message, status 4), not abort it. This file replaces the global operator new
// of the test program so that a test can make every allocation fail for a while.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "driver/files.h"
#include "support/harness.h"

namespace {
bool fail_allocations = false;  // while set, operator new fails
}  // namespace

// Not inlined: the compiler would otherwise pair these with the library's own allocation.
[[gnu::noinline]] void* operator new(std::size_t n) {
  if (fail_allocations) throw std::bad_alloc();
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

}  // namespace
}  // namespace braxo
