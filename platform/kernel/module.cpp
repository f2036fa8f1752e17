// Modules over dlopen/dlsym and dl_iterate_phdr, the built-in "kernel32.dll"
// name table, and VirtualQuery over /proc/self/maps.
#include "plat/module.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "plat/error.h"
#include "plat/event.h"
#include "plat/process.h"
#include "plat/sync.h"
#include "plat/text.h"
#include "plat/thread.h"
#include "plat/time.h"
#include "plat/uxtheme.h"

namespace {

// One loaded image as the dynamic linker reported it at the time of the call. The range is half
// open: base belongs to the image, end is the first address past it.
struct Module {
  uintptr_t base;  // lowest mapped address of the image: the HMODULE
  uintptr_t end;
  std::string path;  // "" for the main program
};

// The extent of an image's loaded segments, its base rounded down to a
// page; false for an image without any.
bool image_extent(const dl_phdr_info* info, uintptr_t& lo, uintptr_t& hi) {
  // Starts as an inverted range, so the first PT_LOAD segment sets both ends. hi still at 0 after
  // the loop means that there was no such segment.
  lo = UINTPTR_MAX;
  hi = 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const auto& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    lo = std::min<uintptr_t>(lo, info->dlpi_addr + ph.p_vaddr);
    hi = std::max<uintptr_t>(hi, info->dlpi_addr + ph.p_vaddr + ph.p_memsz);
  }
  if (hi == 0) return false;
  // Clears the offset within the page: with 4096-byte pages 0x401234 becomes 0x401000. hi stays as
  // it is, so an image's end need not lie on a page boundary.
  lo &= ~static_cast<uintptr_t>(sysconf(_SC_PAGESIZE) - 1);
  return true;
}

// Callback of dl_iterate_phdr, which goes on while it gets 0. Images without loaded segments are
// therefore passed over and do not end the walk.
int collect(dl_phdr_info* info, size_t, void* data) {
  auto* out = static_cast<std::vector<Module>*>(data);
  uintptr_t lo, hi;
  if (!image_extent(info, lo, hi)) return 0;
  out->push_back(Module{lo, hi, info->dlpi_name != nullptr ? info->dlpi_name : ""});
  return 0;
}

// Loaded images; the main program comes first with an empty path.
std::vector<Module> modules() {
  // Walked afresh on each call and not cached, so loads and unloads since the last call are seen.
  // The result is a snapshot and keeps no image loaded.
  std::vector<Module> out;
  dl_iterate_phdr(collect, &out);
  return out;
}

bool module_containing(uintptr_t address, Module& m) {
  for (auto& x : modules()) {
    if (address >= x.base && address < x.end) {
      m = x;
      return true;
    }
  }
  return false;
}

// The base of the image whose extent holds `address` (0 until found).
struct ImageSearch {
  uintptr_t address;
  uintptr_t base;
};

// Returns 1 to end the walk at the first match. Unlike module_containing it builds no list and
// copies no path; base keeps the caller's 0 when no image matches.
int find_image(dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<ImageSearch*>(data);
  uintptr_t lo, hi;
  if (!image_extent(info, lo, hi) || search->address < lo || search->address >= hi) return 0;
  search->base = lo;
  return 1;
}

// Asks for the exact base, as an HMODULE has it. An address further inside the image finds nothing
// here; module_containing is the one for those.
bool module_at(uintptr_t base, Module& m) {
  for (auto& x : modules()) {
    if (x.base == base) {
      m = x;
      return true;
    }
  }
  return false;
}

std::string self_exe() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
  // readlink adds no terminator and cuts a long path without an error. A result that fills the
  // whole buffer may have been cut, so it counts as a failure and gives "".
  return n > 0 && static_cast<size_t>(n) < sizeof buf ? std::string(buf, static_cast<size_t>(n)) : "";
}

