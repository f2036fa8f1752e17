// Shared between the PushButton's class, its look and its Windows part.
#pragma once

#include "comp_common.h"
#include "uikernel/action_ids.h"
#include "uikernel/db.h"
#include "uikernel/styles_upcalls.h"
#include "uiplatform/keys.h"

namespace pb {

// Actions.
constexpr int kArm = UI_Arm_Action, kDisarm = UI_Disarm_Action, kSelect = UI_Select_Action,
              kActivate = UI_Activate_Action, kMove = UI_Move_Action,
              kLButtonArm = UI_LButtonArm_Action, kLButtonActivate = UI_LButtonActivate_Action,
              kLButtonDblClk = UI_LButtonDblClk_Action, kRButtonArm = UI_RButtonArm_Action,
              kFocusIn = UI_FocusIn_Action, kFocusOut = UI_FocusOut_Action, kKey = UI_Key_Action,
              kEnter = UI_Enter_Action, kExit = UI_Exit_Action;
constexpr int kKeyTab = UI_KEY_ID_TAB, kKeyReturn = UI_KEY_ID_RETURN, kKeyLeft = UI_KEY_ID_LEFT,
              kKeyRight = UI_KEY_ID_RIGHT, kKeyUp = UI_KEY_ID_UP, kKeyDown = UI_KEY_ID_DOWN;
// Style states.
constexpr int kNormal = UI_STATE_NORMAL, kHot = UI_STATE_HOT, kPressed = UI_STATE_PRESSED,
              kFocused = UI_STATE_FOCUSED, kDisabled = UI_STATE_DISABLED, kSelected = UI_STATE_SELECTED,
              kHover = UI_STATE_HOVER, kActivated = UI_STATE_ACTIVATED;

using comp::get;
using comp::has;
using comp::path;
using comp::put;

}  // namespace pb

/// The five values of a look: highlight, sensitive, in-callback, focus
/// flags (2: the button has the keyboard focus), hover bits (1 inside, 2
/// pressed).
struct pushbtn_look {
  int highlight, sensitive, in_callback, focus, hover;
};

// The class (pushbutton.cpp).
/// Turns an input action into the kernel's actions; 1 when the button must
/// be redrawn, 0 when not (for Arm: the press is abandoned).
int pushbtn_action(DBHandle c, int action, int a, int b, int x, int y);
bool pushbtn_is_default(DBHandle c);
bool pushbtn_in_menu(DBHandle c);

// The look (pushbutton_look.cpp).
int pushbtn_style_part(DBHandle c);
/// Fills the caption for the look; the caption flags.
int pushbtn_describe(DBHandle c, const pushbtn_look& look, ui_caption_t* cap);
/// Whether the style defines the button's part in the state.
bool pushbtn_part_defined(DBHandle c, int state);
/// Draws the button into gc (its window's context), animating from the
/// remembered look.
int pushbtn_draw(DBHandle c, void* window, void* gc, int focus, int hover);
int pushbtn_draw_foreground(DBHandle c, void* gc, const void* area);
int pushbtn_get_size(DBHandle c, int* size, const void* minimum);
int pushbtn_update_size(DBHandle c, int force);
/// Measures an image or a text as the button lays them out.
int pushbtn_measure(DBHandle c, const char* image, const char16_t* text, int* size);

// The Windows part (uint_pushbutton.cpp).
struct pushbtn_ops {
  int (*create)(DBHandle parent, DBHandle c, const char* name);
  int (*modified)(DBHandle c, int attribute);
  int (*destroy)(DBHandle c);
  int (*pre_callback)(DBHandle c);
  int (*post_callback)(DBHandle c);
  int (*set_geometry)(DBHandle c, int x, int y, int width, int height);
};
const pushbtn_ops* pushbtn_platform();
/// The menu-choice feedback: the parent's _Rectangle and the sound.
void pushbtn_menu_feedback(DBHandle c);
