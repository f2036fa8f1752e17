// The launcher program.
#include "launcher/qsvmain.h"
#include "launcher/qsvstatic.h"
#include "launcher/qsv_api_binding.h"
#include "plat/module.h"

int main(int argc, char** argv) {
  qsvStaticStart();
  qsvSetSessionApiLoader(qsvLoadSessionModule);
  return qsvWinMain(GetModuleHandleW(nullptr), nullptr, argc, argv);
}
