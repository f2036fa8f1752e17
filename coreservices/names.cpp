// Name prefix, system directory, internal-name hooks, zip slots and modes
// (see coreservices/names.h).
#include "coreservices/names.h"

#include <cstring>

#include "coreservices/dbg.h"
#include "coreservices/notify.h"
#include "coreservices/runmode.h"
#include "coreservices/spath.h"
#include "coreservices/zelfunc.h"
#include "intl/utf8.h"
#include "plat/env.h"
#include "rtlcore/memmgr.h"

namespace {

constexpr int kPrefixSize = 32;
char g_prefix[kPrefixSize] = "";

// Each hook is looked up on its first use only: the flag is set before the
// lookup, so a binding made later is never seen.
struct Hook {
  const char* name;
  bool looked_up;
  zel_function function;
};

zel_function find(Hook& hook) {
  if (!hook.looked_up) {
    hook.looked_up = true;
    hook.function = zel_is_bound(hook.name) ? zel_call(hook.name) : nullptr;
  }
  return hook.function;
}

Hook g_real_zfa{"zfainame_get_real_zfa", false, nullptr};
Hook g_internal_zfa{"zfainame_get_internal_name_zfa", false, nullptr};
Hook g_real_name{"get_real_name_from_iname_w_case", false, nullptr};
Hook g_default_ns{"iname_uses_default_namespace", false, nullptr};
Hook g_is_internal{"is_zorv_internal_name", false, nullptr};
Hook g_should_use{"should_use_zorv_internal_name", false, nullptr};

// Zip slots: a host that reads zip archives would fill them.
int g_zip_available = 0;
int (*g_zip_open)(Zfa*, Zfa*) = nullptr;
int (*g_zip_close)(Zfa*) = nullptr;
constexpr int kZipNoSlot = 13;

int g_input_mode = 0;
int g_input_mode_key = -2;
int g_data_file_mode = 0;

const WCHAR* system_directory_path() { return zel_search_component_get_path(u"SYSTEM_DIRECTORY"); }

}  // namespace

const char* zel_name_prefix() {
  if (g_prefix[0] == '\0') std::strcpy(g_prefix, "ZEL");
  return g_prefix;
}

const char* zel_directory_variable() {
  constexpr int kBuffers = 4;
  thread_local char buffers[kBuffers][kPrefixSize + 16];
  thread_local int next = 0;
  char* out = buffers[next];
  next = (next + 1) % kBuffers;
  const char* prefix = zel_name_prefix();
  size_t i = 0;
  for (; prefix[i] != '\0'; ++i) {
    char c = prefix[i];
    out[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  std::strcpy(out + i, "_DIRECTORY");
  return out;
}

int zel_system_directory_init(const char* prefix) {
  if (prefix != nullptr) {
    std::strncpy(g_prefix, prefix, kPrefixSize - 1);
    g_prefix[kPrefixSize - 1] = '\0';
  }
  const char* variable = zel_directory_variable();
  DWORD needed = GetEnvironmentVariableA(variable, nullptr, 0);
  if (needed == 0) return 1;  // unset or empty
  char* value = new char[needed];
  if (GetEnvironmentVariableA(variable, value, needed) + 1 == needed) {
    WCHAR* wide = btk_native_to_wide_dup(value);
    if (wide != nullptr) {
      zel_search_component_set_path(u"SYSTEM_DIRECTORY", wide);
      freemem(wide);
    }
  }
  delete[] value;
  return 1;
}

const WCHAR* zel_system_directory() {
  const WCHAR* path = system_directory_path();
  if (path == nullptr) {
    zel_system_directory_init("ZEL");
    path = system_directory_path();
  }
  if (path == nullptr) {
    stdio_redirect_fprintf(stderr, "system directory not found, (check configuration)\n");
    zel_exit(4);
  }
  return path;
}

int zfainame_get_real_zfa(Zfa* internal_file, Zfa** real_file) {
  auto fn = reinterpret_cast<int (*)(Zfa*, Zfa**)>(find(g_real_zfa));
  return fn != nullptr ? fn(internal_file, real_file) : 1;
}

int zfainame_get_internal_name_zfa(Zfa* real_file, Zfa* internal_file) {
  auto fn = reinterpret_cast<int (*)(Zfa*, Zfa*)>(find(g_internal_zfa));
  return fn != nullptr ? fn(real_file, internal_file) : 0;
}

int get_real_name_from_iname_w_case(const WCHAR* internal_name, WCHAR* buffer, int size,
                                    int name_flags, int keep_case) {
  auto fn = reinterpret_cast<int (*)(const WCHAR*, WCHAR*, int, int, int)>(find(g_real_name));
  return fn != nullptr ? fn(internal_name, buffer, size, name_flags, keep_case) : 0;
}

int iname_uses_default_namespace(const WCHAR* name) {
  auto fn = reinterpret_cast<int (*)(const WCHAR*)>(find(g_default_ns));
  return fn != nullptr ? fn(name) : 1;
}

int is_zorv_internal_name(const WCHAR* name) {
  auto fn = reinterpret_cast<int (*)(const WCHAR*)>(find(g_is_internal));
  return fn != nullptr ? fn(name) : 0;
}

int should_use_zorv_internal_name(const WCHAR* path, int flags) {
  auto fn = reinterpret_cast<int (*)(const WCHAR*, int)>(find(g_should_use));
  return fn != nullptr ? fn(path, flags) : 0;
}

int zfa_other_server_message_id() { return 14962764; }

int zfa_zip_available() { return g_zip_available; }
int zfa_zip_open(Zfa* archive, Zfa* file) {
  return g_zip_open != nullptr ? g_zip_open(archive, file) : kZipNoSlot;
}
int zfa_zip_close(Zfa* archive) { return g_zip_close != nullptr ? g_zip_close(archive) : kZipNoSlot; }

int zel_input_mode_notify_key() {
  if (g_input_mode_key == -2) g_input_mode_key = zel_notification_add_application("inputmode");
  return g_input_mode_key;
}

void zel_set_input_mode(int mode) {
  int old = g_input_mode;
  g_input_mode = mode;
  if (old == mode) return;
  int key = zel_input_mode_notify_key();
  if (key >= 0) zel_notifications_call_all(key, 0);
}

int zel_get_input_mode() { return g_input_mode; }

int zel_set_data_file_mode(int mode) {
  int old = g_data_file_mode;
  g_data_file_mode = mode;
  return old;
}
int zel_get_data_file_mode() { return g_data_file_mode; }
int zel_get_data_file_flag() { return 0; }
