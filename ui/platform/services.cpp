// The system services: two tables of rows by window system (display
// services and system services), their Windows and no-graphics rows, and
// the fronts the toolkit calls, with their option overrides and caches.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "coreservices/runmode.h"
#include "coreservices/zelfunc.h"
#include "options.h"
#include "plat/error.h"
#include "plat/gdi.h"
#include "plat/metrics.h"
#include "plat/registry.h"
#include "plat/sound.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "uikernel/attr.h"
#include "uikernel/actions.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/global_names.h"
#include "uikernel/images.h"
#include "uikernel/relations.h"
#include "uikernel/event_loop.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/dialog_input.h"
#include "uiplatform/services.h"
#include "uiplatform/focus.h"
#include "uiplatform/uint.h"
#include "uiplatform/views.h"
#include "uiplatform/vwin.h"

namespace {

// ---- Rows -----------------------------------------------------------------------------------

struct display_backend {
  void (*beep)();
  void (*screen_size)(int* width, int* height);
  void (*kind_sound)(int kind);
  void (*drag_rect)(int* rect);
  void (*select_keyboard_layout)(int language);
};

struct sys_backend {
  int (*double_click_time)();
  int (*caret_blink_time)();
  int (*menu_show_delay)();
  int (*menu_drop_alignment)();
  int (*overlay_plane)();
  int (*drag_full_windows)();
  int (*snap_to_default_button)();
  int (*mouse_vanish)();
  int (*menu_metrics)(int* bar_height, int* check_width, int* check_height);
  int (*scrollbar_width)();
  int (*input_language)();
  int (*reparent)(void* window, void* parent);
};

int zero() { return 0; }
int minus_one() { return -1; }

void win32_beep() { MessageBeep(MB_OK); }
void win32_screen_size(int* width, int* height) {
  if (width != nullptr) *width = GetSystemMetrics(SM_CXSCREEN);
  if (height != nullptr) *height = GetSystemMetrics(SM_CYSCREEN);
}
void win32_kind_sound(int kind) {
  static const UINT kTypes[] = {MB_ICONERROR, MB_ICONWARNING, MB_ICONINFORMATION, MB_ICONQUESTION};
  MessageBeep(kind >= 0 && kind < 4 ? kTypes[kind] : MB_OK);
}
void win32_drag_rect(int* rect) {
  rect[2] = GetSystemMetrics(SM_CXDRAG);
  rect[3] = GetSystemMetrics(SM_CYDRAG);
  rect[0] = -rect[2] / 2;
  rect[1] = -rect[3] / 2;
}

// The toolkit's languages and their Windows primary languages; a rule of
// 1 takes sublanguage 1 only, -1 any but 1, 0 any.
struct language_row {
  int language;
  int primary;
  int rule;
};
constexpr language_row kLanguages[] = {
    {0, 9, 0},   {1, 17, 0},  {2, 12, 0},  {3, 7, 0},   {4, 25, 0},  {5, 16, 0},  {7, 10, 0},
    {8, 18, 0},  {9, 4, 1},   {10, 4, -1}, {12, 13, 0}, {13, 8, 0},  {14, 31, 0}, {15, 5, 0},
    {16, 21, 0}, {17, 14, 0}, {18, 36, 0}, {19, 22, -1}, {20, 27, 0}, {21, 22, 1},
};

void win32_select_keyboard_layout(int language) {
  if (language == 6 || language == 11) return;  // generic
  language_row row{language, 0, 0};
  for (const language_row& r : kLanguages) {
    if (r.language == language) row = r;
  }
  HKL layouts[64];
  const int count = GetKeyboardLayoutList(64, layouts);
  for (int i = 0; i < count; ++i) {
    const auto word = static_cast<unsigned>(reinterpret_cast<uintptr_t>(layouts[i]) & 0xFFFF);
    const unsigned sub = word >> 10;
    if (static_cast<int>(word & 0x3FF) != row.primary) continue;
    if ((row.rule == 1 && sub != 1) || (row.rule == -1 && sub == 1)) continue;
    ActivateKeyboardLayout(layouts[i], KLF_SETFORPROCESS);
    return;
  }
}

int win32_input_language() {
  const auto word = static_cast<unsigned>(reinterpret_cast<uintptr_t>(GetKeyboardLayout(0)) & 0xFFFF);
  const int primary = static_cast<int>(word & 0x3FF);
  const bool first_sub = word >= 0x400 && word <= 0x7FF;
  if (primary == 0 || primary == 9) return 0;
  if (primary == 4) return first_sub ? 9 : 10;
  if (primary == 22) return first_sub ? 21 : 19;
  for (const language_row& r : kLanguages) {
    if (r.primary == primary) return r.language;
  }
  return -1;
}

// A number kept as text under the current user's key; 0 for anything else.
int registry_number(const char* key_name, const char* value) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, key_name, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  char text[128] = {};
  DWORD type = 0;
  DWORD size = sizeof text - 1;
  const LSTATUS got = RegQueryValueExA(key, value, nullptr, &type, reinterpret_cast<LPBYTE>(text), &size);
  RegCloseKey(key);
  return got == ERROR_SUCCESS && type == REG_SZ ? std::atoi(text) : 0;
}

