// The program's side of the session module: found beside the program,
// loaded the first time a hand-off needs the API.
#include <string>

#include "launcher/qsv_api_binding.h"
#include "launcher/qsvlog.h"
#include "plat/module.h"

bool qsvLoadSessionModule() {
  char exe[4096];
  const DWORD n = GetModuleFileNameA(nullptr, exe, sizeof exe);
  std::string path(exe, n > 0 && n < sizeof exe ? n : 0);
  path.erase(path.rfind('/') + 1);
  path += kQsvSessionModule;
  HMODULE module = LoadLibraryA(path.c_str());
  if (module == nullptr) {
    qsvLog() << "Session module not loaded: " << plat::module_load_error().c_str();
    return false;
  }
  auto entry = reinterpret_cast<const qsvSessionApi* (*)()>(GetProcAddress(module, kQsvSessionModuleEntry));
  if (entry == nullptr || !qsvSetProductionSessionApi(*entry())) {
    qsvLog() << "Session module not loaded: " << path.c_str() << ": no complete session table";
    FreeLibrary(module);
    return false;
  }
  // Bound for the rest of the process: the module stays loaded.
  return true;
}
