// Shared view fillers of the windowless display mode: small functions that
// classes with one main view (and an active view) put in their platform
// records and view methods.
#pragma once

#include "uikernel/db.h"
#include "uiplatform/graphics.h"
#include "uiplatform/view_tree.h"

/// Attribute-modified op: Visible shows or hides the main view, Sensitive
/// and Cursor set its cursor, the colours repaint it; 0.
int _ui_view_modify_visible(DBHandle c, int attribute);
/// Focus ops: the active (parts field 1) or the main view (field 0) takes
/// the view focus; 0.
int _ui_focus_active_view(DBHandle c);
int _ui_focus_main_view(DBHandle c);
/// Paint handler: the clip region (else the bounds) filled with the
/// component's BackgroundColor; that colour when it is -1 or 255 (nothing
/// painted), else the fill's result.
int _ui_view_paint_background(ui_view_t* v, ui_gc_t* gc);
/// Pointer-enter handler: hover help's motion event, only while Sensitive.
void _ui_view_enter_help_sensitive(ui_view_t* v, ui_winobj_event_t* e);
/// Button-press handler: hover help's press event, only while Sensitive
/// and when the view is not the one holding the pointer grab.
void _ui_view_press_help(ui_view_t* v, ui_winobj_event_t* e);
