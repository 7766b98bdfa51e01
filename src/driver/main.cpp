/*
 * Runs the program once; a Fatal thrown inside becomes the exit status.
 */
#include "base/fatal.h"
#include "driver/run.h"
#include "io/os.h"

int main(int argc, char** argv) {
  braxo::os::init_process();
  braxo::Run run;
  try {
    return run.execute(argc, argv);
  } catch (const braxo::Fatal& f) {
    return run.fail(f);
  }
}
