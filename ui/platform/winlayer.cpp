// The window layer's rows in the kernel's upcall tables: the back end's
// base and message processing, the display scaling, the desktop's submenu
// delay, the message beep and thread timers; and the back end's
// registration as a layer of the toolkit.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "plat/error.h"
#include "plat/gdi.h"
#include "plat/msgbox.h"
#include "plat/registry.h"
#include "plat/thread.h"
#include "plat/wm_input.h"
#include "plat/wm_timer.h"
#include "uikernel/event_loop.h"
#include "uikernel/fonts.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/layers.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/start_upcalls.h"
#include "uikernel/uimsg.h"
#include "uikernel/window_upcalls.h"
#include "uint_internal.h"
#include "uiplatform/cursors.h"
#include "uiplatform/fonts.h"
#include "uiplatform/keys.h"
#include "uiplatform/uint.h"
// Colours and colour schemes, images of resource DLLs.
#include "uiplatform/colors.h"
#include "uiplatform/graphics.h"
#include "uiplatform/view_upcalls.h"
#include "uiplatform/vwin.h"
#include "uiplatform/winobj.h"

namespace {

// Thread timers carry their function and data; the id finds the record.
struct uiw_timer {
  UINT_PTR id;
  ui_timer_fn function;
  void* data;
};
// No beep sounds until the start installs the back end's.
void (*g_beep)(int kind) = nullptr;

std::vector<uiw_timer>& timers() {
  static std::vector<uiw_timer> s;
  return s;
}

void uiw_timer_proc(HWND /*window*/, UINT /*message*/, UINT_PTR id, DWORD /*time*/) {
  auto& list = timers();
  const auto it = std::find_if(list.begin(), list.end(), [id](const uiw_timer& t) { return t.id == id; });
  if (it == list.end()) return;
  const uiw_timer fired = *it;
  fired.function(fired.data);
}

// A window of the toolkit on this thread may be activated.
int back_end_can_activate(HWND window, DBHandle* device) {
  if (device != nullptr) *device = DB_HANDLE_ERROR;
  const HWND toolkit = _uint_toolkit_ancestor(window);
  return toolkit != nullptr && GetWindowThreadProcessId(toolkit, nullptr) == GetCurrentThreadId() ? 1 : 0;
}

// Quiet during playback; a plain beep (kind 0) only with sounds on.
void back_end_beep(int kind) {
  if (g_beep == nullptr || _ui_loop_reading_trail() != 0) return;
  if (kind == 0 && uig_sound_enabled() == 0) return;
  g_beep(kind);
}

void back_end_install_message_beep() {
  g_beep = [](int /*kind*/) { MessageBeep(MB_OK); };
  _ui_msg_debug(UI_MSG_DEBUG_DEFAULT_BEEP, "Default beep function set");
}

// Windows scale by the screen's current resolution against 96 dpi; without
// graphics nothing is scaled.
int back_end_screen_scale(int pixels) {
  int factor = 256;
  if (_ui_display_type() == 2) {
    HDC screen = GetDC(nullptr);
    factor = 256 * GetDeviceCaps(screen, LOGPIXELSX) / 96;
    ReleaseDC(nullptr, screen);
  }
  return static_cast<int>((static_cast<long long>(pixels) * factor) >> 8);
}

// The desktop's "MenuShowDelay" setting, a number as text; 0 when it is
// missing or of another type.
int back_end_menu_show_delay() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  char text[128] = {};
  DWORD type = 0;
  DWORD size = sizeof text - 1;
  const LSTATUS got =
      RegQueryValueExA(key, "MenuShowDelay", nullptr, &type, reinterpret_cast<LPBYTE>(text), &size);
  RegCloseKey(key);
  return got == ERROR_SUCCESS && type == REG_SZ ? std::atoi(text) : 0;
}

UINT_PTR back_end_timer_add(UINT ms, ui_timer_fn function, void* data) {
  const UINT_PTR id = SetTimer(nullptr, 0, ms, uiw_timer_proc);
  if (id != 0) timers().push_back({id, function, data});
  return id;
}

void back_end_timer_remove(UINT_PTR id) {
  auto& list = timers();
  list.erase(std::remove_if(list.begin(), list.end(), [id](const uiw_timer& t) { return t.id == id; }),
             list.end());
  KillTimer(nullptr, id);
}

