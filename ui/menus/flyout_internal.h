// Shared between the FlyOutButton's files: its events, its parts and the
// steps one file calls in another.
#pragma once

#include "uikernel/action_ids.h"
#include "uikernel/db.h"

namespace fly {

// The events of the button's windows or views, by their action ids.
constexpr int kEvMove = UI_Move_Action, kEvPress = UI_LButtonArm_Action,
              kEvRelease = UI_LButtonDisarm_Action, kEvMiddle = UI_MButtonArm_Action,
              kEvKey = UI_Key_Action, kEvEnter = UI_Enter_Action, kEvExit = UI_Exit_Action;

/// The application's toolbar, DB_HANDLE_ERROR without one.
DBHandle toolbar_of(DBHandle b);
/// The toolbar copy shown in the popup.
DBHandle popup_copy(DBHandle b);
bool popup_open(DBHandle b);
int arrow_width(DBHandle b);
int arrow_part(DBHandle b);
/// The frame part of the popup, by the toolbar's orientation.
int popup_part(DBHandle b);
/// The popup frame's margins (left, top, right, bottom) when Decorated.
void popup_margins(DBHandle b, int* m);
/// The toolbar's and the arrow's rectangles in the button, and the popup's
/// on the screen (each may be null); -1 for a negative size.
int place(DBHandle b, int width, int height, int* toolbar_rect, int* arrow_rect, int* popup_rect);
/// Opens (1), closes (0) or toggles (-1) the popup.
int popup(DBHandle b, int open, bool animate);
void handle_event(DBHandle b, int event, int x, int y, int extra);

// ---- Platform part (uint_flyout.cpp) ---------------------------------------------------------

int fly_create(DBHandle b);
int fly_modify(DBHandle b, int attribute);
int fly_destroy(DBHandle b);
/// The outer window or view to the rectangle, the arrow to its part.
int fly_geometry(DBHandle b, int x, int y, int width, int height, const int* arrow);
int fly_show_popup(DBHandle b, bool animate, const int* rect);
int fly_hide_popup(DBHandle b);
/// The popup takes (1) or gives back (0) the pointer and the keyboard.
int fly_grab(DBHandle b, int take);
/// The popup frame behind the copy's items, lined up with the popup's own.
int draw_popup_frame_behind(DBHandle b, const int* rect, void* excluded, const int* origin, void* gc);
/// The popup window (with windows) or view (windowless) that hosts the copy.
void* popup_host(DBHandle b);

}  // namespace fly
