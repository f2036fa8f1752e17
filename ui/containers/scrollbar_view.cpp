// The ScrollBar in the windowless display mode: a bar view holding three
// child views (increase arrow, decrease arrow, thumb); the view's grab
// stands for the capture, its hover and pressed marks for the hover bits.
#include "rtlcore/memmgr.h"
#include "scrollbar_internal.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/geometry.h"
#include "uikernel/relations.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/focus.h"
#include "uiplatform/graphics.h"
#include "uiplatform/keys.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/winobj.h"

namespace sbar {

namespace {

constexpr int kTabId = UI_KEY_ID_TAB;

// A child view and its part number.
struct part_view {
  ui_view_t view;
  int part;
};
// _ClassParts: the bar, the children's record and the bar again.
struct view_parts {
  ui_view_t* bar;
  ui_view_t** children;
  ui_view_t* host;
  ui_view_t* child[3];
};

view_parts* view_parts_of(DBHandle c) {
  return static_cast<view_parts*>(get_ptr(c, UI_class_parts_Attr));
}
DBHandle owner(ui_view_t* v) { return v->base.component; }
bool is_child(ui_view_t* v) {
  view_parts* p = view_parts_of(owner(v));
  return p != nullptr && p->bar != v;
}
int part_of(ui_view_t* v) { return is_child(v) ? reinterpret_cast<part_view*>(v)->part : kBar; }

// The event's point in bar coordinates.
void bar_point(ui_view_t* v, const ui_winobj_event_t* e, int* x, int* y) {
  int ox = 0, oy = 0;
  _ui_view_translate(nullptr, view_parts_of(owner(v))->bar, &ox, &oy);
  *x = e->x - ox;
  *y = e->y - oy;
}

void set_mark(ui_view_t* v, int bits, bool on) {
  v->state = on ? (v->state | bits) : (v->state & ~bits);
}

void view_repaint_all(DBHandle c) {
  view_parts* p = view_parts_of(c);
  if (p == nullptr) return;
  _ui_view_invalidate(p->bar, nullptr);
  for (ui_view_t* v : p->child) _ui_view_invalidate(v, nullptr);
}

void view_paint(ui_view_t* v, ui_gc_t* target) {
  const DBHandle c = owner(v);
  if (!alive(c)) return;
  ui_gc_t gc{};
  if (_ui_gr_open_buffered_gc(nullptr, target, &gc) != 0) return;
  ui_rect_t b{};
  _ui_gr_get_bounds(&gc, &b);
  const int rect[4] = {b.x, b.y, b.width, b.height};
  const bool child = is_child(v);
  // The bar's corner: a child lies at its place in the bar.
  const int corner[2] = {b.x - (child ? v->base.x : 0), b.y - (child ? v->base.y : 0)};
  draw_part(c, &gc, rect, part_of(v), v->state & (UI_VIEW_HOVER | UI_VIEW_PRESSED), corner, true);
  _ui_gr_close_gc(&gc);
}

void crossing(ui_view_t* v, ui_winobj_event_t* e, bool enter) {
  const DBHandle c = owner(v);
  if ((e->detail & UI_VIEW_VIRTUAL) != 0 || _ui_view_get_grab() == v ||
      get(c, UI_sensitive_Attr, 1) == 0)
    return;
  set_mark(v, UI_VIEW_HOVER, enter);
  int x = 0, y = 0;
  bar_point(v, e, &x, &y);
  event(c, enter ? kEnter : kExit, 0, x, y, part_of(v));
  if (!alive(c)) return;
  _ui_view_invalidate(v, nullptr);
  if (get(c, UI_highlight_Attr) != 0 || !enter) view_repaint_all(c);
  uit()._ui_help_event(c, enter ? 1 : 2);
}
void view_enter(ui_view_t* v, ui_winobj_event_t* e) { crossing(v, e, true); }
void view_exit(ui_view_t* v, ui_winobj_event_t* e) { crossing(v, e, false); }

void view_move(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = owner(v);
  if (_ui_view_get_grab() == v) return;
  int x = 0, y = 0;
  bar_point(v, e, &x, &y);
  if (event(c, kMove, 0, x, y, part_of(v)) != 0 && alive(c)) _ui_view_invalidate(v, nullptr);
}

void view_left_down(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = owner(v);
  if (get(c, UI_sensitive_Attr, 1) == 0) return;
  put_ptr(c, UI_scroll_bar_dependent_data_Attr, _ui_view_get_grab());
  _ui_view_set_grab(v, 1);
  set_mark(v, UI_VIEW_PRESSED | UI_VIEW_HOVER, true);
  _ui_view_invalidate(v, nullptr);
  int x = 0, y = 0;
  bar_point(v, e, &x, &y);
  event(c, kArm, 0, x, y, part_of(v));
  if (alive(c)) uit()._ui_help_event(c, 4);
}

void view_left_drag(ui_view_t* v, ui_winobj_event_t* e) {
  if (_ui_view_get_grab() != v) return;
  int x = 0, y = 0;
  bar_point(v, e, &x, &y);
  event(owner(v), kDrag, 0, x, y, part_of(v));
}

void release(ui_view_t* v, int x, int y) {
  const DBHandle c = owner(v);
  _ui_view_set_grab(v, 0);
  if (auto* previous = static_cast<ui_view_t*>(get_ptr(c, UI_scroll_bar_dependent_data_Attr)); previous != nullptr)
    _ui_view_set_grab(previous, 1);
  put_ptr(c, UI_scroll_bar_dependent_data_Attr, nullptr);
  set_mark(v, UI_VIEW_PRESSED, false);
  _ui_view_invalidate(v, nullptr);
  event(c, kDisarm, 0, x, y, part_of(v));
}

void view_left_up(ui_view_t* v, ui_winobj_event_t* e) {
  if (_ui_view_get_grab() != v) return;
  int x = 0, y = 0;
  bar_point(v, e, &x, &y);
  release(v, x, y);
}

void view_middle_down(ui_view_t* v, ui_winobj_event_t*) { uit()._ui_help_event(owner(v), 4); }

void view_right_down(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = owner(v);
  if (_ui_view_get_grab() == v || get(c, UI_sensitive_Attr, 1) == 0) return;
  int x = 0, y = 0;
  bar_point(v, e, &x, &y);
  event(c, kRButtonArm, 0, x, y, part_of(v));
  if (alive(c)) uit()._ui_help_event(c, 4);
}

void view_resign_grab(ui_view_t* v, ui_winobj_event_t*) {
  if ((v->state & UI_VIEW_PRESSED) == 0) return;
  set_mark(v, UI_VIEW_PRESSED, false);
  _ui_view_invalidate(v, nullptr);
  event(owner(v), kDisarm, 0, 0, 0, part_of(v));
}

void view_focus(ui_view_t* v, bool in) {
  const DBHandle c = owner(v);
  if (in) {
    _ui_focus_in(c);
  } else {
    _ui_focus_out(c);
  }
  if (alive(c)) _ui_view_invalidate(v, nullptr);
}
void view_focus_in(ui_view_t* v, ui_winobj_event_t*) { view_focus(v, true); }
void view_focus_out(ui_view_t* v, ui_winobj_event_t*) { view_focus(v, false); }

void view_key_down(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = owner(v);
  if (event(c, kKey, e->key, 0, 0, part_of(v)) == 0 && alive(c)) {
    if (ui_key_id(static_cast<ui_keycode_t>(e->key)) == kTabId) {
      _ui_focus_key(c, e->key);
    } else {
      _ui_key_predispatch(c, static_cast<ui_keycode_t>(e->key));
    }
  }
  if (alive(c)) uit()._ui_help_event(c, 4);
}

void view_key_up(ui_view_t* v, ui_winobj_event_t* e) {
  if (e->key != 0) event(owner(v), kDisarm, e->key, 0, 0, part_of(v));
}

ui_view_methods methods() {
  ui_view_methods m{};
  m.Paint = view_paint;
  m.Enter = view_enter;
  m.Exit = view_exit;
  m.Move = view_move;
  m.LeftDown = view_left_down;
  m.LeftDrag = view_left_drag;
  m.LeftUp = view_left_up;
  m.MiddleDown = view_middle_down;
  m.RightDown = view_right_down;
  m.ResignGrab = view_resign_grab;
  return m;
}

ui_view_t* nursery_view(DBHandle c) {
  DBHandle nursery = DB_HANDLE_ERROR;
  if (_ui_krn_get_nursery(_ui_krn_get_parent(c), c, &nursery) != 0 || nursery == DB_HANDLE_ERROR ||
      nursery == 0)
    return nullptr;
  auto** p = static_cast<ui_view_t**>(_ui_attr_retrieve_ptr(nursery, UI_class_parts_Attr));
  return p != nullptr ? p[2] : nullptr;
}

void update_cursor(DBHandle c, ui_view_t* bar) {
  _ui_view_set_cursor(bar, get(c, UI_sensitive_Attr, 1) != 0
                               ? static_cast<const char*>(get_ptr(c, UI_cursor_Attr))
                               : nullptr);
}

int view_create(DBHandle /*parent*/, DBHandle c, const char* name) {
  ui_view_t* nursery = nursery_view(c);
  const ui_view_methods bar_methods = methods();
  ui_view_t* bar = nursery != nullptr ? _ui_view_create(sizeof(ui_view_t), &bar_methods) : nullptr;
  if (bar == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create scrollbar control: %s",
                  "_ui_scrollbar_view_create", name != nullptr ? name : "");
    return -1;
  }
  bar->base.component = c;
  _ui_view_insert(nursery, bar, 0, nullptr);
  auto* p = static_cast<view_parts*>(getmem(sizeof(view_parts)));
  *p = view_parts{bar, nullptr, bar, {}};
  p->children = p->child;
  ui_view_methods child_methods = methods();
  child_methods.FocusIn = view_focus_in;
  child_methods.FocusOut = view_focus_out;
  child_methods.KeyDown = view_key_down;
  child_methods.KeyUp = view_key_up;
  for (int part = kIncrease; part <= kThumb; ++part) {
    ui_view_t* v = _ui_view_create(sizeof(part_view), &child_methods);
    v->base.component = c;
    reinterpret_cast<part_view*>(v)->part = part;
    _ui_view_insert(bar, v, 0, nullptr);
    _ui_view_show(v, 0);
    p->child[part] = v;
  }
  put_ptr(c, UI_class_parts_Attr, p);
  update_cursor(c, bar);
  return 0;
}

int view_modified(DBHandle c, int attribute) {
  view_parts* p = view_parts_of(c);
  if (p == nullptr) return 0;
  switch (attribute) {
    case UI_visible_Attr: _ui_view_show(p->bar, get(c, UI_visible_Attr) != 0 ? 0 : 1); break;
    case UI_sensitive_Attr: update_cursor(c, p->bar); [[fallthrough]];
    case UI_style_aware_Attr:
    case UI_foreground_color_Attr:
    case UI_background_color_Attr:
    case UI_comp_style_Attr:
    case UI_auto_sensitive_Attr: view_repaint_all(c); break;
    case UI_cursor_Attr: update_cursor(c, p->bar); return 0;
    default: return 0;
  }
  _ui_krn_child_notify(c, nullptr);
  return 0;
}

int view_destroy(DBHandle c) {
  view_parts* p = view_parts_of(c);
  if (p == nullptr) return 0;
  for (ui_view_t*& v : p->child) _ui_view_destroy(&v);
  _ui_view_destroy(&p->bar);
  freemem(p);
  put_ptr(c, UI_class_parts_Attr, nullptr);
  return 0;
}

int view_set_geometry(DBHandle c, const int* bar, const int* increase, const int* decrease,
                      const int* thumb) {
  view_parts* p = view_parts_of(c);
  if (p == nullptr) return -1;
  if (bar != nullptr) ctnr::place_view(p->bar, bar);
  const int* rects[3] = {increase, decrease, thumb};
  for (int part = kIncrease; part <= kThumb; ++part) {
    if (rects[part] == nullptr) continue;
    ctnr::place_view(p->child[part], rects[part]);
    if (part == kThumb)
      _ui_view_show(p->child[part], rects[part][2] <= 0 || rects[part][3] <= 0 ? 1 : 0);
  }
  if (get(c, UI_visible_Attr) != 0) {
    if (p->bar->hidden != 0) _ui_view_show(p->bar, 0);
    _ui_krn_child_notify(c, nullptr);
  }
  return 0;
}

int view_focus_thumb(DBHandle c) {
  if (view_parts* p = view_parts_of(c); p != nullptr) _ui_view_set_focus(p->child[kThumb]);
  return 0;
}

const ops kViews = {view_create,       view_modified,    view_destroy,
                    view_set_geometry, view_focus_thumb, nullptr};

}  // namespace

const ops* view_ops() { return &kViews; }

}  // namespace sbar