void back_end_install() {
  ui_window_upcalls rows{};
  rows.open = _uint_open;
  rows.close = _uint_close;
  rows.get_app_window = _uint_get_app_window;
  rows.get_instance = _uint_get_instance;
  rows.set_instance = _uint_set_instance;
  rows.set_main_thread_id = _uint_set_main_thread_id;
  rows.wake_main_thread = _uint_wake_main_thread;
  rows.fix_message = _uint_fix_message;
  rows.process_message = uint_process_message;
  rows.routed_child = uint_routed_child;
  rows.run_host_loop = uint_run_host_loop;
  rows.report_usage = _uint_report_usage;
  rows.post_quit = _uint_post_quit;
  rows.window_can_activate = back_end_can_activate;
  rows.do_beep = back_end_beep;
  rows.display_scale = back_end_screen_scale;
  rows.menu_show_delay = back_end_menu_show_delay;
  rows.set_default_beep = back_end_install_message_beep;
  rows.timer_add = back_end_timer_add;
  rows.timer_remove = back_end_timer_remove;
  // Virtual child windows: the child a message goes to (null: the window
  // itself) and the child under the pointer.
  rows.vwin_translate_mouse_msg = [](MSG* m) -> void* {
    const HWND target = _uint_vwin_translate_mouse_msg(m);
    return target != m->hwnd ? static_cast<void*>(target) : nullptr;
  };
  rows.vwin_get_hot = []() -> void* { return _uint_vwin_get_hot(); };
  // The program-wide cursor set again (after a dialog was managed).
  rows.restore_cursor = [] {
    const char* name = _ui_get_cursor_name();
    const std::string copy = name != nullptr ? name : "";
    _ui_set_cursor_name(name != nullptr ? copy.c_str() : nullptr, 0);
  };
  // Keys.
  rows.key_from_msg = [](const MSG* m) { return static_cast<int>(_ui_key_from_msg(m)); };
  ui_window_upcalls_install(rows);
  // Colours and colour schemes, images of resource DLLs.
  _ui_color_install_rows();
  _uint_install_image_factory();
  // The pointer for the global operations, and the window objects and the
  // pointer for the windowless views.
  ui_global_upcalls global{};
  global.get_cursor_pos = [](ui_arg_point* out) {
    POINT p{};
    const int result = _ui_get_cursor_pos(&p);
    if (out != nullptr) *out = ui_arg_point{p.x, p.y};
    return result;
  };
  ui_global_upcalls_install(global);
  ui_view_upcalls views{};
  views.winobj_at_point = [](int x, int y) -> ui_winobj* {
    ui_winobj_t* o = _ui_winobj_at_point(x, y);
    return o != nullptr ? &o->view : nullptr;
  };
  views.winobj_map_points = [](ui_winobj* to, ui_winobj* from, int* x, int* y) {
    _ui_winobj_map_points(_ui_winobj_of_view_part(to), _ui_winobj_of_view_part(from), x, y);
    return 1;
  };
  views.get_cursor_pos = [](int* x, int* y) {
    POINT p{};
    const int result = _ui_get_cursor_pos(&p);
    *x = p.x;
    *y = p.y;
    return result;
  };
  ui_view_upcalls_install(views);
  ui_platform_upcalls platform_rows{};
  platform_rows._ui_key_is_command = _uint_key_is_command;
  platform_rows._ui_accelerator_text = _uint_accelerator_text;
  // Fonts.
  platform_rows._ui_font_charset_for_language = _uint_font_charset_for_language;
  ui_platform_upcalls_install(platform_rows);
  ui_global_upcalls global_rows{};
  global_rows.font_list_names = _ui_font_list_names;
  global_rows.font_list_styles = _ui_font_list_styles;
  global_rows.font_list_sizes = _ui_font_list_sizes;
  ui_global_upcalls_install(global_rows);
  ui_start_upcalls start_rows{};
  // The fonts stage fills the font database of the kernel's start.
  start_rows.fonts_init = _ui_font_init_system;
  start_rows.fonts_stop = [] {
    _ui_font_terminate();
    return 0;
  };
  ui_start_upcalls_install(start_rows);
}

}  // namespace

// The linker keeps this object (and the registration beside it) in every
// program that links the back end.
extern "C" {
ui_layer ui_platform_layer = {"platform", back_end_install, nullptr};
}

namespace {
[[maybe_unused]] const int g_registered = ui_layer_register(&ui_platform_layer);
}  // namespace
