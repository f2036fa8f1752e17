// The launcher's static start (the run-time core, the logger, the text
// layer) in a program that links only what that start reaches: a floor of
// bench_launch's start row that no arrangement of the launcher's image can
// go below.
#include "launcher/qsvstatic.h"

int main() {
  qsvStaticStart();
  return 0;
}
