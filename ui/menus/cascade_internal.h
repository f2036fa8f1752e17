// Shared between the CascadeButton's files: its private attributes, the
// actions it delivers and the steps one file calls in another.
#pragma once

#include "uicomponents/comp_attrs.h"
#include "uikernel/attr_ids.h"
#include "uikernel/action_ids.h"
#include "uikernel/db.h"
#include "plat/window.h"
#include "uiplatform/keys.h"

struct ui_view_t;

namespace cascade {

// The class's private attributes (the class registers their names).
constexpr int kAnimated = UI_cascade_animated_Attr, kAllowReplay = UI_cascade_allow_replay_Attr,
              kGalleryGrab = UI_cascade_gallery_grab_Attr, kActivating = UI_cascade_activating_Attr,
              kButtonPressed = UI_cascade_button_pressed_Attr,
              kForceOpen = UI_cascade_force_open_Attr, kArrowSize = UI_cascade_arrow_size_Attr,
              kArrowPart = UI_cascade_arrow_part_Attr, kStatus = UI_cascade_status_Attr;

// The actions it delivers or listens to.
constexpr int kActSelect = UI_Select_Action, kActActivate = UI_Activate_Action,
              kActClose = UI_Close_Action, kActCollapse = UI_Collapse_Action,
              kActKey = UI_Key_Action, kActEnter = UI_Enter_Action, kActExit = UI_Exit_Action,
              kActDestroyNotify = UI_DestroyNotify_Action, kActCloseNotify = UI_CloseNotify_Action,
              kActMenuSensitivity = UI_MenuSensitivity_Action,
              kActDoubleClick = UI_LButtonDblClk_Action;

// Key ids.
constexpr int kKeyEscape = UI_KEY_ID_ESCAPE, kKeyLeft = UI_KEY_ID_LEFT, kKeyRight = UI_KEY_ID_RIGHT,
              kKeyUp = UI_KEY_ID_UP, kKeyDown = UI_KEY_ID_DOWN, kKeyTab = UI_KEY_ID_TAB,
              kKeyReturn = UI_KEY_ID_RETURN, kKeySpace = UI_KEY_ID_SPACE;

using comp::get;
using comp::has;
using comp::path;
using comp::put;

bool realized(DBHandle c);
bool in_menu(DBHandle c);
bool in_popup(DBHandle c);
bool split(DBHandle c);
/// The menu (_ChildMenuID), DB_HANDLE_ERROR without one.
DBHandle menu_of(DBHandle c);
/// The menu is managed and its parent is the cascade.
bool posted(DBHandle c, DBHandle menu);
/// The sensitivity that opens the menu, and the button's own.
int menu_sensitivity(DBHandle c);
int button_sensitivity(DBHandle c);
/// CascadeDirection with the automatic value resolved.
int direction(DBHandle c);
bool arrow_vertical(DBHandle c);
/// Whether the point (cascade coordinates) lies on the main part of a
/// split cascade: off the strip its arrow takes at the right or below.
bool in_main_part(DBHandle c, int x, int y);
/// Sets an attribute through the class's modify method.
int modify(DBHandle c, int attribute, intptr_t value);

// ---- Posting (cascade_post.cpp) ----------------------------------------------------------------

int menu_select(DBHandle c, int on, int* accepted, int x, int y, int extra, bool may_delay);
int post_menu(DBHandle c, DBHandle menu);
/// 1 closed or nothing to close, 0 vetoed.
int close(DBHandle c, bool with_notify);
int close_menu_path(DBHandle c, DBHandle menu);
int popup(DBHandle c);
int open(DBHandle c, bool select_first);
int activate_selection(DBHandle c, int arg);
int activate_main(DBHandle c);
int activate(DBHandle c);
/// Stops the hover timers that belong to the cascade.
void stop_timers(DBHandle c);
/// The close timer runs for this cascade.
bool close_pending(DBHandle c);
void stop_close_timer();
/// The cascade whose menu waits for the show delay, or none.
DBHandle post_pending();

// ---- Keys (cascade_keys.cpp) -------------------------------------------------------------------

/// A key on the cascade's own window; 1 when used.
int keypress(DBHandle c, int key);
/// The cascade's UI_key_press_Op.
int menu_keypress(DBHandle c, int key, int* first, int* second);
int mnemonic(DBHandle c, int key);

// ---- The platform part (uint_cascade.cpp) ------------------------------------------------------

int platform_create(DBHandle parent, DBHandle c, const char* name);
int platform_modify(DBHandle c, int attribute);
int platform_destroy(DBHandle c);
int platform_geometry(DBHandle c, int x, int y, int width, int height);
int platform_grab(DBHandle c, int take);
/// The natural size {width, height}.
void natural_size(DBHandle c, int* size);
/// Forgets the last press (no double click comes of it).
void forget_press();

// ---- The gallery grab (cascade_gallery.cpp) ----------------------------------------------------

/// The cascade takes the pointer for its menu through its window or its
/// view: a gallery's components get it while over them, and a queued
/// dismissing action inside closes the menu.
void gallery_grab(DBHandle c, HWND window, ui_view_t* view);
void gallery_release(DBHandle c);

}  // namespace cascade