bool spi_flag(UINT action) {
  BOOL value = FALSE;
  return SystemParametersInfoW(action, 0, &value, 0) != FALSE && value != FALSE;
}

int win32_menu_metrics(int* bar_height, int* check_width, int* check_height) {
  if (bar_height != nullptr) *bar_height = GetSystemMetrics(SM_CYMENU);
  if (check_width != nullptr) *check_width = GetSystemMetrics(SM_CXMENUSIZE);
  if (check_height != nullptr) *check_height = GetSystemMetrics(SM_CYMENUSIZE);
  return 0;
}

int win32_reparent(void* window, void* parent) {
  const auto child = static_cast<HWND>(window);
  const auto to = static_cast<HWND>(parent);
  // A virtual child window lives in its host's list, which SetParent does
  // not know.
  if (_uint_vwin_record(child) != nullptr) {
    _uint_vwin_set_parent(child, to);
  } else if (GetParent(child) != to) {
    SetParent(child, to);
  }
  return 0;
}

const display_backend& display_row() {
  static const display_backend kWin32{win32_beep, win32_screen_size, win32_kind_sound, win32_drag_rect,
                                      win32_select_keyboard_layout};
  static const display_backend kNoGraphics{
      [] { _ui_msg_debug(UI_MSG_DEBUG_BEEP, "In _uisg_beep"); },
      [](int* width, int* height) {
        if (width != nullptr) *width = 1000;
        if (height != nullptr) *height = 1000;
      },
      [](int) {},
      [](int* rect) {
        rect[0] = -5;
        rect[1] = -5;
        rect[2] = 10;
        rect[3] = 10;
      },
      [](int) {}};
  static const display_backend kAbsent{[] {}, [](int*, int*) {}, [](int) {}, [](int*) {}, [](int) {}};
  switch (_ui_display_type()) {
    case 0: return kNoGraphics;
    case 2: return kWin32;
    default: return kAbsent;
  }
}

const sys_backend& sys_row() {
  static const sys_backend kWin32{
      [] { return static_cast<int>(GetDoubleClickTime()); },
      [] { return static_cast<int>(GetCaretBlinkTime()); },
      [] { return registry_number("Control Panel\\Desktop", "MenuShowDelay"); },
      [] { return spi_flag(SPI_GETMENUDROPALIGNMENT) ? 1 : 0; },
      [] { return 1; },  // Windows 6.0 and later
      [] { return registry_number("Control Panel\\Desktop", "DragFullWindows") != 0 ? 1 : 0; },
      [] { return registry_number("Control Panel\\Mouse", "SnapToDefaultButton") != 0 ? 1 : 0; },
      [] { return spi_flag(SPI_GETMOUSEVANISH) ? 1 : 0; },
      win32_menu_metrics,
      [] { return GetSystemMetrics(SM_CXVSCROLL); },
      win32_input_language,
      win32_reparent};
  static const sys_backend kNoGraphics{zero, zero, zero, zero, zero, zero, zero, zero,
                                       [](int*, int*, int*) { return 0; },
                                       [] { return 16; },
                                       [] { return _ui_current_language(); },
                                       [](void*, void*) { return 0; }};
  static const sys_backend kAbsent{minus_one, minus_one, minus_one, zero, zero, zero, zero, zero,
                                   [](int*, int*, int*) { return -1; },
                                   zero,
                                   [] { return _ui_current_language(); },
                                   [](void*, void*) { return -1; }};
  switch (_ui_display_type()) {
    case 0: return kNoGraphics;
    case 2: return kWin32;
    default: return kAbsent;
  }
}

