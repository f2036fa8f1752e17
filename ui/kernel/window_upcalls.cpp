// The window layer's doors and their answers while their owners are absent.
#include "uiresources/winlayer.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "plat/error.h"
#include "plat/gdi.h"
#include "plat/msgbox.h"
#include "plat/registry.h"
#include "plat/thread.h"
#include "plat/wm_input.h"
#include "plat/wm_timer.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/uimsg.h"
#include "uiresources/cmd_execute.h"
#include "uiresources/event_loop.h"
#include "uiresources/global_seams.h"
#include "uiresources/key_table.h"
#include "uiresources/manage.h"
#include "uiresources/menus.h"
#include "uiresources/relations.h"
#include "uiresources/uint.h"

namespace {

std::vector<DBHandle>& blocking_stack() {
  static std::vector<DBHandle> s;
  return s;
}
std::vector<DBHandle>& modeless_list() {
  static std::vector<DBHandle> s;
  return s;
}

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

}  // namespace

DBHandle uiw_neutral_comp_from_msg(const MSG* /*m*/) { return DB_HANDLE_ERROR; }
int uiw_neutral_can_activate(HWND window, DBHandle* device) {
  if (device != nullptr) *device = DB_HANDLE_ERROR;
  const HWND toolkit = _uint_toolkit_ancestor(window);
  return toolkit != nullptr && GetWindowThreadProcessId(toolkit, nullptr) == GetCurrentThreadId() ? 1 : 0;
}
void* uiw_neutral_vwin_translate(MSG* /*m*/) { return nullptr; }
void* uiw_neutral_null() { return nullptr; }
int uiw_neutral_msg_check(const MSG* /*m*/) { return 1; }
// Only the wheel has a key code here: key id 6 or 7 for lines, 10 or 11 for
// pages (the scroll setting), 4 or 5 horizontally; the id sits in bits 16-23.
int uiw_neutral_key_from_msg(const MSG* m) {
  if (m->message != WM_MOUSEWHEEL && m->message != WM_MOUSEHWHEEL) return 0;
  const int delta = static_cast<short>(HIWORD(m->wParam));
  int id = 0;
  if (m->message == WM_MOUSEHWHEEL) {
    id = delta > 0 ? 5 : 4;
  } else if (uiw_wheel_scroll_lines() < 0) {
    id = delta > 0 ? 10 : 11;
  } else {
    id = delta > 0 ? 6 : 7;
  }
  return id << 16;
}
int uiw_neutral_scroll_three() { return 3; }
int uiw_neutral_ime(HWND /*window*/, WCHAR* /*out*/, int /*room*/) { return 0; }
void uiw_neutral_display_bits(DBHandle /*component*/, int /*bits*/) {}
// Quiet during playback; a plain beep (kind 0) only with sounds on.
void uiw_neutral_beep(int kind) {
  if (g_beep == nullptr || _ui_loop_reading_trail() != 0) return;
  if (kind == 0 && uig_sound_enabled() == 0) return;
  g_beep(kind);
}
void uiw_install_message_beep() {
  g_beep = [](int /*kind*/) { MessageBeep(MB_OK); };
  _ui_msg_debug(UI_MSG_DEBUG_DEFAULT_BEEP, "Default beep function set");
}
// Windows scale by the screen's current resolution against 96 dpi; without
// graphics nothing is scaled.
int uiw_screen_scale(int pixels) {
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
int uiw_desktop_menu_show_delay() {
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
// Without the back end no component has a window of its own.
void* uiw_neutral_comp_window(DBHandle /*component*/) { return nullptr; }
int uiw_neutral_reparent(void* /*window*/, void* /*parent_window*/) { return -1; }
int uiw_neutral_create_instance(DBHandle /*component*/) { return 0; }
int uiw_neutral_zero() { return 0; }
int uiw_neutral_one() { return 1; }
void uiw_neutral_nothing() {}
UINT_PTR uiw_thread_timer_add(UINT ms, ui_timer_fn function, void* data) {
  const UINT_PTR id = SetTimer(nullptr, 0, ms, uiw_timer_proc);
  if (id != 0) timers().push_back({id, function, data});
  return id;
}
void uiw_thread_timer_remove(UINT_PTR id) {
  auto& list = timers();
  list.erase(std::remove_if(list.begin(), list.end(), [id](const uiw_timer& t) { return t.id == id; }),
             list.end());
  KillTimer(nullptr, id);
}
DBHandle uiw_neutral_no_component() { return DB_HANDLE_ERROR; }
// Without a focus layer nothing is ever deferred, and the toolkit focus is
// the device's Focus.
void uiw_neutral_drop_deferred(DBHandle /*component*/) {}
int uiw_kernel_focus_note(DBHandle component) {
  const DBHandle owner = _ui_krn_get_owner(component);
  return owner != DB_HANDLE_ERROR && owner == _ui_krn_get_focus(owner) ? 0 : _ui_krn_set_device_focus(owner);
}
// Menus and the default button are the kernel's own.
int uiw_kernel_dismiss(DBHandle menu) { return _ui_krn_dismiss_active_menus(menu); }
int uiw_kernel_accelerator(DBHandle component, int key) { return _ui_krn_accelerator(component, key); }
int uiw_neutral_has_accelerator(DBHandle /*component*/, int /*key*/) { return 0; }
int uiw_kernel_mousewheel(DBHandle component, int x, int y, int key, int amount) {
  return _ui_krn_mousewheel(component, x, y, key, amount, nullptr);
}
int uiw_kernel_allow_event(DBHandle component, const MSG* m) { return _ui_krn_allow_event(component, m); }
int uiw_kernel_first_click(DBHandle component) { return _ui_krn_accepts_first_click(component, nullptr); }
int uiw_kernel_is_text_area(DBHandle component) {
  static const int text_area = _ui_krn_class_id_by_name("TextArea");
  return text_area >= 0 && _ui_krn_get_class_id(component) == text_area ? 1 : 0;
}
int uiw_kernel_palette_update() { return _uicmd_palette_update_interface(); }
int uiw_kernel_button2(DBHandle component) { return _ui_krn_process_button2(component); }
int uiw_kernel_button3(DBHandle component, DBHandle target) { return _ui_krn_process_button3(component, target); }
int uiw_kernel_do_operation(DBHandle component, int operation) {
  return _ui_krn_class_do_operation(component, operation);
}

int uiw_stack_remove(DBHandle dialog);
int uiw_modeless_remove(DBHandle dialog);

int uiw_stack_contains(DBHandle dialog) {
  const auto& s = blocking_stack();
  return std::find(s.begin(), s.end(), dialog) != s.end() ? 1 : 0;
}
DBHandle uiw_stack_top() { return blocking_stack().empty() ? DB_HANDLE_ERROR : blocking_stack().back(); }
int uiw_stack_push(DBHandle dialog) {
  uiw_stack_remove(dialog);
  blocking_stack().push_back(dialog);
  return 0;
}
int uiw_stack_remove(DBHandle dialog) {
  auto& s = blocking_stack();
  s.erase(std::remove(s.begin(), s.end(), dialog), s.end());
  return 0;
}
int uiw_modeless_add(DBHandle dialog) {
  uiw_modeless_remove(dialog);
  modeless_list().push_back(dialog);
  return 0;
}
int uiw_modeless_remove(DBHandle dialog) {
  auto& s = modeless_list();
  s.erase(std::remove(s.begin(), s.end(), dialog), s.end());
  return 0;
}
DBHandle uiw_neutral_activation_target(DBHandle /*dialog*/) { return DB_HANDLE_ERROR; }

void uiw_dialog_stacks_reset() {
  blocking_stack().clear();
  modeless_list().clear();
}
int uiw_blocking_count() { return static_cast<int>(blocking_stack().size()); }
int uiw_modeless_count() { return static_cast<int>(modeless_list().size()); }
int uiw_modeless_contains(DBHandle dialog) {
  const auto& s = modeless_list();
  return std::find(s.begin(), s.end(), dialog) != s.end() ? 1 : 0;
}

namespace {

constexpr ui_winlayer_seams kUiwNeutral = {
#define UI_WINLAYER_NEUTRAL(result, name, params, args, neutral) neutral,
    UI_WINLAYER_SEAM_LIST(UI_WINLAYER_NEUTRAL)
#undef UI_WINLAYER_NEUTRAL
};

ui_winlayer_seams g_uiw = kUiwNeutral;

}  // namespace

ui_winlayer_seams ui_winlayer_seams_install(const ui_winlayer_seams& table) {
  const ui_winlayer_seams before = g_uiw;
#define UI_WINLAYER_PUT(result, name, params, args, neutral) \
  g_uiw.name = table.name != nullptr ? table.name : kUiwNeutral.name;
  UI_WINLAYER_SEAM_LIST(UI_WINLAYER_PUT)
#undef UI_WINLAYER_PUT
  return before;
}

#define UI_WINLAYER_FORWARD(result, name, params, args, neutral) \
  result uiw_##name params { return g_uiw.name args; }
UI_WINLAYER_SEAM_LIST(UI_WINLAYER_FORWARD)
#undef UI_WINLAYER_FORWARD
