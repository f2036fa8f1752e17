// The launcher program.
#include "intl/i18n.h"
#include "launcher/qsvmain.h"
#include "plat/module.h"

int main(int argc, char** argv) {
  // Text conversion beyond ASCII (paths, arguments, messages) needs the
  // internationalisation module, which the program starts before its entry.
  i18n_static_start();
  return qsvWinMain(GetModuleHandleW(nullptr), nullptr, argc, argv);
}
