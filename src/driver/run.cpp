#include "driver/run.h"

#include <cstdio>
#include <new>

#include "base/fatal.h"
#include "driver/messages.h"
#include "driver/options.h"

namespace braxo {

int Run::execute(int argc, char** argv) {
  if (argc > 1 && argv[1][0] == '?') {
    print_help(stdout);
    std::fflush(stdout);
    return kExitFatal;
  }
  const int count = parse_options(argc, argv, settings_, stderr);
  if (count > 3) usage_error();
  try {
    formatter_ = std::make_unique<Formatter>(settings_);
  } catch (const std::bad_alloc&) {
    std::fwrite(msg::kNoMemory.data(), 1, msg::kNoMemory.size(), stderr);
    return kExitFatal;
  }
  files_.open_files(count, argc, argv, settings_, formatter_->in, formatter_->out);
  std::fwrite(msg::kBanner.data(), 1, msg::kBanner.size(), stderr);
  formatter_->run();
  files_.finish(formatter_->out);
  return kExitOk;
}

void Run::abandon() {
  if (formatter_) formatter_->out.flush_quietly();
}

}  // namespace braxo
