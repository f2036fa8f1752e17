// Standard folders: looked up once per process, kept wide and narrow.
//
// Windows asks the shell (SHGetFolderPathW) for its folders by CSIDL. Here
// folder_path answers the same ids from the conventions of a Linux system
// and the XDG base-directory variables, so the lookup keeps its shape: ask
// for each folder, fall back where the shell's callers fall back, fail as a
// whole when a folder cannot be named.
//
// The narrow strings are the wide ones in the native encoding, which changes
// when the internationalisation module arrives: then they are made again.
// Strings handed out before stay readable until the module exits.
#include "rtlcore/stdfolders.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#include "plat/env.h"
#include "plat/process.h"
#include "plat/sysinfo.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/modreg.h"
#include "rtlcore/wrappers.h"
#include "rtlcore/wstr.h"
#include "rtlcore_internal.h"

namespace {

constexpr DWORD kPathChars = 261;  // MAX_PATH and its terminator

// CSIDL values of the Windows shell.
constexpr int CSIDL_APPDATA = 0x1A;
constexpr int CSIDL_LOCAL_APPDATA = 0x1C;
constexpr int CSIDL_COMMON_APPDATA = 0x23;
constexpr int CSIDL_WINDOWS = 0x24;
constexpr int CSIDL_SYSTEM = 0x25;
constexpr int CSIDL_PROGRAM_FILES = 0x26;
constexpr int CSIDL_SYSTEMX86 = 0x29;
constexpr int CSIDL_PROGRAM_FILESX86 = 0x2A;
constexpr int CSIDL_PROGRAM_FILES_COMMON = 0x2B;
constexpr int CSIDL_PROGRAM_FILES_COMMONX86 = 0x2C;

enum Folder {
  kWindows,
  kSystemX86,
  kSystem,
  kProgramFiles,
  kProgramFilesNative,
  kCommonFiles,
  kCommonFilesNative,
  kAppData,
  kLocalAppData,
  kCommonAppData,
  kInitial,
  kHome,
  kTemp,
  kFolders
};

struct Pair {
  std::atomic<char*> narrow{nullptr};
  WCHAR* wide = nullptr;
};

Pair g_folders[kFolders];
std::atomic<bool> g_found{false};
int g_i18n_ntf = -1;
bool g_i18n_fired = false;

// Narrow strings replaced after a change of the native encoding: callers may
// still hold them.
struct Retired {
  Retired* next;
  char* text;
};
Retired* g_retired = nullptr;

// Any address inside this module names it to the exit registry.
const char g_module_marker = 0;

// ---- the run-time reference held for the module's lifetime ------------------

struct RtlRef {
  int (*acquire)();
  void (*release)();
  int status;
};

RtlRef g_ref = {rtlcore_acquire, rtlcore_release, BTK_E_NOT_INITIALIZED};
std::mutex g_ref_mutex;

void run_release(void* arg) {
  auto* ref = static_cast<RtlRef*>(arg);
  if (ref->release != nullptr) ref->release();
}

void at_module_exit(btk_exit_handler handler, void* arg) {
  if (btk_atexit_module(&g_module_marker, handler, arg) == 1) std::atexit(rtlcore_module_exit);
}

// On first use the status becomes the acquire function's result, and the
// release runs when the module exits.
int ref_ensure(RtlRef* ref) {
  std::lock_guard<std::mutex> guard(g_ref_mutex);
  if (ref->status == BTK_E_NOT_INITIALIZED && ref->acquire != nullptr) {
    ref->status = ref->acquire();
    ref->acquire = nullptr;
    at_module_exit(run_release, ref);
  }
  return ref->status;
}

// ---- text -------------------------------------------------------------------

size_t wlen(const WCHAR* s) { return std::char_traits<WCHAR>::length(s); }

bool put(WCHAR* out, std::u16string_view text) {
  if (text.empty() || text.size() >= kPathChars) return false;
  std::memcpy(out, text.data(), text.size() * sizeof(WCHAR));
  out[text.size()] = 0;
  return true;
}

// An environment variable of 1 to 260 characters.
bool env(const char16_t* name, std::u16string* value) {
  WCHAR buffer[kPathChars];
  DWORD n = GetEnvironmentVariableW(name, buffer, kPathChars);
  if (n == 0 || n >= kPathChars) return false;
  value->assign(buffer, n);
  return true;
}

// The native encoding of a wide string, from the memory manager.
char* to_narrow(const WCHAR* wide) {
  size_t n = btk_wcstombs(nullptr, wide, 0);
  if (n == static_cast<size_t>(-1)) return nullptr;
  auto* text = static_cast<char*>(getmem(n + 1));
  if (text == nullptr) return nullptr;
  if (btk_wcstombs(text, wide, n + 1) != n) {
    freemem(text);
    return nullptr;
  }
  text[n] = '\0';
  return text;
}

// ---- the shell's folders ----------------------------------------------------

// An XDG directory variable when it holds an absolute path, else $HOME
// followed by the default.
bool xdg_home(const char16_t* variable, const char16_t* under_home, WCHAR* out) {
  std::u16string value;
  if (env(variable, &value) && value[0] == u'/') return put(out, value);
  std::u16string home;
  if (!env(u"HOME", &home)) return false;
  return put(out, home + under_home);
}

// The first absolute entry of an XDG list of directories, else the default.
bool xdg_first(const char16_t* variable, const char16_t* fallback, WCHAR* out) {
  std::u16string list;
  if (env(variable, &list)) {
    for (size_t at = 0; at <= list.size();) {
      size_t end = list.find(u':', at);
      if (end == std::u16string::npos) end = list.size();
      if (end > at && list[at] == u'/') return put(out, list.substr(at, end - at));
      at = end + 1;
    }
  }
  return put(out, fallback);
}

// SHGetFolderPathW in the terms of this system: false when the folder
// cannot be named.
bool folder_path(int csidl, WCHAR* out) {
  switch (csidl) {
    // The Windows folder holds the operating system's own files: /usr.
    case CSIDL_WINDOWS:
      return put(out, u"/usr");
    // The system folder holds the system's shared libraries: /usr/lib.
    case CSIDL_SYSTEM:
      return put(out, u"/usr/lib");
    // There is no separate folder for 32-bit programs: the system folder.
    case CSIDL_SYSTEMX86:
      return put(out, u"/usr/lib");
    // Program files are add-on application packages: /opt.
    case CSIDL_PROGRAM_FILES:
      return put(out, u"/opt");
    // One program-files folder serves every architecture: /opt.
    case CSIDL_PROGRAM_FILESX86:
      return put(out, u"/opt");
    // Common files are shared between programs: /usr/share.
    case CSIDL_PROGRAM_FILES_COMMON:
      return put(out, u"/usr/share");
    // One common-files folder serves every architecture: /usr/share.
    case CSIDL_PROGRAM_FILES_COMMONX86:
      return put(out, u"/usr/share");
    // The user's application data that follows the user: $XDG_CONFIG_HOME, else ~/.config.
    case CSIDL_APPDATA:
      return xdg_home(u"XDG_CONFIG_HOME", u"/.config", out);
    // The user's application data of this machine: $XDG_DATA_HOME, else ~/.local/share.
    case CSIDL_LOCAL_APPDATA:
      return xdg_home(u"XDG_DATA_HOME", u"/.local/share", out);
    // Application data of all users: the first of $XDG_CONFIG_DIRS, else /etc/xdg.
    case CSIDL_COMMON_APPDATA:
      return xdg_first(u"XDG_CONFIG_DIRS", u"/etc/xdg", out);
    default:
      return false;
  }
}

bool under_wow64() {
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) != FALSE && wow64 != FALSE;
}

