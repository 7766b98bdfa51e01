// The program: a language server when asked for one, else the command line.
#include <cstdio>
#include <cstring>

#include "base/fatal.h"
#include "driver/run.h"
#include "io/os.h"
#include "lsp/server.h"

int main(int argc, char** argv) {
  braxo::os::init_process();
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strcmp(argv[i], "--lsp") != 0) continue;
    if (argc == 2) return braxo::lsp::serve();
    std::fputs("braxo: --lsp takes no other argument; see braxo --help\n", stderr);
    return braxo::kExitUsage;
  }
  braxo::Run run;
  return run.main(argc, argv);
}
