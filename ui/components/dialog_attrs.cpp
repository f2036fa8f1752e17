// The Dialog's steps after an attribute is stored, its focus, raise and
// select rules, its pre-callback, accelerators and trail readers.
#include <algorithm>
#include <cstdint>

#include "comp_common.h"
#include "dialog_internal.h"
#include "uicomponents/dialog_stacking.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attr_steps.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/attrcore.h"
#include "uikernel/db.h"
#include "uikernel/device_hash.h"
#include "uikernel/geometry.h"
#include "uikernel/main_thread.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/focus.h"
#include "uiplatform/graphics.h"
#include "uiplatform/redraw.h"
#include "uiplatform/services.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/grid.h"
#include "uiresources/key_table.h"
#include "uicomponents/uint_dialog.h"
#include "uiresources/trail.h"

namespace {

using comp::get;
using comp::has;
using comp::put;

using comp::kActFocusIn, comp::kActFocusOut;
using dlg::kDelayedSelect, dlg::kDockedParent, dlg::kFocused, dlg::kFrameStyleID,
    dlg::kIssuedSelect, dlg::kRegisteredSelect;
using dlg::kActionClose, dlg::kActionDefaultButton, dlg::kActionMinimize, dlg::kActionMove,
    dlg::kActionResize, dlg::kActionRestore, dlg::kActionSelect;
constexpr int kActGainFocus = UI_DialogFocusGained_Action, kActLoseFocus = UI_DialogFocusLost_Action;
constexpr int kBlocked = 2;

using comp::managed;
using comp::realized;
using comp::valid;
using dlg::handle;

// The frame's window: the second entry of the parts record.
HWND frame_window(DBHandle d) {
  if (!has(d, UI_class_parts_Attr)) return nullptr;
  const auto* parts = static_cast<HWND const*>(_ui_attr_retrieve_ptr(d, UI_class_parts_Attr));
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
  _ui_krn_call_action(d, kActionSelect);
}

using dlg::as_data;

void cancel_select(DBHandle d) {
  if (get(d, kRegisteredSelect) == 0) return;
  main_thread_remove_callback(select_cb, as_data(d), nullptr);
  put(d, kRegisteredSelect, 0);
}

// Gaining or losing the window focus: the stacking list follows, the
// internal focus actions run, and a select is issued or cancelled.
int focus_changed(DBHandle d) {
  const bool focused = get(d, kFocused) != 0;
  if (get(d, UI_system_frame_Attr, 1) == 0) redraw_frame(d, 0);
  if (focused && managed(d) && get(d, UI_auto_raise_Attr, 1) != 0 &&
      _ui_dlg_can_get_user_input(d) != kBlocked) {
    _ui_stack_raise(d, 1, 0, nullptr);
  }
  if (focused) _ui_dlg_restack_native(d);
  const int internal = focused ? kActGainFocus : kActLoseFocus;
  if (_ui_krn_action_is_set(d, internal) == 1) _ui_krn_call_action(d, internal);
  if (!valid(d)) return 0;
  if (focused) {
    if (get(d, kDelayedSelect) == 0) {
      put(d, kIssuedSelect, 1);
      _ui_krn_queue_action(d, kActionSelect);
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

namespace {

constexpr int kActDocked = UI_Docked_Action, kActUndocked = UI_Undocked_Action;

// Docked, a dialog shows no title bar of its own; it tells its tree, its
// program, and shows itself again as a free dialog or redraws its frame.
int docking_changed(DBHandle d) {
  const bool docked = valid(handle(d, kDockedParent));
  if (get(d, UI_system_title_bar_Attr, 1) == 0) {
    const DBHandle bar = db_subkey_by_name(d, ".DialogSystemTitleBar");
    if (valid(bar)) _ui_krn_class_modify(bar, UI_visible_Attr, docked ? 0 : 1, 0);
  }
  const int result = _ui_krn_dock_notify_tree(d, docked ? 1 : 0, 0);
  const int action = docked ? kActDocked : kActUndocked;
  if (_ui_krn_action_is_set(d, action) == 1) _ui_krn_call_action(d, action);
  if (!valid(d)) return result;
  if (managed(d) && get(d, UI_mapped_Attr, 1) != 0) {
    if (!docked) {
      int changed = 0;
      display_dialog(d, &changed);
    } else {
      redraw_frame(d, 1);
    }
  }
  return result;
}

}  // namespace

namespace {

using dialog_after_step = int (*)(DBHandle d, int id);

int dialog_after_mapped(DBHandle d, int /*id*/) {
  if (get(d, UI_mapped_Attr) != 0) {
    _ui_focus_set(d);
  } else if (_ui_focus_get_device() == d) {
    _ui_focus_clear();
  }
  return 0;
}

int dialog_after_style_aware(DBHandle d, int /*id*/) {
  if (get(d, kFrameStyleID) != 1) put(d, kFrameStyleID, get(d, UI_style_id_Attr));
  redraw_frame(d, 1);
  return 0;
}

int dialog_after_background_color(DBHandle d, int /*id*/) {
  redraw_frame(d, 1);
  return 0;
}

int dialog_after_default_button(DBHandle d, int /*id*/) {
  const char* name = comp::text(d, UI_default_button_Attr);
  if (name == nullptr || *name == 0) return 0;
  const DBHandle button = _ui_krn_find_in_device(d, name);
  const int klass = valid(button) ? _ui_krn_get_class_id(button) : -1;
  if (klass == UI_CascadeButton_Class || klass == UI_PushButton_Class ||
      klass == UI_StdButton_Class) {
    _ui_krn_do_operation(button, UI_redraw_component_Op);
  }
  return 0;
}

int dialog_after_always_on_top(DBHandle d, int /*id*/) {
  if (realized(d) && get(d, UI_always_on_top_Attr) != 0)
    _ui_krn_do_operation(d, UI_raise_dialog_Op);
  return 0;
}

int dialog_after_focused(DBHandle d, int /*id*/) {
  dialog_setup_system_function(d, 1, 0);  // the title bar's unfocused look
  return focus_changed(d);
}

int dialog_after_maximized(DBHandle d, int /*id*/) {
  dialog_titlebar_maximized(d);
  return 0;
}

int dialog_after_system_function(DBHandle d, int /*id*/) {
  dialog_update_system_functions(d);
  return 0;
}

int dialog_after_docked_parent(DBHandle d, int /*id*/) { return docking_changed(d); }

// clang-format off
#define UI_DIALOG_AFTER_MODIFY(X) \
  X(UI_mapped_Attr, dialog_after_mapped) \
  X(UI_style_aware_Attr, dialog_after_style_aware) \
  X(UI_comp_style_Attr, dialog_after_style_aware) \
  X(UI_background_color_Attr, dialog_after_background_color) \
  X(UI_style_part_Attr, dialog_after_background_color) \
  X(UI_default_button_Attr, dialog_after_default_button) \
  X(UI_always_on_top_Attr, dialog_after_always_on_top) \
  X(kFocused, dialog_after_focused) \
  X(UI_maximized_Attr, dialog_after_maximized) \
  X(UI_system_function_Attr, dialog_after_system_function) \
  X(kDockedParent, dialog_after_docked_parent)
// clang-format on
UI_ATTR_STEPS_DEFINE(kDialogAfterModify, dialog_after_step, UI_DIALOG_AFTER_MODIFY);

}  // namespace

int dialog_post_modify(DBHandle d, int id) {
  const dialog_after_step step = _ui_attr_step_of(kDialogAfterModify, id);
  return step != nullptr ? step(d, id) : 0;
}

int dialog_pre_callback(DBHandle d, int action) {
  switch (action) {
    case kActFocusIn:
      if (get(d, UI_container_Attr) != 0 || valid(handle(d, kDockedParent)))
        _ui_krn_do_operation(d, UI_raise_dialog_Op);
      return 0;
    case kActFocusOut:
      if (const dialog_ops* ops = dialog_platform(); ops != nullptr && realized(d) && ops->modify != nullptr) {
        ops->modify(d, UI_focus_item_Attr);
      }
      return 0;
    case kActionDefaultButton: return _ui_krn_press_default_button(d) == -1 ? -1 : 0;
    default: return 0;
  }
}

int dialog_accelerator(DBHandle d, DBHandle target, int key) {
  auto* grid = static_cast<ui_grid_t*>(_ui_attr_retrieve_ptr(d, UI_layout_Attr));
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
    _ui_krn_do_action(d, kActionClose);
  } else {
    _ui_do_beep(1);
  }
  return 0;
}

int dialog_read_trail(DBHandle d, int action, const WCHAR** cursor, ui_trail_reader super) {
  int result = 0;
  switch (action) {
    case kActionResize:
    case kActionMove:
      result = action == kActionResize ? _ui_trl_get_resize(d, action, cursor)
                                    : _ui_trail_read_window_position(d, action, cursor);
      if (result == 0) put(d, UI_user_resize_Attr, 1);
      return result;
    case kActionMinimize: return _ui_trail_read_minimize(d, action, cursor);
    case kActionRestore: return _ui_trail_read_restore(d, action, cursor);
    case kActFocusIn: return 0;
    default: return super != nullptr ? super(d, action, cursor) : 0;
  }
}

// ---- The frame's sizing zones ------------------------------------------------------------------

namespace {

constexpr int kBorder = 20;  // unscaled pixels

}  // namespace

int _ui_dialog_hit_test(DBHandle d, int x, int y, const char** cursor) {
  int zone = 0;
  const int width = get(d, UI_width_Attr), height = get(d, UI_height_Attr);
  const bool reading_test = _ui_trail_in_test_run() != 0;
  if (x >= 0 && y >= 0 && get(d, UI_system_frame_Attr, 1) == 0 && get(d, UI_container_Attr) == 0 &&
      !valid(handle(d, kDockedParent)) && x < width && y < height &&
      get(d, UI_decorated_Attr, 1) != 0 && get(d, UI_resizeable_Attr, 1) != 0 &&
      get(d, UI_maximized_Attr) == 0 &&
      (reading_test || _ui_dlg_can_get_user_input(d) != kBlocked)) {
    const int ux = _ui_unscale(x), uy = _ui_unscale(y), uw = _ui_unscale(width), uh = _ui_unscale(height);
    const int column = ux < kBorder ? 1 : ux >= uw - kBorder ? 3 : 2;
    const int row = uy < kBorder ? 0 : uy < uh - kBorder ? 3 : 6;
    zone = column + row;
    if (zone == 5) zone = 0;
    if (get(d, UI_fixed_width_Attr) != 0) {
      static const int fixed[] = {0, 2, 2, 2, 0, 0, 0, 8, 8, 8};
      zone = fixed[zone];
    }
    if (get(d, UI_fixed_height_Attr) != 0) {
      static const int fixed[] = {0, 4, 0, 6, 4, 5, 6, 4, 0, 6};
      zone = fixed[zone];
    }
  }
  if (cursor != nullptr) {
    static const char* const images[] = {nullptr,
                                         "UI NWSE size cursor image",
                                         "UI vert size cursor image",
                                         "UI NESW size cursor image",
                                         "UI horz size cursor image",
                                         nullptr,
                                         "UI horz size cursor image",
                                         "UI NESW size cursor image",
                                         "UI vert size cursor image",
                                         "UI NWSE size cursor image"};
    *cursor = images[zone] != nullptr ? images[zone] : comp::text(d, UI_cursor_Attr);
  }
  return zone;
}

// ---- Changes of the window's place and size --------------------------------------------------

namespace {

using comp::kUnset;
using dlg::kBandingLoop, dlg::kBandingMove, dlg::kBandingResize;
using dlg::kHaveChildResized, dlg::kInsideHorz, dlg::kInsideVert, dlg::kProgResize;

// A user's change: queued while blocked, raised at once outside a move or
// size loop, held as pending inside one (queued too with Tracking).
void user_change(DBHandle d, int action, int pending) {
  if (_ui_dlg_can_get_user_input(d) == kBlocked) {
    _ui_krn_queue_action(d, action);
  } else if ((get(d, UI_banding_Attr) & kBandingLoop) == 0) {
    _ui_krn_do_action(d, action);
  } else {
    put(d, UI_banding_Attr, get(d, UI_banding_Attr) | pending);
    if (get(d, UI_tracking_Attr) != 0) _ui_krn_queue_action(d, action);
  }
}

}  // namespace

int _ui_dialog_resize_CB(DBHandle d, int x, int y, int width, int height) {
  static const char* const fn = "_ui_dialog_resize_CB";
  const DBHandle deferred = _ui_focus_get_deferred();
  const int prog = get(d, kProgResize);
  if (prog != 0 || x != kUnset || y != kUnset || width >= 0 || height >= 0) {
    put(d, UI_user_resize_Attr, prog == 0 ? 1 : 0);
    put(d, kProgResize, 0);
    const bool moved =
        x != kUnset && y != kUnset && (x != get(d, UI_x_pos_Attr) || y != get(d, UI_y_pos_Attr));
    if (moved) {
      put(d, UI_x_pos_Attr, x);
      put(d, UI_y_pos_Attr, y);
      put(d, UI_x_Attr, x);
      put(d, UI_y_Attr, y);
    }
    int size[2] = {get(d, UI_width_Attr), get(d, UI_height_Attr)};
    const bool resized = width >= 0 && height >= 0 && (width != size[0] || height != size[1]);
    if (resized) size[0] = width, size[1] = height;
    const ui_rect_t at{x == kUnset ? get(d, UI_x_pos_Attr) : x,
                       y == kUnset ? get(d, UI_y_pos_Attr) : y, size[0], size[1]};
    ui_rect_t monitor{};
    _ui_get_monitor_area(DB_HANDLE_ERROR, &at, &monitor);
    const int screen[] = {monitor.x, monitor.y, monitor.width, monitor.height};
    for (int i = 0; i < 4; ++i) put(d, dlg::kScreenRect + i, screen[i]);
    put(d, kInsideHorz, at.x >= monitor.x && at.x + at.width <= monitor.x + monitor.width ? 1 : 0);
    put(d, kInsideVert, at.y >= monitor.y && at.y + at.height <= monitor.y + monitor.height ? 1 : 0);
    const dialog_ops* ops = dialog_platform();
    if (!resized) {
      if (ops != nullptr && managed(d) && realized(d)) ops->min_size_changed(d);
    } else {
      const int nested = get(d, UI_in_child_resize_Attr);
      put(d, UI_in_child_resize_Attr, 1);
      DBHandle unexpected = DB_HANDLE_ERROR;
      dialog_layout_contents(d, size, 1, &unexpected);
      if (valid(unexpected)) {
        _ui_msg_info(UI_MSG_INTERNAL, "%s - child '%s' resized in _ui_adjust_layout", fn, comp::path(unexpected));
      }
      if (nested == 0 && get(d, kHaveChildResized) != 0) {
        put(d, kHaveChildResized, 0);
        if (dialog_child_resized(d, 0) == -1) {
          _ui_msg_error(UI_MSG_INTERNAL, "%s: error resizing dialog <%s> after child resized", fn, comp::path(d));
        }
      }
      if (ops != nullptr && managed(d) && realized(d)) ops->manage(d, 1);
      put(d, UI_in_child_resize_Attr, nested);
    }
    if (prog != 0) {
      _ui_krn_queue_action(d, kActionResize);
      _ui_krn_queue_action(d, kActionMove);
    } else {
      if (resized) user_change(d, kActionResize, kBandingResize);
      if (moved) user_change(d, kActionMove, kBandingMove);
    }
  }
  if (valid(deferred) && _ui_krn_get_device(deferred) == d && _ui_is_reading_trail() == 0) _ui_focus_update(deferred);
  return 0;
}

// ---- Painting -------------------------------------------------------------------------------

namespace {

using dlg::kFramePart, dlg::kMaximizedFramePart;
constexpr int kUnfocusedFramePart = 228, kClientPart = 191;

using background_fn = int (*)(DBHandle, DBHandle, const int*, void*, const int*, void*);
background_fn g_super_background = nullptr;

}  // namespace

void dialog_set_super_background(ui_method super) {
  g_super_background = reinterpret_cast<background_fn>(reinterpret_cast<void (*)()>(super));
}

// Under a child, or under the whole dialog: the frame the toolkit draws
// for a free dialog, the client style's part, or the plain background.
int dialog_draw_background(DBHandle d, DBHandle child, const int* rect, void* excluded, const int* offset,
                           void* gc) {
  const int ox = offset != nullptr ? offset[0] : 0, oy = offset != nullptr ? offset[1] : 0;
  const bool toolkit_frame = get(d, UI_system_frame_Attr, 1) == 0;
  const bool is_docked = valid(handle(d, kDockedParent));
  const bool frame = dialog_is_free(d) && get(d, UI_decorated_Attr, 1) != 0 && toolkit_frame;
  const int frame_style = get(d, kFrameStyleID);
  const int outer[4] = {ox, oy, get(d, UI_width_Attr), get(d, UI_height_Attr)};
  int client[4] = {outer[0], outer[1], outer[2], outer[3]};
  if (frame) {
    int m[4] = {0, 0, 0, 0};
    _ui_style_get_margins(frame_style,
                          get(d, UI_maximized_Attr) != 0 ? kMaximizedFramePart : kFramePart, m);
    client[0] += m[0];
    client[1] += m[1];
    client[2] -= m[0] + m[2];
    client[3] -= m[1] + m[3];
  }
  const int style = get(d, UI_style_id_Attr);
  const int part =
      get(d, UI_style_part_id_Attr, -1) == -1 ? kClientPart : get(d, UI_style_part_id_Attr);
  const int state = get(d, UI_overlay_plane_Attr) != 0 ? 7 : 0;
  const bool client_style = _ui_style_defines_part(style, part, 0) != 0;
  bool style_draws = client_style;
  if (client_style && toolkit_frame &&
      (get(d, UI_decorated_Attr, 1) != 0 || get(d, UI_title_bar_Attr, 1) != 0 || is_docked)) {
    style_draws = _ui_style_part_flag(style, part, state) != 0;
  }
  int result = 0;
  if (!style_draws && rect != nullptr) {
    int area[4] = {rect[0], rect[1], rect[2], rect[3]};
    if (frame) {
      const int left = std::max(area[0], client[0]), top = std::max(area[1], client[1]);
      const int right = std::min(area[0] + area[2], client[0] + client[2]);
      const int bottom = std::min(area[1] + area[3], client[1] + client[3]);
      area[0] = left, area[1] = top, area[2] = std::max(0, right - left), area[3] = std::max(0, bottom - top);
    }
    if (is_docked) {
      result = _ui_krn_parent_draw_background(handle(d, kDockedParent), area, excluded, offset, gc);
    } else if (g_super_background != nullptr) {
      result = g_super_background(d, child, area, excluded, offset, gc);
    }
  }
  if (frame) {
    _ui_style_draw_part(gc, frame_style, get(d, kFocused) != 0 ? kFramePart : kUnfocusedFramePart, state, outer,
                        rect, excluded);
  }
  if (client_style) return _ui_style_draw_part(gc, style, part, state, client, rect, excluded);
  return result;
}

// The dialog's own picture: its background, then every shown child.
int dialog_draw_foreground(DBHandle d, void* gc, const void* area) {
  const auto* rect = static_cast<const int*>(area);
  if (const int drawn = dialog_draw_background(d, d, rect, nullptr, rect, gc); drawn != 0) return drawn;
  DBHandle* children = nullptr;
  const int n = _ui_krn_build_complete_child_list(d, 1, &children);
  for (int i = 0; i < n; ++i) {
    const DBHandle c = children[i];
    if (has(c, UI_visible_Attr) && get(c, UI_visible_Attr) == 0) continue;
    const int box[4] = {get(c, UI_x_Attr) + rect[0], get(c, UI_y_Attr) + rect[1],
                        get(c, UI_width_Attr), get(c, UI_height_Attr)};
    // Where the context's clip leaves a child no pixel (a child window
    // that paints itself), what it drew could not show.
    const HRGN clip = static_cast<ui_gc_t*>(gc)->clip;
    const ui_rect_t at{box[0], box[1], box[2], box[3]};
    if (clip != nullptr && _ui_gr_rect_in_region(clip, &at) == 0) continue;
    _ui_krn_draw_foreground(c, gc, box);
  }
  _ui_krn_free_list(&children);
  return 0;
}
