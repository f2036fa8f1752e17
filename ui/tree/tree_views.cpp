// A Tree in the windowless mode: a container view in the nursery view the
// parent gives it, the body view inside it and, with an attribute window,
// that view and its header; each view holds the Tree's record and its side.
// Their handlers paint and hand the pointer, keys and focus to the Tree.
#include <cstdint>

#include "plat/wm_input.h"
#include "tree_ops_internal.h"
#include "tree_window_internal.h"
#include "uicomponents/view_rows.h"
#include "uikernel/action_ids.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uiplatform/graphics.h"
#include "uiplatform/keys.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/winobj.h"
#include "uitree/tree_window.h"

namespace {

// The cast relies on make() having created the view with the size of uiTreeView, so the toolkit's
// view is the leading part of the larger record. A view from elsewhere must not be passed here.
uiTreeView* tv(ui_view_t* v) { return reinterpret_cast<uiTreeView*>(v); }
ui_view_t* view(void* area) { return static_cast<ui_view_t*>(area); }

// Handlers call this before they use the record, and several call it again after handing an event
// to the Tree, which may have ended it meanwhile. destroy() clears the view's link and
// free_record() sets the component to DB_HANDLE_ERROR, so a late event gets null; the key check
// covers a component that has already gone.
uiTreeWinData* live_record(ui_view_t* v) {
  uiTreeWinData* win = tv(v)->win;
  return win != nullptr && win->component != DB_HANDLE_ERROR && db_key_is_valid(win->component) != 0 ? win
                                                                                                       : nullptr;
}

// Events carry coordinates of the top of the view tree, so the view's own origin is subtracted.
// With the view at (100, 40), an event at (130, 45) becomes (30, 5). While the view holds the grab
// the result may be negative or beyond its size.
void point_of(ui_view_t* v, const ui_winobj_event_t* e, int* x, int* y) {
  int ox = 0, oy = 0;
  _ui_view_translate(nullptr, v, &ox, &oy);
  *x = e->x - ox;
  *y = e->y - oy;
}

// A bit set: 1 for Shift, 2 for Control, 4 for Alt, so Shift with Control gives 3. Only the high
// bit of GetKeyState means held down; the low bit is the toggle state and must be masked away.
int held_modifiers() {
  return ((GetKeyState(VK_SHIFT) & 0x8000) != 0 ? 1 : 0) | ((GetKeyState(VK_CONTROL) & 0x8000) != 0 ? 2 : 0) |
         ((GetKeyState(VK_MENU) & 0x8000) != 0 ? 4 : 0);
}

void on_paint(ui_view_t* v, ui_gc_t* gc) {
  if (uiTreeWinData* win = live_record(v); win != nullptr) tree_area_paint(win, v, gc);
}

void on_press(ui_view_t* v, ui_winobj_event_t* e, int button) {
  uiTreeWinData* win = live_record(v);
  if (win == nullptr || e == nullptr) return;
  int x = 0, y = 0;
  point_of(v, e, &x, &y);
  tree_area_press(win, v, tv(v)->attribute, button, x, y, static_cast<int>(e->time), held_modifiers());
}
void on_left_down(ui_view_t* v, ui_winobj_event_t* e) { on_press(v, e, 1); }
void on_right_down(ui_view_t* v, ui_winobj_event_t* e) { on_press(v, e, 3); }

void on_left_up(ui_view_t* v, ui_winobj_event_t* e) {
  uiTreeWinData* win = live_record(v);
  if (win == nullptr || e == nullptr) return;
  // The grab is read before it is dropped, because tree_area_release must know whether this view
  // held the pointer, and it runs with the grab already given back.
  const bool held = _ui_view_get_grab() == v;
  if (held) _ui_view_set_grab(v, 0);
  int x = 0, y = 0;
  point_of(v, e, &x, &y);
  tree_area_release(win, tv(v)->attribute, x, y, held_modifiers(), held);
}

constexpr const char* kBorderCursor = "UI vert header cursor image";

// The pointer left one of the Tree's views: once it is outside the Tree
// altogether the frame is no longer hot.
void left(uiTreeWinData* win, const ui_winobj_event_t* e) {
  auto* container = view(win->container);
  if (e == nullptr || container == nullptr) return;
  int x = 0, y = 0;
  _ui_view_translate(nullptr, container, &x, &y);
  // The bounds are half open: a container at 10 with width 100 holds 10 to 109. Moving from the
  // body to a header stays inside, so no Exit is reported for it.
  if (e->x >= x && e->x < x + container->base.width && e->y >= y && e->y < y + container->base.height) return;
  _ui_tree_event(win->component, UI_Exit_Action);
}

// Over a column border in a pane the sizing cursor shows, as over the
// header strip; off it (and when the pointer leaves) the component's.
void boundary_cursor(ui_view_t* v, uiTreeWinData* win, int x) {
  // A drag keeps the cursor it started with. Without a shown attribute window the panes offer no
  // border cursor.
  if (_ui_view_get_grab() == v || win->attr_window == nullptr || view(win->attr_window)->hidden != 0) return;
  // A negative x means the pointer has gone, which is how on_exit forces the other branch. The
  // border_cursor flag lets the component's cursor be restored once, not on every motion.
  if (x >= 0 && tree_pane_on_border(win, tv(v)->attribute, x)) {
    win->border_cursor = 1;
    _ui_view_set_cursor(v, kBorderCursor);
  } else if (win->border_cursor != 0) {
    win->border_cursor = 0;
    comp::update_view_cursor(win->component, v);
  }
}

void on_motion(ui_view_t* v, ui_winobj_event_t* e, bool down) {
  uiTreeWinData* win = live_record(v);
  if (win == nullptr || e == nullptr) return;
  int x = 0, y = 0;
  point_of(v, e, &x, &y);
  if (!down) boundary_cursor(v, win, x);
  tree_area_motion(win, tv(v)->attribute, x, y, held_modifiers(), down);
}
void on_move(ui_view_t* v, ui_winobj_event_t* e) { on_motion(v, e, false); }
void on_enter(ui_view_t* v, ui_winobj_event_t* e) {
  uiTreeWinData* win = live_record(v);
  // An entry with this detail is dropped whole: neither the cursor nor the Tree hears of it.
  if (win == nullptr || e == nullptr || e->detail == UI_VIEW_INFERIOR) return;
  int x = 0, y = 0;
  point_of(v, e, &x, &y);
  boundary_cursor(v, win, x);
  tree_area_enter(win, tv(v)->attribute, x, y, held_modifiers());
}
void on_exit(ui_view_t* v, ui_winobj_event_t* e) {
  uiTreeWinData* win = live_record(v);
  if (win == nullptr) return;
  boundary_cursor(v, win, -1);
  tree_area_exit(win, tv(v)->attribute);
  // tree_area_exit may end the record, and left() reads its container, so the record is looked up
  // afresh.
  if (live_record(v) != nullptr) left(win, e);
}
void on_drag(ui_view_t* v, ui_winobj_event_t* e) { on_motion(v, e, true); }

void on_focus_in(ui_view_t* v, ui_winobj_event_t*) {
  if (uiTreeWinData* win = live_record(v); win != nullptr) tree_area_focus(win, v, true);
}
void on_focus_out(ui_view_t* v, ui_winobj_event_t*) {
  if (uiTreeWinData* win = live_record(v); win != nullptr) tree_area_focus(win, v, false);
}

// Zero from tree_process_key means the key was not used. Even then the Tree may have gone during
// the call, so the record is checked before its component is read for the toolkit.
void on_key(ui_view_t* v, ui_winobj_event_t* e) {
  uiTreeWinData* win = live_record(v);
  if (win == nullptr || e == nullptr) return;
  // The Tree's own keys first; what it leaves goes to the toolkit.
  if (tree_process_key(win->data, tv(v)->attribute, static_cast<int>(e->time), static_cast<int>(e->key)) == 0 &&
      live_record(v) != nullptr)
    _ui_key_predispatch(win->component, static_cast<ui_keycode_t>(e->key));
}

void on_header_move(ui_view_t* v, ui_winobj_event_t* e) {
  uiTreeWinData* win = live_record(v);
  if (win == nullptr || e == nullptr) return;
  int x = 0, y = 0;
  point_of(v, e, &x, &y);
  // The same handler serves plain moves and both drags. The grab, not the event, tells them apart:
  // with it the motion continues a press that on_header_down accepted, without it the motion is
  // only hovering.
  if (_ui_view_get_grab() == v) {
    tree_header_motion(win, tv(v)->attribute, x, true);
    return;
  }
  const int border = tree_header_motion(win, tv(v)->attribute, x, false);
  if (live_record(v) != nullptr) _ui_view_set_cursor(v, border != 0 ? kBorderCursor : nullptr);
}

void on_header_enter(ui_view_t* v, ui_winobj_event_t* e) {
  uiTreeWinData* win = live_record(v);
  if (win == nullptr || e == nullptr) return;
  // The entry point counts as a first move, so the cursor is right even if the pointer then rests.
  // With the grab held it would count as a drag step, so it is skipped.
  if (_ui_view_get_grab() != v) on_header_move(v, e);
  if (live_record(v) != nullptr) _ui_tree_event(win->component, UI_Enter_Action);
}

void on_header_down(ui_view_t* v, ui_winobj_event_t* e) {
  uiTreeWinData* win = live_record(v);
  if (win == nullptr || e == nullptr) return;
  int x = 0, y = 0;
  point_of(v, e, &x, &y);
  // A nonzero answer asks for the pointer. The grab taken here is what on_header_move and
  // on_header_up later test, so a press that is refused starts nothing for them to continue.
  if (tree_header_press(win, tv(v)->attribute, x, static_cast<int>(e->time), held_modifiers()) != 0) _ui_view_set_grab(v, 1);
}

void on_header_up(ui_view_t* v, ui_winobj_event_t* e) {
  uiTreeWinData* win = live_record(v);
  if (win == nullptr || e == nullptr || _ui_view_get_grab() != v) return;
  _ui_view_set_grab(v, 0);
  int x = 0, y = 0;
  point_of(v, e, &x, &y);
  tree_header_release(win, tv(v)->attribute, x);
}

void on_header_right_down(ui_view_t* v, ui_winobj_event_t* e) {
  uiTreeWinData* win = live_record(v);
  if (win == nullptr || e == nullptr) return;
  int x = 0, y = 0;
  point_of(v, e, &x, &y);
  _ui_tree_event(win->component, UI_TREE_EV_HEADER_BUTTON3, tv(v)->attribute, x, held_modifiers());
}

void on_header_exit(ui_view_t* v, ui_winobj_event_t* e) {
  uiTreeWinData* win = live_record(v);
  if (win == nullptr) return;
  // The position -1 tells the Tree that the pointer is over no part of this strip.
  _ui_tree_event(win->component, UI_TREE_EV_HEADER_HOVER, tv(v)->attribute, -1);
  if (live_record(v) != nullptr) left(win, e);
}

// Losing the grab in the middle of a drag ends the sizing through its cancel event, not through
// tree_header_release.
void on_header_resign(ui_view_t* v, ui_winobj_event_t*) {
  if (uiTreeWinData* win = live_record(v); win != nullptr) _ui_tree_event(win->component, UI_TREE_EV_SIZING_CANCEL);
}

// The container gets a paint handler alone; panes also take pointer, keys and focus, and headers
// the sizing handlers. The record and side are stored before the view is inserted, so a handler
// that runs from then on finds them.
void* make(uiTreeWinData* win, void* parent, TreeArea kind) {
  ui_view_methods m{};
  m.Paint = on_paint;
  if (kind == TreeArea::body_header || kind == TreeArea::attr_header) {
    m.Enter = on_header_enter;
    m.Move = on_header_move;
    m.LeftDrag = on_header_move;
    m.LeftDown = on_header_down;
    m.LeftUp = on_header_up;
    // A drag begun by a right press on a border in a pane.
    m.RightDrag = on_header_move;
    m.RightUp = on_header_up;
    m.RightDown = on_header_right_down;
    m.ResignGrab = on_header_resign;
    m.Exit = on_header_exit;
  }
  if (kind == TreeArea::body || kind == TreeArea::attr_window) {
    m.Enter = on_enter;
    m.Move = on_move;
    m.Exit = on_exit;
    m.LeftDown = on_left_down;
    m.LeftDrag = on_drag;
    m.LeftUp = on_left_up;
    m.RightDown = on_right_down;
    m.FocusIn = on_focus_in;
    m.FocusOut = on_focus_out;
    m.KeyDown = on_key;
  }
  ui_view_t* v = _ui_view_create(sizeof(uiTreeView), &m);
  if (v == nullptr) return nullptr;
  v->base.component = win->component;
  tv(v)->win = win;
  tv(v)->attribute = kind == TreeArea::attr_window || kind == TreeArea::attr_header ? 1 : 0;
  tv(v)->header = kind == TreeArea::body_header || kind == TreeArea::attr_header ? 1 : 0;
  // The panes go below the scroll bars that share the container.
  auto* p = view(parent);
  _ui_view_insert(p, v, kind == TreeArea::container ? UI_VIEW_AFTER : 0, nullptr);
  return v;
}

void destroy(void* area) {
  ui_view_t* v = view(area);
  if (v == nullptr) return;
  // The grab goes first, then the link to the record, so that a handler called during the
  // destruction finds no record. Only the local pointer is passed on; the caller clears its own
  // field, as free_record does.
  if (_ui_view_get_grab() == v) _ui_view_set_grab(v, 0);
  tv(v)->win = nullptr;
  _ui_view_destroy(&v);
}

void place(void* area, const int* r) {
  ui_view_t* v = view(area);
  if (v == nullptr) return;
  // Views share one surface, so both the old place and the new one must be repainted.
  _ui_view_invalidate(v, nullptr);
  _ui_view_set_rect(v, ui_rect_t{r[0], r[1], r[2], r[3]});
  _ui_view_invalidate(v, nullptr);
}

void show(void* area, bool on) {
  ui_view_t* v = view(area);
  // The hidden flag is the reverse of the argument; a view already in the wanted state is left
  // alone.
  if (v != nullptr && (v->hidden == 0) != on) _ui_view_show(v, on ? 0 : 1);
}

bool shown(void* area) { return view(area) != nullptr && view(area)->hidden == 0; }

void invalidate(void* area, const ui_rect_t* r) {
  if (view(area) != nullptr) _ui_view_invalidate(view(area), r);
}

// One of dx and dy must be zero, as scroll_area ensures; with both set the strip would shrink to a
// corner. For a 200 by 100 area at the origin and dy of -20, the strip starts at 0 + 100 - 20 = 80
// and is 20 high; dy of 20 leaves the top 20 rows.
void scroll(void* area, int dx, int dy, const ui_rect_t* r) {
  ui_view_t* v = view(area);
  _ui_view_scroll(v, r, dx, dy);
  // What the move uncovers.
  ui_rect_t strip = *r;
  if (dx > 0) strip.width = dx;
  if (dx < 0) strip.x = r->x + r->width + dx, strip.width = -dx;
  if (dy > 0) strip.height = dy;
  if (dy < 0) strip.y = r->y + r->height + dy, strip.height = -dy;
  _ui_view_invalidate(v, &strip);
}

int open_gc(void* area, ui_gc_t* gc) { return _ui_view_open_gc(view(area), 0, gc); }
void close_gc(void*, ui_gc_t* gc) { _ui_gr_close_gc(gc); }

void set_focus(void* area) { _ui_view_set_focus(view(area)); }

void update_cursor(uiTreeWinData* win) {
  for (void* area : {win->body, win->attr_window})
    if (area != nullptr) comp::update_view_cursor(win->component, view(area));
}

// The entries are matched by position, so their order must follow the members of TreeAreaOps.
const TreeAreaOps kViews = {make, destroy, place, show, shown, invalidate, scroll, open_gc, close_gc,
                            set_focus, update_cursor};

}  // namespace

const TreeAreaOps& tree_view_areas() { return kViews; }
