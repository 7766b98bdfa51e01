// BRAXO.EXE: the command line on DOS (the language server needs a host with pipes and threads).
#include "driver/run.h"
#include "io/os.h"

int main(int argc, char** argv) {
  braxo::os::init_process();
  braxo::Run run;
  return run.main(argc, argv);
}
