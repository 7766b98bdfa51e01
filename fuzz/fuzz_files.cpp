// libFuzzer target for the file modes: writes arbitrary bytes to a file of a folder of its own
// and runs "braxo --in-place" on it in-process, under settings taken from the first three bytes
// (--spaces too), then "braxo --check" on what it left. --in-place ends with status 0 or 4;
// refused, the file keeps every byte; replaced, it holds no change of tokens that the fuzz
// oracle sees and --check finds it settled; either way nothing else is left in the folder.
#include <dirent.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/run.h"
#include "frame.h"
#include "oracle.h"
#include "pipeline/settle.h"

namespace {

[[noreturn]] void finding(const char* what) {
  std::fprintf(stderr, "braxo fuzz finding: %s\n", what);
  std::abort();
}

const std::string& folder() {
  static const std::string path = [] {
    char name[] = "/tmp/braxo-fuzz-files-XXXXXX";
    if (::mkdtemp(name) == nullptr) finding("no folder for the files");
    return std::string(name);
  }();
  return path;
}

std::string read_all(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
  }
  return names;
}

int run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  braxo::Run r;
  return r.main(static_cast<int>(args.size()), argv.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const bool header = ((data[0] >> 2) & 1) != 0;
  std::vector<std::string> options = {
      "-B" + std::to_string(data[0] & 1), "-P" + std::to_string((data[0] >> 1) & 1),
      "-H" + std::to_string(header ? 1 : 0), "-I" + std::to_string(1 + data[1] % 8),
      "-C" + std::to_string(data[2] % 73)};
  if ((data[0] >> 3) & 1) options.push_back("--spaces");
  const std::string input(reinterpret_cast<const char*>(data) + 3, size - 3);
  const std::string file = folder() + "/F.SLT";
  {
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f.write(input.data(), static_cast<std::streamsize>(input.size()));
  }
  std::vector<std::string> args = {"braxo", "--quiet", "--in-place"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(file);
  const int status = run(args);
  const std::string after = read_all(file);
  if (names_in(folder()) != std::vector<std::string>{"F.SLT"}) finding("a run left a file behind");
  if (status != 0 && status != 4) finding("--in-place ended with a status other than 0 and 4");
  if (status == 4 && after != input) finding("a refused file was changed");
  if (status == 0) {
    const std::string unframed = header ? braxo::without_frame(input, false) : input;
    if (oracle::tokens(body_of(after, header)) != oracle::tokens(unframed))
      finding("a file was replaced by a text whose tokens the oracle finds changed");
    args[2] = "--check";
    if (run(args) != 0) finding("--check finds what --in-place wrote unsettled");
  }
  ::unlink(file.c_str());
  return 0;
}
