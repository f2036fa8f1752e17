// The Dialog's steps after an attribute is stored, its focus, raise and
// select rules, its pre-callback, accelerators and trail readers.
#include <cstdint>

#include "comp_common.h"
#include "dialog_internal.h"
#include "uicomponents/dialog_stacking.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"
#include "uikernel/device_hash.h"
#include "uikernel/main_thread.h"
#include "uikernel/menus.h"
#include "uikernel/operations.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uiplatform/env_helpers.h"
#include "uiplatform/focus.h"
#include "uiplatform/services.h"
#include "uiresources/grid.h"
#include "uiresources/key_table.h"
#include "uiresources/trail.h"

namespace {

using comp::get;
using comp::has;
using comp::put;

constexpr int kMapped = 43, kDefaultButton = 234, kAutoRaise = 274, kAlwaysOnTop = 476, kFocused = 564,
              kDelayedSelect = 565, kIssuedSelect = 566, kRegisteredSelect = 567, kStyleAware = 76, kStyle = 519,
              kStyleID = 520, kFrameStyleID = 583, kBackgroundColor = 211, kStylePart = 537, kSystemFrame = 179,
              kContainer = 746, kDockedParent = 587, kClassParts = 747, kLayout = 752, kFocusItem = 295,
              kUserResize = 184;
constexpr int kActSelect = 3, kActClose = 5, kActResize = 6, kActMove = 12, kActMinimize = 25, kActRestore = 26,
              kActFocusIn = 31, kActFocusOut = 32, kActDefaultButton = 57, kActGainFocus = 85, kActLoseFocus = 86;
constexpr int kCascadeButtonClass = 2, kPushButtonClass = 20, kStdButtonClass = 29;
constexpr int kOpRaise = 2009, kOpRedrawComponent = 2142;
constexpr int kBlocked = 2;

bool valid(DBHandle c) { return c != DB_HANDLE_ERROR && c != 0 && db_key_is_valid(c) != 0; }
bool realized(DBHandle d) { return _ui_krn_is_realized(d) == 1; }
bool managed(DBHandle d) { return _ui_krn_is_managed(d) == 1; }
DBHandle handle(DBHandle c, int id) { return static_cast<DBHandle>(get(c, id, static_cast<int>(DB_HANDLE_ERROR))); }

// The frame's window: the second entry of the parts record.
HWND frame_window(DBHandle d) {
  if (!has(d, kClassParts)) return nullptr;
  const auto* parts = static_cast<HWND const*>(_ui_attr_retrieve_ptr(d, kClassParts));
  return parts != nullptr ? parts[1] : nullptr;
}

void redraw_frame(DBHandle d, int flags) {
  if (HWND w = frame_window(d); w != nullptr) _ui_window_redraw(w, flags);
}

void select_cb(void* data, void*) {
  const auto d = static_cast<DBHandle>(reinterpret_cast<intptr_t>(data));
  if (!valid(d)) return;
  put(d, kRegisteredSelect, 0);
  put(d, kIssuedSelect, 1);
  _ui_krn_call_action(d, kActSelect);
}

void* as_data(DBHandle d) { return reinterpret_cast<void*>(static_cast<intptr_t>(d)); }

void cancel_select(DBHandle d) {
  if (get(d, kRegisteredSelect) == 0) return;
  main_thread_remove_callback(select_cb, as_data(d), nullptr);
  put(d, kRegisteredSelect, 0);
}

// Gaining or losing the window focus: the stacking list follows, the
// internal focus actions run, and a select is issued or cancelled.
int focus_changed(DBHandle d) {
  const bool focused = get(d, kFocused) != 0;
  if (get(d, kSystemFrame, 1) == 0) redraw_frame(d, 0);
  if (focused && managed(d) && get(d, kAutoRaise, 1) != 0 && _ui_dlg_can_get_user_input(d) != kBlocked) {
    _ui_stack_raise(d, 1, 0, nullptr);
  }
  const int internal = focused ? kActGainFocus : kActLoseFocus;
  if (_ui_krn_action_is_set(d, internal) == 1) _ui_krn_call_action(d, internal);
  if (!valid(d)) return 0;
  if (focused) {
    if (get(d, kDelayedSelect) == 0) {
      put(d, kIssuedSelect, 1);
      _ui_krn_queue_action(d, kActSelect);
    } else {
      put(d, kIssuedSelect, 0);
    }
  } else {
    cancel_select(d);
    put(d, kDelayedSelect, 0);
    put(d, kIssuedSelect, 1);
  }
  return 0;
}

}  // namespace

