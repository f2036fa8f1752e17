// The window layer's upcall table: its neutral answers while the owners are
// absent, among them the Dialog class's blocking stack and modeless list as
// plain lists, and the kernel's own answers about components, its default
// ones.
#include "uikernel/window_upcalls.h"

#include <algorithm>
#include <vector>

#include "plat/wm_input.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/manage.h"
#include "uikernel/menus.h"
#include "uikernel/relations.h"

namespace {

std::vector<DBHandle>& blocking_stack() {
  static std::vector<DBHandle> s;
  return s;
}
std::vector<DBHandle>& modeless_list() {
  static std::vector<DBHandle> s;
  return s;
}

// Without the back end there is no window system to open.
int uiw_neutral_open(int* /*argc*/, char** /*argv*/, const char* /*class_name*/) { return -1; }
HWND uiw_neutral_no_window() { return nullptr; }
HINSTANCE uiw_neutral_no_instance() { return nullptr; }
void uiw_neutral_set_instance(HINSTANCE /*instance*/) {}
void uiw_neutral_thread_id(DWORD /*id*/) {}
void uiw_neutral_fix_message(MSG* /*m*/) {}
// A message taken without the back end goes to its window as it is.
void uiw_neutral_process_message(MSG* m, WNDPROC proc, LRESULT* result) {
  if (proc != nullptr) {
    const LRESULT answer = proc(m->hwnd, m->message, m->wParam, m->lParam);
    if (result != nullptr) *result = answer;
    return;
  }
  TranslateMessage(m);
  DispatchMessageW(m);
}
void* uiw_neutral_routed_child(MSG* /*m*/) { return nullptr; }
void uiw_neutral_report_usage(int /*kind*/) {}
DBHandle uiw_neutral_comp_from_msg(const MSG* /*m*/) { return DB_HANDLE_ERROR; }
int uiw_neutral_can_activate(HWND /*window*/, DBHandle* device) {
  if (device != nullptr) *device = DB_HANDLE_ERROR;
  return 0;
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
void uiw_neutral_beep(int /*kind*/) {}
int uiw_neutral_scale(int pixels) { return pixels; }
UINT_PTR uiw_neutral_timer_add(UINT /*ms*/, ui_timer_fn /*function*/, void* /*data*/) { return 0; }
void uiw_neutral_timer_remove(UINT_PTR /*id*/) {}
// Without the back end no component has a window of its own.
void* uiw_neutral_comp_window(DBHandle /*component*/) { return nullptr; }
int uiw_neutral_reparent(void* /*window*/, void* /*parent_window*/) { return -1; }
int uiw_neutral_zero() { return 0; }
int uiw_neutral_one() { return 1; }
void uiw_neutral_nothing() {}
DBHandle uiw_neutral_no_component() { return DB_HANDLE_ERROR; }
// Without a focus layer nothing is ever deferred, and by default the
// toolkit focus is the device's Focus.
void uiw_neutral_drop_deferred(DBHandle /*component*/) {}
int uiw_default_focus_note(DBHandle component) {
  const DBHandle owner = _ui_krn_get_owner(component);
  return owner != DB_HANDLE_ERROR && owner == _ui_krn_get_focus(owner) ? 0 : _ui_krn_set_device_focus(owner);
}
// No accelerator is found (-1), none exists (0); no mnemonic either.
int uiw_neutral_accelerator(DBHandle /*component*/, int /*key*/) { return -1; }
int uiw_neutral_has_accelerator(DBHandle /*component*/, int /*key*/) { return 0; }
int uiw_neutral_mnemonic(DBHandle /*component*/, int /*key*/, DBHandle* out) {
  if (out != nullptr) *out = DB_HANDLE_ERROR;
  return 0;
}
// The kernel's own answers about components; its menu functions answer
// their rows themselves.
int uiw_default_mousewheel(DBHandle component, int x, int y, int key, int amount) {
  return _ui_krn_mousewheel(component, x, y, key, amount, nullptr);
}
int uiw_default_allow_event(DBHandle component, const MSG* m) { return _ui_krn_allow_event(component, m); }
int uiw_default_first_click(DBHandle component) { return _ui_krn_accepts_first_click(component, nullptr); }
int uiw_default_is_text_area(DBHandle component) {
  static const int text_area = _ui_krn_class_id_by_name("TextArea");
  return text_area >= 0 && _ui_krn_get_class_id(component) == text_area ? 1 : 0;
}
int uiw_default_do_operation(DBHandle component, int operation) {
  return _ui_krn_class_do_operation(component, operation);
}

int uiw_stack_remove(DBHandle dialog) {
  auto& s = blocking_stack();
  s.erase(std::remove(s.begin(), s.end(), dialog), s.end());
  return 0;
}
int uiw_modeless_remove(DBHandle dialog) {
  auto& s = modeless_list();
  s.erase(std::remove(s.begin(), s.end(), dialog), s.end());
  return 0;
}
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
int uiw_modeless_add(DBHandle dialog) {
  uiw_modeless_remove(dialog);
  modeless_list().push_back(dialog);
  return 0;
}
DBHandle uiw_neutral_activation_target(DBHandle /*dialog*/) { return DB_HANDLE_ERROR; }

}  // namespace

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

UI_UPCALL_DEFINE(ui_window_upcalls, UI_WINDOW_UPCALL_LIST)

#define UI_WINDOW_UPCALL_FORWARD(result, name, params, args, fallback) \
  result uiw_##name params { return ui_window_upcalls_in_place.name args; }
UI_WINDOW_UPCALL_LIST(UI_WINDOW_UPCALL_FORWARD)
#undef UI_WINDOW_UPCALL_FORWARD
