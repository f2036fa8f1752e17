// What the component classes share in the windowless display mode: a main
// view in the parent's nursery view, its geometry, visibility and cursor,
// and the view methods that only feed hover help.
#pragma once

#include "uikernel/db.h"
#include "uiplatform/view_tree.h"

namespace comp {

/// Whether components make views (the windowless display mode).
bool windowless();
/// The view that holds the component's views: its parent's nursery view,
/// or null when the parent has none.
ui_view_t* nursery_view(DBHandle c);
/// The component's main view (first entry of _ClassParts), or null.
ui_view_t* main_view(DBHandle c);
/// A view with the methods, owned by c and inserted last in its parent's
/// nursery view, recorded as all three parts; null when there is no nursery.
ui_view_t* create_main_view(DBHandle c, const ui_view_methods* methods);
/// The view's cursor: the Cursor image while Sensitive, none otherwise.
void update_view_cursor(DBHandle c, ui_view_t* v);
/// The component a view belongs to.
inline DBHandle owner_of(const ui_view_t* v) { return v->base.component; }

}  // namespace comp

/// Set-geometry op of one-view components: the old and new areas are
/// repainted, a Visible one is shown and its parents told; 0, or -1 without
/// a view.
int _ui_set_main_view_geometry(DBHandle c, int x, int y, int width, int height);
/// Unmanage op of one-view components: the main view is hidden; 0.
int _ui_hide_main_view(DBHandle c);
/// Destroy op: the active and the main view go, _ClassParts is cleared; 0.
int _ui_destroy_main_views(DBHandle c);
/// View methods that feed hover help: motion inside (code 3) and leaving
/// (code 2).
void _ui_view_enter_help(ui_view_t* v, ui_winobj_event_t* e);
void _ui_view_leave_help(ui_view_t* v, ui_winobj_event_t* e);
