// The Dialog in the windowless display mode: a free dialog is a window
// object hosting one view, a contained one a view in its container's view;
// the components inside are views. The window object's methods bring the
// window system's moves, sizes and clicks on the frame to the Dialog.
#include <cstdint>
#include <utility>

#include "comp_common.h"
#include "coreservices/dbg.h"
#include "dialog_internal.h"
#include "plat/window.h"
#include "rtlcore/memmgr.h"
#include "uicomponents/uint_dialog.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/geometry.h"
#include "uikernel/images.h"
#include "uikernel/op_ids.h"
#include "uikernel/op_table.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uicomponents/dialog_position.h"
#include "uikernel/styles_upcalls.h"
#include "uiplatform/active_menus.h"
#include "uiplatform/dragdrop.h"
#include "uiplatform/focus.h"
#include "uiplatform/graphics.h"
#include "uiplatform/services.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/winobj.h"
#include "uiresources/trail.h"

using comp::get;
using comp::put;

namespace dialog_wo {

using dlg::kDelayedSelect, dlg::kDockedParent, dlg::kFocused, dlg::kProgResize;
using dlg::kActionClose, dlg::kActionMinimize, dlg::kActionMove, dlg::kActionResize,
    dlg::kActionRestore;
constexpr int kActionEnter = UI_Enter_Action, kActionExit = UI_Exit_Action,
              kActionHelp = UI_Help_Action, kActionRButtonArm = UI_RButtonArm_Action,
              kActionKey = UI_Key_Action;
// Bits tested in UI_banding_Attr when a loop ends. begin_loop stores 1, so both bits are clear at
// the start and the value still tells that a loop is running.
constexpr int kBandingMove = 2, kBandingResize = 4;
constexpr int kBlocked = 2;

// The last click on a frame part: part and event time.
struct {
  int part = 0;
  // 0 means that no click is remembered; double_click refuses it, and a finished double click puts
  // it back.
  LONG time = 0;
} g_last_click;

// The attribute holds the address of the container's view as an integer, and 0 stands for a free
// dialog. wo_realize and wo_modify cast it back to a view pointer.
bool contained(DBHandle d) { return get(d, UI_container_Attr) != 0; }
// A parent whose key is no longer valid counts as no parent, so the dialog is then treated as a
// free one again.
bool docked(DBHandle d) {
  const auto p = static_cast<DBHandle>(get(d, kDockedParent, static_cast<int>(DB_HANDLE_ERROR)));
  return p != DB_HANDLE_ERROR && db_key_is_valid(p) != 0;
}
// This tells only the role of the dialog. It says nothing of whether a window object exists, so
// callers test the host as well before using it.
bool top_level(DBHandle d) { return !contained(d) && !docked(d); }

// The parts array is stored by wo_realize and cleared by wo_destroy. Outside that span the result
// is null, which the operations take as a reason to do nothing.
ui_view_t* view_of(DBHandle d) {
  auto** parts = static_cast<ui_view_t**>(_ui_attr_retrieve_ptr(d, UI_class_parts_Attr));
  return parts != nullptr ? parts[0] : nullptr;
}
ui_winobj_t* object_of(DBHandle d) {
  ui_view_t* v = view_of(d);
  return v != nullptr ? v->host : nullptr;
}
// The dialog a window object's view belongs to.
DBHandle dialog_of(ui_winobj_t* o) {
  // Either link may be null, for example when the object has no view set, and then DB_HANDLE_ERROR
  // is returned so that the window method gives up.
  const ui_view* root = o != nullptr ? o->view.root : nullptr;
  return root != nullptr ? root->component : DB_HANDLE_ERROR;
}

// One of the four buttons is enough. CloseButton reads as 2 when it is not set, and only an
// explicit 1 counts here.
bool has_system_menu(DBHandle d) {
  return get(d, UI_system_menu_button_Attr) != 0 || get(d, UI_minimize_button_Attr) != 0 ||
         get(d, UI_maximize_button_Attr) != 0 || get(d, UI_close_button_Attr, 2) == 1;
}

// The close item: CloseButton 1, or another non-zero value with the system menu.
bool close_item(DBHandle d) {
  // With the attribute unset the value is 2, so the item follows the system menu button. 1 gives
  // the item even without that button, and 0 removes it even with it.
  const int close = get(d, UI_close_button_Attr, 2);
  return close == 1 || (close != 0 && get(d, UI_system_menu_button_Attr) != 0);
}

// Width and height are judged separately: a resizeable dialog with a fixed width keeps only the
// height flag. With UI_resizeable_Attr at 0 the result is 0 whatever the fixed attributes say.
unsigned resize_flags(DBHandle d) {
  unsigned f = 0;
  if (get(d, UI_resizeable_Attr, 1) != 0) {
    if (get(d, UI_fixed_width_Attr) == 0) f |= UI_WINOBJ_WIDTH_RESIZABLE;
    if (get(d, UI_fixed_height_Attr) == 0) f |= UI_WINOBJ_HEIGHT_RESIZABLE;
  }
  return f;
}

unsigned object_flags(DBHandle d) {
  unsigned f = UI_WINOBJ_MOVABLE;
  if (get(d, UI_system_frame_Attr, 1) == 0) f |= UI_WINOBJ_CUSTOM_FRAME;
  // Sizing frame and caption come as one group that needs both the decoration and the title bar.
  // Whether the user can size the window is decided apart from this, by resize_flags.
  if (get(d, UI_decorated_Attr, 1) != 0 && get(d, UI_title_bar_Attr, 1) != 0) {
    f |= UI_WINOBJ_SIZING_FRAME | UI_WINOBJ_CAPTION | UI_WINOBJ_APP_WINDOW | UI_WINOBJ_ORDINARY;
  }
  if (get(d, UI_system_menu_button_Attr) != 0) f |= UI_WINOBJ_SYSTEM_MENU | UI_WINOBJ_ICON;
  if (close_item(d)) f |= UI_WINOBJ_CLOSE_ITEM;
  if (get(d, UI_minimize_button_Attr) != 0) f |= UI_WINOBJ_MINIMIZE_BOX;
  if (get(d, UI_maximize_button_Attr) != 0) f |= UI_WINOBJ_MAXIMIZE_BOX;
  return f | resize_flags(d);
}

// An answer of 2 blocks outright. An answer of 1 blocks only while the modal override gives 0, and
// other answers let the input through.
bool blocked_now(DBHandle d) {
  const int input = _ui_dlg_can_get_user_input(d);
  return input == kBlocked || (input == 1 && _ui_dlg_modal_override(d) == 0);
}

// Close from the frame: a beep while the dialog may not take input.
void close_dialog(DBHandle d) {
  if (blocked_now(d)) {
    _ui_do_beep(1);
  } else {
    _ui_krn_call_action(d, kActionClose);
  }
}

// The method's trace line; the dialog of the object, or DB_HANDLE_ERROR.
DBHandle traced(const char* method, ui_winobj_t* o) {
  // Window methods start here. A null object, an object without a view and a dialog whose key is
  // no longer valid give the same DB_HANDLE_ERROR, so a caller needs one test before it touches
  // attributes.
  const DBHandle d = dialog_of(o);
  stdio_redirect_printf("%s: %s\n", method, d != DB_HANDLE_ERROR ? db_key_name(d) : "");
  return d != DB_HANDLE_ERROR && db_key_is_valid(d) != 0 ? d : DB_HANDLE_ERROR;
}

void begin_loop(ui_winobj_t* o, const char* method, int sizing_type) {
  const DBHandle d = traced(method, o);
  if (d == DB_HANDLE_ERROR) return;
  // The loop's state is stored before the Enter action runs, so its handler already sees it.
  // Writing 1 also drops move and resize bits left from an earlier loop. The sizing type is 0 for
  // a move and 1 for a resize.
  put(d, UI_sizing_type_Attr, sizing_type);
  put(d, UI_banding_Attr, 1);
  if (_ui_krn_action_is_set(d, kActionEnter) == 1) _ui_krn_call_action(d, kActionEnter);
}

void end_loop(ui_winobj_t* o, const char* method) {
  if (const DBHandle d = traced(method, o); d != DB_HANDLE_ERROR) dialog_end_move_loop(d);
}

void place_changed(ui_winobj_t* o, const char* method) {
  const DBHandle d = traced(method, o);
  // Geometry changes of a hidden window are not passed on to the dialog.
  if (d == DB_HANDLE_ERROR || o->hidden != 0) return;
  _ui_dialog_resize_CB(d, o->geometry.x, o->geometry.y, o->geometry.width, o->geometry.height);
}

void wo_begin_move(ui_winobj_t* o) { begin_loop(o, "BeginMove", 0); }
void wo_end_move(ui_winobj_t* o) { end_loop(o, "EndMove"); }
void wo_move(ui_winobj_t* o) { place_changed(o, "Move"); }
void wo_begin_resize(ui_winobj_t* o) { begin_loop(o, "BeginResize", 1); }
void wo_end_resize(ui_winobj_t* o) { end_loop(o, "EndResize"); }
void wo_resize(ui_winobj_t* o) {
  const DBHandle d = traced("Resize", o);
  if (d == DB_HANDLE_ERROR || o->hidden != 0) return;
  // The frame shape is fitted to the new size first, so it is already in place when the resize
  // callback runs for the dialog.
  _uint_dialog_apply_frame_shape(d, o->window, o->geometry.width, o->geometry.height);
  _ui_dialog_resize_CB(d, o->geometry.x, o->geometry.y, o->geometry.width, o->geometry.height);
}

void wo_minimize(ui_winobj_t* o) {
  const DBHandle d = traced("Minimize", o);
  if (d == DB_HANDLE_ERROR) return;
  // The old value tells who asked. When the user minimizes, it is 0 and the Minimize action runs.
  // When the program did it through wo_modify, it is 0x81, so the attribute settles at 1 and no
  // action runs.
  const int old = get(d, UI_minimized_Attr);
  put(d, UI_minimized_Attr, 1);
  if (old == 0) _ui_krn_do_action(d, kActionMinimize);
}

void wo_restore_up(ui_winobj_t* o) {
  const DBHandle d = traced("RestoreUp", o);
  if (d == DB_HANDLE_ERROR) return;
  const int old = get(d, UI_minimized_Attr);
  put(d, UI_minimized_Attr, 0);
  // Only a plain 1 goes on. After a restore started by wo_modify the old value is 0x80, so the
  // attribute becomes 0 and neither the selection nor the Restore action follows.
  if (old != 1) return;
  // A dialog that holds the focus is registered as selected now, and the mark for a delayed
  // selection is cleared so that it is not left pending.
  if (get(d, kFocused) != 0) {
    dialog_register_select(d);
    put(d, kDelayedSelect, 0);
  }
  _ui_krn_do_action(d, kActionRestore);
}

void wo_maximize(ui_winobj_t* o) {
  // The window has already changed, so a modify that arrives at wo_modify finds o->maximised equal
  // to the attribute and does not maximize a second time.
  if (const DBHandle d = traced("Maximize", o); d != DB_HANDLE_ERROR)
    _ui_krn_class_modify(d, UI_maximized_Attr, 1, 0);
}
void wo_restore_down(ui_winobj_t* o) {
  if (const DBHandle d = traced("RestoreDown", o); d != DB_HANDLE_ERROR)
    _ui_krn_class_modify(d, UI_maximized_Attr, 0, 0);
}
void wo_help(ui_winobj_t* o) {
  if (const DBHandle d = traced("Help", o); d != DB_HANDLE_ERROR) _ui_krn_do_action(d, kActionHelp);
}
void wo_close(ui_winobj_t* o) {
  if (const DBHandle d = traced("Close", o); d != DB_HANDLE_ERROR) close_dialog(d);
}
void wo_activate(ui_winobj_t* o) {
  const DBHandle d = traced("Activate", o);
  if (d == DB_HANDLE_ERROR) return;
  _ui_krn_class_modify(d, kFocused, 1, 0);
  // The key is tested again after the modify, so that the focus is not given to a dialog that went
  // away meanwhile.
  if (db_key_is_valid(d) != 0) _ui_focus_set(d);
}
void wo_deactivate(ui_winobj_t* o) {
  const DBHandle d = traced("Deactivate", o);
  if (d == DB_HANDLE_ERROR) return;
  const DBHandle menu = _ui_top_active_menu();
  // Opening a menu can take the activation from the window. While the top active menu belongs to
  // this dialog, or its owner is not managed, the dialog keeps its focused state. Otherwise it
  // loses it.
  if (menu != DB_HANDLE_ERROR && db_key_is_valid(menu) != 0) {
    const DBHandle owner = _ui_krn_get_device(menu);
    if (owner == d || _ui_krn_is_managed(owner) != 1) return;
  }
  _ui_krn_class_modify(d, kFocused, 0, 0);
}
void wo_hit_test(ui_winobj_event_t* e) {
  const DBHandle d = traced("HitTest", e->target);
  if (d == DB_HANDLE_ERROR) return;
  // The first call asks only for the frame part. With part 0 the method ends here and leaves the
  // object's cursor as it was.
  e->detail = _ui_dialog_hit_test(d, e->x, e->y, nullptr);
  if (e->detail == 0) return;
  // Again with the cursor, so that the sizing cursor shows.
  const char* cursor = nullptr;
  _ui_dialog_hit_test(d, e->x, e->y, &cursor);
  e->target->cursor = cursor != nullptr ? static_cast<HCURSOR>(_ui_cursor_by_name(cursor)) : nullptr;
}

// The entries are matched by position, so their order must follow the fields of ui_winobj_methods.
// The last slot stays empty.
const ui_winobj_methods kMethods = {wo_begin_move, wo_end_move, wo_move,     wo_begin_resize, wo_end_resize,
                                    wo_resize,     wo_minimize, wo_restore_up, wo_maximize,   wo_restore_down,
                                    wo_help,       wo_close,    wo_activate, wo_deactivate,   wo_hit_test,
                                    nullptr};

void wo_paint(ui_view_t* v, ui_gc_t* target) {
  const DBHandle d = v->base.component;
  ui_gc_t gc{};
  // If the buffered context can't be opened, nothing is drawn and there is nothing to close. After
  // a successful open, the close at the end must be reached.
  if (_ui_gr_open_buffered_gc(nullptr, target, &gc) != 0) return;
  ui_rect_t b{};
  _ui_gr_get_bounds(&gc, &b);
  const int area[4] = {b.x, b.y, b.width, b.height};
  dialog_draw_foreground(d, &gc, area);
  _ui_gr_close_gc(&gc);
}

// ---- The platform record ----------------------------------------------------------------

int wo_modify(DBHandle d, int attribute);

int wo_realize(DBHandle /*owner*/, DBHandle d, const char* name) {
  ui_view_methods m{};
  m.Paint = wo_paint;
  ui_view_t* v = _ui_view_create(sizeof(ui_view_t), &m);
  if (v == nullptr) return -1;
  v->base.component = d;
  if (contained(d)) {
    // A contained dialog gets no window object of its own; its view is put into the container's
    // view, and the window steps of the other branch do not apply.
    _ui_view_insert(reinterpret_cast<ui_view_t*>(static_cast<intptr_t>(get(d, UI_container_Attr))),
                    v, 0, nullptr);
  } else {
    ui_winobj_t* o = _ui_winobj_create(sizeof(ui_winobj_t), &kMethods, object_flags(d), nullptr);
    if (o == nullptr) {
      // The view is not yet stored in the dialog at this point, so wo_destroy could not find it
      // and it has to be destroyed here.
      _ui_view_destroy(&v);
      _ui_msg_error(UI_MSG_INTERNAL, "_ui_dialog_wo_realize - failed to create window for dialog: %s", name);
      return -1;
    }
    // The second argument hides, so 0 makes the view visible. The window object is shown
    // separately, by the UI_mapped_Attr case of wo_modify.
    _ui_view_show(v, 0);
    _ui_view_set_host(v, o);
    if (o->window != nullptr) _ui_dnd_register_window(o->window, 0);
    // The insets are recorded as the decoration's sizes only when the system draws the frame. With
    // a custom frame these attributes are left alone.
    if ((o->flags & UI_WINOBJ_CUSTOM_FRAME) == 0) {
      put(d, UI_left_decor_dim_Attr, o->inset_left);
      put(d, UI_top_decor_dim_Attr, o->inset_top);
      put(d, UI_right_decor_dim_Attr, o->inset_right);
      put(d, UI_bottom_decor_dim_Attr, o->inset_bottom);
    }
  }
  _ui_view_set_focus(v);
  auto** parts = static_cast<ui_view_t**>(getmem(3 * sizeof(ui_view_t*)));
  if (parts == nullptr) return -1;
  // All three slots hold the same view, because there are no separate widgets for shell, form and
  // drawing. It must therefore be destroyed once, not once for each slot. The array belongs to the
  // dialog once the attribute is stored, and wo_destroy frees it.
  parts[0] = parts[1] = parts[2] = v;
  if (_ui_attr_modify_value(d, UI_class_parts_Attr, static_cast<void*>(parts)) != 0) {
    freemem(parts);
    return -1;
  }
  // These calls must follow the storing of the parts: wo_modify finds the view through them and
  // would otherwise return without doing anything.
  wo_modify(d, UI_label_Attr);
  wo_modify(d, UI_cursor_Attr);
  return 0;
}

int wo_min_size_changed(DBHandle d) {
  if (ui_winobj_t* o = object_of(d); o != nullptr && top_level(d)) {
    _ui_winobj_set_min_size(o, get(d, UI_min_width_Attr), get(d, UI_min_height_Attr));
  }
  return 0;
}

void apply_alpha(DBHandle d) {
  ui_winobj_t* o = object_of(d);
  // Alpha belongs to a whole native window, so contained and docked dialogs are passed over. An
  // unset value counts as 255, fully opaque.
  if (o != nullptr && o->window != nullptr && top_level(d))
    _ui_gr_set_window_alpha(o->window, get(d, UI_alpha_value_Attr, 255));
}

int wo_manage(DBHandle d, int keep_hidden) {
  if (view_of(d) == nullptr) return 0;
  // One position attribute is enough, since its case in wo_modify applies place and size together.
  wo_modify(d, UI_x_pos_Attr);
  wo_min_size_changed(d);
  if (keep_hidden == 0) {
    wo_modify(d, UI_bitmap_Attr);
    apply_alpha(d);
    // Mapping comes last, so the window appears with its place, minimum size, icons and alpha
    // already set. With keep_hidden these visible steps are left out and only the geometry is
    // prepared.
    wo_modify(d, UI_mapped_Attr);
  }
  return 0;
}

int wo_unmanage(DBHandle d) {
  ui_view_t* v = view_of(d);
  if (v == nullptr) return 0;
  if (top_level(d)) {
    // Unmanaging only hides. The view and the window object stay until wo_destroy, so managing
    // again can reuse them.
    if (v->host != nullptr) _ui_winobj_show(v->host, 1);
  } else {
    _ui_view_show(v, 1);
  }
  return 0;
}

int wo_destroy(DBHandle d) {
  auto** parts = static_cast<ui_view_t**>(_ui_attr_retrieve_ptr(d, UI_class_parts_Attr));
  if (parts == nullptr) return 0;
  ui_view_t* v = parts[0];
  if (contained(d)) {
    _ui_view_unlink(v);
  } else if (ui_winobj_t* o = v->host; o != nullptr) {
    // The view is detached before its host is destroyed, because it is destroyed by its own call
    // below. The drop registration and the layered size need the native window, so they are undone
    // while it still exists.
    _ui_view_set_host(v, nullptr);
    if (o->window != nullptr) {
      _ui_dnd_revoke_window(o->window);
      _ui_gr_set_window_layered_size(o->window, 0, 0);
    }
    _ui_winobj_destroy(&o);
  }
  _ui_view_destroy(&v);
  freemem(parts);
  // With the attribute cleared, view_of returns null, and a later operation or a second destroy
  // ends at its first test.
  _ui_attr_modify_value(d, UI_class_parts_Attr, static_cast<void*>(nullptr));
  return 0;
}

// The new value is already in the attribute when this is called; each case reads it from there and
// brings the view or window object into line. An attribute without a case is accepted and ignored,
// and the result is 0 either way.
int wo_modify(DBHandle d, int attribute) {
  ui_view_t* v = view_of(d);
  if (v == nullptr) return 0;
  ui_winobj_t* o = v->host;
  const bool top = top_level(d) && o != nullptr;
  switch (attribute) {
    case UI_label_Attr:
      if (top) _ui_winobj_set_title(o, comp::wtext(d, UI_label_Attr));
      break;
    // The small icon comes from TitleBarImage: a change of it sets the
    // icons again too.
    case UI_bitmap_Attr:
    case UI_title_bar_Attr:
    case UI_title_bar_image_Attr:
      if (top) {
        const char *big = nullptr, *small = nullptr;
        _ui_dialog_get_icons(d, &big, &small);
        const DBHandle b = big != nullptr ? _ui_krn_image_find(big) : DB_HANDLE_ERROR;
        // The small image goes in the first place and the big one in both others. A missing name
        // is passed on as DB_HANDLE_ERROR.
        _ui_winobj_set_icon(o, small != nullptr ? _ui_krn_image_find(small) : DB_HANDLE_ERROR, b, b);
      }
      break;
    case UI_x_pos_Attr:
    case UI_y_pos_Attr:
    case UI_width_Attr:
    case UI_height_Attr:
      // A contained dialog fills its container and a docked one its parent, both from 0,0; their
      // own position and size attributes are not used.
      if (contained(d)) {
        const auto* c =
            reinterpret_cast<const ui_view_t*>(static_cast<intptr_t>(get(d, UI_container_Attr)));
        _ui_view_set_rect(v, {0, 0, c->base.width, c->base.height});
      } else if (docked(d)) {
        const auto p = static_cast<DBHandle>(get(d, kDockedParent));
        _ui_view_set_rect(v, {0, 0, get(p, UI_width_Attr), get(p, UI_height_Attr)});
      } else if (get(d, UI_x_pos_Attr) == UI_POS_UNSET || get(d, UI_y_pos_Attr) == UI_POS_UNSET) {
        // One unset coordinate is enough to leave the place alone. With x at 100 and y unset, only
        // the size is applied and the 100 has no effect yet.
        _ui_view_set_size(v, get(d, UI_width_Attr), get(d, UI_height_Attr));
      } else {
        _ui_view_set_rect(v, {get(d, UI_x_pos_Attr), get(d, UI_y_pos_Attr), get(d, UI_width_Attr),
                              get(d, UI_height_Attr)});
      }
      break;
    case UI_user_input_Attr:
      // The bit of value 2 disables the window, so 2 and 3 disable it while 0 and 1 leave it
      // enabled.
      if (o != nullptr) _ui_winobj_enable(o, (get(d, UI_user_input_Attr) & 2) != 0 ? 0 : 1);
      break;
    case UI_mapped_Attr:
      if (!top) {
        _ui_view_show(v, get(d, UI_mapped_Attr, 1) != 0 ? 0 : 1);
      } else if (get(d, UI_mapped_Attr, 1) == 0) {
        if (o->hidden == 0) _ui_winobj_show(o, 1);
      } else {
        // The shape is applied even if the window is already visible. The close item is brought up
        // to date only on the way from hidden to shown, before the window appears.
        _uint_dialog_apply_frame_shape(d, o->window, get(d, UI_width_Attr), get(d, UI_height_Attr));
        if (o->hidden != 0) {
          wo_modify(d, UI_action_Attr);
          _ui_winobj_show(o, 0);
        }
      }
      break;
    case UI_maximized_Attr:
      // Both sides are reduced to true or false before they are compared. kProgResize is set ahead
      // of the call to mark the coming resize as the program's, and only when the state really
      // differs, so that no mark is left without a resize.
      if (top && (get(d, UI_maximized_Attr) != 0) != (o->maximised != 0)) {
        put(d, kProgResize, 1);
        _ui_winobj_maximize(o, get(d, UI_maximized_Attr) != 0 ? 1 : 0);
      }
      break;
    case UI_minimized_Attr:
      if (!top) break;
      if (get(d, UI_minimized_Attr) == 1 && o->minimised == 0) {
        // The high bit marks a change made by the program and must be set before the call. The
        // window's Minimize or RestoreUp method then replaces 0x81 with 1, or 0x80 with 0, and
        // skips the action.
        put(d, UI_minimized_Attr, 0x81);
        _ui_winobj_minimize(o, 1);
      } else if (get(d, UI_minimized_Attr) == 0 && o->minimised != 0) {
        put(d, UI_minimized_Attr, 0x80);
        _ui_winobj_minimize(o, 0);
      }
      break;
    case UI_cursor_Attr: _ui_view_set_cursor(v, comp::text(d, UI_cursor_Attr)); break;
    case UI_action_Attr:
      if (top) {
        // From here on the close item depends on whether a Close action is set, not on the button
        // attributes that close_item used at creation.
        const bool close = _ui_krn_action_is_set(d, kActionClose) == 1;
        const unsigned flags = close ? o->flags | UI_WINOBJ_CLOSE_ITEM : o->flags & ~UI_WINOBJ_CLOSE_ITEM;
        if (flags != o->flags) _ui_winobj_set_system_menu(o, flags);
      }
      break;
    case UI_resizeable_Attr:
    case UI_fixed_width_Attr:
    case UI_fixed_height_Attr:
      if (top) {
        const unsigned mask = UI_WINOBJ_WIDTH_RESIZABLE | UI_WINOBJ_HEIGHT_RESIZABLE;
        // Only the two sizing bits are exchanged and the other flags are kept. The menu is rebuilt
        // only if the result differs.
        const unsigned flags = (o->flags & ~mask) | resize_flags(d);
        if (flags != o->flags) _ui_winobj_set_system_menu(o, flags);
      }
      break;
    case UI_alpha_value_Attr: apply_alpha(d); break;
    default: break;
  }
  return 0;
}

// A pair counts when both clicks hit the same part and the gap is below the double-click time.
// With a limit of 500, clicks at 1000 and 1300 match, while 1000 and 1600 do not.
bool double_click(int part, bool needs_maximize_button, DBHandle d) {
  const LONG now = _ui_winobj_event_time();
  return (!needs_maximize_button || get(d, UI_maximize_button_Attr) != 0) &&
         g_last_click.part == part && g_last_click.time != 0 &&
         now - g_last_click.time < _ui_get_double_click_time();
}

void remember_click(int part) { g_last_click = {part, _ui_winobj_event_time()}; }

// The system menu opens under the dialog's place, cut to its monitor.
ui_winobj_rect system_menu_rect(DBHandle d) {
  int x = 0, y = 0;
  _ui_get_screen_pos(d, &x, &y);
  // The rectangle starts as a point without size at the dialog's screen position. At 300,200 well
  // inside the monitor, the result is 300,200 with width and height 0.
  ui_rect_t r{x, y, 0, 0}, area{};
  _ui_get_monitor_area(DB_HANDLE_ERROR, &r, &area);
  if (r.x + r.width > area.x + area.width) r.width = area.x + area.width - r.x;
  if (r.y + r.height > area.y + area.height) r.height = area.y + area.height - r.y;
  if (r.x < area.x) r.width -= area.x - r.x, r.x = area.x;
  if (r.y < area.y) r.height -= area.y - r.y, r.y = area.y;
  return {r.x, r.y, r.width, r.height};
}

int frame_action(DBHandle d, int part, int action) {
  ui_winobj_t* o = object_of(d);
  if (o == nullptr) return 0;
  switch (part) {
    case 1: case 3: case 33: case 2:
      // Part 2 opens the system menu at the first click and closes the dialog at a double click,
      // by way of part 4. A right-button arm on it is handled like one on the title parts below.
      if (part == 2 && action != kActionRButtonArm) {
        _ui_view_set_grab(nullptr, 0);
        if (!has_system_menu(d)) return 0;
        if (double_click(part, false, d)) {
          g_last_click = {};
          return frame_action(d, 4, action);
        }
        // The click is remembered before the menu opens, so that a second click on the part can be
        // measured against it.
        remember_click(part);
        const ui_winobj_rect r = system_menu_rect(d);
        _ui_winobj_popup_system_menu(o, &r, action == kActionKey ? UI_WINOBJ_KEY_DOWN : UI_WINOBJ_LEFT_DOWN);
        return 0;
      }
      _ui_view_set_grab(nullptr, 0);
      if (action == kActionRButtonArm) {
        if (has_system_menu(d)) _ui_winobj_popup_system_menu(o, nullptr, UI_WINOBJ_RIGHT_DOWN);
      } else if (double_click(part, true, d)) {
        g_last_click = {};
        frame_action(d, o->maximised != 0 ? 38 : 6, action);
      } else {
        remember_click(part);
        // A maximized window is not dragged; the click is still remembered, so a double click can
        // restore it.
        if (o->maximised == 0) _ui_winobj_start_track(o, 0);
      }
      return 0;
    case 4: close_dialog(d); return 0;
    case 5: _ui_winobj_minimize(o, 1); return 0;
    case 6: _ui_winobj_maximize(o, 1); return 0;
    case 38: _ui_winobj_maximize(o, 0); return 0;
    case 7: _ui_krn_do_action(d, kActionHelp); return 0;
    default: return 0;
  }
}

// The Dialog's view, its window object and whether that is the top level;
// false when the Dialog has no view (its operations then do nothing).
struct wo_target {
  ui_view_t* view;
  ui_winobj_t* host;
  bool top;
};
// The host may be null even on success, so an operation that needs the window tests top, which
// includes that check.
bool target_of(DBHandle d, wo_target* t) {
  t->view = view_of(d);
  if (t->view == nullptr) return false;
  t->host = t->view->host;
  t->top = top_level(d) && t->host != nullptr;
  return true;
}

int wo_get_comp_dep_info(DBHandle d, int /*operation*/, ui_arg_cursor* args) {
  if (wo_target t{}; !target_of(d, &t)) return 0;
  auto* view = args != nullptr ? reinterpret_cast<void**>(args->next_ptr()) : nullptr;
  auto* flag = args != nullptr ? reinterpret_cast<int*>(args->next_ptr()) : nullptr;
  // The first argument is used both ways: the caller passes a view in it and gets back the native
  // window of that view's root host, or null if there is none. A null view is left as it is. The
  // arguments must be read in this order.
  if (view != nullptr && *view != nullptr) {
    ui_winobj_t* host = _ui_view_root_host(static_cast<ui_view_t*>(*view));
    *view = host != nullptr ? static_cast<void*>(host->window) : nullptr;
  }
  if (flag != nullptr) *flag = 0;
  return 0;
}

int wo_activate(DBHandle d, int /*operation*/, ui_arg_cursor* /*args*/) {
  wo_target t{};
  if (!target_of(d, &t)) return 0;
  if (t.top) _ui_winobj_activate(t.host); else _ui_view_set_focus(t.view);
  return 0;
}

int wo_iconify(DBHandle d, int /*operation*/, ui_arg_cursor* /*args*/) {
  wo_target t{};
  // Iconifying hides the window object and does not touch UI_minimized_Attr. wo_restore shows it
  // again, but only while the dialog is both mapped and managed.
  if (target_of(d, &t) && t.top) _ui_winobj_show(t.host, 1);
  return 0;
}

int wo_restore(DBHandle d, int /*operation*/, ui_arg_cursor* /*args*/) {
  wo_target t{};
  if (target_of(d, &t) && t.top && get(d, UI_mapped_Attr, 1) != 0 && get(d, UI_managed_Attr) != 0)
    _ui_winobj_show(t.host, 0);
  return 0;
}

int wo_frame_action(DBHandle d, int /*operation*/, ui_arg_cursor* args) {
  if (wo_target t{}; !target_of(d, &t)) return 0;
  const int part = args != nullptr ? args->next_int() : 0;
  const int action = args != nullptr ? args->next_int() : 0;
  return frame_action(d, part, action);
}

// What a windowless Dialog leaves undone (raise_dialog and
// raise_dialog_after among them).
int wo_ignored(DBHandle /*d*/, int /*operation*/, ui_arg_cursor* /*args*/) { return 0; }

// clang-format off
#define UI_DIALOG_WINDOWLESS_OPERATIONS(X) \
  X(UI_get_comp_dep_info_Op, wo_get_comp_dep_info) \
  X(UI_activate_dialog_Op, wo_activate) \
  X(UI_activate_app_Op, wo_activate) \
  X(UI_iconify_dialog_Op, wo_iconify) \
  X(UI_restore_dialog_Op, wo_restore) \
  X(UI_frame_action_Op, wo_frame_action)
#define UI_DIALOG_WINDOWLESS_UNLISTED_OPERATIONS(X)
// clang-format on

UI_OP_TABLE_DEFINE(kWindowlessOps, UI_DIALOG_WINDOWLESS_OPERATIONS, UI_DIALOG_WINDOWLESS_UNLISTED_OPERATIONS)

int wo_do_operation(DBHandle d, int operation, ui_arg_cursor* args) {
  return _ui_krn_op_table_run(kWindowlessOps_rows, wo_ignored, d, operation, args);
}

int wo_allow_event(DBHandle d, const void* event) {
  const auto* m = static_cast<const MSG*>(event);
  if (m == nullptr) return 0;
  ui_winobj_event_t e{};
  // The message is translated first, because the test works on window object event types. Only
  // left press, drag and release are let through, and only with a custom frame; an unset
  // UI_system_frame_Attr counts as a system frame and gives 0.
  _ui_winobj_msg_info(m, &e);
  return (e.type == UI_WINOBJ_LEFT_DOWN || e.type == UI_WINOBJ_LEFT_DRAG ||
          e.type == UI_WINOBJ_LEFT_UP) &&
                 get(d, UI_system_frame_Attr, 1) == 0
             ? 1
             : 0;
}

int wo_refresh(DBHandle) { return 0; }

int wo_set_focus(DBHandle d) {
  if (ui_winobj_t* o = object_of(d); o != nullptr) _ui_winobj_activate(o);
  return 0;
}

// These entries too are matched by position and must keep the order of the fields in dialog_ops.
const dialog_ops kWindowless = {wo_realize, wo_manage,      wo_unmanage,         wo_destroy, wo_modify,
                                wo_do_operation, wo_allow_event, wo_min_size_changed, wo_refresh, wo_set_focus};

}  // namespace dialog_wo

