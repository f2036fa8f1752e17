// The List in the windowless display mode: one view in its parent's nursery
// view that paints the List and takes its pointer, keys and focus, as its
// window does in the windowed mode.
#include "list_internal.h"
#include "plat/wm_input.h"
#include "uicomponents/view_rows.h"
#include "uikernel/attr_ids.h"
#include "uikernel/uimsg.h"
#include "uiplatform/graphics.h"
#include "uiplatform/keys.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/winobj.h"

namespace lst {

namespace {

// A zero handle is refused before the key lookup. Handlers that go on using the List after calling
// into it ask this again, because the List can be gone by the time such a call returns.
bool view_owner_alive(DBHandle c) { return c != 0 && db_key_is_valid(c) != 0; }

void list_view_paint(ui_view_t* v, ui_gc_t* target) {
  const DBHandle c = comp::owner_of(v);
  if (!view_owner_alive(c)) return;
  ui_gc_t gc{};
  // Painting goes through a buffered context opened over the target. When the open fails there is
  // no context to close, so the paint ends here.
  if (_ui_gr_open_buffered_gc(nullptr, target, &gc) != 0) return;
  ui_rect_t b{};
  _ui_gr_get_bounds(&gc, &b);
  const int rect[4] = {b.x, b.y, b.width, b.height};
  list_paint(c, rect, &gc, _ui_view_get_focus() == v);
  _ui_gr_close_gc(&gc);
}

// The event's point in the List's coordinates.
void list_view_point(ui_view_t* v, const ui_winobj_event_t* e, int* x, int* y) {
  int ox = 0, oy = 0;
  // The translation yields the view's origin, which is then taken off the event's point: with an
  // origin of (100, 40), an event at (130, 45) becomes (30, 5).
  _ui_view_translate(nullptr, v, &ox, &oy);
  *x = e->x - ox;
  *y = e->y - oy;
}

int held_modifiers() {
  // GetKeyState reports a held key in its high bit. The mask drops the low toggle bit, which can
  // stay set after the key is up.
  const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  return (shift ? static_cast<int>(UI_KEY_SHIFT) : 0) | (ctrl ? static_cast<int>(UI_KEY_CTRL) : 0);
}

void list_view_left_down(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = comp::owner_of(v);
  // An insensitive List takes no focus, yet the grab and the press below still happen.
  if (get(c, UI_sensitive_Attr) != 0) _ui_view_set_focus(v);
  _ui_view_set_grab(v, 1);
  int x = 0, y = 0;
  list_view_point(v, e, &x, &y);
  list_press(c, GetMessageTime(), held_modifiers(), x, y);
}

void list_view_left_up(ui_view_t* v, ui_winobj_event_t* /*e*/) {
  // A release counts only while this view holds the grab, so one that follows a press started
  // elsewhere, or a grab already taken away, is ignored.
  if (_ui_view_get_grab() != v) return;
  _ui_view_set_grab(v, 0);
  list_release(comp::owner_of(v));
}

void list_view_enter(ui_view_t* v, ui_winobj_event_t* e) {
  int point[2] = {};
  list_view_point(v, e, &point[0], &point[1]);
  list_enter(comp::owner_of(v), point);
}

// The grab taken away mid-press.
void list_view_resign_grab(ui_view_t* v, ui_winobj_event_t* /*e*/) { list_grab_lost(comp::owner_of(v)); }

void list_view_move(ui_view_t* v, ui_winobj_event_t* e) {
  int x = 0, y = 0;
  list_view_point(v, e, &x, &y);
  list_motion(comp::owner_of(v), x, y);
}

void list_view_exit(ui_view_t* v, ui_winobj_event_t* /*e*/) { list_leave(comp::owner_of(v)); }

void list_view_key_down(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = comp::owner_of(v);
  if (!view_owner_alive(c)) return;
  // Zero means the List had no use for the key, which then goes on to the predispatch unless the
  // List vanished while handling it.
  if (list_key_event(c, GetMessageTime(), e->key) == 0 && view_owner_alive(c))
    _ui_key_predispatch(c, static_cast<ui_keycode_t>(e->key));
}

void list_view_focus_in(ui_view_t* v, ui_winobj_event_t* /*e*/) {
  if (view_owner_alive(comp::owner_of(v))) list_focus_change(comp::owner_of(v), true);
}

void list_view_focus_out(ui_view_t* v, ui_winobj_event_t* /*e*/) {
  const DBHandle c = comp::owner_of(v);
  if (!view_owner_alive(c)) return;
  // Losing the focus in mid-press ends the press as a lost grab, not as a release. The List is
  // checked again before it hears of the focus change.
  if (_ui_view_get_grab() == v) {
    _ui_view_set_grab(v, 0);
    list_grab_lost(c);
  }
  if (view_owner_alive(c)) list_focus_change(c, false);
}

}  // namespace

int list_view_create(DBHandle c) {
  ui_view_methods m{};
  m.Paint = list_view_paint;
  m.LeftDown = list_view_left_down;
  m.LeftUp = list_view_left_up;
  m.KeyDown = list_view_key_down;
  m.FocusIn = list_view_focus_in;
  m.FocusOut = list_view_focus_out;
  m.Enter = list_view_enter;
  m.Exit = list_view_exit;
  m.Move = list_view_move;
  // Motion with the button down takes the same path as plain motion; the List tells them apart by
  // its own press state.
  m.LeftDrag = list_view_move;
  m.ResignGrab = list_view_resign_grab;
  ui_view_t* v = comp::create_main_view(c, &m);
  if (v == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create List view: %s", "list_view_create",
                  path(c));
    return -1;
  }
  comp::update_view_cursor(c, v);
  return 0;
}

void list_view_under_scroll_bars(DBHandle c) {
  ui_view_t* v = comp::main_view(c);
  if (v == nullptr || v->base.parent == nullptr) return;
  auto* parent = reinterpret_cast<ui_view_t*>(v->base.parent);
  // A view that is already the last child is left alone, without a repaint.
  if (parent->last_child == v) return;
  // Views made later stack below: the List's goes back to the bottom.
  _ui_view_insert(parent, v, 0, nullptr);
  _ui_view_invalidate(v, nullptr);
}

}  // namespace lst
