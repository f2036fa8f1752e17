// The windowless row of the window layer's operations: in the windowless
// display mode a component is a view, a rectangle in a tree of views that a
// window object hosts. These five operations answer for views what the
// Windows row answers for windows. The view layer itself belongs to the
// platform back end; its calls are reached through the table below, which
// starts empty (no views, no window objects) until the back end installs it.
#pragma once

#include "uikernel/db.h"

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

struct ui_view_layer {
  /// Adds the offset that takes coordinates of from into those of to (null
  /// to: up to the root of from's tree).
  int (*translate)(ui_view* from, ui_view* to, int* x, int* y);
  /// Maps points from one window object to another; null is the screen.
  int (*winobj_map_points)(ui_winobj* to, ui_winobj* from, int* x, int* y);
  int (*invalidate)(ui_view* view, int x, int y, int width, int height);
  void (*unlink)(ui_view* view);
  /// Position code 1: the first child (sibling null).
  void (*insert)(ui_view* parent, ui_view* view, int position, ui_view* sibling);
  ui_winobj* (*winobj_at_point)(int x, int y);
  /// The deepest shown view under the point (the root's coordinates).
  ui_view* (*view_at_point)(ui_view* root, int x, int y);
  /// The pointer on the screen (the simulated one during playback).
  int (*get_cursor_pos)(int* x, int* y);
};
/// Installs the view layer (null entries: no views); the previous table.
ui_view_layer ui_view_layer_install(const ui_view_layer& table);

int _ui_view_get_screen_pos(DBHandle component, int* x, int* y);
int _ui_view_map_point(ui_view* from, ui_view* to, int* x, int* y);
int _ui_view_redraw(ui_view* view, const int* rect, int flags);
int _ui_view_pointer_component(DBHandle* component);
int _ui_view_reparent(ui_view* view, ui_view* parent);
