// The program's side of the toolkit module: found beside the program,
// loaded the first time a dialog must be shown.
#include <string>

#include "launcher/qsv_ui_binding.h"
#include "launcher/qsvlog.h"
#include "plat/module.h"

bool qsvLoadUiModule() {
  char exe[4096];
  const DWORD n = GetModuleFileNameA(nullptr, exe, sizeof exe);
  std::string path(exe, n > 0 && n < sizeof exe ? n : 0);
  path.erase(path.rfind('/') + 1);
  path += kQsvUiModule;
  HMODULE module = LoadLibraryA(path.c_str());
  if (module == nullptr) {
    qsvLog() << "Toolkit module not loaded: " << plat::module_load_error().c_str();
    return false;
  }
  auto entry = reinterpret_cast<qsvUiToolkit* (*)()>(GetProcAddress(module, kQsvUiModuleEntry));
  qsvUiToolkit* toolkit = entry != nullptr ? entry() : nullptr;
  if (toolkit == nullptr) {
    qsvLog() << "Toolkit module not loaded: " << path.c_str() << ": no toolkit interface";
    FreeLibrary(module);
    return false;
  }
  // Bound for the rest of the process: the module stays loaded.
  qsvSetUiToolkit(toolkit);
  return true;
}
