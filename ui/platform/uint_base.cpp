// The Windows back end's base: the module instance, the hidden application
// window with its message handlers, unique class names and atoms, the set
// of toolkit windows, the optional system functions and the version.
#include <algorithm>
#include <functional>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "coreservices/hostinfo.h"
#include "plat/atom.h"
#include "plat/error.h"
#include "plat/module.h"
#include "plat/ole.h"
#include "plat/registry.h"
#include "plat/sysinfo.h"
#include "plat/thread.h"
#include "plat/wm_input.h"
#include "uikernel/global.h"
#include "uikernel/uimsg.h"
#include "uikernel/window_upcalls.h"
#include "uiplatform/uint.h"
#include "uiplatform/vwin.h"

namespace {

HINSTANCE g_instance = nullptr;
HWND g_app_window = nullptr;
ATOM g_app_atom = 0;
std::vector<std::pair<UINT, WNDPROC>> g_handlers;
std::vector<ATOM> g_atoms;
std::vector<ATOM> g_toolkit_atoms;
std::vector<WNDPROC> g_toolkit_procs;
DWORD g_main_thread = 0;
double g_os_version = -1.0;

LRESULT app_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  for (const auto& [number, proc] : g_handlers) {
    if (number == message) return CallWindowProcW(proc, window, message, wparam, lparam);
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// Keyboard layouts do not exist here: a language change is the system's.
LRESULT input_language_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(window, message, wparam, lparam);
}

bool proc_less(WNDPROC a, WNDPROC b) {
  return std::less<void*>()(reinterpret_cast<void*>(a), reinterpret_cast<void*>(b));
}

std::u16string with_suffix(const WCHAR* name, int n) {
  std::u16string out = name;
  const std::string suffix = ":" + std::to_string(n);
  out.append(suffix.begin(), suffix.end());
  return out;
}

}  // namespace

HINSTANCE _uint_get_instance() { return g_instance; }
void _uint_set_instance(HINSTANCE instance) { g_instance = instance; }
void _uint_request_instance(HINSTANCE (*accessor)()) {
  if (g_instance == nullptr && accessor != nullptr) g_instance = accessor();
}
DWORD _uint_main_thread_id() { return g_main_thread; }
void _uint_set_main_thread_id(DWORD id) { g_main_thread = id; }

void _uint_wake_main_thread() { PostThreadMessageW(g_main_thread, WM_APP, 0, 0); }

ATOM _uint_register_class(const WNDCLASSW* window_class) {
  WNDCLASSW copy = *window_class;
  std::u16string name = window_class->lpszClassName;
  WNDCLASSW found{};
  for (int n = 1; GetClassInfoW(copy.hInstance, name.c_str(), &found) != FALSE; ++n) {
    name = with_suffix(window_class->lpszClassName, n);
  }
  copy.lpszClassName = name.c_str();
  const ATOM atom = RegisterClassW(&copy);
  if (atom != 0) _uint_register_class_atom(atom);
  return atom;
}

ATOM _uint_add_atom(const WCHAR* name) {
  std::u16string unique = name;
  for (int n = 1; FindAtomW(unique.c_str()) != 0; ++n) unique = with_suffix(name, n);
  const ATOM atom = AddAtomW(unique.c_str());
  if (atom != 0) g_atoms.push_back(atom);
  return atom;
}

ATOM _uint_kept_atom(ATOM* slot, const WCHAR* name) {
  WCHAR held[256];
  const UINT n = *slot != 0 ? GetAtomNameW(*slot, held, 256) : 0;
  const std::u16string given = name;
  const std::u16string now(held, n);
  const bool same = n > 0 && now.compare(0, given.size(), given) == 0 &&
                    (now.size() == given.size() || now[given.size()] == u':');
  if (!same) *slot = _uint_add_atom(name);
  return *slot;
}

int _uint_add_app_message_handler(UINT message, WNDPROC proc) {
  g_handlers.emplace_back(message, proc);
  return 0;
}

