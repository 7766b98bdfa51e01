/*
 * Checks that DOS paths, with backslashes and any letter case, find the host's files, and that
 * base_name cuts off directory and drive.
 */
#include "io/dos_path.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/harness.h"

namespace braxo {
namespace {

using test::TempDir;
using test::write_file;

TEST(DosNames, ResolveCaseInsensitivelyPreferringAnExactMatch) {
  TempDir dir;
  std::filesystem::create_directories(dir.file("Sub"));
  write_file(dir.file("Sub/login.slt"), "lower");
  write_file(dir.file("Sub/LOGIN.SLT"), "upper");
  write_file(dir.file("Sub/Other.Slt"), "mixed");
  const std::string root = dir.path + "/";
  // Two files differ only in case here, so the exact spelling must win; this needs a file system
  // that tells case apart.
  EXPECT_EQ(host_path(root + "SUB\\LOGIN.SLT"), root + "Sub/LOGIN.SLT");
  EXPECT_EQ(host_path(root + "SUB/OTHER.SLT"), root + "Sub/Other.Slt");
  EXPECT_EQ(host_path(root + "SUB\\NEW.SLT"), root + "Sub/NEW.SLT") << "a new file keeps the name as given";
  EXPECT_EQ(base_name("C:\\DIR\\X.SLT"), "X.SLT");
  EXPECT_EQ(base_name("C:X.SLT"), "X.SLT");
  EXPECT_EQ(base_name("D/X.SLT"), "X.SLT");
  EXPECT_EQ(base_name("X.SLT"), "X.SLT");
}

}  // namespace
}  // namespace braxo
