// A cascade holding the pointer for a gallery menu: the gallery's own
// components (buttons, lists, layouts) must have the pointer while it is
// over them, and the cascade must have it back elsewhere. A filter sees
// every pointer message (or window-object event) before it is dispatched
// and moves the capture (or grab). While the cascade holds the pointer, a
// queued action of one of its menu's components that dismisses a menu
// closes the cascade's.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "cascade_internal.h"
#include "coreservices/dllaq.h"
#include "menupane_internal.h"
#include "plat/wm_input.h"
#include "uikernel/actions.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uikernel/relations.h"
#include "uiplatform/active_menus.h"
#include "uiresources/key_table.h"
#include "uiplatform/keys.h"
#include "uiplatform/services.h"
#include "uiplatform/uint.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/vwin.h"
#include "uiplatform/winobj.h"

namespace cascade {

namespace {

constexpr int kUnknown = -32768;
// The last of the mouse messages, the horizontal wheel included.
constexpr UINT kLastMouseMessage = 0x20E;

bool live(DBHandle c) { return c != DB_HANDLE_ERROR && db_key_is_valid(c) != 0; }

// One cascade holding the pointer for its gallery: its window (or view),
// the menu, and the menu's screen rectangle once it is known.
struct gallery_record {
  DBHandle c;
  HWND window;
  ui_view_t* view;
  DBHandle menu;
  int rect[4];  // left, top, right, bottom
};
std::vector<gallery_record> g_galleries;

// A component of the gallery itself (not the cascade, the menu or one of
// its layouts), whose keyboard focus may follow the pointer.
bool gallery_item(const gallery_record& g, DBHandle p) {
  if (!live(p) || p == g.c || p == g.menu || _ui_krn_get_class_id(p) == UI_Layout_Class)
    return false;
  return _ui_krn_get_popup_ancestor(p) == g.menu;
}

// The keyboard goes onto a component of the menu under the pointer when
// it follows the pointer there: the focus is nowhere or in the menu
// already (the cascade's own, say, is not), or the component asks for it.
void focus_follows(const gallery_record& g, DBHandle p) {
  if (!live(p) || p == g.c || p == g.menu || _ui_krn_get_popup_ancestor(p) != g.menu) return;
  const DBHandle focus = _ui_focus_take_deferred();
  if (focus == p) return;
  const bool follows = !live(focus) || _ui_krn_get_popup_ancestor(focus) == g.menu ||
                       _ui_krn_focus_follows_pointer(p) != 0;
  if (!follows || _ui_krn_is_focusable(p) != 1) return;
  // From outside the menu (the cascade, say) the keyboard first goes to
  // the menu, which gives it back where it was when it goes.
  if (!live(focus) || _ui_krn_get_popup_ancestor(focus) != g.menu)
    _ui_krn_call_accelerator(g.menu, DB_HANDLE_ERROR, 0);
  _ui_focus_update(p);
}

void know_rect(gallery_record& g) {
  if (g.rect[0] != kUnknown || get(g.menu, UI_managed_Attr) == 0) return;
  int x = 0, y = 0;
  if (_ui_get_screen_pos(g.menu, &x, &y) != 1) return;
  g.rect[0] = x;
  g.rect[1] = y;
  g.rect[2] = x + get(g.menu, UI_width_Attr);
  g.rect[3] = y + get(g.menu, UI_height_Attr);
}

// A pointer over the menus: a close waiting for this cascade is off.
void drag_over(DBHandle c) {
  if (close_pending(c)) stop_close_timer();
}

// The record of the cascade, or null.
gallery_record* record_of(DBHandle c) {
  for (gallery_record& g : g_galleries)
    if (g.c == c) return &g;
  return nullptr;
}

int window_filter(HWND window, UINT message, WPARAM wparam, POINT at, DWORD /*time*/);
int view_filter(ui_winobj_event_t* e, void* data);

void remove_record(DBHandle c) {
  std::erase_if(g_galleries, [c](const gallery_record& g) { return g.c == c; });
  if (g_galleries.empty()) {
    menus::remove_mouse_filter(window_filter);
    menus::remove_event_hook(view_filter);
  }
}

bool anyone_captures() { return GetCapture() != nullptr || _uint_vwin_get_capture() != nullptr; }

// Escape typed while the gallery's components have the keyboard: the
// cascade's own key handling sees it otherwise.
void escape(const gallery_record& g) {
  if (g.window != nullptr && _uint_vwin_get_focus() == g.window) return;
  if (g.view != nullptr && _ui_view_get_focus() == g.view) return;
  if (posted(g.c, g.menu)) close(g.c, false);
}

int window_filter(HWND window, UINT message, WPARAM wparam, POINT at, DWORD /*time*/) {
  const bool mouse = message >= WM_MOUSEFIRST && message <= kLastMouseMessage;
  if (g_galleries.empty() || (!mouse && message != WM_KEYDOWN)) return 1;
  gallery_record& g = g_galleries.back();
  if (!live(g.c) || !live(g.menu)) {
    remove_record(g.c);
    return 1;
  }
  know_rect(g);
  const bool over_menu = _ui_find_active_menu(DB_HANDLE_ERROR, at.x, at.y) != DB_HANDLE_ERROR;
  const DBHandle p =
      over_menu ? _ui_comp_at_screen_point(at.x, at.y) : _ui_comp_from_window(window);
  const bool holds = _uint_vwin_has_capture(g.window) != FALSE;
  const bool captured = anyone_captures();
  const DBHandle c = g.c;
  if (over_menu && gallery_item(g, p)) {
    if (mouse) focus_follows(g, p);
    if (holds) _uint_vwin_release_capture();
  } else if (g.rect[0] == kUnknown || (captured && !holds)) {
    // Not yet shown, or another window holds the pointer.
  } else if (get(g.menu, UI_managed_Attr) == 0) {
    platform_grab(c, 0);
    return 1;
  } else if (!over_menu) {
    if (!captured) _uint_vwin_set_capture(g.window);
  } else {
    // Over the menus off the gallery's items: they have the pointer.
    if (holds) _uint_vwin_release_capture();
    focus_follows(g, p);
    drag_over(c);
    if (message == WM_LBUTTONDOWN) forget_press();
  }
  if (message == WM_KEYDOWN && wparam == VK_ESCAPE && live(c) &&
      ((over_menu && !anyone_captures()) || _uint_vwin_has_capture(g.window) != FALSE))
    escape(g);
  return 1;
}

bool pointer_event(int type) { return type >= UI_WINOBJ_ENTER && type <= UI_WINOBJ_RIGHT_UP; }

int view_filter(ui_winobj_event_t* e, void* /*data*/) {
  const bool pointer = pointer_event(e->type);
  if (g_galleries.empty() || (!pointer && e->type != UI_WINOBJ_KEY_DOWN)) return 1;
  gallery_record& g = g_galleries.back();
  if (!live(g.c) || !live(g.menu)) {
    remove_record(g.c);
    return 1;
  }
  if (!pointer) {
    if (ui_key_id(static_cast<ui_keycode_t>(e->key)) == ui_key_id(menus::kEscapeCode)) escape(g);
    return 1;
  }
  know_rect(g);
  int x = e->x, y = e->y;
  _ui_winobj_map_points(nullptr, e->target, &x, &y);
  const bool over_menu = _ui_find_active_menu(DB_HANDLE_ERROR, x, y) != DB_HANDLE_ERROR;
  const DBHandle p = over_menu ? _ui_view_comp_at_screen_point(x, y) : DB_HANDLE_ERROR;
  ui_view_t* grab = _ui_view_get_grab();
  const DBHandle c = g.c;
  if (over_menu && gallery_item(g, p)) {
    focus_follows(g, p);
    if (grab == g.view) _ui_view_set_grab(g.view, 0);
  } else if (grab != nullptr && grab != g.view) {
    // Another view holds the pointer.
  } else if (get(g.menu, UI_managed_Attr) == 0) {
    platform_grab(c, 0);
  } else if (!over_menu) {
    if (grab == nullptr) _ui_view_set_grab(g.view, 1);
  } else {
    if (grab == g.view) _ui_view_set_grab(g.view, 0);
    focus_follows(g, p);
    if (e->type == UI_WINOBJ_LEFT_DOWN) forget_press();
  }
  return 1;
}

void add_record(DBHandle c, HWND window, ui_view_t* view, DBHandle menu) {
  if (record_of(c) != nullptr) return;
  g_galleries.push_back({c, window, view, menu, {kUnknown, kUnknown, kUnknown, kUnknown}});
  know_rect(g_galleries.back());
  if (window != nullptr) {
    menus::add_mouse_filter(window_filter);
  } else {
    menus::add_event_hook(view_filter);
  }
}

// The component lies under the cascade: through its parents, or the
// parent it had last where it has none now.
bool descends_from(DBHandle p, DBHandle c) {
  for (int depth = 0; live(p) && depth < 256; ++depth) {
    if (p == c) return true;
    DBHandle up = _ui_krn_get_parent(p);
    if (up == DB_HANDLE_ERROR || up == p) {
      up = static_cast<DBHandle>(get(p, UI_last_parent_Attr, static_cast<int>(DB_HANDLE_ERROR)));
      if (up == p) return false;
    }
    p = up;
  }
  return false;
}

int action_listener(void* data) {
  const auto c = static_cast<DBHandle>(reinterpret_cast<intptr_t>(data));
  if (!live(c) || get(c, UI_closing_Attr) != 0) return 1;
  DBHandle p = DB_HANDLE_ERROR;
  int action = 0;
  if (_ui_peek_dialog_action(&p, &action) != 1 || !descends_from(p, c)) return 1;
  // Selecting a cascade inside only opens its own menu.
  if (action == cascade::kActSelect && _ui_krn_get_class_id(p) == UI_CascadeButton_Class) return 1;
  int dismiss = action == 0 ? 1 : 0;
  if (dismiss == 0) _ui_krn_class_do_operation(p, UI_action_dismisses_Op, action, &dismiss);
  if (dismiss == 1 && close(c, true) == 1 && live(c)) platform_grab(c, 0);
  return 1;
}

void* key_of(DBHandle c) { return reinterpret_cast<void*>(static_cast<intptr_t>(c)); }

void listen(DBHandle c) {
  if (get(c, kGalleryGrab) != 0) return;
  aq_add_listener(action_listener, key_of(c));
  put(c, kGalleryGrab, 1);
}

}  // namespace

void gallery_grab(DBHandle c, HWND window, ui_view_t* view) {
  const DBHandle menu = menu_of(c);
  if (live(menu) && menus::menu_is_gallery(menu)) add_record(c, window, view, menu);
  listen(c);
}

void gallery_release(DBHandle c) {
  remove_record(c);
  if (get(c, kGalleryGrab) == 0) return;
  aq_remove_listener(key_of(c), action_listener);
  put(c, kGalleryGrab, 0);
}

}  // namespace cascade
