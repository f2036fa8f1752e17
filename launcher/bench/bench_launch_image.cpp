// The launcher's image with nothing of its own run: linked as the launcher
// is (its code, libraries, static initialisers and relocations), its main
// ending at once. Its code stays linked through the road no argument count
// takes. A floor of bench_launch's start row.
#include "launcher/qsv_api_binding.h"
#include "launcher/qsv_ui_binding.h"
#include "launcher/qsvmain.h"
#include "launcher/qsvstatic.h"
#include "plat/module.h"

int main(int argc, char** argv) {
  if (argc >= 0) return 0;
  qsvStaticStart();
  qsvSetSessionApiLoader(qsvLoadSessionModule, qsvSessionListed);
  qsvSetUiToolkitLoader(qsvLoadUiModule);
  return qsvWinMain(GetModuleHandleW(nullptr), nullptr, argc, argv);
}