const dialog_ops* dialog_windowless_ops() { return &dialog_wo::kWindowless; }

void dialog_end_move_loop(DBHandle d) {
  namespace wo = dialog_wo;
  if (db_key_is_valid(d) == 0) return;
  const int banding = get(d, UI_banding_Attr);
  // Resize is handled before Move, and one loop can run both. A value of 3 runs only Move, 7 runs
  // Resize and then Move, and 1 runs neither. The value was read once beforehand, so a handler
  // that changes the attribute does not alter the sequence.
  for (auto [bit, action] : {std::pair{wo::kBandingResize, wo::kActionResize}, {wo::kBandingMove, wo::kActionMove}}) {
    if ((banding & bit) != 0) {
      put(d, UI_user_resize_Attr, 1);
      _ui_krn_do_action(d, action);
    }
  }
  // The attribute is cleared before the Exit action, whose handler thus sees the loop as ended.
  // Exit runs even when nothing was moved or resized, but not when no loop was open.
  put(d, UI_banding_Attr, 0);
  if (banding != 0 && _ui_krn_action_is_set(d, wo::kActionExit) == 1) _ui_krn_call_action(d, wo::kActionExit);
  // The actions run handlers that may have destroyed the dialog, so its key is tested again before
  // it is registered as selected.
  if (db_key_is_valid(d) != 0) dialog_register_select(d);
}