// A 32-bit program under WOW64 asks for the x86 folder; removing " (x86)"
// from it names the native one.
void drop_x86(WCHAR* path) {
  static const char16_t kX86[] = u" (x86)";
  constexpr size_t n = sizeof kX86 / sizeof kX86[0] - 1;
  for (WCHAR* p = path; *p != 0; ++p) {
    if (std::char_traits<WCHAR>::compare(p, kX86, n) == 0) {
      std::memmove(p, p + n, (wlen(p + n) + 1) * sizeof(WCHAR));
      return;
    }
  }
}

// ---- the lookup -------------------------------------------------------------

struct Found {
  WCHAR* wide[kFolders] = {};
  char* narrow[kFolders] = {};
  ~Found() {
    for (int i = 0; i < kFolders; ++i) {
      freemem(wide[i]);
      freemem(narrow[i]);
    }
  }
  // Both forms of a path; false when either cannot be made.
  bool keep(int folder, const WCHAR* path) {
    wide[folder] = btk_wcsdup(path);
    narrow[folder] = wide[folder] != nullptr ? to_narrow(wide[folder]) : nullptr;
    return narrow[folder] != nullptr;
  }
};

bool shell_folders(Found* f) {
  bool wow64 = under_wow64();
  WCHAR path[kPathChars];
  WCHAR program_files[kPathChars];
  WCHAR common_files[kPathChars];
  struct Step {
    int folder;
    int csidl;
  };
  const Step steps[] = {
      {kWindows, CSIDL_WINDOWS},
      {kSystemX86, wow64 ? CSIDL_SYSTEMX86 : CSIDL_SYSTEM},
      {kSystem, CSIDL_SYSTEM},
      {kProgramFiles, CSIDL_PROGRAM_FILES},
      {kProgramFilesNative, CSIDL_PROGRAM_FILESX86},
      {kCommonFiles, CSIDL_PROGRAM_FILES_COMMON},
      {kCommonFilesNative, CSIDL_PROGRAM_FILES_COMMONX86},
      {kAppData, CSIDL_APPDATA},
      {kLocalAppData, CSIDL_LOCAL_APPDATA},
      {kCommonAppData, CSIDL_COMMON_APPDATA},
  };
  for (const Step& s : steps) {
    bool ok = folder_path(s.csidl, path);
    if (s.folder == kProgramFilesNative || s.folder == kCommonFilesNative) {
      if (!ok) std::memcpy(path, s.folder == kProgramFilesNative ? program_files : common_files, sizeof path);
      if (wow64) drop_x86(path);
    } else if (!ok) {
      return false;
    }
    if (s.folder == kProgramFiles) std::memcpy(program_files, path, sizeof path);
    if (s.folder == kCommonFiles) std::memcpy(common_files, path, sizeof path);
    if (!f->keep(s.folder, path)) return false;
  }
  return true;
}

