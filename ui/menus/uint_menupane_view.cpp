// The MenuPane in the windowless display mode: a popup is a window object
// hosting an outer view (the frame) with an inner view that holds the
// items; an embedded menu is one view in its parent. The outer view's grab
// stands for the capture while the menu is open.
#include <vector>

#include "menupane_internal.h"
#include "plat/metrics.h"
#include "rtlcore/memmgr.h"
#include "uicomponents/view_rows.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uimenus/saveunder.h"
#include "uiplatform/help.h"
#include "uiplatform/keys.h"
#include "uiplatform/uint.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/winobj.h"
#include "uiresources/trail.h"

namespace menus {

namespace {

// {outer, focus (unused here), inner}
ui_view_t** view_parts_of(DBHandle menu) {
  return static_cast<ui_view_t**>(_ui_attr_retrieve_ptr(menu, UI_class_parts_Attr));
}
ui_view_t* view_outer_of(DBHandle menu) {
  ui_view_t** p = view_parts_of(menu);
  return p != nullptr ? p[0] : nullptr;
}
DBHandle owner(const ui_view_t* v) {
  const DBHandle menu = v->base.component;
  return menu != 0 && db_key_is_valid(menu) != 0 && view_parts_of(menu) != nullptr ? menu
                                                                              : DB_HANDLE_ERROR;
}
// The menu whose outer view holds the grab, else none.
DBHandle grabbing(const ui_view_t* v) {
  const DBHandle menu = owner(v);
  return menu != DB_HANDLE_ERROR && _ui_view_get_grab() == view_outer_of(menu) ? menu : DB_HANDLE_ERROR;
}

void screen_point(const ui_winobj_event_t* e, int* x, int* y) {
  *x = e->x;
  *y = e->y;
  _ui_winobj_map_points(nullptr, e->target, x, y);
}

void view_paint(ui_view_t* v, ui_gc_t* target) {
  const DBHandle menu = owner(v);
  if (menu == DB_HANDLE_ERROR) return;
  ui_gc_t gc{};
  if (_ui_gr_open_buffered_gc(nullptr, target, &gc) != 0) return;
  ui_rect_t b{};
  _ui_gr_get_bounds(&gc, &b);
  ui_view_t** p = view_parts_of(menu);
  menu_paint(menu, &gc, b.x, b.y, p[2] == v && p[0] != v);
  _ui_gr_close_gc(&gc);
}

void view_motion(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle menu = grabbing(v);
  if (menu == DB_HANDLE_ERROR) return;
  int x = 0, y = 0;
  screen_point(e, &x, &y);
  menu_motion(menu, x, y, 0);
}

// The press that dismissed the menu, and the menu asks for it, reaches
// what lies below, as the user pressed there.
void view_release_grab(DBHandle menu, const ui_winobj_event_t* e) {
  const bool replay = get(menu, UI_replay_dismiss_event_Attr) != 0;
  view_grab(menu, 0);
  menu_dismiss(menu);
  if (!replay || db_key_is_valid(menu) == 0 || get(menu, UI_closing_Attr) == 0) return;
  if (e->target == nullptr || e->target->window == nullptr) return;
  const UINT message = e->type == UI_WINOBJ_LEFT_DOWN    ? WM_LBUTTONDOWN
                       : e->type == UI_WINOBJ_RIGHT_DOWN ? WM_RBUTTONDOWN
                                                         : WM_MBUTTONDOWN;
  WPARAM buttons = 0;
  if ((e->buttons & 1) != 0) buttons |= MK_LBUTTON;
  if ((e->buttons & 2) != 0) buttons |= MK_MBUTTON;
  if ((e->buttons & 4) != 0) buttons |= MK_RBUTTON;
  // The press still holds the pointer for the gone menu's window: what
  // lies below takes it, as it would have without the menu.
  if (GetCapture() == e->target->window) ReleaseCapture();
  _uint_forward_mouse_msg(e->target->window, message, buttons, MAKELPARAM(e->x, e->y));
}

void view_press(ui_view_t* v, ui_winobj_event_t* e) {
  _ui_help_event(DB_HANDLE_ERROR, UI_HELP_PRESS);
  const DBHandle menu = grabbing(v);
  if (menu == DB_HANDLE_ERROR) return;
  int x = 0, y = 0;
  screen_point(e, &x, &y);
  if (e->type == UI_WINOBJ_LEFT_DOWN) menu_motion(menu, x, y, 1);
  if (db_key_is_valid(menu) == 0) return;
  menu_motion(menu, x, y, 0);
  if (!inside_chain(x, y) && db_key_is_valid(menu) != 0) view_release_grab(menu, e);
}

void view_release(ui_view_t* v, ui_winobj_event_t* e) {
  _ui_help_event(DB_HANDLE_ERROR, UI_HELP_PRESS);
  const DBHandle menu = grabbing(v);
  if (menu == DB_HANDLE_ERROR) return;
  int x = 0, y = 0;
  screen_point(e, &x, &y);
  menu_release(menu, x, y);
}

void view_middle_down(ui_view_t* v, ui_winobj_event_t* e) {
  if (const DBHandle menu = grabbing(v); menu != DB_HANDLE_ERROR) view_release_grab(menu, e);
}

void view_resign_grab(ui_view_t* v, ui_winobj_event_t*) {
  if (const DBHandle menu = owner(v); menu != DB_HANDLE_ERROR) menu_key(menu, kEscapeCode);
}

void view_key_down(ui_view_t* v, ui_winobj_event_t* e) {
  if (const DBHandle menu = owner(v); menu != DB_HANDLE_ERROR)
    menu_key(menu, static_cast<ui_keycode_t>(e->key));
}

// The pointer came onto or left the menu's view: the help's business
// unless the crossing was made up or the view holds the pointer.
void view_crossing(ui_view_t* v, const ui_winobj_event_t* e, bool enter) {
  const DBHandle menu = owner(v);
  if (menu == DB_HANDLE_ERROR || (e->detail & UI_VIEW_VIRTUAL) != 0 ||
      grabbing(v) != DB_HANDLE_ERROR)
    return;
  _ui_help_event(menu, enter ? UI_HELP_ENTER : UI_HELP_LEAVE);
}
void view_enter(ui_view_t* v, ui_winobj_event_t* e) { view_crossing(v, e, true); }
void view_exit(ui_view_t* v, ui_winobj_event_t* e) { view_crossing(v, e, false); }

const ui_view_methods* methods() {
  static const ui_view_methods m = [] {
    ui_view_methods r{};
    r.Paint = view_paint;
    r.Enter = view_enter;
    r.Exit = view_exit;
    r.Move = view_motion;
    r.LeftDrag = view_motion;
    r.RightDrag = view_motion;
    r.LeftDown = view_press;
    r.RightDown = view_press;
    r.LeftUp = view_release;
    r.MiddleDown = view_middle_down;
    r.ResignGrab = view_resign_grab;
    r.KeyDown = view_key_down;
    return r;
  }();
  return &m;
}

ui_view_t* new_view(DBHandle menu) {
  ui_view_t* v = _ui_view_create(sizeof(ui_view_t), methods());
  if (v != nullptr) v->base.component = menu;
  return v;
}

void set_cursor(DBHandle menu) {
  if (ui_view_t* outer = view_outer_of(menu); outer != nullptr)
    _ui_view_set_cursor(outer, text(menu, UI_cursor_Attr));
}

// Moves the view, repainting where it was and where it goes.
void place(ui_view_t* v, const int* r) {
  if (auto* parent = reinterpret_cast<ui_view_t*>(v->base.parent);
      parent != nullptr && v->hidden == 0) {
    const ui_rect_t old{v->base.x, v->base.y, v->base.width, v->base.height};
    _ui_view_invalidate(parent, &old);
  }
  _ui_view_set_rect(v, {r[0], r[1], r[2], r[3]});
  _ui_view_invalidate(v, nullptr);
}

// ---- Galleries: their own components take the pointer inside them ----------------------

struct view_gallery {
  DBHandle menu;
  ui_view_t* outer;
  bool managed;
  HWND owner;
};
std::vector<view_gallery> g_view_galleries;

bool is_pointer_event(int type) {
  return type >= UI_WINOBJ_ENTER && type <= UI_WINOBJ_RIGHT_UP;
}

bool on_object(const ui_winobj_t* o, int x, int y) {
  RECT r{};
  return o != nullptr && o->window != nullptr && GetWindowRect(o->window, &r) != FALSE && x >= r.left &&
         x < r.right && y >= r.top && y < r.bottom;
}

// Sees the window objects' events while a gallery is open: the menu's
// view lets the pointer go inside the menu (where the keyboard follows
// it) and over the owner's window of a DialogStyle 1 menu, and takes it
// back elsewhere;
// Escape typed elsewhere closes the menu.
int gallery_hook(ui_winobj_event_t* e, void* /*data*/) {
  if (g_view_galleries.empty()) return 1;
  view_gallery& g = g_view_galleries.back();
  if (db_key_is_valid(g.menu) == 0 || view_parts_of(g.menu) == nullptr) {
    g_view_galleries.pop_back();
    if (g_view_galleries.empty()) remove_event_hook(gallery_hook);
    return 1;
  }
  const bool was_managed = g.managed;
  g.managed = get(g.menu, UI_managed_Attr) != 0;
  if (is_pointer_event(e->type)) {
    if (was_managed && !g.managed) {
      view_grab(g.menu, 0);
      return 1;
    }
    int x = e->x, y = e->y;
    _ui_winobj_map_points(nullptr, e->target, &x, &y);
    const bool holds = _ui_view_get_grab() == g.outer;
    const bool inside = g.managed && on_object(g.outer->host, x, y);
    if (inside || (g.managed && in_client(g.owner, POINT{x, y}))) {
      if (holds) _ui_view_set_grab(g.outer, 0);
      if (inside) gallery_focus_follows(g.menu, _ui_view_comp_at_screen_point(x, y));
    } else if (g.managed && !holds) {
      _ui_view_set_grab(g.outer, 1);
    }
  } else if (e->type == UI_WINOBJ_KEY_DOWN && g.managed &&
             ui_key_id(static_cast<ui_keycode_t>(e->key)) == ui_key_id(kEscapeCode)) {
    ui_view_t* focus = _ui_view_get_focus();
    if (focus == nullptr || _ui_view_root_host(focus) != g.outer->host) menu_key(g.menu, kEscapeCode);
  }
  return 1;
}

void view_gallery_add(DBHandle menu, ui_view_t* outer) {
  for (const view_gallery& g : g_view_galleries)
    if (g.menu == menu) return;
  g_view_galleries.push_back({menu, outer, true, gallery_owner(menu)});
  if (g_view_galleries.size() == 1) add_event_hook(gallery_hook);
}

void view_gallery_remove(DBHandle menu) {
  std::erase_if(g_view_galleries, [menu](const view_gallery& g) { return g.menu == menu; });
  if (g_view_galleries.empty()) remove_event_hook(gallery_hook);
}

int failed(const char* name) {
  _ui_msg_error(UI_MSG_INTERNAL, "_uint_menu_view_realize - failed to create menu control: %s",
                name != nullptr ? name : "");
  return -1;
}

}  // namespace

int view_realize(DBHandle /*parent*/, DBHandle menu, const char* name) {
  ui_view_t* outer = nullptr;
  ui_view_t* inner = nullptr;
  if (is_embedded(menu)) {
    ui_view_t* nursery = comp::nursery_view(menu);
    if (nursery == nullptr || (outer = new_view(menu)) == nullptr) return failed(name);
    _ui_view_insert(nursery, outer, 0, nullptr);
    _ui_view_show(outer, 1);
    inner = outer;
  } else {
    const unsigned flags = get(menu, UI_drop_shadow_Attr) != 0 ? UI_WINOBJ_DROP_SHADOW : 0;
    ui_winobj_t* o = _ui_winobj_create(sizeof(ui_winobj_t), nullptr, flags, nullptr);
    if (o == nullptr) return failed(name);
    outer = new_view(menu);
    inner = outer != nullptr ? new_view(menu) : nullptr;
    if (inner == nullptr) {
      if (outer != nullptr) _ui_view_destroy(&outer);
      _ui_winobj_destroy(&o);
      return failed(name);
    }
    _ui_view_show(outer, 0);
    _ui_view_set_host(outer, o);
    _ui_view_insert(outer, inner, 0, nullptr);
    // The window object shows and hides the popup; the items' view stays
    // shown inside it, so that the pointer finds the items.
    _ui_view_show(inner, 0);
  }
  auto** p = static_cast<ui_view_t**>(getmem(3 * sizeof(ui_view_t*)));
  p[0] = outer;
  p[1] = nullptr;
  p[2] = inner;
  if (_ui_attr_modify_value(menu, UI_class_parts_Attr, static_cast<void*>(p)) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "_uint_menu_view_realize - error occurred for menu: %s",
                  path(menu));
    return -1;
  }
  set_cursor(menu);
  return 0;
}

