// How a child's size, place and state reach its container's class, the size
// query with width and height groups, and the size setters every class
// uses. The parent is the relations' parent (_Parent where set). Failures
// are reported through _ui_msg_error naming the entry (UI-INTERNAL). Main
// thread only.
#pragma once

#include "uikernel/classes.h"
#include "uikernel/db.h"

/// The container's child_resized after the child step (a visible child of a
/// plain class is marked not resized); 0 or -1.
int _ui_krn_child_resized(DBHandle container, DBHandle child);
int _ui_krn_child_changed(DBHandle child);
int _ui_krn_child_min_resized(DBHandle child);
/// A child's sensitivity changed: its logical parent's child_enable_changed
/// method answers; 0 without a live parent or the method.
int _ui_krn_notify_sensitivity(DBHandle child);
int _ui_krn_child_reposition(DBHandle child, const int* position);
int _ui_krn_child_resize(DBHandle child, const int* size);
/// 1 allows the size (also without the method).
int _ui_krn_allow_resize(DBHandle component, const int* size);
/// size and preferred are (width, height); a size group raises a smaller
/// size to the group's recorded one. 0 or -1.
int _ui_krn_get_size(DBHandle component, int* size, int* preferred);
int _ui_krn_size_with_groups(DBHandle component, ui_instance_methods* methods, int* size, int* preferred);
/// -1 at once for a missing area or one without width or height.
int _ui_krn_draw_foreground(DBHandle component, void* graphics, const int* area);
int _ui_krn_dock_notify(DBHandle component, int docked, int stage);
int _ui_krn_dock_notify_tree(DBHandle root, int docked, int stage);
/// Tells the overlapping ancestors, nearest first, until one answers
/// non-zero (that answer); a chain that comes back to a component it
/// passed ends there. 0 otherwise.
int _ui_krn_child_notify(DBHandle component, void* argument);
/// 1 when the parent lets its children place themselves.
int _ui_krn_can_set_size_pos(DBHandle component);
int _ui_krn_in_parent_grid(DBHandle component);
/// Current size; the first size also becomes the initial and, where unset,
/// the minimum size. 0, or -1 when a write or read failed.
int _ui_set_component_size(DBHandle component, int width, int height);
/// Sets each minimum that is 0 or more; 0.
int _ui_set_min_size(DBHandle component, int width, int height);
