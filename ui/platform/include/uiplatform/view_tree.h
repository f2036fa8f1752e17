// Windowless views: in the windowless display mode a component owns a view,
// a rectangle in a tree of views that the window object hosting the tree's
// root draws and feeds with input. The view tree keeps the views, paints
// them from one offscreen picture, turns the window object's events into
// per-view events with crossing details, and tracks hover, grabs and the
// keyboard focus. Toolkit thread only; its state is plain static data.
#pragma once

#include <cstddef>

#include "plat/gdi.h"
#include "uikernel/db.h"
#include "uiplatform/graphics.h"
#include "uiplatform/view_upcalls.h"
#include "uiplatform/winobj.h"

struct ui_view_t;

using ui_view_event_method = void (*)(ui_view_t* view, ui_winobj_event_t* event);

/// The nineteen methods in slot order.
struct ui_view_methods {
  void (*Paint)(ui_view_t* view, ui_gc_t* gc);
  ui_view_event_method Enter, Move, Exit, LeftDown, LeftDrag, LeftUp, MiddleDown, MiddleDrag, MiddleUp, RightDown,
      RightDrag, RightUp, ResignGrab, ScrollWheel, FocusIn, FocusOut, KeyDown, KeyUp;
};

/// Crossing details of Enter and Exit.
enum : int {
  UI_VIEW_ANCESTOR = 1,
  UI_VIEW_VIRTUAL = 2,
  UI_VIEW_INFERIOR = 4,
  UI_VIEW_NONLINEAR = 8,
  UI_VIEW_NONLINEAR_VIRTUAL = 10,
};

/// State bits.
constexpr int UI_VIEW_HOVER = 1;
constexpr int UI_VIEW_PRESSED = 2;

/// A view. `base` comes first: it holds the parent, the rectangle (x, y in
/// the parent's coordinates; for a root the window position), the hosting
/// window object's part and the component, as the windowless row reads them.
struct ui_view_t {
  ui_view base;
  const ui_view_t* templ;
  ui_view_methods m;
  ui_view_t* previous;     // drawn above this view
  ui_view_t* next;         // drawn below
  ui_view_t* first_child;  // topmost
  ui_view_t* last_child;
  ui_winobj_t* host;       // a window object this view owns, or null
  HRGN shape;              // view coordinates, or null
  DBHandle cursor;         // DB_HANDLE_ERROR: the nearest ancestor's
  int alpha;               // 0 invisible, below 255 blended
  int hidden;
  int pointer_transparent;
  int opaque;              // paints its whole area
  int passthrough;         // its window object does not paint
  int state;               // UI_VIEW_HOVER, UI_VIEW_PRESSED
};

/// Placement of _ui_view_insert.
constexpr int UI_VIEW_AFTER = 1;

ui_view_t* _ui_view_create(size_t size, const ui_view_methods* methods);
void _ui_view_destroy(ui_view_t** view);
ui_view_t* _ui_view_insert(ui_view_t* parent, ui_view_t* view, int placement, ui_view_t* sibling);
void _ui_view_unlink(ui_view_t* view);
void _ui_view_set_host(ui_view_t* view, ui_winobj_t* host);
ui_winobj_t* _ui_view_root_host(ui_view_t* view);
void _ui_view_ensure_host(ui_view_t* view);
void _ui_view_set_position(ui_view_t* view, int x, int y);
void _ui_view_set_size(ui_view_t* view, int width, int height);
void _ui_view_set_rect(ui_view_t* view, ui_rect_t rect);
void _ui_view_show(ui_view_t* view, int hidden);
void _ui_view_set_pointer_transparent(ui_view_t* view, int on);
void _ui_view_set_host_passthrough(ui_view_t* view, int on);
void _ui_view_set_cursor(ui_view_t* view, const char* image);
void _ui_view_update_cursor(ui_view_t* view);
void _ui_view_invalidate(ui_view_t* view, const ui_rect_t* rect);
void _ui_view_invalidate_area(ui_view_t* view, const ui_rect_t* rect, int invalidate);
void _ui_view_redraw_region(ui_view_t* view, HRGN region, int invalidate);
void _ui_view_scroll(ui_view_t* view, const ui_rect_t* rect, int dx, int dy);
/// The part of region visible through the view and its ancestors, in the
/// coordinates of the window object that draws the view (returned in host);
/// null when nothing shows.
HRGN _ui_view_visible_rect(ui_view_t* view, HRGN region, ui_winobj_t** host);
int _ui_view_open_gc(ui_view_t* view, int flag, ui_gc_t* gc);
void _ui_view_translate(ui_view_t* to, ui_view_t* from, int* x, int* y);
ui_view_t* _ui_view_at_point(ui_view_t* view, int x, int y);
/// The component owning the view under a screen point (through the window
/// object there), when its dialog takes input or may override a block;
/// DB_HANDLE_ERROR otherwise.
DBHandle _ui_view_comp_at_screen_point(int x, int y);
ui_view_t* _ui_view_common_ancestor(ui_view_t* a, ui_view_t* b);
void _ui_view_walk(ui_view_t* view, void (*function)(ui_view_t*, void*, void*), void* a, void* b);
int _ui_view_event_state(ui_view_t* view, const ui_winobj_event_t* event);
int _ui_view_update_state(ui_view_t* view, int type);
ui_view_t* _ui_view_event_target(ui_winobj_event_t* event);
void _ui_view_host_event(ui_winobj_event_t* event);
void _ui_view_handle_event(ui_view_t* view, ui_winobj_event_t* event);
void _ui_view_dispatch_event(ui_view_t* view, ui_winobj_event_t* event);
void _ui_view_call_method(ui_view_t* view, ui_winobj_event_t* event);
void _ui_view_paint(ui_view_t* view, ui_gc_t* gc);
ui_view_t* _ui_view_get_focus();
void _ui_view_set_focus(ui_view_t* view);
ui_view_t* _ui_view_get_grab();
void _ui_view_set_grab(ui_view_t* view, int on);
void _ui_view_sync_host(ui_view_t* view);
void _ui_view_sync_hosts(ui_view_t* view, const ui_rect_t* old);
void _ui_view_update_host(ui_view_t* view, ui_view_t* changed, const ui_rect_t* old);
/// Installs the view tree's rows of the windowless row's table.
void _ui_view_tree_install();
