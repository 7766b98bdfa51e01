#include <csignal>

#include "base/fatal.h"
#include "driver/run.h"

int main(int argc, char** argv) {
  // A closed pipe must end the run with a message and status 4, not kill it silently.
  std::signal(SIGPIPE, SIG_IGN);
  braxo::Run run;
  try {
    return run.execute(argc, argv);
  } catch (const braxo::Fatal& f) {
    return run.fail(f);
  }
}
