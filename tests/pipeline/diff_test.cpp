#include "pipeline/diff.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pipeline/format_text.h"
#include "support/harness.h"

namespace braxo {
namespace {

struct ChangedCase {
  const char* what;
  std::string before, after;
  std::vector<int> changed;
};

TEST(AddedLines, AreTheLinesAShortestEditAdds) {
  const ChangedCase cases[] = {
      {"the same text", "a\nb\n", "a\nb\n", {}},
      {"only the line ends", "a\nb\n", "a\r\nb\r\n", {}},
      {"no last line end", "a\nb", "a\r\nb\r\n", {}},
      {"one line re-spaced", "a\nx=1;\nc\n", "a\nx = 1;\nc\n", {2}},
      {"a line split", "if(a) b();\nc\n", "if (a)\n    b();\nc\n", {1, 2}},
      {"lines joined", "a\n{\n\nb\n", "a {\nb\n", {1}},
      {"trailing blanks dropped", "a  \nb\n", "a\nb\n", {1}},
      {"from nothing", "", "a\nb\n", {1, 2}},
      {"to nothing", "a\n", "", {}},
  };
  for (const ChangedCase& c : cases) {
    EXPECT_EQ(added_lines(c.before, c.after), c.changed) << c.what;
  }
}

struct StringSink final : ByteSink {
  void put(const unsigned char* p, std::size_t n) override {
    text.append(reinterpret_cast<const char*>(p), n);
  }
  std::string text;
};

// The diff of a script against its settled form, as --diff writes it; "" when they are equal.
std::string diff_of(const test::TempDir& dir, const std::string& before, const std::string& after,
                    bool framed) {
  test::write_file(dir.file("before.slt"), before);
  test::write_file(dir.file("after.slt"), after);
  const os::File a = os::open_source(dir.file("before.slt"));
  const os::File b = os::open_source(dir.file("after.slt"));
  StringSink out;
  const bool changed = unified_diff(a, b, framed, "before.slt", out);
  os::close(a);
  os::close(b);
  EXPECT_EQ(changed, !out.text.empty());
  return out.text;
}

// Every diff, applied by patch to the script, gives its settled form: over the scripts and the
// golden inputs, with and without a header and trailer and in LF, and a script of which every
// line changes, whose one hunk is too large to hold in memory.
TEST(UnifiedDiff, PatchTurnsTheScriptIntoItsSettledForm) {
  if (std::system("command -v patch >/dev/null") != 0) GTEST_SKIP() << "needs patch";
  namespace fs = std::filesystem;
  std::vector<std::string> inputs;
  const fs::path golden = BRAXO_GOLDEN_DIR;
  for (const auto& e : fs::directory_iterator(golden.parent_path() / "scripts"))
    inputs.push_back(test::read_file(e.path().string()));
  for (const auto& e : fs::directory_iterator(golden)) {
    if (fs::exists(e.path() / "stdin")) inputs.push_back(test::read_file((e.path() / "stdin").string()));
  }
  std::string every_line;
  for (int i = 0; i < 40000; ++i) every_line += "main()\r\n{\r\nint x=1;  // c\r\n}\r\n";
  inputs.push_back(every_line);
  int diffs = 0;
  for (const Settings& s :
       {Settings{}, Settings{.header_trailer = 1}, Settings{.line_ends = Settings::LineEnds::kLf}}) {
    for (const std::string& input : inputs) {
      const TextResult r = braxo::format_text(input, s, Form::kSettled, "before.slt");
      if (r.status != 0) continue;
      SCOPED_TRACE(input.substr(0, 60));
      test::TempDir dir;
      const std::string d = diff_of(dir, input, r.output, s.header_trailer != 0);
      if (d.empty()) {
        EXPECT_EQ(input, r.output);
        continue;
      }
      ++diffs;
      EXPECT_EQ(d.rfind("--- before.slt\n+++ before.slt\n@@ -", 0), 0u);
      test::write_file(dir.file("d.patch"), d);
      const std::string apply = "cd '" + dir.path + "' && patch -s -o patched.slt before.slt < d.patch";
      ASSERT_EQ(std::system(apply.c_str()), 0) << d.substr(0, 2000);
      EXPECT_EQ(test::read_file(dir.file("patched.slt")), r.output);
    }
  }
  EXPECT_GT(diffs, 100);
  // Texts whose tokens differ still give a patch that makes one the other.
  for (const auto& [before, after] : std::vector<std::pair<std::string, std::string>>{
           {"a\nb\nc\nd\ne\nf\ng\nh\n", "a\nb\nc\nX\ne\nf\ng\nh\n"}, {"a\nb\n", "a\nb\nc"}, {"", "a\n"}}) {
    test::TempDir dir;
    test::write_file(dir.file("d.patch"), diff_of(dir, before, after, false));
    const std::string apply = "cd '" + dir.path + "' && patch -s -o patched.slt before.slt < d.patch";
    ASSERT_EQ(std::system(apply.c_str()), 0);
    EXPECT_EQ(test::read_file(dir.file("patched.slt")), after);
  }
}

}  // namespace
}  // namespace braxo
