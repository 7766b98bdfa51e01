/*
 * Checks that every entry of long_settings() can be found in the --help output, the manual and the
 * README, and that nearest_name() leads a mistyped name to a known one, or to an empty string when
 * none is near.
 */
#include "settings/table.h"

#include <gtest/gtest.h>

#include <string>

#include "support/harness.h"

namespace braxo {
namespace {

// A user finds every setting where he looks: in --help, in the manual and in README.
TEST(SettingsTable, EverySettingIsInTheHelpTheManualAndReadme) {
  const std::string root = std::string(BRAXO_GOLDEN_DIR) + "/../../";
  const std::string help = test::run_braxo({"--help"}, "").out;
  const std::string manual = test::read_file(root + "doc/braxo.1");
  const std::string readme = test::read_file(root + "README.md");
  // read_file() gives an empty text for a file it cannot open, so this tells a wrong path from a
  // missing setting.
  ASSERT_FALSE(manual.empty());
  ASSERT_FALSE(readme.empty());
  int settings = 0;
  for (const LongSetting& l : long_settings()) {
    ++settings;
    const std::string name(l.name);
    SCOPED_TRACE(name);
    // The manual's source writes each hyphen as \-, so comment-column is looked for as
    // \-\-comment\-column.
    std::string in_roff = "\\-\\-";
    for (const char c : name) in_roff += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(help.find("\n  --" + name), std::string::npos);
    EXPECT_NE(manual.find(in_roff), std::string::npos);
    EXPECT_NE(readme.find("`--" + name), std::string::npos);
    for (const std::string_view word : l.words) {
      if (!word.empty()) {
        EXPECT_NE(help.find(word), std::string::npos) << word;
      }
    }
  }
  // A setting added to the table must raise this number too.
  EXPECT_EQ(settings, 7);
}

TEST(SettingsTable, NamesTheNearestSetting) {
  EXPECT_EQ(nearest_name("indnt"), "indent");
  EXPECT_EQ(nearest_name("comment"), "comment-column");
  EXPECT_EQ(nearest_name("line-end"), "line-ends");
  EXPECT_EQ(nearest_name("zzzzzz"), "");
  constexpr std::string_view others[] = {"spaces"};
  EXPECT_EQ(nearest_name("spcaes", others), "spaces");
}

}  // namespace
}  // namespace braxo