int view_destroy(DBHandle menu) {
  ui_view_t** p = view_parts_of(menu);
  if (p == nullptr) return 0;
  ui_view_t* outer = p[0];
  ui_view_t* inner = p[2];
  if (_ui_view_get_grab() == outer) _ui_view_set_grab(outer, 0);
  if (inner != outer) _ui_view_destroy(&inner);
  if (ui_winobj_t* o = outer->host; o != nullptr) {
    _ui_view_set_host(outer, nullptr);
    if (o->window != nullptr) _ui_gr_set_window_layered_size(o->window, 0, 0);
    _ui_winobj_destroy(&o);
  } else {
    _ui_view_unlink(outer);
  }
  _ui_view_destroy(&outer);
  freemem(p);
  _ui_attr_modify_value(menu, UI_class_parts_Attr, static_cast<void*>(nullptr));
  return 0;
}

int view_post(DBHandle menu, const int* r, const int* a, bool popup) {
  ui_view_t** p = view_parts_of(menu);
  if (p == nullptr) return -1;
  if (p[0] == p[2]) {
    place(p[0], r);
    if (get(menu, UI_visible_Attr, 1) != 0) _ui_view_show(p[0], 0);
    return 0;
  }
  place(p[2], a);
  _ui_view_set_rect(p[0], {r[0], r[1], r[2], r[3]});
  ui_winobj_t* o = p[0]->host;
  if (o != nullptr && o->window != nullptr) {
    const int whole[4] = {0, 0, r[2], r[3]};
    _ui_style_window_shape(o->window, get(menu, UI_style_id_Attr), part("Menu"),
                           get(menu, UI_overlay_plane_Attr) != 0 ? 7 : 0, whole);
  }
  _ui_view_invalidate(p[0], nullptr);
  if (o != nullptr && (popup || o->hidden != 0)) {
    // A popup comes up over everything, also over a window raised since
    // it last showed (a hidden window keeps its place in the order). The
    // screen behind it is kept while it shows.
    if (o->hidden != 0 && o->window != nullptr) {
      SetWindowPos(o->window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      _ui_saveunder_show_window(o->window, SW_SHOWNA);
    }
    _ui_winobj_show(o, 0);
  }
  return 0;
}

int view_unpost(DBHandle menu) {
  ui_view_t** p = view_parts_of(menu);
  if (p == nullptr || p[0] == p[2]) return 0;
  ui_winobj_t* o = p[0]->host;
  HWND window = o != nullptr ? o->window : nullptr;
  if (get(menu, UI_resizing_Attr) != 0) {
    // The chosen item fades out on its own while the menu goes.
    const int* chosen = chosen_rect(menu);
    BOOL fade = FALSE;
    SystemParametersInfoW(SPI_GETSELECTIONFADE, 0, &fade, 0);
    if (window != nullptr && chosen != nullptr && chosen[2] > 0 && chosen[3] > 0 &&
        _ui_is_reading_trail() == 0 && fade != FALSE)
      menu_fade_selection(window, chosen);
    reset_chosen_rect(menu);
  }
  // The menu had the keyboard when the focus view lies in its tree.
  ui_view_t* focus_view = _ui_view_get_focus();
  const bool was_active =
      o != nullptr && (_ui_winobj_get_key_focus() == o ||
                       (focus_view != nullptr && _ui_view_root_host(focus_view) == o));
  // Hidden first: the view that gets the grab back keeps the pointer. The
  // screen behind goes back without the windows below repainting.
  if (window != nullptr) _ui_saveunder_show_window(window, SW_HIDE);
  if (o != nullptr) _ui_winobj_show(o, 1);
  if (_ui_view_get_grab() == p[0]) view_grab(menu, 0);
  // The window object that had the keyboard gets it back, with its own
  // focus view. It is named by its window: it may have gone meanwhile.
  if (was_active) {
    const auto back_window = static_cast<HWND>(_ui_attr_retrieve_ptr(menu, kMenuFocusParent));
    ui_winobj_t* back = back_window != nullptr && IsWindow(back_window) != FALSE
                            ? _ui_winobj_find(back_window)
                            : nullptr;
    if (back != nullptr && back != o) {
      _ui_winobj_activate(back);
    } else {
      _ui_winobj_set_key_focus(o, 0);
    }
  }
  if (auto* focus = static_cast<ui_view_t*>(_ui_attr_retrieve_ptr(menu, kMenuFocus));
      focus != nullptr)
    _ui_view_set_focus(focus);
  _ui_attr_modify_value(menu, kMenuFocus, static_cast<void*>(nullptr));
  _ui_attr_modify_value(menu, kMenuFocusParent, static_cast<void*>(nullptr));
  return 0;
}

void view_set_focus(DBHandle menu) {
  ui_view_t** p = view_parts_of(menu);
  if (p == nullptr || p[0] == p[2]) return;
  // The window object and view that have the keyboard now get it back
  // when the menu goes.
  ui_view_t* focus_view = _ui_view_get_focus();
  ui_winobj_t* before = focus_view != nullptr ? _ui_view_root_host(focus_view) : nullptr;
  if (before != nullptr && before != p[0]->host && before->window != nullptr &&
      _ui_attr_retrieve_ptr(menu, kMenuFocusParent) == nullptr) {
    _ui_attr_modify_value(menu, kMenuFocusParent, static_cast<void*>(before->window));
    _ui_attr_modify_value(menu, kMenuFocus, static_cast<void*>(focus_view));
  }
  if (p[0]->host != nullptr) _ui_winobj_activate(p[0]->host);
  _ui_view_set_focus(p[0]);
}

void view_grab(DBHandle menu, int take) {
  ui_view_t** p = view_parts_of(menu);
  if (p == nullptr || p[0] == p[2]) return;
  ui_view_t* outer = p[0];
  if (take != 0) {
    if (ui_view_t* holder = _ui_view_get_grab(); holder != outer)
      _ui_attr_modify_value(menu, kMenuSavedGrab, static_cast<void*>(holder));
    // Without real capture the focus and the grab stay where they are, as
    // with windows.
    const bool capture = _ui_use_capture() != 0;
    if (capture && get(menu, UI_auto_focus_Attr) != 0) {
      // The window object that has the keyboard now takes it back, with
      // its own focus view, when the menu goes.
      ui_view_t* focus_view = _ui_view_get_focus();
      if (ui_winobj_t* before = focus_view != nullptr ? _ui_view_root_host(focus_view) : nullptr;
          before != nullptr && before != outer->host && before->window != nullptr)
        _ui_attr_modify_value(menu, kMenuFocusParent, static_cast<void*>(before->window));
      if (outer->host != nullptr) _ui_winobj_activate(outer->host);
      _ui_view_set_focus(outer);
    }
    listen_to_actions(menu, true);
    // A gallery leaves the pointer to its components while it is over it.
    if (menu_is_gallery(menu)) {
      view_gallery_add(menu, outer);
    } else if (capture) {
      _ui_view_set_grab(outer, 1);
    }
    return;
  }
  view_gallery_remove(menu);
  listen_to_actions(menu, false);
  if (_ui_view_get_grab() == outer) _ui_view_set_grab(outer, 0);
  if (auto* saved = static_cast<ui_view_t*>(_ui_attr_retrieve_ptr(menu, kMenuSavedGrab));
      saved != nullptr) {
    _ui_view_set_grab(saved, 1);
    _ui_attr_modify_value(menu, kMenuSavedGrab, static_cast<void*>(nullptr));
  }
}

}  // namespace menus