// ---- State ----------------------------------------------------------------------------------

void (*g_beep)() = nullptr;
int g_sound_switch = 1;
int g_host_sound = -1;  // -1 not looked up, 0 unbound, 1 bound
int (*g_replay_hook)() = nullptr;
void* g_language_hook = nullptr;
ui_event_filter_fn g_event_filter = nullptr;
void* g_event_filter_data = nullptr;
int (*g_window_veto)(HWND) = nullptr;
HINSTANCE g_kept_instance = nullptr;
ui_frame_metrics g_frame{};
int g_dialog_top_offset = 0;

struct help_setting {
  int attribute;
  int value;
};
help_setting g_help[] = {{UI_help_timer_Attr, 1000},     {UI_help_reset_Attr, 500},
                         {UI_help_type_Attr, 2},         {UI_high_dpi_enabled_Attr, 0},
                         {UI_help_text_columns_Attr, 0}, {UI_cascade_delay_Attr, 500}};

// A number option overrides the row; -2 asks the row (decided once).
int numeric_setting(int& cache, const char* option, int (*slot)()) {
  if (cache == -1) {
    const char* text = _ui_getenv_hidden(option);
    cache = text != nullptr ? std::atoi(text) : -2;
  }
  return cache == -2 ? slot() : cache;
}

// A yes/no option, true for "T" or "t"; -2 asks the row.
int switch_setting(int& cache, const char* option, int (*slot)()) {
  if (cache == -1) {
    const char* text = _ui_getenv_hidden(option);
    cache = text == nullptr ? -2 : (*text == 'T' || *text == 't') ? 1 : 0;
  }
  return cache == -2 ? slot() : cache;
}

bool reading_trail() { return _ui_loop_reading_trail() != 0; }

// The caches: -1 undecided, -2 ask the row, else the option's value.
enum cache_slot { kDoubleClick, kCaretBlink, kMenuDelay, kDropAlignment, kOverlay, kDragFull, kSnap, kVanish,
                  kScrollbar, kCacheSlots };
int g_cache[kCacheSlots] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};

}  // namespace

// ---- Beeps and sounds -------------------------------------------------------------------------

void _ui_do_beep(int kind) {
  if (g_beep == nullptr || reading_trail()) return;
  if (kind == 0 && _ui_sound_enabled() == 0) return;
  g_beep();
}

void _ui_set_default_beep() {
  g_beep = display_row().beep;
  _ui_msg_debug(UI_MSG_DEBUG_DEFAULT_BEEP, "Default beep function set");
}

void _ui_play_kind_sound(int kind) {
  if (_ui_sound_enabled() != 0 && !reading_trail()) display_row().kind_sound(kind);
}

int _ui_sound_enabled() {
  if (g_sound_switch == 0) return 0;
  if (g_host_sound == -1) g_host_sound = zel_is_bound("_ui_get_sound_enabled") != 0 ? 1 : 0;
  if (g_host_sound == 0) return 1;
  return reinterpret_cast<int (*)()>(zel_call("_ui_get_sound_enabled"))();
}

int _ui_set_sound_enabled(int on) {
  g_sound_switch = on != 0 ? 1 : 0;
  return 0;
}

BOOL _ui_play_sound(LPCWSTR sound, HMODULE module, DWORD flags) {
  return _ui_sound_enabled() != 0 ? PlaySoundW(sound, module, flags) : FALSE;
}