int _uint_create_app_window() {
  if (g_app_atom == 0) {
    WNDCLASSW wc{};
    wc.style = CS_PARENTDC;
    wc.lpfnWndProc = app_window_proc;
    wc.hInstance = g_instance;
    wc.lpszClassName = u"Application";
    g_app_atom = _uint_register_class(&wc);
    if (g_app_atom == 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to register Application class", "_uint_create_app_window");
      return -1;
    }
    _uint_register_wnd_proc(app_window_proc, 0);
  }
  if (g_app_window == nullptr) {
    g_app_window = CreateWindowExW(0, MAKEINTATOM(g_app_atom), nullptr, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                   g_instance, nullptr);
    if (g_app_window == nullptr) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create application window", "_uint_create_app_window");
      return -1;
    }
  }
  return 0;
}

void _uint_destroy_app_window() {
  if (g_app_window != nullptr) DestroyWindow(g_app_window);
  g_app_window = nullptr;
  for (ATOM atom : g_atoms) DeleteAtom(atom);
  g_atoms.clear();
  g_handlers.clear();
}

HWND _uint_get_app_window() { return g_app_window; }

int _uint_open(int* /*argc*/, char** /*argv*/, const char* /*class_name*/) {
  _uint_get_os_version();
  OleInitialize(nullptr);
  if (_uint_create_app_window() != 0) return -1;
  if (const int delay = uiw_menu_show_delay(); delay != 0) _ui_krn_set_cascade_delay(delay);
  _uint_add_app_message_handler(WM_INPUTLANGCHANGEREQUEST, input_language_proc);
  _uint_add_app_message_handler(WM_INPUTLANGCHANGE, input_language_proc);
  return 0;
}

int _uint_close() {
  OleUninitialize();
  _uint_destroy_app_window();
  return 0;
}

double _uint_get_os_version() {
  if (g_os_version >= 0.0) return g_os_version;
  OSVERSIONINFOEXA info{};
  info.dwOSVersionInfoSize = sizeof info;
  GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info));
  const DWORD major = info.dwMajorVersion;
  const DWORD minor = info.dwMinorVersion;
  g_os_version = major < 5 ? major + minor / 100.0 : major + minor / 10.0;
  // The system's name, its old NT version, the processor's edition and the
  // service pack the system records.
  const bool nt = info.dwPlatformId == VER_PLATFORM_WIN32_NT;
  std::string name = nt && major < 5 ? "Windows NT" : zel_windows_name(&info);
  char version[32] = "";
  if (nt && major < 5) std::snprintf(version, sizeof version, " Version %.2f", g_os_version);
  const char* edition = "";
  if (g_os_version >= 5.1) {
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    if (system.u.s.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64) edition = " x64 Edition";
  }
  char service_pack[32] = "";
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Windows", 0, KEY_READ, &key) ==
      ERROR_SUCCESS) {
    DWORD csd = 0;
    DWORD type = 0;
    DWORD size = sizeof csd;
    if (RegQueryValueExA(key, "CSDVersion", nullptr, &type, reinterpret_cast<LPBYTE>(&csd), &size) ==
            ERROR_SUCCESS &&
        type == REG_DWORD && ((csd >> 8) & 0xFF) != 0) {
      std::snprintf(service_pack, sizeof service_pack, " (Service Pack %u)", static_cast<unsigned>((csd >> 8) & 0xFF));
    }
    RegCloseKey(key);
  }
  _ui_msg_info(UI_MSG_INTERNAL, "Using %s%s%s%s", name.c_str(), version, edition, service_pack);
  return g_os_version;
}