std::string_view base_name(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// ---- "kernel32.dll" ---------------------------------------------------------

// Its HMODULE: an address of our own static data, never a heap address.
const char kernel32_image[16] = "kernel32.dll";
// The address serves as an identity: the functions below compare it with the handle they are
// given. The const_cast only makes it fit HMODULE.
HMODULE kernel32() { return const_cast<char*>(kernel32_image); }

bool is_kernel32(std::string_view name) {
  std::string lower;
  // Lowers ASCII letters alone, so the locale plays no part. Directories are dropped first:
  // "/opt/x/KERNEL32.DLL" matches as well as "Kernel32". Only '/' separates them.
  for (char c : base_name(name)) lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
  return lower == "kernel32.dll" || lower == "kernel32";
}

// ---- "uxtheme.dll", "dwmapi.dll" --------------------------------------------

// The theme functions over the desktop's GTK theme (plat/uxtheme.h) and the
// desktop window manager's (plat/dwmapi.h): modules of platform/ too, each
// with an HMODULE of its own static data.
const char uxtheme_image[16] = "uxtheme.dll";
HMODULE uxtheme() { return const_cast<char*>(uxtheme_image); }
const char dwmapi_image[16] = "dwmapi.dll";
HMODULE dwmapi() { return const_cast<char*>(dwmapi_image); }

}  // namespace

// Weak here: programs link the theme and composition functions (the
// platform's CMake target names these to the linker); a library that links
// the system services alone, the API's, has no windows, and neither module
// loads there, as on a Windows without them.
namespace plat {
// A weak function that nothing defines has a null address. own_modules stores that address, and
// linked() tests it before load or GetProcAddress relies on the module.
[[gnu::weak]] FARPROC uxtheme_export(const char* name);
[[gnu::weak]] FARPROC dwmapi_export(const char* name);
}