bool home_folder(Found* f) {
  std::u16string drive, path, home;
  std::u16string found;
  if (env(u"HOMEDRIVE", &drive) && env(u"HOMEPATH", &path) && drive.size() + path.size() < kPathChars) {
    found = drive + path;
  } else if (env(u"HOME", &home)) {
    found = home;
  } else {
    return true;  // no home folder
  }
  return f->keep(kHome, found.c_str());
}

bool temp_folder(Found* f) {
  std::u16string value;
  WCHAR cwd[kPathChars];
  if (env(u"TMP", &value) || env(u"TEMP", &value)) return f->keep(kTemp, value.c_str());
  DWORD n = GetCurrentDirectoryW(kPathChars, cwd);
  if (n == 0 || n >= kPathChars) return true;  // no temporary folder
  return f->keep(kTemp, cwd);
}

bool initial_folder(Found* f) {
  btk_libs_ctx* ctx = btk_get_libs_ctx();
  const WCHAR* cwd = ctx != nullptr ? ctx->root->initial_cwd : nullptr;
  if (cwd == nullptr) return true;
  return f->keep(kInitial, cwd);
}

void retire(char* text) {
  auto* r = static_cast<Retired*>(getmem(sizeof(Retired)));
  if (r == nullptr) return;  // kept for good rather than freed under a reader
  r->text = text;
  r->next = g_retired;
  g_retired = r;
}

// The internationalisation module has installed its converters: the narrow
// forms are made again in the new native encoding.
void i18n_arrived(const char*, void*, void*, void*) {
  g_i18n_fired = true;
  g_i18n_ntf = -1;  // a one-shot notification is used up
  for (Pair& p : g_folders) {
    if (p.wide == nullptr) continue;
    char* fresh = to_narrow(p.wide);
    if (fresh == nullptr) continue;  // the old form stays
    char* old = p.narrow.exchange(fresh, std::memory_order_acq_rel);
    if (old != nullptr) retire(old);
  }
}

void release_all(void*) {
  rtl_lock();
  if (g_i18n_ntf >= 0) btk_dlm_ntf_unregister(g_i18n_ntf);
  g_i18n_ntf = -1;
  g_found.store(false, std::memory_order_release);
  for (Pair& p : g_folders) {
    freemem(p.narrow.exchange(nullptr, std::memory_order_acq_rel));
    freemem(p.wide);
    p.wide = nullptr;
  }
  while (g_retired != nullptr) {
    Retired* next = g_retired->next;
    freemem(g_retired->text);
    freemem(g_retired);
    g_retired = next;
  }
  rtl_unlock();
}