// Both lists stay sorted: every routed message searches them.
void _uint_register_class_atom(ATOM atom) {
  if (atom == 0) return;
  const auto at = std::lower_bound(g_toolkit_atoms.begin(), g_toolkit_atoms.end(), atom);
  if (at == g_toolkit_atoms.end() || *at != atom) g_toolkit_atoms.insert(at, atom);
}
void _uint_register_wnd_proc(WNDPROC proc, ATOM atom) {
  const auto at = std::lower_bound(g_toolkit_procs.begin(), g_toolkit_procs.end(), proc, proc_less);
  if (at == g_toolkit_procs.end() || *at != proc) g_toolkit_procs.insert(at, proc);
  _uint_register_class_atom(atom);
}
int _uint_is_toolkit_window(HWND window) {
  if (window == nullptr) return 0;
  if (IsWindow(window) == FALSE) {
    // A virtual child: its class word and procedure.
    if (ui_vwin_t* child = _uint_vwin_record(window)) {
      return std::binary_search(g_toolkit_atoms.begin(), g_toolkit_atoms.end(), child->class_atom) ||
                     std::binary_search(g_toolkit_procs.begin(), g_toolkit_procs.end(), child->proc, proc_less)
                 ? 1
                 : 0;
    }
    return 0;
  }
  const auto atom = static_cast<ATOM>(GetClassLongPtrW(window, GCW_ATOM));
  if (std::binary_search(g_toolkit_atoms.begin(), g_toolkit_atoms.end(), atom)) return 1;
  // A subclassed window is known by the procedure the toolkit saved, or by
  // the host loop's procedure that stands in front of it.
  const auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
  for (const WNDPROC proc : {_uint_get_window_proc(window), current}) {
    if (std::binary_search(g_toolkit_procs.begin(), g_toolkit_procs.end(), proc, proc_less)) return 1;
  }
  return 0;
}

// A direct call of the toolkit's own procedure of a window of this module
// and thread.
LRESULT _uint_send_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (window == nullptr || IsWindow(window) == FALSE) return 0;
  if (reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE)) != g_instance) return 0;
  if (GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId()) return 0;
  const WNDPROC proc = _uint_get_window_proc(window);
  return proc != nullptr ? CallWindowProcW(proc, window, message, wparam, lparam) : 0;
}

namespace {
// An optional function of a system library, looked up once; null when the
// library or the function is missing.
template <typename Fn>
Fn optional_function(const char* library, const char* name) {
  HMODULE module = GetModuleHandleA(library);
  return module != nullptr ? reinterpret_cast<Fn>(GetProcAddress(module, name)) : nullptr;
}
}  // namespace

BOOL _uint_change_window_message_filter_ex(HWND window, UINT message, DWORD action, void* status) {
  using Fn = BOOL (*)(HWND, UINT, DWORD, void*);
  static const Fn fn = optional_function<Fn>("USER32.DLL", "ChangeWindowMessageFilterEx");
  return fn != nullptr ? fn(window, message, action, status) : 0;
}
BOOL _uint_close_gesture_info_handle(void* info) {
  using Fn = BOOL (*)(void*);
  static const Fn fn = optional_function<Fn>("USER32.DLL", "CloseGestureInfoHandle");
  return fn != nullptr ? fn(info) : 0;
}
BOOL _uint_get_gesture_info(void* handle, void* info) {
  using Fn = BOOL (*)(void*, void*);
  static const Fn fn = optional_function<Fn>("USER32.DLL", "GetGestureInfo");
  return fn != nullptr ? fn(handle, info) : 0;
}
BOOL _uint_is_hung_app_window(HWND window) {
  using Fn = BOOL (*)(HWND);
  static const Fn fn = optional_function<Fn>("USER32.DLL", "IsHungAppWindow");
  return fn != nullptr ? fn(window) : 0;
}
BOOL _uint_is_wow64_process(HANDLE process, BOOL* wow64) {
  using Fn = BOOL (*)(HANDLE, BOOL*);
  static const Fn fn = optional_function<Fn>("KERNEL32.DLL", "IsWow64Process");
  return fn != nullptr ? fn(process, wow64) : 0;
}
BOOL _uint_set_gesture_config(HWND window, DWORD reserved, UINT count, void* config, UINT size) {
  using Fn = BOOL (*)(HWND, DWORD, UINT, void*, UINT);
  static const Fn fn = optional_function<Fn>("USER32.DLL", "SetGestureConfig");
  return fn != nullptr ? fn(window, reserved, count, config, size) : 0;
}
BOOL _uint_set_process_dpi_aware() {
  using Fn = BOOL (*)();
  static const Fn fn = optional_function<Fn>("USER32.DLL", "SetProcessDPIAware");
  return fn != nullptr ? fn() : 0;
}
