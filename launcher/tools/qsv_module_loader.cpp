// The program's side of its two modules (toolkit and session): each found
// beside the program and loaded the first time it is needed.
#include <string>

#include "launcher/qsv_api_binding.h"
#include "launcher/qsv_ui_binding.h"
#include "launcher/qsvlog.h"
#include "plat/module.h"

namespace {

// Loads `file` from the program's own folder and looks up `entry`; logs
// "<what> not loaded: ..." and answers null when either is missing.
HMODULE load_beside_program(const char* file, const char* entry_name, const char* what, FARPROC* entry,
                            std::string* path) {
  char exe[4096];
  const DWORD n = GetModuleFileNameA(nullptr, exe, sizeof exe);
  path->assign(exe, n > 0 && n < sizeof exe ? n : 0);
  path->erase(path->rfind('/') + 1);
  *path += file;
  HMODULE module = LoadLibraryA(path->c_str());
  if (module == nullptr) {
    qsvLog() << what << " not loaded: " << plat::module_load_error().c_str();
    return nullptr;
  }
  *entry = GetProcAddress(module, entry_name);
  return module;
}

}  // namespace

bool qsvLoadUiModule() {
  FARPROC entry = nullptr;
  std::string path;
  HMODULE module = load_beside_program(kQsvUiModule, kQsvUiModuleEntry, "Toolkit module", &entry, &path);
  if (module == nullptr) return false;
  qsvUiToolkit* toolkit = entry != nullptr ? reinterpret_cast<qsvUiToolkit* (*)()>(entry)() : nullptr;
  if (toolkit == nullptr) {
    qsvLog() << "Toolkit module not loaded: " << path.c_str() << ": no toolkit interface";
    FreeLibrary(module);
    return false;
  }
  // Bound for the rest of the process: the module stays loaded.
  qsvSetUiToolkit(toolkit);
  return true;
}

bool qsvLoadSessionModule() {
  FARPROC entry = nullptr;
  std::string path;
  HMODULE module = load_beside_program(kQsvSessionModule, kQsvSessionModuleEntry, "Session module", &entry, &path);
  if (module == nullptr) return false;
  if (entry == nullptr ||
      !qsvSetProductionSessionApi(*reinterpret_cast<const qsvSessionApi* (*)()>(entry)())) {
    qsvLog() << "Session module not loaded: " << path.c_str() << ": no complete session table";
    FreeLibrary(module);
    return false;
  }
  // Bound for the rest of the process: the module stays loaded.
  return true;
}
