// One run of the program, from its command line to its exit status.
#pragma once

#include <memory>

#include "driver/files.h"
#include "format/formatter.h"
#include "format/settings.h"

namespace braxo {

class Run {
 public:
  // Runs the whole program. Returns the exit status of a run that ends normally (0, or 4 after
  // a help request); every other ending leaves as Fatal.
  int execute(int argc, char** argv);
  // After a Fatal: hands what was already written to the output, ignoring further failures.
  void abandon();

 private:
  Settings settings_;
  Files files_;
  std::unique_ptr<Formatter> formatter_;
};

}  // namespace braxo