void lookup() {
  ref_ensure(&g_ref);
  Found f;
  if (!shell_folders(&f) || !home_folder(&f) || !temp_folder(&f) || !initial_folder(&f)) return;
  rtl_lock();
  if (!g_found.load(std::memory_order_acquire)) {
    for (int i = 0; i < kFolders; ++i) {
      g_folders[i].wide = f.wide[i];
      g_folders[i].narrow.store(f.narrow[i], std::memory_order_release);
      f.wide[i] = nullptr;
      f.narrow[i] = nullptr;
    }
    g_found.store(true, std::memory_order_release);
    at_module_exit(release_all, nullptr);
    g_i18n_fired = false;
    int id = btk_dlm_ntf_register("i18n", i18n_arrived, nullptr, nullptr, nullptr);
    g_i18n_ntf = g_i18n_fired ? -1 : id;
  }
  rtl_unlock();
}

void ensure() {
  if (!g_found.load(std::memory_order_acquire)) lookup();
}

const char* narrow(Folder folder) {
  ensure();
  const char* text = g_folders[folder].narrow.load(std::memory_order_acquire);
  return text != nullptr ? text : "";
}

const WCHAR* wide(Folder folder) {
  ensure();
  const WCHAR* text = g_folders[folder].wide;
  return text != nullptr ? text : u"";
}

// Home and temporary folders fall back on another folder when absent.
const char* narrow_or(Folder folder, Folder fallback) {
  ensure();
  const char* text = g_folders[folder].narrow.load(std::memory_order_acquire);
  return text != nullptr ? text : narrow(fallback);
}

const WCHAR* wide_or(Folder folder, Folder fallback) {
  ensure();
  return g_folders[folder].wide != nullptr ? g_folders[folder].wide : wide(fallback);
}

}  // namespace

const char* btk_dir_windows() { return narrow(kWindows); }
const char* btk_dir_system_x86() { return narrow(kSystemX86); }
const char* btk_dir_system() { return narrow(kSystem); }
const char* btk_dir_program_files() { return narrow(kProgramFiles); }
const char* btk_dir_program_files_native() { return narrow(kProgramFilesNative); }
const char* btk_dir_common_files() { return narrow(kCommonFiles); }
const char* btk_dir_common_files_native() { return narrow(kCommonFilesNative); }
const char* btk_dir_appdata() { return narrow(kAppData); }
const char* btk_dir_local_appdata() { return narrow(kLocalAppData); }
const char* btk_dir_common_appdata() { return narrow(kCommonAppData); }
const char* btk_dir_initial() { return narrow(kInitial); }
const char* btk_dir_home() { return narrow_or(kHome, kAppData); }
const char* btk_dir_temp() { return narrow_or(kTemp, kInitial); }

const WCHAR* btk_wdir_windows() { return wide(kWindows); }
const WCHAR* btk_wdir_system_x86() { return wide(kSystemX86); }
const WCHAR* btk_wdir_system() { return wide(kSystem); }
const WCHAR* btk_wdir_program_files() { return wide(kProgramFiles); }
const WCHAR* btk_wdir_program_files_native() { return wide(kProgramFilesNative); }
const WCHAR* btk_wdir_common_files() { return wide(kCommonFiles); }
const WCHAR* btk_wdir_common_files_native() { return wide(kCommonFilesNative); }
const WCHAR* btk_wdir_appdata() { return wide(kAppData); }
const WCHAR* btk_wdir_local_appdata() { return wide(kLocalAppData); }
const WCHAR* btk_wdir_common_appdata() { return wide(kCommonAppData); }
const WCHAR* btk_wdir_initial() { return wide(kInitial); }
const WCHAR* btk_wdir_home() { return wide_or(kHome, kAppData); }
const WCHAR* btk_wdir_temp() { return wide_or(kTemp, kInitial); }

const btk_dir_getter btk_dir_by_id[BTK_DIR_IDS] = {
    btk_dir_windows,       btk_dir_system_x86,           btk_dir_system,       btk_dir_program_files,
    btk_dir_program_files_native, btk_dir_common_files, btk_dir_common_files_native, btk_dir_appdata,
    btk_dir_local_appdata, nullptr, nullptr, nullptr, nullptr, btk_dir_common_appdata,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, btk_dir_initial, btk_dir_home, btk_dir_temp,
};

const btk_wdir_getter btk_wdir_by_id[BTK_DIR_IDS] = {
    btk_wdir_windows,       btk_wdir_system_x86,           btk_wdir_system,       btk_wdir_program_files,
    btk_wdir_program_files_native, btk_wdir_common_files, btk_wdir_common_files_native, btk_wdir_appdata,
    btk_wdir_local_appdata, nullptr, nullptr, nullptr, nullptr, btk_wdir_common_appdata,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, btk_wdir_initial, btk_wdir_home, btk_wdir_temp,
};
