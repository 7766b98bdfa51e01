// The formatted examples under examples/formatted stay the settled form of the scripts in
// examples/, each with the braxo.toml of its folder, so that braxo --check passes on them.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/harness.h"

namespace braxo {
namespace {

namespace fs = std::filesystem;

TEST(Examples, FormattedCopiesAreTheSettledForm) {
  const fs::path dir = fs::path(BRAXO_GOLDEN_DIR).parent_path().parent_path() / "examples";
  int checked = 0;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir / "formatted")) {
    if (e.path().extension() != ".SLT") continue;
    const std::string shown = fs::relative(e.path(), dir).generic_string();
    SCOPED_TRACE(shown);
    const test::Process p =
        test::run_braxo({"--settle", "--stdin-name", shown},
                        test::read_file((dir / e.path().filename()).string()), dir.string());
    EXPECT_EQ(p.status, 0) << p.err;
    EXPECT_EQ(p.out, test::read_file(e.path().string()));
    ++checked;
  }
  EXPECT_EQ(checked, 3);
  const test::Process check = test::run_braxo({"--check", "formatted"}, "", dir.string());
  EXPECT_EQ(check.status, 0) << check.out << check.err;
}

}  // namespace
}  // namespace braxo
