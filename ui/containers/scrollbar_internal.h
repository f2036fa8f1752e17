// Shared between the ScrollBar's files: its private attributes, its value
// model, its layout and interaction entry, and its native part by display
// mode. Main thread only.
#pragma once

#include <cstdint>

#include "container_common.h"
#include "uikernel/action_ids.h"
#include "uikernel/attr_ids.h"
#include "uikernel/db.h"
#include "uikernel/styles_upcalls.h"
#include "value_common.h"
#include "uiplatform/keys.h"

namespace sbar {

/// A key the database holds (0 is none).
inline bool alive(DBHandle c) { return c != 0 && db_key_is_valid(c) != 0; }

// The unset position.
constexpr int kUnset = 2147483647;
// Parts, as the interaction entry numbers them.
constexpr int kIncrease = 0, kDecrease = 1, kThumb = 2, kBar = 3;
// Key codes of the steps the bar's parts stand for (key id in bits 16-23).
constexpr int kKeyUp = UI_KEY_ID_UP << 16, kKeyDown = UI_KEY_ID_DOWN << 16,
              kKeyPageUp = UI_KEY_ID_PAGE_UP << 16, kKeyPageDown = UI_KEY_ID_PAGE_DOWN << 16;
// Style states of the bar's parts; 7 is the highlighted look a style may
// define for the whole bar while the pointer is over it.
constexpr int kNormal = UI_STATE_NORMAL, kHot = UI_STATE_HOT, kPressed = UI_STATE_PRESSED,
              kDisabled = UI_STATE_DISABLED, kHighlighted = UI_STATE_HOVER;
// Milliseconds between the steps of a held arrow or trough, after the first
// waited the double-click time.
constexpr int kRepeatInterval = 50;
// Actions the class fires and the codes of its timers.
constexpr int kArm = UI_Arm_Action, kDisarm = UI_Disarm_Action, kUpdate = UI_VALUE_UPDATE,
              kDelay = UI_Delay_Action, kMove = UI_Move_Action, kRButtonArm = UI_RButtonArm_Action,
              kDrag = UI_Drag_Action, kKey = UI_Key_Action, kEnter = UI_Enter_Action,
              kExit = UI_Exit_Action, kWheelEnd = 72;
// Bits of the repeat state.
constexpr int kFirstDelay = 1, kRepeating = 2;
// Slots of _StyleStates.
constexpr int kStateSlots = 5;

using ctnr::get, ctnr::put, ctnr::get_ptr, ctnr::path, ctnr::realized;
void put_ptr(DBHandle c, int attribute, void* value);
bool vertical(DBHandle c);

// ---- Values ---------------------------------------------------------------------------------

int clamp(DBHandle c, int value);
/// The interval index of value, at most limit when limit >= 0; the
/// snapped position into *snapped when given.
int value_to_index(DBHandle c, int value, int limit, int* snapped);
int index_to_value(DBHandle c, int index);
/// The largest index the position may take: Intervals - PageIntervals.
int page_limit(DBHandle c);
/// The position clamped and snapped to the page limit.
int snapped(DBHandle c, int value);
/// Stores Integer through the class's post-modify (and what it redraws).
void set_integer(DBHandle c, int value);

// ---- Layout -------------------------------------------------------------------------------------

/// The bar's parts: rectangles (x, y, width, height) in bar coordinates.
struct parts {
  int increase[4], decrease[4], thumb[4];
};
/// Lays out a bar of width by height; with store the layout attributes
/// are written.
void layout(DBHandle c, int width, int height, parts* out, bool store);
/// The thumb dragged to the pointer at (x, y) with the anchor inside it:
/// Integer moves by whole intervals, the thumb pixel by pixel. The new
/// Integer.
int drag_thumb(DBHandle c, int x, int y, int anchor);
/// The thumb moved after a value or sensitivity change (when _Redraw).
void relayout(DBHandle c);
int get_size(DBHandle c, int* size, const void* minimum_out);
int resize(DBHandle c);

// ---- Input --------------------------------------------------------------------------------------

/// The interaction entry: event code (an action id), key code, point in
/// bar coordinates, part. Non-zero when the part needs repainting.
int event(DBHandle c, int code, int key, int x, int y, int part);
int mousewheel(DBHandle c, int x, int y, int key, int notches);
/// The popup menu of a right press at (x, y) in bar coordinates.
void popup(DBHandle c, int x, int y);
/// Fires a pending Update at once and ends a wheel interaction.
int action_notify(DBHandle c);
/// Stops every timer of the bar.
void stop_timers(DBHandle c);
/// Restarts the repeat timer after an Update's callbacks.
int post_callback(DBHandle c, int action, int flag);
/// The style part of a part number (slot into *slot when given).
int style_part(DBHandle c, int part, int* slot);
/// Whether the style defines the hot look of a part.
bool defines_hot(DBHandle c, int part);

// ---- Drawing ------------------------------------------------------------------------------------

/// Draws part (0-3) into gc at its rectangle rect; flags bit 1 hot, bit 2
/// pressed (-1 none); with origin (the bar's corner in gc) the parent's
/// background goes first behind parts that do not cover it; record stores
/// the state drawn.
void draw_part(DBHandle c, void* gc, const int* rect, int part, int flags, const int* origin,
               bool record);
int draw_foreground(DBHandle c, void* gc, const void* area);
/// The state recorded for a slot, -1 when none.
int recorded_state(DBHandle c, int slot);

// ---- Native part --------------------------------------------------------------------------------

struct ops {
  int (*create)(DBHandle parent, DBHandle c, const char* name);
  int (*modified)(DBHandle c, int attribute);
  int (*destroy)(DBHandle c);
  /// The bar's rectangle and the parts' (null: left where it is).
  int (*set_geometry)(DBHandle c, const int* bar, const int* increase, const int* decrease,
                      const int* thumb);
  int (*focus_thumb)(DBHandle c);
  int (*press_at)(DBHandle c, int x, int y);
};
/// The native part of the display mode; null without one.
const ops* platform();
const ops* window_ops();
const ops* view_ops();

}  // namespace sbar