namespace {

struct OwnModule {
  HMODULE (*handle)();
  const char* name;  // lower case, without ".dll"
  FARPROC (*exports)(const char*);  // null where the program does not link it
  bool linked() const { return exports != nullptr; }
};

const OwnModule own_modules[] = {{uxtheme, "uxtheme", &plat::uxtheme_export},
                                 {dwmapi, "dwmapi", &plat::dwmapi_export}};

// The module of ours a file name names; null for none.
const OwnModule* own_module_named(std::string_view name) {
  std::string lower;
  for (char c : base_name(name)) lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
  for (const OwnModule& m : own_modules)
    if (lower == m.name || lower == std::string(m.name) + ".dll") return &m;
  return nullptr;
}

// Recognises the handle whether or not the module is linked; callers that need its exports ask
// linked() themselves.
const OwnModule* own_module(HMODULE module) {
  for (const OwnModule& m : own_modules)
    if (module == m.handle()) return &m;
  return nullptr;
}

// A function's address as a FARPROC, taken when called: reinterpret_cast
// has no place in a constant expression, but the address of this getter
// does, so the table below is constant-initialised and GetProcAddress works
// from other static initialisers.
template <auto F>
FARPROC proc() {
  return reinterpret_cast<FARPROC>(F);
}

struct Export {
  const char* name;
  FARPROC (*address)();
};

// The kernel functions that callers look up by name rather than call.
constinit const Export kernel32_exports[] = {
    {"AcquireSRWLockExclusive", proc<AcquireSRWLockExclusive>},
    {"AcquireSRWLockShared", proc<AcquireSRWLockShared>},
    {"CreateEventExW", proc<CreateEventExW>},
    {"GetSystemTimePreciseAsFileTime", proc<GetSystemTimePreciseAsFileTime>},
    {"GetThreadId", proc<GetThreadId>},
    {"InitializeConditionVariable", proc<InitializeConditionVariable>},
    {"InitializeSRWLock", proc<InitializeSRWLock>},
    {"QueryFullProcessImageNameW", proc<QueryFullProcessImageNameW>},
    {"ReleaseSRWLockExclusive", proc<ReleaseSRWLockExclusive>},
    {"ReleaseSRWLockShared", proc<ReleaseSRWLockShared>},
    {"SleepConditionVariableCS", proc<SleepConditionVariableCS>},
    {"TryAcquireSRWLockExclusive", proc<TryAcquireSRWLockExclusive>},
    {"TryAcquireSRWLockShared", proc<TryAcquireSRWLockShared>},
    {"WakeAllConditionVariable", proc<WakeAllConditionVariable>},
    {"WakeConditionVariable", proc<WakeConditionVariable>},
};

// Functions tests add to it (see plat::set_kernel32_test_export).
std::mutex test_exports_lock;
// Allocated on first use and never deleted, so it works from static initialisers and from exit
// handlers alike. Callers hold test_exports_lock around each use of the map.
std::map<std::string, FARPROC>& test_exports() {
  static auto* m = new std::map<std::string, FARPROC>;
  return *m;
}

// ---- loads ------------------------------------------------------------------

std::mutex loads_lock;
// The dynamic linker's message for this thread's last failed load.
thread_local std::string last_load_error;
// dlopen handles per HMODULE, one per LoadLibrary not yet freed.
std::map<uintptr_t, std::vector<void*>>& loads() {
  // Guarded by loads_lock. No entry holds an empty vector: load adds the key together with a
  // handle, and FreeLibrary erases it with the last one. GetProcAddress and FreeLibrary call
  // back() relying on this.
  static auto* m = new std::map<uintptr_t, std::vector<void*>>;
  return *m;
}

// Behind LoadLibraryA, LoadLibraryW and load_program_library. Names of the built-in modules are
// settled before dlopen, so a file of such a name is not opened, even when given with a path. Each
// failure leaves a text in last_load_error and sets ERROR_MOD_NOT_FOUND.
HMODULE load(const std::string& name) {
  if (is_kernel32(name)) return kernel32();
  if (const OwnModule* own = own_module_named(name)) {
    if (own->linked()) return own->handle();
    last_load_error = name + ": not in this program";
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  if (name.empty()) {
    last_load_error = "no module named";
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  void* h = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (h == nullptr) {
    // Read once into a variable because dlerror clears its message: a second call would return
    // null.
    const char* why = dlerror();
    last_load_error = why != nullptr ? why : name + ": cannot be loaded";
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  link_map* lm = nullptr;
  Module m;
  // l_ld points at the image's dynamic section, which lies within its loaded segments, so the
  // search yields the same base that modules() reports. l_addr would not do: it is the load offset
  // and can differ from the lowest mapped address.
  if (dlinfo(h, RTLD_DI_LINKMAP, &lm) != 0 || lm == nullptr ||
      !module_containing(reinterpret_cast<uintptr_t>(lm->l_ld), m)) {
    dlclose(h);
    last_load_error = name + ": loaded image not found";
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  std::lock_guard<std::mutex> g(loads_lock);
  // Loading the same library again gives the same base and adds another handle to its vector. Two
  // loads thus need two FreeLibrary calls, matching the linker's own count.
  loads()[m.base].push_back(h);
  return reinterpret_cast<HMODULE>(m.base);
}

// found tells an unknown handle from a path that could not be read: with a null module and a
// failed readlink, found is true and the path is "". Callers check both.
std::string module_path(HMODULE module, bool& found) {
  found = true;
  if (module == nullptr) return self_exe();
  if (module == kernel32() || own_module(module) != nullptr) {
    // Our own code's image stands for it.
    Module m;
    if (module_containing(reinterpret_cast<uintptr_t>(&kernel32_image), m))
      return m.path.empty() ? self_exe() : m.path;
  }
  Module m;
  if (module_at(reinterpret_cast<uintptr_t>(module), m)) return m.path.empty() ? self_exe() : m.path;
  found = false;
  return "";
}

template <class Ch>
DWORD copy_truncated(const std::basic_string<Ch>& s, Ch* out, DWORD size) {
  if (size == 0 || out == nullptr) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // On success the result is the length and so less than size. A cut text returns size itself,
  // which is how a caller notices it.
  if (s.size() < size) {
    std::memcpy(out, s.c_str(), (s.size() + 1) * sizeof(Ch));
    return static_cast<DWORD>(s.size());
  }
  // One unit is kept for the terminator: "abcde" with size 4 gives "abc" and returns 4. In bytes,
  // a cut that would fall inside a UTF-8 character moves back to its start: 61 C3 A9 with size 3
  // starts at n = 2, sees the continuation byte A9, and keeps only 61.
  size_t n = size - 1;
  if constexpr (sizeof(Ch) == 1) {
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;  // keep characters whole
  }
  std::memcpy(out, s.data(), n * sizeof(Ch));
  out[n] = 0;
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return size;
}

}  // namespace

HMODULE LoadLibraryW(LPCWSTR file_name) {
  return load(file_name != nullptr ? plat::to_utf8(file_name) : "");
}

HMODULE LoadLibraryA(LPCSTR file_name) { return load(file_name != nullptr ? file_name : ""); }

BOOL FreeLibrary(HMODULE module) {
  // Built-in modules are part of the program and are not counted, so freeing them succeeds and
  // changes nothing.
  if (module == kernel32() || own_module(module) != nullptr) return TRUE;
  void* h = nullptr;
  {
    std::lock_guard<std::mutex> g(loads_lock);
    auto it = loads().find(reinterpret_cast<uintptr_t>(module));
    if (it != loads().end()) {
      // Takes one handle off, leaving the others for the loads not yet freed. A module that
      // GetModuleHandle merely found has no entry, and freeing it fails with ERROR_INVALID_HANDLE.
      h = it->second.back();
      it->second.pop_back();
      if (it->second.empty()) loads().erase(it);
    }
  }
  if (h == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Called after loads_lock is released: dlclose may run the library's destructors, and one that
  // loads or frees a library would otherwise lock the mutex twice.
  dlclose(h);
  return TRUE;
}

// Looks in the place that fits the handle: the fixed table and then the test exports for kernel32,
// the export function for a linked module of our own, dlsym for the rest. An ordinal is turned
// away first, since reading it as a string would touch unmapped memory.
FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  // Names below 0x10000 are ordinals on Windows; there are none here.
  if (name == nullptr || reinterpret_cast<uintptr_t>(name) < 0x10000) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  if (module == kernel32()) {
    // The order hides nothing: set_kernel32_test_export refuses names that are in this table.
    for (auto& e : kernel32_exports)
      if (std::strcmp(e.name, name) == 0) return e.address();
    {
      std::lock_guard<std::mutex> g(test_exports_lock);
      auto it = test_exports().find(name);
      if (it != test_exports().end()) return it->second;
    }
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  if (const OwnModule* own = own_module(module); own != nullptr && own->linked()) {
    if (FARPROC f = own->exports(name); f != nullptr) return f;
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  void* h = nullptr;
  bool own = false;
  {
    std::lock_guard<std::mutex> g(loads_lock);
    auto it = loads().find(reinterpret_cast<uintptr_t>(module));
    if (it != loads().end()) h = it->second.back();
  }
  // Not loaded through load: the main program, or a library found by GetModuleHandle or
  // EnumProcessModules. Its base is turned back into a path to get a handle for dlsym.
  if (h == nullptr) {
    Module m;
    if (module == nullptr || !module_at(reinterpret_cast<uintptr_t>(module), m)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    // RTLD_NOLOAD yields a handle only if the image is already loaded, so a lookup never brings in
    // a library. A null name stands for the main program, whose path is empty. Success adds a
    // reference, which own marks for release.
    h = dlopen(m.path.empty() ? nullptr : m.path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    own = h != nullptr;
    if (h == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
  }
  void* p = dlsym(h, name);
  // Gives back only the reference taken above; a handle from loads() belongs to its LoadLibrary
  // and stays open.
  if (own) dlclose(h);
  if (p == nullptr) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(p);
}

// Tries the program's own search directories one by one and loads by full path, then falls back to
// the bare name. Names with a '/' are refused, so the file name cannot lead out of those
// directories.
HMODULE plat::load_program_library(const char* file_name) {
  if (file_name == nullptr || file_name[0] == '\0' || std::strchr(file_name, '/') != nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // The directories the program's own loads search, in their order.
  std::vector<std::string> dirs;
  if (void* self = dlopen(nullptr, RTLD_LAZY); self != nullptr) {
    Dl_serinfo size{};
    // The linker is asked twice: first for the size and count, then for the paths. The second
    // request needs a block of that size which already carries both numbers, hence the copy of
    // size into it.
    if (dlinfo(self, RTLD_DI_SERINFOSIZE, &size) == 0 && size.dls_size >= sizeof(Dl_serinfo)) {
      std::vector<unsigned char> block(size.dls_size);
      auto* info = reinterpret_cast<Dl_serinfo*>(block.data());
      *info = size;
      if (dlinfo(self, RTLD_DI_SERINFO, info) == 0) {
        // The names point into memory that goes away with block, so they are copied as strings.
        for (unsigned i = 0; i < info->dls_cnt; ++i) dirs.emplace_back(info->dls_serpath[i].dls_name);
      }
    }
    dlclose(self);
  }
  for (const std::string& dir : dirs) {
    const std::string path = dir + "/" + file_name;
    // The first readable file decides: if it fails to load, its error is returned and later
    // directories are not tried.
    if (access(path.c_str(), R_OK) == 0) return load(path);
  }
  // No directory had it. The bare name leaves the search to dlopen, which also knows the linker's
  // cache and the libraries already loaded.
  return load(file_name);
}

// Finds without loading and adds no reference, so the result must not be paired with a
// FreeLibrary. Null gives the first image, the main program.
HMODULE GetModuleHandleA(LPCSTR name) {
  std::vector<Module> all = modules();
  if (name == nullptr) return all.empty() ? nullptr : reinterpret_cast<HMODULE>(all.front().base);
  if (is_kernel32(name)) return kernel32();
  if (const OwnModule* own = own_module_named(name)) {
    if (own->linked()) return own->handle();
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  std::string_view want(name);
  for (auto& m : all) {
    // The main program has an empty path and is thus reachable by null only, not by its name.
    if (m.path.empty()) continue;
    // A name with a '/' must equal the whole path; one without is compared with the last
    // component. "libm.so.6" finds "/usr/lib/libm.so.6", "lib/libm.so.6" does not. Case counts
    // here, unlike for the built-in names.
    if (m.path == want || (want.find('/') == std::string_view::npos && base_name(m.path) == want))
      return reinterpret_cast<HMODULE>(m.base);
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

HMODULE GetModuleHandleW(LPCWSTR name) {
  if (name == nullptr) return GetModuleHandleA(nullptr);
  return GetModuleHandleA(plat::to_utf8(name).c_str());
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR file_name, DWORD size) {
  bool found;
  std::string path = module_path(module, found);
  if (!found || path.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  // Converted before it is cut, so size counts UTF-16 units here and bytes in GetModuleFileNameA.
  return copy_truncated(plat::name_to_utf16(path), file_name, size);
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR file_name, DWORD size) {
  bool found;
  std::string path = module_path(module, found);
  if (!found || path.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  return copy_truncated(path, file_name, size);
}

// Finds the mapping that holds the address by reading the maps file from the start. A hit
// describes the region from the address's page to the mapping's end; otherwise the gap is reported
// as MEM_FREE. Both return the structure's size, and 0 means failure.
SIZE_T VirtualQuery(LPCVOID address, PMEMORY_BASIC_INFORMATION info, SIZE_T length) {
  if (info == nullptr || length < sizeof(MEMORY_BASIC_INFORMATION)) {
    SetLastError(ERROR_BAD_LENGTH);
    return 0;
  }
  uintptr_t addr = reinterpret_cast<uintptr_t>(address);
  uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  std::memset(info, 0, sizeof *info);
  info->BaseAddress = reinterpret_cast<PVOID>(addr & ~(page - 1));
  // The "e" opens the file close-on-exec, so a child started meanwhile by another thread does not
  // inherit it.
  FILE* f = fopen("/proc/self/maps", "re");
  if (f == nullptr) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  char line[4096];
  uintptr_t next_start = 0;
  bool hit = false;
  while (fgets(line, sizeof line, f) != nullptr) {
    unsigned long lo, hi, offset, inode;
    char perms[8] = {};
    unsigned dev_major, dev_minor;
    // A line without all seven fields is skipped, such as the rest of a line too long for the
    // buffer.
    if (sscanf(line, "%lx-%lx %7s %lx %x:%x %lu", &lo, &hi, perms, &offset, &dev_major, &dev_minor,
               &inode) != 7)
      continue;
    // The kernel lists mappings by rising address, so the first one that starts above addr proves
    // that addr lies in a gap and marks where the gap ends.
    if (addr < lo) {
      next_start = lo;
      break;
    }
    if (addr >= hi) continue;
    hit = true;
    bool r = perms[0] == 'r', w = perms[1] == 'w', x = perms[2] == 'x';
    // Execute is tested first, then write. "r-xp" gives PAGE_EXECUTE_READ, "rw-p" PAGE_READWRITE,
    // and a mapping that can only be written also counts as PAGE_READWRITE.
    DWORD protect = !r && !w && !x ? PAGE_NOACCESS
                    : x            ? (w ? PAGE_EXECUTE_READWRITE : PAGE_EXECUTE_READ)
                    : w            ? PAGE_READWRITE
                                   : PAGE_READONLY;
    Module m;
    bool image = module_containing(addr, m);
    // An image is split into several mappings with different protections; the module's base ties
    // them to one allocation. Outside images each mapping is its own allocation.
    info->AllocationBase = reinterpret_cast<PVOID>(image ? m.base : lo);
    info->AllocationProtect = protect;
    // Measured from the page of the address, not from the mapping's start: for 0x1000-0x5000 and
    // address 0x2345 the base is 0x2000 and the size 0x3000.
    info->RegionSize = hi - (addr & ~(page - 1));
    info->State = MEM_COMMIT;
    info->Protect = protect;
    // An inode other than 0 means that a file backs the mapping. The image test comes first
    // because image segments are file mappings too.
    info->Type = image ? MEM_IMAGE : inode != 0 ? MEM_MAPPED : MEM_PRIVATE;
    break;
  }
  fclose(f);
  if (!hit) {
    info->BaseAddress = reinterpret_cast<PVOID>(addr & ~(page - 1));
    info->AllocationBase = nullptr;
    // For address 0x2345 and a next mapping at 0x8000 the size is 0x6000. Above the last mapping
    // next_start is still 0, and only the address's own page is reported: 0x1000 with 4096-byte
    // pages.
    info->RegionSize = (next_start != 0 ? next_start : (addr | (page - 1)) + 1) - (addr & ~(page - 1));
    info->State = MEM_FREE;
    info->Protect = PAGE_NOACCESS;
  }
  return sizeof *info;
}

// Null when the address lies in no loaded image, such as a heap address.
HMODULE plat::image_base(const void* address) {
  ImageSearch search{reinterpret_cast<uintptr_t>(address), 0};
  dl_iterate_phdr(find_image, &search);
  return reinterpret_cast<HMODULE>(search.base);
}

// Belongs to the calling thread and is not cleared by a successful load, so it is meaningful only
// right after a load that failed.
std::string plat::module_load_error() { return last_load_error; }

// A null function removes the entry, and removing an absent one also succeeds. A name in the fixed
// table is refused, so tests can add functions but not replace any.
bool plat::set_kernel32_test_export(const char* name, FARPROC function) {
  if (name == nullptr) return false;
  for (auto& e : kernel32_exports)
    if (std::strcmp(e.name, name) == 0) return false;
  std::lock_guard<std::mutex> g(test_exports_lock);
  if (function != nullptr)
    test_exports()[name] = function;
  else
    test_exports().erase(name);
  return true;
}

// ---- Module enumeration -----------------------------------------------------

BOOL EnumProcessModules(HANDLE process, HMODULE* out, DWORD bytes, LPDWORD needed) {
  if (process != GetCurrentProcess() || needed == nullptr) {
    SetLastError(process != GetCurrentProcess() ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::vector<Module> all = modules();
  *needed = static_cast<DWORD>(all.size() * sizeof(HMODULE));
  // A short array is no error: what fits is filled and needed still tells the full size. With
  // 8-byte handles, 5 modules and 24 bytes, 3 are written and needed is 40. Built-in modules are
  // not listed, as they are not images.
  const size_t room = out == nullptr ? 0 : bytes / sizeof(HMODULE);
  for (size_t i = 0; i < all.size() && i < room; ++i) out[i] = reinterpret_cast<HMODULE>(all[i].base);
  return TRUE;
}

BOOL GetModuleInformation(HANDLE process, HMODULE module, LPMODULEINFO info, DWORD bytes) {
  if (process != GetCurrentProcess() || info == nullptr || bytes < sizeof(MODULEINFO)) {
    SetLastError(process != GetCurrentProcess() ? ERROR_ACCESS_DENIED : ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  Module m;
  // Needs the exact base of a loaded image, so the handles of the built-in modules are refused
  // here.
  if (!module_at(reinterpret_cast<uintptr_t>(module), m)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  info->lpBaseOfDll = module;
  info->SizeOfImage = static_cast<DWORD>(m.end - m.base);
  info->EntryPoint = nullptr;
  return TRUE;
}