// ---- Desktop settings -------------------------------------------------------------------------

int _ui_get_double_click_time() {
  return numeric_setting(g_cache[kDoubleClick], kOptDoubleClick, sys_row().double_click_time);
}
int _ui_get_caret_blink_time() {
  return numeric_setting(g_cache[kCaretBlink], kOptCaretBlink, sys_row().caret_blink_time);
}
int _ui_get_menu_show_delay() {
  return numeric_setting(g_cache[kMenuDelay], kOptMenuDelay, sys_row().menu_show_delay);
}
int _ui_get_menu_drop_alignment() {
  int& cache = g_cache[kDropAlignment];
  if (cache == -1) {
    if (_ui_getenv_hidden(kOptMenuDropLeft) != nullptr) {
      cache = 1;
    } else if (_ui_getenv_hidden(kOptMenuDropRight) != nullptr) {
      cache = 0;
    } else {
      cache = -2;
    }
  }
  return cache == -2 ? sys_row().menu_drop_alignment() : cache;
}
int _ui_use_modern_popups() {
  return switch_setting(g_cache[kOverlay], kOptOverlayPlane, sys_row().overlay_plane);
}
int _ui_use_overlay_plane() { return _ui_use_modern_popups(); }
int _ui_get_drag_full_windows() {
  return switch_setting(g_cache[kDragFull], kOptDragFullWindows, sys_row().drag_full_windows);
}
int _ui_get_snap_to_default_button() {
  return switch_setting(g_cache[kSnap], kOptSnapToDefault, sys_row().snap_to_default_button);
}
int _ui_get_mouse_vanish() {
  return switch_setting(g_cache[kVanish], kOptMouseVanish, sys_row().mouse_vanish);
}

int _ui_popup_saveunder_option() {
  const char* text = _ui_getenv_hidden(kOptPopupSaveUnder);
  if (text == nullptr) return -1;
  return *text == 'F' || *text == 'f' ? 0 : 1;
}

int _ui_get_menu_metrics(int* bar_height, int* check_width, int* check_height) {
  for (int* out : {bar_height, check_width, check_height}) {
    if (out != nullptr) *out = -1;
  }
  return sys_row().menu_metrics(bar_height, check_width, check_height);
}

int _ui_get_scrollbar_width() {
  int& cache = g_cache[kScrollbar];
  if (cache == -1) cache = sys_row().scrollbar_width();
  return cache;
}

int _ui_get_keyboard_layout() { return sys_row().input_language(); }
void _ui_select_keyboard_layout(int language) { display_row().select_keyboard_layout(language); }
void _ui_get_drag_rect(int* rect) { display_row().drag_rect(rect); }
int _ui_window_reparent(void* window, void* parent) {
  if (_ui_sysdep_index() == 4) return _ui_view_reparent(static_cast<ui_view*>(window), static_cast<ui_view*>(parent));
  return sys_row().reparent(window, parent);
}

int _ui_get_screen_pos(DBHandle component, int* x, int* y) {
  if (x != nullptr) *x = 0;
  if (y != nullptr) *y = 0;
  int ignored_x = 0, ignored_y = 0;
  if (_ui_sysdep_index() == 4) return _ui_view_get_screen_pos(component, x != nullptr ? x : &ignored_x,
                                                              y != nullptr ? y : &ignored_y);
  const auto* parts =
      static_cast<HWND const*>(_ui_attr_retrieve_ptr(component, UI_class_parts_Attr));
  if (_ui_display_type() == 0) {
    const int found = parts != nullptr ? 1 : 0;
    if (x != nullptr) *x = found;
    if (y != nullptr) *y = found;
    return found;
  }
  if (_ui_display_type() != 2 || parts == nullptr || parts[0] == nullptr) return 0;
  POINT origin{0, 0};
  // A virtual child window converts through its host.
  const BOOL converted =
      IsWindow(parts[0]) != FALSE ? ClientToScreen(parts[0], &origin) : _uint_vwin_client_to_screen(parts[0], &origin);
  if (converted == FALSE) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to convert co-ords from component to screen: %s",
                  "_uint_get_screen_pos", _ui_msg_component_path(component));
    return 0;
  }
  if (x != nullptr) *x = origin.x;
  if (y != nullptr) *y = origin.y;
  return 1;
}

