/*
 * Hands the command line to one Run and returns its status.
 */
#include "driver/run.h"
#include "io/os.h"

int main(int argc, char** argv) {
  braxo::os::init_process();
  braxo::Run run;
  return run.main(argc, argv);
}