void dialog_register_select(DBHandle d) {
  if (get(d, kRegisteredSelect) != 0 || get(d, kDelayedSelect) == 0 || get(d, kIssuedSelect) != 0) return;
  if (main_thread_add_callback(select_cb, as_data(d), nullptr) == 1) put(d, kRegisteredSelect, 1);
}

void dialog_cancel_select(DBHandle d) { cancel_select(d); }

int dialog_post_modify(DBHandle d, int id) {
  switch (id) {
    case kMapped:
      if (get(d, kMapped) != 0) {
        _ui_focus_set(d);
      } else if (_ui_focus_get_device() == d) {
        _ui_focus_clear();
      }
      return 0;
    case kStyleAware:
    case kStyle:
      if (get(d, kFrameStyleID) != 1) put(d, kFrameStyleID, get(d, kStyleID));
      redraw_frame(d, 1);
      return 0;
    case kBackgroundColor:
    case kStylePart: redraw_frame(d, 1); return 0;
    case kDefaultButton: {
      const char* name = comp::text(d, kDefaultButton);
      if (name == nullptr || *name == 0) return 0;
      const DBHandle button = _ui_krn_find_in_device(d, name);
      const int klass = valid(button) ? _ui_krn_get_class_id(button) : -1;
      if (klass == kCascadeButtonClass || klass == kPushButtonClass || klass == kStdButtonClass) {
        _ui_krn_do_operation(button, kOpRedrawComponent);
      }
      return 0;
    }
    case kAlwaysOnTop:
      if (realized(d) && get(d, kAlwaysOnTop) != 0) _ui_krn_do_operation(d, kOpRaise);
      return 0;
    case kFocused: return focus_changed(d);
    default: return 0;
  }
}

int dialog_pre_callback(DBHandle d, int action) {
  switch (action) {
    case kActFocusIn:
      if (get(d, kContainer) != 0 || valid(handle(d, kDockedParent))) _ui_krn_do_operation(d, kOpRaise);
      return 0;
    case kActFocusOut:
      if (const dialog_ops* ops = dialog_platform(); ops != nullptr && realized(d) && ops->modify != nullptr) {
        ops->modify(d, kFocusItem);
      }
      return 0;
    case kActDefaultButton: return _ui_krn_press_default_button(d) == -1 ? -1 : 0;
    default: return 0;
  }
}

int dialog_accelerator(DBHandle d, DBHandle target, int key) {
  auto* grid = static_cast<ui_grid_t*>(_ui_attr_retrieve_ptr(d, kLayout));
  if (grid == nullptr || (target != DB_HANDLE_ERROR && _ui_grid_has_component(grid, target) != 1)) return -1;
  int result = -1;
  DBHandle first = DB_HANDLE_ERROR;
  for (DBHandle at = target;;) {
    const DBHandle next = _ui_grid_neighbour(grid, at, key);
    if (!valid(next) || next == first) return result;
    if (first == DB_HANDLE_ERROR) first = next;
    result = _ui_krn_call_accelerator(next, DB_HANDLE_ERROR, key);
    if (result == 0) return 0;
    at = next;
  }
}

int dialog_close_accelerator(DBHandle d, int /*key*/) {
  const int input = _ui_dlg_can_get_user_input(d);
  if (input == 0 || (input != kBlocked && _ui_dlg_modal_override(d) != 0)) {
    _ui_krn_do_action(d, kActClose);
  } else {
    _ui_do_beep(1);
  }
  return 0;
}

int dialog_read_trail(DBHandle d, int action, const WCHAR** cursor, ui_trail_reader super) {
  int result = 0;
  switch (action) {
    case kActResize:
    case kActMove:
      result = action == kActResize ? _ui_trl_get_resize(d, action, cursor)
                                    : _ui_trail_read_window_position(d, action, cursor);
      if (result == 0) put(d, kUserResize, 1);
      return result;
    case kActMinimize: return _ui_trail_read_minimize(d, action, cursor);
    case kActRestore: return _ui_trail_read_restore(d, action, cursor);
    case kActFocusIn: return 0;
    default: return super != nullptr ? super(d, action, cursor) : 0;
  }
}
