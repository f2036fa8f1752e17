// Shared between the superclass's methods and its operations.
#pragma once

#include <vector>

#include "plat/gdi.h"

#include "uicomponents/superclass.h"
#include "uikernel/action_ids.h"

// Actions.
constexpr int kActKey = UI_Key_Action, kActDestroyNotify = UI_DestroyNotify_Action,
              kActTrail = UI_Trail_Action, kActTimer = UI_Timer_Action,
              kActApplication = UI_Application_Action;

/// The owner's entries in list order, and the list written back.
std::vector<ui_timer_trail_entry*> entries_of(DBHandle owner);
int store_entries(DBHandle owner, const std::vector<ui_timer_trail_entry*>& list);
/// The newest entry of the kind (and name, when given).
ui_timer_trail_entry* find_entry(DBHandle owner, int16_t kind, const char* name);
bool entry_listed(DBHandle owner, const ui_timer_trail_entry* entry, int id);
/// Takes the entry off the list and frees it.
void remove_entry(DBHandle owner, ui_timer_trail_entry* entry);
int next_timer_id();
/// The entry's callback, traced under word when callback tracing is on.
int run_traced(DBHandle component, const char* word, const ui_timer_trail_entry& entry);
/// The toolkit timer's callback: (owner, entry).
int superclass_timer_action(void* owner, void* entry);
int run_timer_entry(DBHandle owner, ui_timer_trail_entry* entry, bool called_by_timer);
/// Kills the entry's running timer and removes the entry.
void kill_timer_entry(DBHandle owner, ui_timer_trail_entry* entry);
/// Action callbacks: (owner, unused).
void superclass_application_action(void* owner, void* unused);
void superclass_trail_action(void* owner, void* unused);
void superclass_timer_action_cb(void* owner, void* unused);
/// Binds the function to the owner's action when nothing is bound to it.
void bind_once(DBHandle owner, int action, void (*function)(void*, void*));
/// The operations beyond the geometry, entries and class questions; an
/// unknown one is reported. 0 or -1.
int superclass_extra_operation(DBHandle component, int operation, ui_arg_cursor* args);
/// Register the operations that the tables of superclass_do_operation and
/// superclass_extra_operation list as public; 0 or -1.
int superclass_register_operations(DBHandle class_key);
int superclass_register_queries(DBHandle class_key);
/// Menu navigation (select, activate, key press, pointer motion, menu close
/// and mnemonic): a container with _MenuSelection moves its current item;
/// others give the plain answers.
int superclass_menu_select_item(DBHandle component, int operation, ui_arg_cursor* args);
int superclass_menu_activate_item(DBHandle component, int operation, ui_arg_cursor* args);
int superclass_menu_key_press(DBHandle component, int operation, ui_arg_cursor* args);
int superclass_menu_pointer_motion(DBHandle component, int operation, ui_arg_cursor* args);
int superclass_menu_close(DBHandle component, int operation, ui_arg_cursor* args);
int superclass_menu_find_mnemonic(DBHandle component, int operation, ui_arg_cursor* args);
/// The background under a child in the parent's colour (passed up while
/// the parent has none); the fill's result.
int superclass_draw_background(DBHandle parent, DBHandle child, const int* rect, void* excluded, const int* offset,
                               void* graphics);
int superclass_get_nursery(DBHandle component, DBHandle child, DBHandle* nursery);
/// The component painted into a new bitmap of its size; 0 or -1.
int superclass_sysdep_image(DBHandle component, HBITMAP* out);
/// The class-independent trail data of an action.
int superclass_write_trail_data(DBHandle component, int action);
int superclass_read_trail_data(DBHandle component, int action, const char16_t** cursor);
/// Moves or sizes a real window or a virtual child window.
BOOL superclass_place_window(HWND window, int x, int y, int width, int height, UINT flags);
/// The platform side of resize for a realized component: its main window
/// moves and sizes to _X, _Y, _Width, _Height; 0 or -1.
int superclass_platform_resize(DBHandle component);
/// The windowless display mode: the main view of a realized component
/// placed at _X, _Y, _Width, _Height (shown when Visible), moved to _X, _Y,
/// invalidated whole, or given the focus; nothing without one. Each 0.
bool superclass_windowless();
int superclass_view_geometry(DBHandle component);
int superclass_view_move(DBHandle component);
int superclass_view_refresh(DBHandle component);
int superclass_view_focus(DBHandle component);
