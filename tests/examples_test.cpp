// The formatted examples under examples/formatted stay what the program makes of the scripts
// beside them, with the options listed in examples/SETTINGS.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "support/harness.h"

namespace braxo {
namespace {

namespace fs = std::filesystem;

TEST(Examples, FormattedCopiesAreInStep) {
  const fs::path dir = fs::path(BRAXO_GOLDEN_DIR).parent_path().parent_path() / "examples";
  std::istringstream settings(test::read_file((dir / "SETTINGS").string()));
  int checked = 0;
  for (std::string line; std::getline(settings, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string name, word;
    words >> name;
    std::vector<std::string> args;
    while (words >> word) args.push_back(word);
    args.push_back(name);
    SCOPED_TRACE(name);
    const test::Process p = test::run_braxo(args, "", dir.string());
    EXPECT_EQ(p.status, 0) << p.err;
    EXPECT_EQ(p.out, test::read_file((dir / "formatted" / name).string()));
    ++checked;
  }
  EXPECT_GE(checked, 3);
}

}  // namespace
}  // namespace braxo