namespace {

void* first_window(DBHandle component) {
  if (component == DB_HANDLE_ERROR || db_key_is_valid(component) == 0 ||
      db_value_by_name(component, UI_class_parts_Attr) == DB_HANDLE_ERROR) {
    return nullptr;
  }
  auto* const* parts =
      static_cast<void* const*>(_ui_attr_retrieve_ptr(component, UI_class_parts_Attr));
  return parts != nullptr ? parts[0] : nullptr;
}

// The origin of from in to's coordinates; a virtual child window goes
// through its host.
int win32_map_point(HWND from, HWND to, int* x, int* y) {
  POINT at{0, 0};
  if (IsWindow(from) != FALSE) {
    ClientToScreen(from, &at);
  } else {
    _uint_vwin_client_to_screen(from, &at);
  }
  if (IsWindow(to) != FALSE) {
    ScreenToClient(to, &at);
  } else {
    _uint_vwin_screen_to_client(to, &at);
  }
  *x = at.x;
  *y = at.y;
  return 1;
}

}  // namespace

int _ui_map_comp_point(DBHandle component, DBHandle other, void* window, int* x, int* y) {
  int ignored_x = 0, ignored_y = 0;
  if (x == nullptr) x = &ignored_x;
  if (y == nullptr) y = &ignored_y;
  *x = 0;
  *y = 0;
  if (other == DB_HANDLE_ERROR || other == _ui_krn_get_desktop()) return _ui_get_screen_pos(component, x, y);
  void* from = window != nullptr ? window : first_window(component);
  void* to = first_window(other);
  if (from == nullptr || to == nullptr) return 0;
  if (from == to) return 1;
  if (_ui_sysdep_index() == 4) return _ui_view_map_point(static_cast<ui_view*>(from), static_cast<ui_view*>(to), x, y);
  switch (_ui_display_type()) {
    case 0:
      *x = 1;
      *y = 1;
      return 1;
    case 2: return win32_map_point(static_cast<HWND>(from), static_cast<HWND>(to), x, y);
    default: return 0;
  }
}

void _ui_comp_copy_help_settings(DBHandle component) {
  for (int attribute : {UI_help_timer_Attr, UI_help_reset_Attr, UI_help_type_Attr}) {
    const int value = _ui_services_get_help_setting(attribute);
    _ui_attr_modify_int(component, attribute,
                        reinterpret_cast<const void*>(static_cast<intptr_t>(value)));
  }
}

