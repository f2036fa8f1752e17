// The kernel's menu functions and its default-button and popup-menu inputs.
//
// Menus are components shown out of the component tree: a menu pane is a
// resource of the device that names it, and the components that own menus
// refer to them by name. The back end keeps the stack of open menus
// (tools_upcalls.h); menus close and open through their classes'
// do_operation (menu_close 2025, menu_popup 2024, 2183 to show a child).
//
// The middle button and the Enter key press the dialog's default button
// unless the component under them uses them; the right button pops up the
// component's popup menu. Two switches turn the mouse buttons' meanings off
// (the context-help pick step does). Failures are reported through
// _ui_msg_error and never fail the caller. Main thread only.
#pragma once

#include "uikernel/db.h"

// ---- Menus ----------------------------------------------------------------------------

/// The menu pane of that name in the component's device, or DB_HANDLE_ERROR.
DBHandle _ui_krn_find_menu(DBHandle component, const char* name);
/// The popup menu pane the component shows: its own or its nearest
/// ancestor's (through menu parents) unless InheritPopupMenu 0 stops it.
DBHandle _ui_krn_get_popup_menu(DBHandle component);
/// Closes the open menus down to the component's top; 0, or the result of
/// a menu bar's Close action.
int _ui_krn_dismiss_active_menus(DBHandle component);
/// Closes every open menu that does not belong to a, then opens b from a
/// (b may be DB_HANDLE_ERROR); 0.
int _ui_krn_dismiss_menus_above(DBHandle a, DBHandle b);
/// Opens the chain of menus that leads to the component; the last show
/// operation's result, 0 when none ran.
int _ui_krn_display_menu_path(DBHandle component);
/// The menu parent: the database parent, or _Parent of a component that is
/// not its own database parent.
DBHandle _ui_krn_menu_parent(DBHandle component);

using ui_krn_menu_fn = int (*)(DBHandle component, void* argument);
/// Applies function to every component of the menu, children first,
/// skipping sub-components; 0 or -1.
int _ui_krn_ascend_menu(DBHandle menu, ui_krn_menu_fn function, void* argument);
/// Applies function top-down to the component's tree, skipping
/// sub-components; 0 or -1.
int enum_cascade_menus(DBHandle component, ui_krn_menu_fn function);
/// A tree walk function: realizes the menu behind a CascadeButton; 1.
int initialize_cascade_menus(DBHandle component, void* argument);

/// The component's children and menus; the number listed (0 with no list).
/// Free the list with _ui_krn_free_list.
int _ui_krn_build_child_list(DBHandle component, DBHandle** list);
int _ui_krn_build_complete_child_list(DBHandle component, int include_sub_components, DBHandle** list);
void _ui_krn_free_list(DBHandle** list);
/// GalleryEventHandling of the bottom open menu; -1 when none is open.
int _ui_krn_gallery_event_handling();

// ---- Default button and popup menus -----------------------------------------------------

/// A middle-button release over the component; the press's result or 0.
int _ui_krn_process_button2(DBHandle component);
/// A right-button press over the component with an optional menu; 0 or -1.
int _ui_krn_process_button3(DBHandle component, DBHandle menu);
/// Pops up menu (or the component's popup menu) for the component; 0 or
/// -1. out (optional) receives the menu popped up, DB_HANDLE_ERROR for none.
int _ui_krn_popup_menu(DBHandle component, DBHandle menu, DBHandle* out);
int _ui_krn_check_action_target(DBHandle component, DBHandle* out);
/// The Enter key in the component; the press's result, 0 or -1.
int _ui_krn_process_CR(DBHandle component);
/// The button Enter presses in the component's default parent dialog (its
/// DefaultButton), DB_HANDLE_ERROR for none; one that cannot take input now
/// is still answered, with a note.
DBHandle _ui_krn_find_default_button(DBHandle component);
/// Closes every open menu and delivers DefaultButton to the component's
/// device (queued in the dispatch mode, else called at once); 1, or -1.
int _ui_krn_press_default_button(DBHandle component);

int _ui_krn_get_button2_default();
void _ui_krn_set_button2_default(int on);
int _ui_krn_get_button3_popup();
void _ui_krn_set_button3_popup(int on);
/// Sets the pending popup-menu name (not copied); returns the previous.
const char* _ui_krn_set_popup_menu_name(const char* name);
