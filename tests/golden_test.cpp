// Runs the real binary on each case directory under tests/golden and compares bytes.
//   args      arguments, one per line (optional)
//   stdin     standard input (optional: empty)
//   stdout    expected standard output
//   stderr    expected standard error (optional: not compared)
//   status    expected exit status (optional: 0)
//   setup/    files copied into the working directory first (optional)
//   after/    the working directory afterwards, file for file (optional)
//   stderr.windows, stderr.dos, stdout.windows   the same under Windows and DOS, whose system
//             words for a failure differ (tools/golden-wine, tools/golden-dos)
//   windows-only, posix-only   the case runs on that platform alone (the reason inside)
//   readonly  files of setup/ made read-only first (a Windows case)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "support/harness.h"

namespace braxo {
namespace {

namespace fs = std::filesystem;
using test::read_file;

std::vector<std::string> case_names() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(BRAXO_GOLDEN_DIR)) {
    if (e.is_directory()) names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::map<std::string, std::string> tree(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = read_file(e.path().string());
  }
  return files;
}

class Golden : public testing::TestWithParam<std::string> {};

TEST_P(Golden, MatchesByteForByte) {
  const fs::path dir = fs::path(BRAXO_GOLDEN_DIR) / GetParam();
  if (fs::exists(dir / "windows-only")) GTEST_SKIP() << read_file((dir / "windows-only").string());
  const auto optional = [&](const char* name, std::string fallback) {
    return fs::exists(dir / name) ? read_file((dir / name).string()) : fallback;
  };
  test::TempDir work;
  if (fs::exists(dir / "setup")) fs::copy(dir / "setup", work.path, fs::copy_options::recursive);
  const test::Process p = test::run_braxo(lines_of(optional("args", "")), optional("stdin", ""), work.path);
  EXPECT_EQ(p.status, std::stoi(optional("status", "0")));
  EXPECT_EQ(p.out, read_file((dir / "stdout").string()));
  if (fs::exists(dir / "stderr")) {
    EXPECT_EQ(p.err, read_file((dir / "stderr").string()));
  }
  if (fs::exists(dir / "after")) {
    EXPECT_EQ(tree(work.path), tree(dir / "after"));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Golden, testing::ValuesIn(case_names()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           std::replace_if(
                               name.begin(), name.end(),
                               [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                           return name;
                         });

}  // namespace
}  // namespace braxo