// The deepest window under the pointer, below the top-level window that
// holds it, and among a toolkit window's virtual children.
DBHandle _ui_comp_under_pointer(int accepting) {
  if (_ui_sysdep_index() == 4) {
    DBHandle found = DB_HANDLE_ERROR;
    if (_ui_view_pointer_component(&found) != 0) return DB_HANDLE_ERROR;
    return accepting != 0 && _ui_env_comp_accepts_input(found) == 0 ? DB_HANDLE_ERROR : found;
  }
  if (_ui_display_type() != 2) return DB_HANDLE_ERROR;
  POINT at{};
  if (GetCursorPos(&at) == FALSE) return DB_HANDLE_ERROR;
  HWND window = WindowFromPoint(at);
  while (window != nullptr && (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) != 0) {
    HWND parent = GetAncestor(window, GA_PARENT);
    if (parent == nullptr) break;
    window = parent;
  }
  if (window == nullptr) return DB_HANDLE_ERROR;
  for (;;) {
    POINT local = at;
    ScreenToClient(window, &local);
    HWND child = ChildWindowFromPointEx(window, local, CWP_SKIPINVISIBLE);
    if (child == nullptr || child == window) break;
    window = child;
  }
  if (_uint_window_can_activate(window, nullptr) == 1) {
    POINT local = at;
    ScreenToClient(window, &local);
    HWND inner = _uint_vwin_child_from_point(window, local.x, local.y, CWP_SKIPINVISIBLE);
    if (inner != nullptr) window = inner;
  }
  const DBHandle found = _ui_comp_from_window(window);
  if (found == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
  if (accepting != 0 && _ui_env_comp_accepts_input(found) == 0) return DB_HANDLE_ERROR;
  return found;
}

// ---- The debug image list -------------------------------------------------------------------

namespace {

constexpr int kImageNames[] = {
    UI_bitmap_Attr,         UI_title_bar_image_Attr, UI_unselected_image_Attr,
    UI_selected_image_Attr, UI_dont_care_image_Attr, UI_gif_image_Attr,
    UI_cursor_Attr,         UI_drag_cursor_Attr,     UI_illegal_drag_cursor_Attr};
constexpr int kImageLists[] = {UI_item_image_Attr,        UI_group_images_Attr,
                               UI_comp_images_Attr,       UI_symbol_images_Attr,
                               UI_unselected_images_Attr, UI_selected_images_Attr};

int g_host_debug_image = -1;

// Shown: no Visible, or Visible set; a Layout that is a page of a Tab
// counts as shown.
bool shown(DBHandle c) {
  if (_ui_krn_has_attr(c, UI_visible_Attr) != 1 || _ui_attr_retrieve_int(c, UI_visible_Attr) != 0)
    return true;
  const char* type = _ui_krn_get_type_name(c);
  const char* parent = _ui_krn_get_type_name(_ui_krn_get_parent(c));
  return type != nullptr && parent != nullptr && std::strcmp(type, "Layout") == 0 && std::strcmp(parent, "Tab") == 0;
}

void note_image(const char* name, std::vector<std::string>* names) {
  if (name == nullptr || *name == '\0') return;
  const DBHandle image = _ui_krn_image_find(name);
  if (image == DB_HANDLE_ERROR || (_ui_krn_image_flags(image) & 1) != 0) return;
  names->emplace_back(name);
}

void collect_images(DBHandle c, std::vector<std::string>* names) {
  if (!shown(c)) return;
  for (int attribute : kImageNames) {
    if (_ui_krn_has_attr(c, attribute) == 1) {
      note_image(static_cast<const char*>(_ui_attr_retrieve_ptr(c, attribute)), names);
    }
  }
  for (int attribute : kImageLists) {
    if (_ui_krn_has_attr(c, attribute) != 1) continue;
    char** list = nullptr;
    const int count = _ui_attr_retrieve(c, attribute, static_cast<void*>(&list));
    for (int i = 0; i < count && list != nullptr; ++i) note_image(list[i], names);
  }
  const int children = db_num_subkeys(c);
  for (int i = 0; i < children; ++i) collect_images(db_subkey_by_index(c, i), names);
}

}  // namespace

// The host's image debugger gets the names of the images the shown
// components of the device use: (count, names).
void _ui_services_show_debug_image(DBHandle component) {
  if (g_host_debug_image == -1) g_host_debug_image = zel_is_bound("dbg_show_image") != 0 ? 1 : 0;
  if (g_host_debug_image == 0 || component == DB_HANDLE_ERROR || db_key_is_valid(component) == 0) return;
  const DBHandle device = _ui_krn_get_device(component);
  if (device == DB_HANDLE_ERROR) return;
  for (DBHandle c = component; c != device; c = _ui_krn_get_parent(c)) {
    if (c == DB_HANDLE_ERROR || !shown(c)) return;
  }
  int mapped = 1;
  if (!shown(device) || (_ui_attr_retrieve(device, UI_mapped_Attr, &mapped) >= 0 && mapped == 0) ||
      _ui_krn_is_managed(device) != 1) {
    return;
  }
  std::vector<std::string> names;
  collect_images(device, &names);
  if (names.empty()) return;
  std::vector<const char*> list;
  for (const std::string& name : names) list.push_back(name.c_str());
  reinterpret_cast<void (*)(int, const char* const*)>(zel_call("dbg_show_image"))(static_cast<int>(list.size()),
                                                                                  list.data());
}

int _ui_set_instance(HINSTANCE instance) {
  if (g_kept_instance == nullptr) g_kept_instance = instance;
  return g_kept_instance == instance ? 0 : -1;
}

namespace {
ui_instance_fn g_get_instance = _uint_get_instance;
}  // namespace

ui_instance_fn _ui_set_get_instance_func(ui_instance_fn function) {
  const ui_instance_fn previous = g_get_instance;
  g_get_instance = function;
  return previous;
}
HINSTANCE _ui_get_instance() { return g_get_instance != nullptr ? g_get_instance() : nullptr; }

int _ui_dlg_restack_native(DBHandle /*dialog*/) { return -1; }

int _ui_mirror_positions() {
  static const int mirror = _ui_getenv_hidden(kOptMirrorPositions) != nullptr ? 1 : 0;
  return mirror;
}

// ---- Global display settings and hooks ------------------------------------------------------

int _ui_services_get_help_setting(int attribute) {
  for (const help_setting& s : g_help) {
    if (s.attribute == attribute) return s.value;
  }
  return 0;
}

int _ui_set_help_setting(int attribute, int value) {
  for (help_setting& s : g_help) {
    if (s.attribute == attribute) {
      s.value = value;
      return 0;
    }
  }
  return -1;
}

void* _ui_set_language_change_hook(void* hook) {
  void* previous = g_language_hook;
  g_language_hook = hook;
  return previous;
}
void* _ui_get_language_change_hook() { return g_language_hook; }

int _ui_set_replay_hook(int (*hook)()) {
  g_replay_hook = hook;
  return 0;
}
int _ui_is_replaying() { return g_replay_hook != nullptr ? g_replay_hook() : 0; }

ui_frame_metrics* _ui_get_frame_metrics() { return &g_frame; }
void _ui_get_frame_origin(int* x, int* y) {
  if (x != nullptr) *x = g_frame.origin_x;
  if (y != nullptr) *y = g_frame.origin_y;
}
int _ui_set_dialog_top_offset(int offset) {
  g_dialog_top_offset = offset;
  return 0;
}
int _ui_dialog_top_offset() { return g_dialog_top_offset; }

void _ui_set_event_filter(ui_event_filter_fn filter, void* data) {
  g_event_filter = filter;
  g_event_filter_data = data;
}
int _ui_event_filter(const void* event) {
  return g_event_filter != nullptr ? g_event_filter(event, g_event_filter_data) : 1;
}

void _ui_set_window_veto(int (*veto)(HWND window)) { g_window_veto = veto; }
int _ui_window_veto(HWND window) { return g_window_veto != nullptr ? g_window_veto(window) : 0; }

// ---- Hook points ------------------------------------------------------------------------------

namespace {

constexpr int kRunModeForcedDefault = 5953;

DBHandle default_owner(DBHandle component) {
  const DBHandle from = component != DB_HANDLE_ERROR ? component : _ui_focus_get_device();
  if (from == DB_HANDLE_ERROR || db_key_is_valid(from) == 0 ||
      _ui_krn_has_attr(from, UI_owner_id_Attr) != 1) {
    return DB_HANDLE_ERROR;
  }
  const auto owner = static_cast<DBHandle>(_ui_attr_retrieve_int(from, UI_owner_id_Attr));
  return owner != DB_HANDLE_ERROR && db_key_is_valid(owner) != 0 ? owner : DB_HANDLE_ERROR;
}

ui_pre_cb_fn g_pre_cb = _ui_pre_CB_func;
ui_post_cb_fn g_post_cb = _ui_post_CB_func;
ui_owner_fn g_owner_lookup = default_owner;
int g_host_revnum = -1;  // -1 not looked up, 0 unbound, 1 bound
int (*g_load_fatal)(int) = nullptr;
int (*g_replay_input)() = nullptr;
int (*g_help_lookup)(const char*, void*) = nullptr;
int (*g_action_stamp)() = nullptr;
void (*g_operation_notify)(int) = nullptr;
int (*g_process_event)(const MSG*) = nullptr;
int (*g_native_release)(void*) = nullptr;
int g_command_lock = 0;
int g_default_button_word = 0;

}  // namespace

ui_pre_cb_fn _ui_set_pre_CB_func(ui_pre_cb_fn step) {
  const ui_pre_cb_fn previous = g_pre_cb;
  g_pre_cb = step;
  return previous;
}
ui_post_cb_fn _ui_set_post_CB_func(ui_post_cb_fn step) {
  const ui_post_cb_fn previous = g_post_cb;
  g_post_cb = step;
  return previous;
}
int _ui_services_call_pre_CB_func(DBHandle component, DBHandle device, int action, const char* text, int* flags) {
  if (flags != nullptr) *flags = 0;
  return g_pre_cb != nullptr ? g_pre_cb(component, device, action, text, flags) : 1;
}
int _ui_services_call_post_CB_func(DBHandle component, DBHandle device, int action, const char* text, int result, int flags) {
  return g_post_cb != nullptr ? g_post_cb(component, device, action, text, result, flags) : 1;
}

ui_owner_fn _ui_set_owner_lookup(ui_owner_fn lookup) {
  const ui_owner_fn previous = g_owner_lookup;
  g_owner_lookup = lookup;
  return previous;
}
DBHandle _ui_trail_owner_of(DBHandle component) {
  return g_owner_lookup != nullptr ? g_owner_lookup(component) : DB_HANDLE_ERROR;
}

int _ui_command_update_revnum() {
  if (g_host_revnum == -1) g_host_revnum = zel_is_bound("_ui_command_update_revnum") != 0 ? 1 : 0;
  if (g_host_revnum == 0) return 0;
  return reinterpret_cast<int (*)()>(zel_call("_ui_command_update_revnum"))();
}

void _ui_set_resource_load_fatal_hook(int (*hook)(int)) { g_load_fatal = hook; }
int _ui_resource_load_fatal() { return g_load_fatal != nullptr ? g_load_fatal(0) : 0; }
void _ui_set_replay_allows_input_hook(int (*hook)()) { g_replay_input = hook; }
int _ui_replay_allows_input() { return g_replay_input != nullptr ? g_replay_input() : 0; }
void _ui_set_help_lookup_hook(int (*hook)(const char*, void*)) { g_help_lookup = hook; }
int _ui_help_lookup(const char* text, void* data) { return g_help_lookup != nullptr ? g_help_lookup(text, data) : 0; }
void _ui_set_action_stamp_hook(int (*hook)()) { g_action_stamp = hook; }
int _ui_action_stamp() { return g_action_stamp != nullptr ? g_action_stamp() : 0; }
void _ui_set_operation_notify_hook(void (*hook)(int)) { g_operation_notify = hook; }
void _ui_operation_notify(int count) {
  if (g_operation_notify != nullptr) g_operation_notify(count);
}
void _ui_set_process_event_hook(int (*hook)(const MSG*)) { g_process_event = hook; }
int _ui_process_event_hook(const MSG* m) { return g_process_event != nullptr ? g_process_event(m) : 0; }
void _ui_set_native_release_hook(int (*hook)(void*)) { g_native_release = hook; }
int _ui_native_release(void* object) { return g_native_release != nullptr ? g_native_release(object) : 0; }

void _ui_set_command_lock_word(int value) { g_command_lock = value; }
int _ui_commands_unlocked() { return g_command_lock == 0 ? 1 : 0; }
void _ui_set_default_button_word(int value) { g_default_button_word = value; }
int _ui_default_button_forced() {
  return g_default_button_word != 0 || run_mode_is(kRunModeForcedDefault) != 0 ? 1 : 0;
}

void _ui_services_forget() {
  g_host_revnum = -1;
  for (int& c : g_cache) c = -1;
  g_beep = nullptr;
  g_sound_switch = 1;
  g_replay_hook = nullptr;
  g_host_debug_image = -1;
}
