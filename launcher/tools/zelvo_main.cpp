// The launcher program.
#include "launcher/qsvmain.h"
#include "launcher/qsvstatic.h"
#include "launcher/qsv_api_binding.h"
#include "plat/module.h"

int main(int argc, char** argv) {
  qsvStaticStart();
  // The session module (ONC RPC and the API's tables) is loaded only when
  // the name server lists a session to hand off to.
  qsvSetSessionApiLoader(qsvLoadSessionModule, qsvSessionListed);
  return qsvWinMain(GetModuleHandleW(nullptr), nullptr, argc, argv);
}
