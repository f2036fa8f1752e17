// The view tree's calls as the windowless row reaches them (see
// uikernel/upcalls.h): no views and no window objects until the back end's
// view tree installs its rows.
//
//   X(result, name, (parameters), (arguments), UI_NEUTRAL(f) or UI_DEFAULT(f))
#pragma once

#include "uikernel/db.h"
#include "uikernel/upcalls.h"

struct ui_winobj;

/// The fields of a view that these operations read.
struct ui_view {
  ui_view* parent;     // null for the root of a tree
  int x, y;            // within the parent
  int width, height;
  ui_winobj* winobj;   // set on a root view
  DBHandle component;
};

/// The field of a window object that these operations read.
struct ui_winobj {
  ui_view* root;
};

#define UI_VIEW_UPCALL_LIST(X) \
  /* Adds the offset that takes coordinates of from into those of to \
     (null to: up to the root of from's tree). */ \
  X(int, translate, (ui_view* from, ui_view* to, int* x, int* y), (from, to, x, y), UI_NEUTRAL(view_no_translate)) \
  /* Maps points from one window object to another; null is the screen. */ \
  X(int, winobj_map_points, (ui_winobj* to, ui_winobj* from, int* x, int* y), (to, from, x, y), \
    UI_NEUTRAL(view_no_map)) \
  X(int, invalidate, (ui_view* view, int x, int y, int width, int height), (view, x, y, width, height), \
    UI_NEUTRAL(view_no_invalidate)) \
  X(void, unlink, (ui_view* view), (view), UI_NEUTRAL(view_no_unlink)) \
  /* Position code 1: the first child (sibling null). */ \
  X(void, insert, (ui_view* parent, ui_view* view, int position, ui_view* sibling), \
    (parent, view, position, sibling), UI_NEUTRAL(view_no_insert)) \
  X(ui_winobj*, winobj_at_point, (int x, int y), (x, y), UI_NEUTRAL(view_no_winobj)) \
  /* The deepest shown view under the point (the root's coordinates). */ \
  X(ui_view*, view_at_point, (ui_view* root, int x, int y), (root, x, y), UI_NEUTRAL(view_no_view)) \
  /* The pointer on the screen (the simulated one during playback). */ \
  X(int, get_cursor_pos, (int* x, int* y), (x, y), UI_NEUTRAL(view_no_cursor))

struct ui_view_upcalls {
  UI_VIEW_UPCALL_LIST(UI_UPCALL_SLOT)
};
UI_UPCALL_FUNCTIONS(ui_view_upcalls)
