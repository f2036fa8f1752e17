// Windowless views: the tree, hosts, geometry, painting from one offscreen
// picture, pointer dispatch with crossing details, grabs and focus.
#include "uiplatform/view_tree.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "coreservices/dbg.h"
#include "uikernel/images.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/styles_upcalls.h"
#include "uiplatform/dialog_input.h"

namespace {

// of() turns a ui_view* into a ui_view_t* by a plain reinterpret_cast, with no offset adjustment.
// That is right only while base sits at offset zero, so moving base would break every parent walk
// and every row below.
static_assert(offsetof(ui_view_t, base) == 0, "a view starts with the part the windowless row reads");

void no_paint(ui_view_t*, ui_gc_t*) {}
void no_event(ui_view_t*, ui_winobj_event_t*) {}

// Every method slot is filled with a do-nothing function, so the callers below can call Paint,
// FocusIn or KeyDown without a null test. A view made from the template starts hidden, opaque and
// at full alpha, with no component and no cursor of its own.
ui_view_t make_template() {
  ui_view_t t{};
  t.m.Paint = no_paint;
  ui_view_event_method* slots[] = {&t.m.Enter,      &t.m.Move,       &t.m.Exit,       &t.m.LeftDown,
                                   &t.m.LeftDrag,   &t.m.LeftUp,     &t.m.MiddleDown, &t.m.MiddleDrag,
                                   &t.m.MiddleUp,   &t.m.RightDown,  &t.m.RightDrag,  &t.m.RightUp,
                                   &t.m.ResignGrab, &t.m.ScrollWheel, &t.m.FocusIn,   &t.m.FocusOut,
                                   &t.m.KeyDown,    &t.m.KeyUp};
  for (ui_view_event_method* slot : slots) *slot = no_event;
  t.cursor = DB_HANDLE_ERROR;
  t.alpha = 255;
  t.hidden = 1;
  t.opaque = 1;
  t.base.component = DB_HANDLE_ERROR;
  return t;
}

const ui_view_t g_template = make_template();

// The view tree's state.
ui_view_t* g_hover = nullptr;
// The explicit grab, set by _ui_view_set_grab. While it is set, pointer events go to this view
// before the pressed view or a hit test is considered.
ui_view_t* g_grab = nullptr;
// The view that received the first button press. It keeps receiving pointer events while
// g_pressed_button is nonzero, so a drag stays with it after the pointer has left its rectangle.
ui_view_t* g_press = nullptr;
int g_pressed_button = 0;
// Bit mask of the buttons now down, in the bits of button_of_press: left and right held together
// give 1 | 4 = 5. g_pressed_button holds just the one button whose press was delivered.
int g_held = 0;
ui_view_t* g_focus = nullptr;
std::vector<ui_view_t*> g_path;  // ancestors entered, grown in steps of 32

ui_view_t* of(ui_view* base) { return reinterpret_cast<ui_view_t*>(base); }
ui_view_t* parent_of(const ui_view_t* v) { return of(v->base.parent); }
ui_view_t* root_of(ui_view_t* v) {
  while (v->base.parent != nullptr) v = parent_of(v);
  return v;
}
bool shown(const ui_view_t* v) { return v->hidden == 0 && v->alpha > 0; }
bool fully_opaque(const ui_view_t* v) { return shown(v) && v->opaque != 0 && v->alpha >= 255; }
ui_rect_t rect_of(const ui_view_t* v) { return {v->base.x, v->base.y, v->base.width, v->base.height}; }

// Edges are half open and empty rectangles overlap nothing. {0,0,10,10} and {10,0,5,5} only touch:
// 10 < 0 + 10 is false, so the result is false.
bool overlap(const ui_rect_t& a, const ui_rect_t& b) {
  return a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0 && a.x < b.x + b.width && b.x < a.x + a.width &&
         a.y < b.y + b.height && b.y < a.y + a.height;
}
// Disjoint or touching input gives the zero rectangle, which empty() recognises. {0,0,10,10} with
// {6,4,10,10} gives corners (6,4) and (10,10), so {6,4,4,6}.
ui_rect_t intersect(const ui_rect_t& a, const ui_rect_t& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  if (x1 <= x0 || y1 <= y0) return {0, 0, 0, 0};
  return {x0, y0, x1 - x0, y1 - y0};
}
bool empty(const ui_rect_t& r) { return r.width <= 0 || r.height <= 0; }

// The offset of the view's origin in its root's coordinates.
void to_root(const ui_view_t* v, int* x, int* y) {
  // The offsets are added to what x and y already hold, so a caller that wants the bare offset
  // must start from zero. The loop stops at the root without adding the root's own position,
  // because root coordinates begin at the root's corner.
  for (; v->base.parent != nullptr; v = parent_of(v)) {
    *x += v->base.x;
    *y += v->base.y;
  }
}

bool region_empty(HRGN r) {
  ui_rect_t box{};
  return r == nullptr || _ui_gr_region_box(r, &box) == -1 || empty(box);
}

void set_part(ui_view_t* v) { v->base.winobj = v->host != nullptr ? &v->host->view : nullptr; }

// A view's window object: where the view sits in the nearest hosted
// ancestor's window.
void sync_host(ui_view_t* v) {
  // The offsets of unhosted ancestors are added because they have no window to carry them. With v
  // at (5,5) in an unhosted view at (20,10) whose parent has a host, the window goes to (25,15) in
  // that parent's window.
  if (v->host == nullptr) return;
  int x = v->base.x, y = v->base.y;
  for (ui_view_t* a = parent_of(v); a != nullptr && a->host == nullptr; a = parent_of(a)) {
    x += a->base.x;
    y += a->base.y;
  }
  _ui_winobj_set_position(v->host, {x, y, v->base.width, v->base.height});
}

// Keeps the window order in step with the sibling order. When either view has no host there is no
// pair of windows to order, and the call does nothing.
void restack(ui_view_t* v, int after, ui_view_t* reference) {
  if (v->host == nullptr || reference == nullptr || reference->host == nullptr) return;
  ui_winobj_t* objects[] = {v->host};
  _ui_winobj_restack(objects, 1, after, reference->host);
}

// The trace name of a crossing detail.
const char* detail_name(int detail) {
  switch (detail) {
    case UI_VIEW_ANCESTOR: return "Ancestor";
    case UI_VIEW_VIRTUAL: return "Virtual";
    case UI_VIEW_INFERIOR: return "Inferior";
    case UI_VIEW_NONLINEAR: return "NonLinear";
    default: return "NonLinearVirtual";
  }
}

// The table is indexed by the distance from UI_WINOBJ_ENTER, so its order must match the order of
// the event constants up to UI_WINOBJ_KEY_UP. A type outside that range yields null, which the
// caller tests.
ui_view_event_method method_of(ui_view_t* v, int type) {
  ui_view_event_method* slots[] = {&v->m.Enter,      &v->m.Move,       &v->m.Exit,       &v->m.LeftDown,
                                   &v->m.LeftDrag,   &v->m.LeftUp,     &v->m.MiddleDown, &v->m.MiddleDrag,
                                   &v->m.MiddleUp,   &v->m.RightDown,  &v->m.RightDrag,  &v->m.RightUp,
                                   &v->m.ResignGrab, &v->m.ScrollWheel, &v->m.FocusIn,   &v->m.FocusOut,
                                   &v->m.KeyDown,    &v->m.KeyUp};
  if (type < UI_WINOBJ_ENTER || type > UI_WINOBJ_KEY_UP) return nullptr;
  return *slots[type - UI_WINOBJ_ENTER];
}

std::string utf8(const char16_t* s) {
  std::string out;
  for (; s != nullptr && *s != 0; ++s) {
    char32_t c = *s;
    // A high and a low surrogate are joined into one code point and the second unit is skipped.
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which the last branch writes as F0
    // 9F 98 80. Reading s[1] stays in bounds because the terminating zero follows the last unit at
    // worst.
    if (c >= 0xD800 && c < 0xDC00 && s[1] >= 0xDC00 && s[1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[1] - 0xDC00);
      ++s;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Gives one bit per button for a press or its release, so the results can be combined in g_held.
// Other event types give 0.
int button_of_press(int type) {
  switch (type) {
    case UI_WINOBJ_LEFT_DOWN: case UI_WINOBJ_LEFT_UP: return 1;
    case UI_WINOBJ_MIDDLE_DOWN: case UI_WINOBJ_MIDDLE_UP: return 2;
    case UI_WINOBJ_RIGHT_DOWN: case UI_WINOBJ_RIGHT_UP: return 4;
    default: return 0;
  }
}
bool is_press(int t) { return t == UI_WINOBJ_LEFT_DOWN || t == UI_WINOBJ_MIDDLE_DOWN || t == UI_WINOBJ_RIGHT_DOWN; }
bool is_release(int t) { return t == UI_WINOBJ_LEFT_UP || t == UI_WINOBJ_MIDDLE_UP || t == UI_WINOBJ_RIGHT_UP; }
bool is_motion(int t) {
  return t == UI_WINOBJ_MOVE || t == UI_WINOBJ_LEFT_DRAG || t == UI_WINOBJ_MIDDLE_DRAG || t == UI_WINOBJ_RIGHT_DRAG;
}

// Moves e's point from its target window object into to's and retargets it.
void retarget(ui_winobj_event_t* e, ui_winobj_t* to) {
  // When the event has no target yet, the point is left as it is and only the target is set.
  // Otherwise the point is mapped between the two windows before the target changes, since the old
  // target is needed as the source.
  if (to == nullptr || e->target == to) return;
  if (e->target != nullptr) _ui_winobj_map_points(to, e->target, &e->x, &e->y);
  e->target = to;
}

// The window grab is taken on the root's host, not on the view's own, so that captured events
// arrive in the same coordinates that dispatch uses. A null view or a root without a host makes
// this a no-op.
void set_window_grab(ui_view_t* v, int on) {
  if (ui_winobj_t* w = v != nullptr ? _ui_view_root_host(v) : nullptr; w != nullptr) _ui_winobj_set_grab(w, on);
}

// Works on a copy, so one incoming event can yield a whole series of crossings without its type,
// detail or point changing for the next one.
void crossing_event(ui_view_t* v, const ui_winobj_event_t* e, int type, int detail) {
  ui_winobj_event_t c = *e;
  c.type = type;
  c.detail = detail;
  retarget(&c, _ui_view_root_host(v));
  _ui_view_call_method(v, &c);
}

// Two separate searches run upward from v: one for the nearest window to set the cursor on, and
// one for the nearest view that names a cursor. A view without a cursor thus inherits its
// ancestor's, and a null cursor is passed on when none is found or the name lookup fails.
void show_cursor_of(ui_view_t* v) {
  ui_view_t* w = v;
  while (w != nullptr && w->host == nullptr) w = parent_of(w);
  if (w == nullptr) return;
  ui_view_t* c = v;
  while (c != nullptr && c->cursor == DB_HANDLE_ERROR) c = parent_of(c);
  HCURSOR cursor = nullptr;
  if (c != nullptr) {
    if (const char* name = _ui_krn_image_name(c->cursor); name != nullptr) {
      cursor = static_cast<HCURSOR>(_ui_cursor_by_name(name));
    }
  }
  _ui_winobj_set_cursor(w->host, cursor);
}

// ---- Painting -------------------------------------------------------------

HRGN rect_region(ui_rect_t r) { return _ui_gr_create_rect_region(&r); }

// Removes from clip (in target coordinates) the areas of views that are
// shown, opaque and of full alpha; pos of each in the same coordinates
// comes from its rectangle moved by (dx, dy).
void remove_opaque(HRGN* clip, ui_view_t* v, int dx, int dy) {
  // A view that is hidden, translucent or not marked opaque leaves the clip unchanged, because
  // what lies behind it must still be painted. A shape, when present, replaces the rectangle so
  // that the background shows around it.
  if (!fully_opaque(v)) return;
  if (v->shape != nullptr) {
    HRGN s = _ui_gr_copy_region(v->shape);
    _ui_gr_offset_region(s, v->base.x + dx, v->base.y + dy);
    _ui_gr_combine_region(clip, *clip, s, 1);
    _ui_gr_destroy_region(&s);
  } else {
    const ui_rect_t r{v->base.x + dx, v->base.y + dy, v->base.width, v->base.height};
    _ui_gr_combine_region_rect(clip, &r, 1);
  }
}

// Selects a region given in the context's device coordinates.
void select_clip(ui_gc_t* gc, HRGN device_region, int ox, int oy) {
  // The caller's region stays untouched: a copy is moved by the same (ox, oy) that becomes the
  // context's origin, so clip and drawing agree in the view's coordinates.
  HRGN logical = _ui_gr_copy_region(device_region);
  _ui_gr_offset_region(logical, ox, oy);
  _ui_gr_set_origin(gc, ox, oy);
  _ui_gr_set_clip_region(gc, logical, 0);
  _ui_gr_destroy_region(&logical);
}

// Paints v and its subtree into target; clip_in is in target's device
// coordinates; (ox, oy) takes them to v's coordinates.
void paint_tree(ui_view_t* v, ui_gc_t* target, HRGN clip_in, int ox, int oy) {
  HRGN clip = _ui_gr_copy_region(clip_in);
  // Adding (ox, oy) turns a device point into a point of v, so v's corner lies at device (-ox,
  // -oy). With ox = 15 the view begins 15 pixels left of the device, and only its part from x = 15
  // on can appear.
  const ui_rect_t own{-ox, -oy, v->base.width, v->base.height};
  _ui_gr_combine_region_rect(&clip, &own, 2);
  if (v->shape != nullptr) {
    HRGN s = _ui_gr_copy_region(v->shape);
    _ui_gr_offset_region(s, -ox, -oy);
    _ui_gr_combine_region(&clip, clip, s, 2);
    _ui_gr_destroy_region(&s);
  }
  // Siblings before v in the list lie above it. Their positions are relative to the parent, so v's
  // own position is subtracted as well as the device offset. Views above an ancestor need no work
  // here, because the ancestor already removed them from the clip it passed down.
  for (ui_view_t* above = v->previous; above != nullptr; above = above->previous) {
    remove_opaque(&clip, above, -v->base.x - ox, -v->base.y - oy);
  }
  if (region_empty(clip)) {
    _ui_gr_destroy_region(&clip);
    return;
  }
  ui_gc_t* d = target;
  ui_gc_t blend = _ui_gr_template();
  ui_rect_t box{};
  _ui_gr_region_box(clip, &box);
  if (v->alpha < 255) {
    if (_ui_gr_create_offscreen(target, box.width, box.height, &blend) != -1) {
      _ui_gr_set_origin(target, 0, 0);
      _ui_gr_set_clip_region(target, nullptr, 0);
      // The offscreen starts with what has been painted behind v. The view and its children are
      // then drawn over that at full strength, and blending the result back mixes it with the same
      // background, so pixels that v left alone do not change. If no offscreen can be made, d
      // stays the target and the view is painted there without blending.
      _ui_gr_copy_area(&blend, 0, 0, box.width, box.height, target, box.x, box.y, 0);
      d = &blend;
      // Device coordinates now start at the box's corner, so the clip moves back by it and (ox,
      // oy) grows by it. A pixel at device 12 with ox = 3 and box.x = 10 becomes device 2 with ox
      // = 13, still 15 in the view.
      _ui_gr_offset_region(clip, -box.x, -box.y);
      ox += box.x;
      oy += box.y;
    }
  }
  // The view's own paint: what its opaque children leave.
  HRGN mine = _ui_gr_copy_region(clip);
  // Only the view's own paint leaves out the opaque children. The untouched clip is kept for the
  // children themselves, which would otherwise lose the very areas they are to fill.
  for (ui_view_t* c = v->first_child; c != nullptr; c = c->next) remove_opaque(&mine, c, -ox, -oy);
  if (!region_empty(mine)) {
    ui_gc_t copy = *d;
    select_clip(&copy, mine, ox, oy);
    HRGN logical = _ui_gr_copy_region(mine);
    _ui_gr_offset_region(logical, ox, oy);
    // The paint method gets a record whose clip and bounds are in view coordinates. The region
    // belongs to this function and is destroyed right after the call, so a paint method must not
    // keep it.
    copy.clip = logical;
    copy.bounds = {0, 0, v->base.width, v->base.height};
    v->m.Paint(v, &copy);
    _ui_gr_destroy_region(&logical);
    // The context's record may have changed its origin; the device is d's.
    d->origin_x = copy.origin_x;
    d->origin_y = copy.origin_y;
  }
  _ui_gr_destroy_region(&mine);
  // Children are painted from last to first, the reverse of the hit test's order, so that upper
  // siblings end up over lower ones. That order is also what lets a translucent child find the
  // finished picture beneath it.
  for (ui_view_t* c = v->last_child; c != nullptr; c = c->previous) {
    if (!shown(c)) continue;
    const ui_rect_t at{c->base.x - ox, c->base.y - oy, c->base.width, c->base.height};
    if (_ui_gr_rect_in_region(clip, &at) == 0) continue;
    // Moving into the child subtracts its position from the offset: with ox = 15 and the child at
    // x = 10, device 0 is the child's x = 5.
    paint_tree(c, d, clip, ox - c->base.x, oy - c->base.y);
  }
  // The hovered view gets a frame on top of its children, which is why dispatch invalidates both
  // the old and the new hover. Clip and origin are selected again because painting the children
  // has changed them. The frame is drawn before the blend back, so it shares the view's alpha.
  if (v == g_hover) {
    select_clip(d, clip, ox, oy);
    _ui_gr_set_foreground(d, 0x010080FF);
    const ui_rect_t frame{0, 0, v->base.width, v->base.height};
    _ui_gr_draw_frame(d, 0, &frame, 2);
  }
  if (d == &blend) {
    _ui_gr_set_origin(&blend, 0, 0);
    _ui_gr_set_clip_region(&blend, nullptr, 0);
    // The clip was shifted into offscreen coordinates, so it is shifted back before it limits the
    // blend. Without it, the blend would cover the whole bounding box, including corners outside a
    // shape.
    HRGN back = _ui_gr_copy_region(clip);
    _ui_gr_offset_region(back, box.x, box.y);
    select_clip(target, back, 0, 0);
    _ui_gr_destroy_region(&back);
    _ui_gr_alpha_blend(target, box.x, box.y, box.width, box.height, &blend, 0, 0, box.width, box.height, v->alpha,
                       3);
    _ui_gr_destroy_offscreen(&blend);
  }
  _ui_gr_destroy_region(&clip);
}

// ---- The windowless row's rows ----------------------------------------------

int row_translate(ui_view* from, ui_view* to, int* x, int* y) {
  // The row takes the source first while _ui_view_translate takes the destination first, so the
  // arguments are swapped on purpose.
  _ui_view_translate(of(to), of(from), x, y);
  return 1;
}
int row_invalidate(ui_view* view, int x, int y, int width, int height) {
  const ui_rect_t r{x, y, width, height};
  _ui_view_invalidate(of(view), &r);
  return 1;
}
void row_unlink(ui_view* view) { _ui_view_unlink(of(view)); }
void row_insert(ui_view* parent, ui_view* view, int placement, ui_view* sibling) {
  _ui_view_insert(of(parent), of(view), placement, of(sibling));
}
ui_view* row_view_at_point(ui_view* root, int x, int y) {
  ui_view_t* v = _ui_view_at_point(of(root), x, y);
  return v != nullptr ? &v->base : nullptr;
}

}  // namespace

// ---- The tree ---------------------------------------------------------------

ui_view_t* _ui_view_create(size_t size, const ui_view_methods* methods) {
  // A caller may ask for more than a ui_view_t to append its own fields. Those extra bytes stay
  // zero from calloc, because the template assignment covers only the ui_view_t at the front.
  if (size < sizeof(ui_view_t)) size = sizeof(ui_view_t);
  auto* v = static_cast<ui_view_t*>(std::calloc(1, size));
  if (v == nullptr) return nullptr;
  *v = g_template;
  v->templ = &g_template;
  if (methods != nullptr) {
    if (methods->Paint != nullptr) v->m.Paint = methods->Paint;
    const ui_view_event_method* in = &methods->Enter;
    ui_view_event_method* out = &v->m.Enter;
    // The event slots are copied by position from Enter on, so both structures must keep these 18
    // members adjacent and in the same order. A null entry keeps the do-nothing default and never
    // overwrites it.
    for (int i = 0; i < 18; ++i)
      if (in[i] != nullptr) out[i] = in[i];
  }
  return v;
}

void _ui_view_destroy(ui_view_t** view) {
  if (view == nullptr || *view == nullptr) return;
  ui_view_t* v = *view;
  if (v->host != nullptr) {
    // The host pointer is saved first because _ui_view_set_host clears it. Detaching before
    // destroying also restores the window's own event handler, so events raised by the destruction
    // do not reach this view through _ui_view_host_event.
    ui_winobj_t* w = v->host;
    _ui_view_set_host(v, nullptr);
    _ui_winobj_destroy(&w);
  }
  if (g_hover == v) g_hover = nullptr;
  if (g_grab == v) g_grab = nullptr;
  if (g_press == v) {
    g_press = nullptr;
    g_pressed_button = 0;
    g_held = 0;
  }
  if (g_focus == v) g_focus = nullptr;
  _ui_view_unlink(v);
  // Children lose their parent; their owners destroy them.
  for (ui_view_t* c = v->first_child; c != nullptr;) {
    // The next pointer is read before the links are cleared, or the loop would end after one
    // child. The children keep their own hosts and subtrees.
    ui_view_t* next = c->next;
    c->base.parent = nullptr;
    c->previous = c->next = nullptr;
    c = next;
  }
  if (v->shape != nullptr) _ui_gr_destroy_region(&v->shape);
  std::free(v);
  *view = nullptr;
}

// Returns null and changes nothing when parent or view is null, when view is its own sibling, or
// when the sibling belongs to another parent. A view that already has a parent is unlinked first,
// which also drops its hover, grab, press and focus, so even a plain reorder ends these.
ui_view_t* _ui_view_insert(ui_view_t* parent, ui_view_t* view, int placement, ui_view_t* sibling) {
  if (parent == nullptr || view == nullptr || view == sibling) return nullptr;
  if (sibling != nullptr && parent_of(sibling) != parent) return nullptr;
  if (view->base.parent != nullptr) _ui_view_unlink(view);
  view->base.parent = &parent->base;
  if (sibling != nullptr) {
    if (placement == UI_VIEW_AFTER) {
      view->previous = sibling;
      view->next = sibling->next;
      if (sibling->next != nullptr) sibling->next->previous = view; else parent->last_child = view;
      sibling->next = view;
      restack(view, 1, sibling);
    } else {
      view->next = sibling;
      view->previous = sibling->previous;
      if (sibling->previous != nullptr) sibling->previous->next = view; else parent->first_child = view;
      sibling->previous = view;
      restack(view, 0, sibling);
    }
  } else if (placement == UI_VIEW_AFTER) {
    // Without a sibling, UI_VIEW_AFTER puts the view at the front of the list, which is the top of
    // the stack; any other placement puts it at the back. Inserting A and then B with
    // UI_VIEW_AFTER gives B, A, with B painted over A.
    ui_view_t* old_first = parent->first_child;
    view->next = old_first;
    if (old_first != nullptr) old_first->previous = view; else parent->last_child = view;
    parent->first_child = view;
    restack(view, 0, old_first);
  } else {
    ui_view_t* old_last = parent->last_child;
    view->previous = old_last;
    if (old_last != nullptr) old_last->next = view; else parent->first_child = view;
    parent->last_child = view;
    restack(view, 1, old_last);
  }
  return view;
}

void _ui_view_unlink(ui_view_t* v) {
  if (v == nullptr) return;
  if (ui_view_t* p = parent_of(v); p != nullptr) {
    // A missing neighbour means v was at that end of the list, so the parent's end pointer takes
    // its place. An only child leaves both ends null.
    if (v->previous != nullptr) v->previous->next = v->next; else p->first_child = v->next;
    if (v->next != nullptr) v->next->previous = v->previous; else p->last_child = v->previous;
  }
  if (g_hover == v) g_hover = nullptr;
  if (g_grab == v) g_grab = nullptr;
  if (g_press == v) {
    g_held = 0;
    g_pressed_button = 0;
    g_press = nullptr;
  }
  if (g_focus == v) g_focus = nullptr;
  v->base.parent = nullptr;
  v->previous = v->next = nullptr;
}

// ---- Hosts -------------------------------------------------------------------

void _ui_view_set_host(ui_view_t* v, ui_winobj_t* w) {
  // Setting the same host again is a no-op. Otherwise the old window gets its template's event
  // handler back before the new one is wired up, so the old one no longer feeds events to the view
  // tree. The old window is not destroyed; that stays with the caller.
  if (v == nullptr || v->host == w) return;
  if (ui_winobj_t* old = v->host; old != nullptr) {
    old->view.root = nullptr;
    old->m.Event = old->templ->m.Event;
  }
  v->host = w;
  set_part(v);
  if (w != nullptr) {
    w->view.root = &v->base;
    w->m.Event = _ui_view_host_event;
  }
  _ui_view_sync_host(v);
  _ui_view_sync_hosts(v, nullptr);
}

ui_winobj_t* _ui_view_root_host(ui_view_t* v) { return v == nullptr ? nullptr : root_of(v)->host; }

// Gives an unhosted view a window of its own inside the nearest hosted ancestor's window. It does
// nothing when there is no such ancestor or when that ancestor's window does not exist yet, so
// callers cannot assume a host afterwards.
void _ui_view_ensure_host(ui_view_t* v) {
  if (v == nullptr || v->host != nullptr) return;
  ui_view_t* a = parent_of(v);
  while (a != nullptr && a->host == nullptr) a = parent_of(a);
  if (a == nullptr || a->host->window == nullptr) return;
  ui_winobj_t* w = _ui_winobj_create(sizeof(ui_winobj_t), nullptr, 0, a->host->window);
  if (w == nullptr) return;
  _ui_view_set_host(v, w);
  if (v->hidden == 0) _ui_winobj_show(w, 0);
}

void _ui_view_sync_host(ui_view_t* v) {
  if (v != nullptr) sync_host(v);
}

void _ui_view_sync_hosts(ui_view_t* v, const ui_rect_t* old) {
  if (v == nullptr) return;
  struct Walk {
    static void one(ui_view_t* y, void* changed, void* old_rect) {
      _ui_view_update_host(y, static_cast<ui_view_t*>(changed), static_cast<const ui_rect_t*>(old_rect));
    }
  };
  // The walk covers v and the siblings after it, because those lie below v and a change of v can
  // cover or uncover their windows. Each x is updated directly first, then the walk starts at its
  // children so that x is not visited twice.
  for (ui_view_t* x = v; x != nullptr; x = x->next) {
    if (x->host != nullptr) _ui_view_update_host(x, x, old);
    for (ui_view_t* c = x->first_child; c != nullptr; c = c->next)
      _ui_view_walk(c, Walk::one, x, const_cast<ui_rect_t*>(old));
  }
}

void _ui_view_update_host(ui_view_t* y, ui_view_t* c, const ui_rect_t* old) {
  // A root is left alone: it has no parent whose rectangle or children could cut its window.
  if (y == nullptr || y->host == nullptr || y->base.parent == nullptr) return;
  const ui_rect_t whole{0, 0, y->base.width, y->base.height};
  if (c != y && c != nullptr) {
    ui_rect_t r = rect_of(c);
    ui_view_t* cp = parent_of(c);
    if (cp != nullptr) _ui_view_translate(y, cp, &r.x, &r.y);
    if (!overlap(r, whole)) return;
    if (old != nullptr) {
      ui_rect_t o = *old;
      if (cp != nullptr) _ui_view_translate(y, cp, &o.x, &o.y);
      if (!overlap(o, whole)) return;
    }
  }
  HRGN area = nullptr;
  HRGN full = rect_region(whole);
  ui_winobj_t* drawn_by = nullptr;
  // The visible part, as the view's own window sees it.
  const int pass = y->passthrough;
  // With pass-through on, _ui_view_visible_rect would skip this view and return a region in some
  // ancestor's window. Clearing it for the call makes the result come back in y's own coordinates,
  // and the saved value is put back at once.
  y->passthrough = 0;
  area = _ui_view_visible_rect(y, full, &drawn_by);
  y->passthrough = pass;
  _ui_gr_destroy_region(&full);
  if (area != nullptr && y->passthrough != 0) {
    // A pass-through window gets a hole for each child's rectangle, hidden children included.
    for (ui_view_t* ch = y->first_child; ch != nullptr; ch = ch->next) {
      const ui_rect_t r = rect_of(ch);
      _ui_gr_combine_region_rect(&area, &r, 1);
    }
  }
  // Views above, level by level up to the root.
  int dx = 0, dy = 0;  // from the level's coordinates into y's
  // Each step up adds the siblings above that level, since they can cover y as well as its direct
  // siblings can. With y at (10,20), a sibling at (15,25) lies at (5,5) in y. Any shown view cuts
  // the region, translucent ones too, unlike in painting, where only opaque ones do.
  for (ui_view_t* level = y; area != nullptr && level->base.parent != nullptr; level = parent_of(level)) {
    dx -= level->base.x;
    dy -= level->base.y;
    for (ui_view_t* s = level->previous; s != nullptr; s = s->previous) {
      if (!shown(s)) continue;
      const ui_rect_t r{s->base.x + dx, s->base.y + dy, s->base.width, s->base.height};
      if (overlap(r, whole)) _ui_gr_combine_region_rect(&area, &r, 1);
    }
  }
  if (area != nullptr && region_empty(area)) _ui_gr_destroy_region(&area);
  if (area == nullptr) _ui_winobj_show(y->host, 1);
  _ui_view_sync_host(y);
  // Whether there is an area is noted before the region is passed to the window; this function
  // does not use or destroy the region after that. The window is shown last, once its position and
  // region are right.
  const bool has = area != nullptr;
  _ui_winobj_set_region(y->host, area);
  if (has && y->hidden == 0) _ui_winobj_show(y->host, 0);
}

// ---- Geometry and visibility ---------------------------------------------------

void _ui_view_set_rect(ui_view_t* v, ui_rect_t r) {
  if (v == nullptr) return;
  // The old rectangle is saved before the fields change and handed to the host updates. No redraw
  // is requested here, so a caller that needs one must invalidate for itself.
  const ui_rect_t old = rect_of(v);
  v->base.x = r.x;
  v->base.y = r.y;
  v->base.width = r.width;
  v->base.height = r.height;
  _ui_view_sync_host(v);
  _ui_view_sync_hosts(v, &old);
}

void _ui_view_set_position(ui_view_t* v, int x, int y) {
  if (v != nullptr) _ui_view_set_rect(v, {x, y, v->base.width, v->base.height});
}

void _ui_view_set_size(ui_view_t* v, int width, int height) {
  if (v != nullptr) _ui_view_set_rect(v, {v->base.x, v->base.y, width, height});
}

void _ui_view_show(ui_view_t* v, int hidden) {
  if (v == nullptr || (v->hidden != 0) == (hidden != 0)) return;
  const bool paints = v->alpha > 0 && v->base.width > 0 && v->base.height > 0;
  // Invalidation ignores hidden views, so hiding must invalidate while the view still counts as
  // shown, and showing must do so after the flag has changed. Swapping either order would leave
  // the old picture on screen.
  if (hidden != 0 && paints) _ui_view_invalidate(v, nullptr);
  v->hidden = hidden != 0 ? 1 : 0;
  if (hidden == 0 && paints) _ui_view_invalidate(v, nullptr);
  _ui_view_sync_hosts(v, nullptr);
}

void _ui_view_set_pointer_transparent(ui_view_t* v, int on) {
  if (v != nullptr) v->pointer_transparent = on != 0 ? 1 : 0;
}

void _ui_view_set_host_passthrough(ui_view_t* v, int on) {
  if (v == nullptr || (v->passthrough != 0) == (on != 0)) return;
  v->passthrough = on != 0 ? 1 : 0;
  _ui_view_sync_hosts(v, nullptr);
}

void _ui_view_set_cursor(ui_view_t* v, const char* image) {
  if (v == nullptr) return;
  // A null or empty name clears the view's own cursor, and it then inherits one from its
  // ancestors.
  const DBHandle cursor = image == nullptr || *image == 0 ? DB_HANDLE_ERROR : _ui_krn_image_find(image);
  if (cursor == v->cursor) return;
  v->cursor = cursor;
  // The window's cursor is refreshed only if this view is under the pointer or holds it; for other
  // views the new cursor is picked up when the hover next reaches them.
  if (v == g_hover || v == g_grab || v == g_press) _ui_view_update_cursor(v);
}

void _ui_view_update_cursor(ui_view_t* v) {
  if (v != nullptr) show_cursor_of(v);
}

// ---- Invalidation -----------------------------------------------------------------

void _ui_view_invalidate(ui_view_t* v, const ui_rect_t* rect) { _ui_view_invalidate_area(v, rect, 1); }

// A null rectangle stands for the whole view. The invalidate flag chooses between marking the area
// dirty and marking it valid.
void _ui_view_invalidate_area(ui_view_t* v, const ui_rect_t* rect, int invalidate) {
  if (v == nullptr || v->hidden != 0 || v->alpha == 0) return;
  const ui_rect_t r = rect != nullptr ? *rect : ui_rect_t{0, 0, v->base.width, v->base.height};
  if (empty(r)) return;
  HRGN region = rect_region(r);
  _ui_view_redraw_region(v, region, invalidate);
  _ui_gr_destroy_region(&region);
}

void _ui_view_redraw_region(ui_view_t* v, HRGN region, int invalidate) {
  ui_winobj_t* host = nullptr;
  HRGN part = _ui_view_visible_rect(v, region, &host);
  if (part == nullptr) return;
  if (invalidate != 0) _ui_winobj_invalidate(host, part); else _ui_winobj_validate(host, part);
  _ui_gr_destroy_region(&part);
}

void _ui_view_scroll(ui_view_t* v, const ui_rect_t* rect, int dx, int dy) {
  if (v == nullptr || rect == nullptr) return;
  HRGN region = rect_region(*rect);
  ui_winobj_t* host = nullptr;
  HRGN part = _ui_view_visible_rect(v, region, &host);
  _ui_gr_destroy_region(&region);
  if (part == nullptr) return;
  _ui_winobj_scroll(host, part, dx, dy);
  _ui_gr_destroy_region(&part);
}

// Returns a new region in the coordinates of the window that draws v, which the caller must
// destroy, or null when nothing is visible or no window is found. The region passed in is not
// changed. Siblings lying over v are not taken into account.
HRGN _ui_view_visible_rect(ui_view_t* v, HRGN region, ui_winobj_t** host) {
  if (host != nullptr) *host = nullptr;
  if (v == nullptr || region == nullptr || !shown(v)) return nullptr;
  ui_rect_t box{};
  if (_ui_gr_region_box(region, &box) == -1) return nullptr;
  // Clip to every view's rectangle on the way up, in v's coordinates.
  int ox = 0, oy = 0;  // from the level's parent coordinates into v's
  for (ui_view_t* a = v; a != nullptr; a = parent_of(a)) {
    if (!shown(a)) return nullptr;
    const bool root = a->base.parent == nullptr;
    // a's own area in v's coordinates.
    const ui_rect_t in_v{-ox, -oy, a->base.width, a->base.height};
    // Each ancestor is expressed in v's coordinates. With v of 100x50 at (10,10) in a root of
    // 60x40, the root is {-10,-10,60,40} there, and the box shrinks from {0,0,100,50} to
    // {0,0,50,30}.
    box = intersect(box, in_v);
    if (empty(box)) return nullptr;
    if (!root) {
      ox += a->base.x;
      oy += a->base.y;
    }
  }
  HRGN out = rect_region(box);
  // The walk up narrowed only the bounding box, so the original region is intersected again to
  // keep its holes and irregular edges.
  _ui_gr_combine_region(&out, out, region, 2);
  // The drawing host: the first hosted, not pass-through view upward.
  int dx = 0, dy = 0;
  ui_view_t* h = v;
  for (; h != nullptr; h = parent_of(h)) {
    // A pass-through view has a window but leaves drawing to an ancestor, so the search goes on
    // past it and adds its offset.
    if (h->host != nullptr && h->passthrough == 0) break;
    dx += h->base.x;
    dy += h->base.y;
  }
  if (h == nullptr) {
    _ui_gr_destroy_region(&out);
    return nullptr;
  }
  _ui_gr_offset_region(out, dx, dy);
  if (host != nullptr) *host = h->host;
  return out;
}

int _ui_view_open_gc(ui_view_t* v, int flag, ui_gc_t* gc) {
  int dx = 0, dy = 0;
  ui_view_t* h = v;
  for (; h != nullptr && (h->host == nullptr || h->host->window == nullptr); h = parent_of(h)) {
    dx += h->base.x;
    dy += h->base.y;
  }
  if (h == nullptr || gc == nullptr) return -1;
  if (_ui_gr_open_window_gc(h->host->window, flag, gc) == -1) return -1;
  // The context belongs to an ancestor's window in general, so its origin is shifted to put the
  // view's (0,0) at (dx,dy) in that window. Callers can then draw in view coordinates. Success is
  // 0; a missing window, a null context or a failed open gives -1.
  _ui_gr_set_origin(gc, -dx, -dy);
  return 0;
}

// ---- Coordinates and hit testing ---------------------------------------------------

void _ui_view_translate(ui_view_t* to, ui_view_t* from, int* x, int* y) {
  // The point is raised to root coordinates and then lowered into the destination. From a view at
  // (30,10) to one at (5,5) under the same root, (1,1) becomes (31,11) and then (26,6). A null
  // from or to leaves that end in root coordinates.
  if (to == from || x == nullptr || y == nullptr) return;
  if (from != nullptr) to_root(from, x, y);
  if (to != nullptr) {
    int tx = 0, ty = 0;
    to_root(to, &tx, &ty);
    *x -= tx;
    *y -= ty;
  }
  if (to != nullptr && from != nullptr) {
    ui_view_t* fr = root_of(from);
    ui_view_t* tr = root_of(to);
    // Views in different trees share no root, so the remaining difference is the one between the
    // two root windows.
    if (fr != tr) _ui_winobj_map_points(tr->host, fr->host, x, y);
  }
}

ui_view_t* _ui_view_at_point(ui_view_t* v, int x, int y) {
  // A pointer-transparent view hides its whole subtree from hit testing, not just itself.
  if (v == nullptr || v->pointer_transparent != 0 || !shown(v)) return nullptr;
  // The right and bottom edges are exclusive, and the test comes before the children, so the part
  // of a child that sticks out of its parent cannot be hit.
  if (x < 0 || y < 0 || x >= v->base.width || y >= v->base.height) return nullptr;
  for (ui_view_t* c = v->first_child; c != nullptr; c = c->next) {
    if (ui_view_t* hit = _ui_view_at_point(c, x - c->base.x, y - c->base.y); hit != nullptr) return hit;
  }
  return v;
}

DBHandle _ui_view_comp_at_screen_point(int x, int y) {
  ui_winobj_t* w = _ui_winobj_at_point(x, y);
  if (w == nullptr) return DB_HANDLE_ERROR;
  int wx = x, wy = y;
  // The null source window means that the point is in screen coordinates.
  _ui_winobj_map_points(w, nullptr, &wx, &wy);
  ui_view_t* hit = _ui_view_at_point(of(w->view.root), wx, wy);
  while (hit != nullptr && hit->base.component == 0) hit = parent_of(hit);
  if (hit == nullptr) return DB_HANDLE_ERROR;
  const DBHandle c = hit->base.component;
  // The handle is checked for validity before anything is asked about the component, and a
  // component that does not accept input is reported as none.
  if (db_key_is_valid(c) == 0) return DB_HANDLE_ERROR;
  return _ui_env_comp_accepts_input(c) == 1 ? c : DB_HANDLE_ERROR;
}

ui_view_t* _ui_view_common_ancestor(ui_view_t* a, ui_view_t* b) {
  // A view counts as its own ancestor, so the result is a itself when b lies inside a. The first
  // match is the nearest one because the outer loop climbs from a. Null input or separate trees
  // give null.
  for (ui_view_t* x = a; x != nullptr; x = parent_of(x))
    for (ui_view_t* y = b; y != nullptr; y = parent_of(y))
      if (x == y) return x;
  return nullptr;
}

void _ui_view_walk(ui_view_t* v, void (*function)(ui_view_t*, void*, void*), void* a, void* b) {
  if (v == nullptr || function == nullptr) return;
  // The function runs only for views with a window, and a parent comes before its children. The
  // child links are read after the call, so the function must not destroy v or unlink the children
  // being walked.
  if (v->host != nullptr) function(v, a, b);
  for (ui_view_t* c = v->first_child; c != nullptr; c = c->next) _ui_view_walk(c, function, a, b);
}

// ---- Events -----------------------------------------------------------------------

int _ui_view_update_state(ui_view_t* v, int type) {
  if (v == nullptr) return 0;
  switch (type) {
    case UI_WINOBJ_ENTER:
      // Hover is set only for a component that accepts input, but it is always cleared on exit, so
      // a component that stops accepting input meanwhile does not keep it.
      if (_ui_comp_accepts_input(v->base.component) != 0) v->state |= UI_VIEW_HOVER;
      break;
    case UI_WINOBJ_EXIT: v->state &= ~UI_VIEW_HOVER; break;
    case UI_WINOBJ_LEFT_DOWN: v->state |= UI_VIEW_PRESSED; break;
    case UI_WINOBJ_LEFT_UP: v->state &= ~UI_VIEW_PRESSED; break;
    default: break;
  }
  return v->state;
}

int _ui_view_event_state(ui_view_t* v, const ui_winobj_event_t* e) {
  if (v == nullptr || e == nullptr) return 0;
  if (is_motion(e->type)) {
    int x = e->x, y = e->y;
    int ox = 0, oy = 0;
    // Event points are in the root's coordinates, so the view's offset is subtracted before the
    // bounds test. During a drag this clears the hover bit as the pointer leaves the view and sets
    // it again on return, although the events keep coming to the same view.
    to_root(v, &ox, &oy);
    x -= ox;
    y -= oy;
    const bool inside = x >= 0 && y >= 0 && x < v->base.width && y < v->base.height;
    if (inside) v->state |= UI_VIEW_HOVER; else v->state &= ~UI_VIEW_HOVER;
    return v->state;
  }
  return _ui_view_update_state(v, e->type);
}

ui_view_t* _ui_view_event_target(ui_winobj_event_t* e) {
  ui_winobj_t* w = e != nullptr ? _ui_winobj_event_window(e) : nullptr;
  if (w == nullptr) return nullptr;
  if (e->type >= UI_WINOBJ_ENTER && e->type <= UI_WINOBJ_RIGHT_UP) {
    // The order matters: an explicit grab wins over a pressed view, and both win over the hit
    // test. The last is reached only when no view holds the pointer.
    if (g_grab != nullptr) return g_grab;
    if (g_pressed_button != 0 && g_press != nullptr) return g_press;
    int x = e->x, y = e->y;
    if (e->target != nullptr && e->target != w) _ui_winobj_map_points(w, e->target, &x, &y);
    return _ui_view_at_point(of(w->view.root), x, y);
  }
  if (e->type == UI_WINOBJ_RESIGN_GRAB) return g_grab;
  if (e->type == UI_WINOBJ_KEY_DOWN || e->type == UI_WINOBJ_KEY_UP) return g_focus;
  return nullptr;
}

void _ui_view_host_event(ui_winobj_event_t* e) {
  if (e == nullptr || e->target == nullptr) return;
  ui_view_t* p = of(e->target->view.root);
  if (p == nullptr) return;
  if (e->type >= UI_WINOBJ_ENTER && e->type <= UI_WINOBJ_RIGHT_UP) {
    // A window may belong to a view deep in the tree. Its pointer events are rewritten in place to
    // the root's window and coordinates, so the rest of dispatch handles one coordinate system
    // whichever window received them.
    to_root(p, &e->x, &e->y);
    e->target = root_of(p)->host;
  }
  _ui_view_handle_event(p, e);
}

void _ui_view_handle_event(ui_view_t* p, ui_winobj_event_t* e) {
  if (p == nullptr || e == nullptr) return;
  switch (e->type) {
    case UI_WINOBJ_PAINT: _ui_view_paint(p, &e->gc); return;
    case UI_WINOBJ_FOCUS_IN:
    case UI_WINOBJ_FOCUS_OUT: {
      const bool in = e->type == UI_WINOBJ_FOCUS_IN;
      stdio_redirect_printf(in ? "FocusIn in %p\n" : "FocusOut in %p\n", static_cast<void*>(p));
      (in ? p->m.FocusIn : p->m.FocusOut)(p, e);
      return;
    }
    case UI_WINOBJ_KEY_DOWN:
    case UI_WINOBJ_KEY_UP: {
      // Keys go to the view in g_focus, not to the view whose window received them, and are
      // dropped when there is none.
      if (g_focus == nullptr) return;
      const std::string text = utf8(_ui_accelerator_text(e->key));
      const bool down = e->type == UI_WINOBJ_KEY_DOWN;
      stdio_redirect_printf(down ? "KeyDown of \"%s\" in %p\n" : "KeyUp of \"%s\" in %p\n", text.c_str(),
                            static_cast<void*>(g_focus));
      (down ? g_focus->m.KeyDown : g_focus->m.KeyUp)(g_focus, e);
      return;
    }
    default:
      if (e->type >= UI_WINOBJ_ENTER && e->type <= UI_WINOBJ_SCROLL_WHEEL) _ui_view_dispatch_event(p, e);
      return;
  }
}

void _ui_view_dispatch_event(ui_view_t* p, ui_winobj_event_t* event) {
  ui_winobj_event_t e = *event;
  ui_view_t* s = nullptr;
  bool dropped = false;
  if (e.type == UI_WINOBJ_RESIGN_GRAB || e.type == UI_WINOBJ_SCROLL_WHEEL) {
    // The wheel goes to the view whose window received it, without a hit test and without touching
    // the hover.
    s = e.type == UI_WINOBJ_RESIGN_GRAB ? g_grab : p;
  } else {
    s = _ui_view_event_target(&e);
    if (s != nullptr) retarget(&e, _ui_view_root_host(s));
    if (s != g_hover) {
      ui_view_t* h = g_hover;
      ui_view_t* a = _ui_view_common_ancestor(h, s);
      int exit_detail = UI_VIEW_NONLINEAR, path_detail = UI_VIEW_NONLINEAR_VIRTUAL, enter_detail = UI_VIEW_NONLINEAR;
      // Moving from h into its grandchild s through m makes h the common ancestor. Then h gets
      // Exit with Inferior, m gets Enter with Virtual and s gets Enter with Ancestor. Without a
      // common ancestor the NonLinear pair set above stays.
      if (a != nullptr && a == h) {
        exit_detail = UI_VIEW_INFERIOR;
        path_detail = UI_VIEW_VIRTUAL;
        enter_detail = UI_VIEW_ANCESTOR;
      } else if (a != nullptr) {
        exit_detail = UI_VIEW_ANCESTOR;
        path_detail = UI_VIEW_VIRTUAL;
        enter_detail = UI_VIEW_INFERIOR;
      }
      if (h != nullptr) {
        _ui_view_invalidate(h, nullptr);
        // The hover is cleared before the exit handlers run, so they already see that no view is
        // hovered.
        g_hover = nullptr;
        crossing_event(h, &e, UI_WINOBJ_EXIT, exit_detail);
        for (ui_view_t* up = a == h ? nullptr : parent_of(h); up != nullptr && up != a; up = parent_of(up)) {
          crossing_event(up, &e, UI_WINOBJ_EXIT, path_detail);
        }
      }
      if (s != nullptr) {
        // The new hover is recorded before the enter handlers run. That is what makes the test
        // after them work: a handler that destroys s clears g_hover, and the stale pointer is then
        // not used again.
        g_hover = s;
        if (s == g_grab) {
          // The grabbing view gets no Enter of its own here, and a plain move that merely brings
          // the hover back to it is swallowed.
          dropped = e.type == UI_WINOBJ_MOVE;
        } else {
          g_path.clear();
          for (ui_view_t* up = a == s ? nullptr : parent_of(s); up != nullptr && up != a; up = parent_of(up)) {
            if (g_path.size() == g_path.capacity()) g_path.reserve((g_path.size() / 32 + 1) * 32);
            g_path.push_back(up);
          }
          // The path was collected from s upward, so it is walked backwards to enter the outermost
          // view first.
          for (auto it = g_path.rbegin(); it != g_path.rend(); ++it) {
            crossing_event(*it, &e, UI_WINOBJ_ENTER, path_detail);
          }
          crossing_event(s, &e, UI_WINOBJ_ENTER, enter_detail);
          // Its enter handler may have destroyed it (destroying clears the hover).
          if (g_hover != s) return;
        }
        show_cursor_of(s);
        _ui_view_invalidate(s, nullptr);
      }
    }
  }
  const int type = e.type;
  // A window's own enter and exit serve only to bring the hover up to date; the views have already
  // received their crossings above.
  if (type == UI_WINOBJ_ENTER || type == UI_WINOBJ_EXIT) return;
  if (is_motion(type)) {
    if (!dropped && s != nullptr) {
      _ui_view_call_method(s, &e);
    }
    return;
  }
  if (is_press(type)) {
    const int b = button_of_press(type);
    const int before = g_held;
    g_held |= b;
    // A second button pressed during a press is recorded but not delivered. With left held, before
    // is 1; pressing right gives g_held = 5, and 1 & ~4 is nonzero, so the press still belongs to
    // the left button.
    if ((before & ~b) != 0) return;
    g_pressed_button = b;
    g_press = s;
    if (g_grab == nullptr) set_window_grab(s, 1);
    if (s != nullptr) {
      _ui_view_call_method(s, &e);
    }
    return;
  }
  if (is_release(type)) {
    const int b = button_of_press(type);
    g_held &= ~b;
    if (g_held == 0) {
      // The implicit window grab ends only when the last button is up, and never while an explicit
      // grab needs it. g_press must be read here before it is cleared, as it names the window to
      // release.
      if (g_grab == nullptr) set_window_grab(g_press, 0);
      g_press = nullptr;
    }
    // Only the button whose press was delivered has its release delivered. With left pressed first
    // and then right, releasing right leaves g_held = 1 and reaches no view; releasing left then
    // does. The target s was chosen before this state changed, so it is still the pressed view.
    if (b == g_pressed_button) {
      g_pressed_button = 0;
      if (s != nullptr) {
        _ui_view_call_method(s, &e);
      }
    }
    return;
  }
  // Losing the grab forgets all held buttons, since their releases may never arrive. The view is
  // told afterwards, and g_grab itself is left set here.
  if (type == UI_WINOBJ_RESIGN_GRAB) {
    g_held = 0;
    g_pressed_button = 0;
    g_press = nullptr;
    if (s != nullptr) _ui_view_call_method(s, &e);
    return;
  }
  if (type == UI_WINOBJ_SCROLL_WHEEL && s != nullptr) _ui_view_call_method(s, &e);
}

void _ui_view_call_method(ui_view_t* v, ui_winobj_event_t* e) {
  if (v == nullptr) {
    stdio_redirect_printf("BAD VIEW\n");
    return;
  }
  // Indexed from UI_WINOBJ_LEFT_DOWN, so the strings must stay in the order of the event constants
  // up to UI_WINOBJ_RIGHT_UP.
  static const char* const kLines[] = {"LeftDown at (%d,%d) in %p\n",   "LeftDrag at (%d,%d) in %p\n",
                                       "LeftUp at (%d,%d) in %p\n",     "MiddleDown at (%d,%d) in %p\n",
                                       "MiddleDrag at (%d,%d) in %p\n", "MiddleUp at (%d,%d) in %p\n",
                                       "RightDown at (%d,%d) in %p\n",  "RightDrag at (%d,%d) in %p\n",
                                       "RightUp at (%d,%d) in %p\n"};
  void* p = v;
  switch (e->type) {
    case UI_WINOBJ_ENTER:
    case UI_WINOBJ_EXIT:
      stdio_redirect_printf(e->type == UI_WINOBJ_ENTER ? "Enter %s at (%d,%d) in %p\n" : "Exit %s at (%d,%d) in %p\n",
                            detail_name(e->detail), e->x, e->y, p);
      break;
    case UI_WINOBJ_MOVE: stdio_redirect_printf("Move at (%d,%d) in %p\n", e->x, e->y, p); break;
    case UI_WINOBJ_RESIGN_GRAB: stdio_redirect_printf("ResignGrab in %p\n", p); break;
    case UI_WINOBJ_SCROLL_WHEEL: stdio_redirect_printf("ScrollWheel at (%d,%d) in %p\n", e->x, e->y, p); break;
    default:
      if (e->type >= UI_WINOBJ_LEFT_DOWN && e->type <= UI_WINOBJ_RIGHT_UP) {
        stdio_redirect_printf(kLines[e->type - UI_WINOBJ_LEFT_DOWN], e->x, e->y, p);
      }
      break;
  }
  if (ui_view_event_method m = method_of(v, e->type); m != nullptr) m(v, e);
}

// ---- Painting ------------------------------------------------------------------------

void _ui_view_paint(ui_view_t* v, ui_gc_t* g) {
  if (v == nullptr || g == nullptr) return;
  const ui_rect_t whole{0, 0, v->base.width, v->base.height};
  HRGN r = rect_region(whole);
  if (r == nullptr) return;
  // Without a clip on the context the whole view is painted; otherwise only the part that needs
  // it.
  if (g->clip != nullptr) _ui_gr_combine_region(&r, r, g->clip, 2);
  ui_rect_t b{};
  _ui_gr_region_box(r, &b);
  // Clip by the view and its ancestors, in v's coordinates.
  int ox = 0, oy = 0;
  for (ui_view_t* a = v; a != nullptr && !empty(b); a = parent_of(a)) {
    if (!shown(a)) b = {0, 0, 0, 0};
    else b = intersect(b, {-ox, -oy, a->base.width, a->base.height});
    if (a->base.parent != nullptr) {
      ox += a->base.x;
      oy += a->base.y;
    }
  }
  if (!empty(b)) {
    _ui_gr_combine_region_rect(&r, &b, 2);
    _ui_gr_region_box(r, &b);
  }
  ui_view_t* root = root_of(v);
  ui_gc_t o = _ui_gr_template();
  if (!empty(b) && root->alpha > 0 && _ui_gr_create_offscreen(g, b.width, b.height, &o) != -1) {
    HRGN clip = _ui_gr_copy_region(r);
    _ui_gr_offset_region(clip, -b.x, -b.y);
    int px = 0, py = 0;
    to_root(v, &px, &py);
    // Painting starts from the root even when v is a deep view with its own window, so that
    // ancestors and siblings behind v show in it. With v at (10,20) in the root and the box at
    // (5,5), offscreen pixel (0,0) is root point (15,25).
    paint_tree(root, &o, clip, b.x + px, b.y + py);
    _ui_gr_destroy_region(&clip);
    _ui_gr_set_origin(&o, 0, 0);
    _ui_gr_set_clip_region(&o, nullptr, 0);
    // The finished picture is copied to the window in one step, so the partly painted layers are
    // never seen there.
    _ui_gr_copy_area(g, b.x, b.y, b.width, b.height, &o, 0, 0, 0);
    _ui_gr_destroy_offscreen(&o);
  }
  _ui_gr_destroy_region(&r);
}

// ---- Focus and grab -------------------------------------------------------------------

ui_view_t* _ui_view_get_focus() { return g_focus; }

void _ui_view_set_focus(ui_view_t* v) {
  if (v == g_focus) return;
  ui_view_t* f = g_focus;
  if (f != nullptr) {
    stdio_redirect_printf("FocusOut in %p\n", static_cast<void*>(f));
    // The old view is told while g_focus still names it. Focus methods get a null event from here
    // but a real one from a window event, so they must not rely on it.
    f->m.FocusOut(f, nullptr);
  }
  g_focus = v;
  if (v == nullptr) return;
  // Within one tree the window focus does not change, so no window event would announce the new
  // view and FocusIn is called directly. For another tree its root window is activated instead.
  if (f != nullptr && root_of(f) == root_of(v)) {
    stdio_redirect_printf("FocusIn in %p\n", static_cast<void*>(v));
    v->m.FocusIn(v, nullptr);
  } else if (ui_winobj_t* w = _ui_view_root_host(v); w != nullptr) {
    _ui_winobj_activate(w);
  }
}

ui_view_t* _ui_view_get_grab() { return g_grab; }

void _ui_view_set_grab(ui_view_t* v, int on) {
  if (on != 0 && v != nullptr) {
    if (v == g_grab) return;
    // The hover moves to the grabbing view at once and without crossing events, so the next
    // pointer event finds no hover change.
    g_hover = v;
    g_grab = v;
    _ui_view_update_cursor(v);
    set_window_grab(v, 1);
    return;
  }
  // A view can release only its own grab; null releases whatever grab there is.
  if (v != nullptr && v != g_grab) return;
  ui_view_t* old = g_grab;
  g_hover = nullptr;
  g_grab = nullptr;
  // If a button press is still in progress when a view gives up its grab, the window grab is kept
  // for the pressed view so that its drag goes on. A release through null ends the press as well.
  if (g_press != nullptr && v != nullptr) {
    set_window_grab(g_press, 1);
    return;
  }
  g_held = 0;
  g_pressed_button = 0;
  g_press = nullptr;
  set_window_grab(old, 0);
}

void _ui_view_tree_install() {
  // The structure starts zeroed, so a row not assigned here would be installed as null.
  ui_view_upcalls rows{};
  rows.translate = row_translate;
  rows.invalidate = row_invalidate;
  rows.unlink = row_unlink;
  rows.insert = row_insert;
  rows.view_at_point = row_view_at_point;
  ui_view_upcalls_install(rows);
}
