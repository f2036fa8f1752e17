// Core stack traces (see fileaccess/zelstack.h).
#include "fileaccess/zelstack.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "baselib/procutil.h"
#include "baselib/win32entry.h"
#include "fileaccess/zelsymcache.h"
#include "fileaccess/zfaio.h"
#include "fileaccess/zfautil.h"
#include "plat/module.h"
#include "plat/process.h"
#include "plat/stack.h"
#include "rtlcore/memmgr.h"

namespace {

constexpr int kCallerCapture = 66;

// The platform's stack capture and symbol lookup stand in for the
// debug-help library's; only a library named by DEBUG_HLP_DLL_PATH is loaded.
struct Binding {
  bool tried = false;
  bool result = false;
};
Binding g_binding;

struct SymbolModule {
  uintptr_t start;
  uintptr_t end;
  std::string name;
  std::string table;  // the symbol table file, made on first use
};
std::vector<SymbolModule>& modules() {
  static auto* made = new std::vector<SymbolModule>;  // lives for the process
  return *made;
}

bool symbol_file_mode() {
  const char* value = nullptr;
  return btk_getenv_value("STACK_TRACE_SYMBOL_FILE_ENV", &value) && value != nullptr;
}

std::string env_or(const char* name, const char* fallback) {
  const char* value = nullptr;
  return btk_getenv_value(name, &value) && value != nullptr && value[0] != '\0' ? value : fallback;
}

// The name of an address from the symbol table files; empty when none.
std::string symbol_file_name(uintptr_t address) {
  if (address == 0) return "";
  if (const symbol_cache_entry* cached = symbol_cache_find(address)) return cached->name.Text();
  auto& table = modules();
  auto it = std::upper_bound(table.begin(), table.end(), address,
                             [](uintptr_t a, const SymbolModule& m) { return a < m.end; });
  // An address below the module's start lies in no module.
  if (it == table.end() || address < it->start) return "";
  uintptr_t relative = it->name == "a.out" ? address : address - it->start;
  if (it->table.empty()) {
    it->table = env_or("TMPDIR", "/tmp") + "/sym_tbl_" + std::to_string(GetCurrentProcessId());
    it->table += it->name.empty() ? std::string("Main") : "_dll_" + it->name;
  }
  Zfa* file = zfa_open_by_name(it->table.c_str(), "rb", 0);
  if (file == nullptr) {
    zfa_fprintf(zfa_stderr(), "ERROR : Cannot open %s \n", it->table.c_str());
    return "";
  }
  int size = 0;
  zfa_get_file_size(file, &size);
  char buffer[SYMBOL_SEARCH_BUFFER];
  const char* found = symbol_file_search(file, size, relative, buffer);
  std::string name = found != nullptr ? found : "";
  zfa_dispose(&file);
  if (!name.empty()) symbol_cache_insert(address, name.c_str());
  return name;
}

// The name of an address from the debug-help library; empty when none.
std::string debug_help_name(void* address, unsigned long long* displacement) {
  plat::AddressInfo info{};
  if (!plat::describe_address(address, &info) || info.symbol_name == nullptr) return "";
  if (displacement != nullptr)
    *displacement = static_cast<unsigned long long>(static_cast<const char*>(address) -
                                                    static_cast<const char*>(info.symbol_address));
  return std::string(info.symbol_name).substr(0, 1023);
}

}  // namespace

bool StackTrace_Init_sysdep() {
  std::string path = env_or("DEBUG_HLP_DLL_PATH", "");
  // A library the user points at must be there, though the calls are ours.
  if (!path.empty() && btk_LoadLibrary(path.c_str()) == nullptr) {
    zfa_fprintf(zfa_stderr(),
                "StackTrace_Init_sysdep : failed to load dbghelp.dll;  Check env var DEBUG_HLP_DLL_PATH\n");
    return false;
  }
  return true;
}

bool stack_trace_init() {
  if (!g_binding.tried) {
    g_binding.tried = true;
    g_binding.result = StackTrace_Init_sysdep();
  }
  return g_binding.result;
}

__attribute__((noinline)) bool stack_trace_capture(void** list, int max) {
  if (list == nullptr || max <= 0 || !stack_trace_init()) return false;
  int stored = plat::capture_stack(list, max, 0);
  if (stored < 1) stored = 1;
  // The last entry walked gives way to the terminator.
  list[stored - 1] = nullptr;
  return true;
}

void stack_trace_print(void* const* list, const char* prefix, Zfa* out) {
  if (list == nullptr || out == nullptr || !stack_trace_init()) return;
  const char* lead = prefix != nullptr ? prefix : "";
  bool from_files = symbol_file_mode();
  for (int i = 0; list[i] != nullptr; ++i) {
    if (from_files) {
      std::string name = symbol_file_name(reinterpret_cast<uintptr_t>(list[i]));
      if (!name.empty())
        zfa_fprintf(out, "%s[%02d] %016lx %s \n", lead, i,
                    static_cast<unsigned long>(reinterpret_cast<uintptr_t>(list[i])), name.c_str());
      continue;
    }
    unsigned long long displacement = 0;
    std::string name = debug_help_name(list[i], &displacement);
    if (!name.empty())
      zfa_fprintf(out, "%s%s + 0x%llx\n", lead, name.c_str(), displacement);
    else
      zfa_fprintf(out, "%sUnNamed : 0x%llX\n", lead,
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(list[i])));
  }
}

bool stack_trace_caller_name(void* address, int depth, char** name) {
  if (name != nullptr) *name = nullptr;
  if (name == nullptr || !stack_trace_init()) return false;
  if (address == nullptr) {
    if (depth < 0) depth = 0;
    if (depth + 2 > kCallerCapture) return false;
    void* list[kCallerCapture] = {nullptr};
    if (!stack_trace_capture(list, depth + 2)) return false;
    address = list[depth];
    if (address == nullptr) return false;
  }
  std::string found = symbol_file_mode() ? symbol_file_name(reinterpret_cast<uintptr_t>(address))
                                         : debug_help_name(address, nullptr);
  if (found.empty()) return false;
  auto* copy = static_cast<char*>(getmem(found.size() + 1));
  if (copy == nullptr) return false;
  std::memcpy(copy, found.c_str(), found.size() + 1);
  *name = copy;
  return true;
}

bool stack_trace_add_symbol_module(uintptr_t start, uintptr_t end, const char* name) {
  if (end <= start) return false;
  auto& table = modules();
  SymbolModule module{start, end, name != nullptr ? name : "", ""};
  auto at = std::upper_bound(table.begin(), table.end(), start,
                             [](uintptr_t s, const SymbolModule& m) { return s < m.start; });
  table.insert(at, std::move(module));
  return true;
}
