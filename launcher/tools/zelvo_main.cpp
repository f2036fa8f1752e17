// The launcher program.
#include "launcher/qsvmain.h"
#include "launcher/qsvstatic.h"
#include "launcher/qsv_api_binding.h"
#include "launcher/qsv_ui_binding.h"
#include "plat/module.h"

#if defined(ZV_ASAN_RUNTIME)
// libtirpc's pmap_set keeps the address it converts for rpcbind (16 bytes a
// call) to the end, out of our reach: a sanitizer build's leak check passes
// it over, so that a hand-off ends with the launcher's own exit code.
extern "C" const char* __lsan_default_suppressions() { return "leak:__rpc_uaddr2taddr_af\n"; }
#endif

int main(int argc, char** argv) {
  qsvStaticStart();
  // The session module (ONC RPC and the API's tables) is loaded only when
  // the name server lists a session to hand off to.
  qsvSetSessionApiLoader(qsvLoadSessionModule, qsvSessionListed);
  // The toolkit module only when a dialog or message box is shown on a
  // display.
  qsvSetUiToolkitLoader(qsvLoadUiModule);
  return qsvWinMain(GetModuleHandleW(nullptr), nullptr, argc, argv);
}
