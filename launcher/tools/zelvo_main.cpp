// The launcher program.
#include "launcher/qsvmain.h"
#include "launcher/qsvstatic.h"
#include "plat/module.h"

int main(int argc, char** argv) {
  qsvStaticStart();
  return qsvWinMain(GetModuleHandleW(nullptr), nullptr, argc, argv);
}
