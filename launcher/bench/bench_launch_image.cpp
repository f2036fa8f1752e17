// The launcher's image with nothing of its own run: linked as the launcher
// is (its code, libraries, static initialisers and relocations), its main
// ending at once. Its code stays linked through the road no argument count
// takes. A floor of bench_launch's start row; built a second time with
// QSV_FLOOR_STATIC_START, its main makes the launcher's static start (the
// run-time core, the logger, the text layer) before it ends.
#include "launcher/qsv_api_binding.h"
#include "launcher/qsv_ui_binding.h"
#include "launcher/qsvmain.h"
#include "launcher/qsvstatic.h"
#include "plat/module.h"

int main(int argc, char** argv) {
#ifdef QSV_FLOOR_STATIC_START
  qsvStaticStart();
#endif
  if (argc >= 0) return 0;
  qsvStaticStart();
  qsvSetSessionApiLoader(qsvLoadSessionModule, qsvSessionListed);
  qsvSetUiToolkitLoader(qsvLoadUiModule);
  return qsvWinMain(GetModuleHandleW(nullptr), nullptr, argc, argv);
}
