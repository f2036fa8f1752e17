// The superclass's further operations: native fonts and colours, the
// picture of a displayed component, popup menus, the pointer, the replay
// of recorded actions, attribute types and sizes, and the questions and
// notifications every component answers.
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#include "comp_common.h"
#include "plat/gdi.h"
#include "superclass_internal.h"
#include "uikernel/action_ids.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/event_loop.h"
#include "uikernel/fonts.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/manage.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/op_table.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/colors.h"
#include "uiplatform/cursors.h"
#include "uiplatform/fonts.h"
#include "uiplatform/graphics.h"
#include "uiplatform/redraw.h"
#include "uiplatform/services.h"

namespace {

using comp::kActFocusIn, comp::kActFocusOut;
using comp::kUnset;
// Answers operations that reach a component as a number plus a cursor of arguments.
// superclass_extra_operation runs the kSuperclassQueries table on the number; the chosen handler
// takes its arguments off the cursor in the caller's order and leaves the work to a helper in the
// anonymous namespace. The cursor can only be read forwards here, so the order of reads is part of
// each operation's contract. Popup menu requests act on the component's owner and that owner's
// device, and pointer motion ends in an operation on the desktop. Results come back through caller
// pointers, with 0 for success and -1 for failure.
constexpr int kActDrag = UI_Drag_Action, kActDrop = UI_Drop_Action,
              kActDragOver = UI_DragOver_Action, kActDragEnter = UI_DragEnter_Action;

using comp::path;

// ---- Native fonts, colours and pictures -------------------------------------------------------

int sysdep_font(DBHandle c, int id, void** out) {
  // The return pointer is checked before anything is looked up, so each failure below leaves the
  // caller's variable untouched.
  if (out == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: NULL return pointer given for component <%s>", "GetSysdepFont", path(c));
    return -1;
  }
  // Font ids run from 0 to 6 inclusive; 7 is refused here and never reaches the font lookup.
  if (id < 0 || id > 6) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Invalid font given for component <%s>", "GetSysdepFont", path(c));
    return -1;
  }
  void* native = _ui_font_native(_ui_krn_font_by_id(id));
  if (native == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: _ui_krn_font_get_sysdep_handle FAILED for component <%s>",
                  "superclass_do_operation", path(c));
    return -1;
  }
  *out = native;
  return 0;
}

// A toolkit colour (0-255) or a direct RGB value (bit 24).
int sysdep_color(DBHandle c, int color, COLORREF* out) {
  if (out == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: NULL return pointer given for component <%s>", "GetSysdepColor", path(c));
    return -1;
  }
  // Two ranges are accepted: 200 passes as a toolkit colour and 0x1FF0000 passes because bit 24 is
  // set, while 300 (0x12C) is neither and is refused.
  if (!((color >= 0 && color <= 255) || (color & 0x1000000) != 0)) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Invalid color given for component <%s>", "GetSysdepColor", path(c));
    return -1;
  }
  *out = _ui_color_to_rgb(color);
  return 0;
}

// The named image's native bitmap, mask and extra object, owned by the
// caller from now on.
int sysdep_image(DBHandle c, const char* name, void** bitmap, void** mask, void** extra) {
  if (name == nullptr || *name == '\0') {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: No image name given for component <%s>", "GetSysdepImage", path(c));
    return -1;
  }
  // The three result pointers go through unchecked, and a non-zero result is returned to the
  // caller as it came, after the message.
  const int result = _ui_image_take_natives(name, bitmap, mask, extra);
  if (result != 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Could not inquire image data for %s for component <%s>",
                  "superclass_do_operation", name, path(c));
  }
  return result;
}

// On success the caller owns the bitmap: superclass_sysdep_image detaches it from its drawing
// context and nothing here destroys it.
int component_bitmap(DBHandle c, HBITMAP* out) {
  if (out == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "GetComponentSysdepImage: NULL pointer for image");
    return -1;
  }
  // Only a realized component can be painted, since the picture is made on a context like that of
  // its device's window.
  if (_ui_krn_is_realized(c) != 1) {
    _ui_msg_error(UI_MSG_APPLICATION, "GetComponentSysdepImage: Component %s has not been displayed", path(c));
    return -1;
  }
  return superclass_sysdep_image(c, out);
}

// ---- Popup menus ------------------------------------------------------------------------------

int add_popup_menu(DBHandle c, ui_arg_cursor* args) {
  // All three arguments are taken before any test, in the order name, class, flag.
  const auto* name = static_cast<const char*>(args->next_ptr());
  void* class_name = args->next_ptr();
  const int flag = args->next_int();
  const DBHandle owner = _ui_krn_get_owner(c);
  // The owner must be able to hold a popup menu before one is created; otherwise the new component
  // would have no attribute to name it.
  if (_ui_krn_has_attr(owner, UI_popup_menu_Attr) != 1) return -1;
  if (_ui_krn_class_do_operation(_ui_krn_get_device(owner), UI_add_component_Op, name, class_name,
                                 flag) != 0) {
    return -1;
  }
  // The menu is recorded on the owner by name only, and delete_popup_menu later finds it through
  // that name.
  return _ui_attr_modify_int(owner, UI_popup_menu_Attr, name != nullptr ? name : "");
}

// Undoes add_popup_menu: takes the name from the owner, clears the attribute, then deletes the
// component of that name from the owner's device. An owner that has no popup menu attribute, or no
// name in it, gives -1.
int delete_popup_menu(DBHandle c) {
  const DBHandle owner = _ui_krn_get_owner(c);
  if (_ui_krn_has_attr(owner, UI_popup_menu_Attr) != 1) return -1;
  const auto* current = static_cast<const char*>(_ui_attr_retrieve_ptr(owner, UI_popup_menu_Attr));
  if (current == nullptr || *current == '\0') return -1;
  // The name is copied because the attribute it was read from is cleared before the name is used
  // for the deletion.
  const std::string name = current;
  // If the attribute cannot be cleared the component is kept, so the owner does not go on naming a
  // deleted menu.
  if (_ui_attr_modify_int(owner, UI_popup_menu_Attr, "") != 0) return -1;
  return _ui_krn_class_do_operation(_ui_krn_get_device(owner), UI_delete_component_Op,
                                    name.c_str()) == 0
             ? 0
             : -1;
}

// ---- The pointer ------------------------------------------------------------------------------

// The component's screen position plus (x, y), -32768 standing for the
// middle, kept on the monitor that holds the component.
void pointer_target(DBHandle c, int* x, int* y) {
  int sx = 0, sy = 0;
  _ui_get_screen_pos(c, &sx, &sy);
  // The middle is worked out before the screen position is added, because afterwards the marker
  // could no longer be recognised. For a width of 100 at screen x 300, an unset x becomes 50 and
  // then 350.
  if (*x == kUnset) *x = _ui_attr_retrieve_int(c, UI_width_Attr) / 2;
  if (*y == kUnset) *y = _ui_attr_retrieve_int(c, UI_height_Attr) / 2;
  *x += sx;
  *y += sy;
  ui_rect_t monitor{};
  // The limits are applied to the finished sum, as the monitor's area is in screen coordinates
  // too. With a monitor starting at x 1920, a target of 1900 becomes 1920.
  _ui_get_monitor_area(c, nullptr, &monitor);
  if (*x < monitor.x) *x = monitor.x;
  if (*x >= monitor.x + monitor.width) *x = monitor.x + monitor.width;
  if (*y < monitor.y) *y = monitor.y;
  if (*y >= monitor.y + monitor.height) *y = monitor.y + monitor.height;
}

// Places the pointer at once, without the visibility test that move_cursor makes, and answers 0
// whatever the platform call returns.
int set_cursor_pos(DBHandle c, int x, int y) {
  pointer_target(c, &x, &y);
  _ui_set_cursor_pos(x, y);
  return 0;
}

// The desktop performs the motion; another component first checks that it
// can be seen.
int move_cursor(DBHandle c, int x, int y, int flag) {
  const DBHandle desktop = _ui_krn_get_desktop();
  // For the desktop, x and y are used directly as the position: no offset, no middle and no
  // clamping, and flag plays no part.
  if (c == desktop) return _ui_set_cursor_pos(x, y) == -1 ? -1 : 0;
  // Outstanding redraws and changes are dealt with first, so the visibility and position read
  // below are current.
  _ui_redraw_all_windows();
  _ui_process_pending_changes();
  DBHandle top = DB_HANDLE_ERROR;
  // Starts at 1 so that a component whose sensitivity cannot be read is left alone.
  int sensitive = 1;
  const bool lent = _ui_attr_retrieve(c, UI_sensitive_Attr, &sensitive) >= 0 && sensitive == 0;
  // An insensitive component is made sensitive just for the availability question, so that being
  // insensitive does not by itself make it count as unreachable.
  if (lent) _ui_attr_modify_int(c, UI_sensitive_Attr, reinterpret_cast<const void*>(intptr_t{1}));
  if (_ui_krn_is_available(c, 1) != 0) top = _ui_krn_get_top_component(c);
  // Must run whether or not the component was available, or an insensitive one would stay
  // sensitive after a mere pointer move.
  if (lent) _ui_attr_modify_int(c, UI_sensitive_Attr, reinterpret_cast<const void*>(intptr_t{0}));
  int mapped = 1;
  // Three things rule the component out: it was not available, its top component is not managed,
  // or that top component says it is unmapped. A mapped attribute that cannot be read counts as
  // mapped.
  if (top == DB_HANDLE_ERROR || _ui_krn_is_managed(top) != 1 ||
      (_ui_attr_retrieve(top, UI_mapped_Attr, &mapped) >= 0 && mapped == 0)) {
    _ui_msg_error(UI_MSG_APPLICATION, "MoveCursor: component %s is not viewable", path(c));
    // The pointer stays where it is, but the result is still 0, so a caller learns of this only
    // through the message.
    return 0;
  }
  pointer_target(c, &x, &y);
  // By now x and y are screen positions, which is what the desktop needs. Its result is not passed
  // on.
  if (desktop != DB_HANDLE_ERROR)
    _ui_krn_class_do_operation(desktop, UI_move_cursor_Op, x, y, flag);
  return 0;
}

// Shows a recorded action in tutorial playback: the menus that lead to the
// component open and the pointer goes where a user's would.
int replay_action(DBHandle c, int action) {
  // Losing the focus has nothing to show, so not even the menu path is opened.
  if (action == kActFocusOut) return 0;
  // The menus must be open before the pointer moves, since move_cursor refuses a component that
  // cannot be seen.
  _ui_krn_display_menu_path(c);
  switch (action) {
    case kActDrag:
      move_cursor(c, kUnset, kUnset, 1);
      uit()._ui_help_event(c, 1);
      break;
    case kActFocusIn:
      move_cursor(c, kUnset, kUnset, 0);
      uit()._ui_help_event(c, 1);
      // The focus moves last, after the pointer and the help event have shown the user where it is
      // going.
      _ui_krn_set_device_focus(c);
      break;
    case kActDrop:
    case kActDragOver:
    case kActDragEnter: {
      // Back to where the drag started.
      ui_arg_point start{};
      uig_dnd_get_start(&start);
      move_cursor(c, start.x, start.y, action == kActDrop ? 1 : 0);
      break;
    }
    // For other actions, opening the menu path is the whole replay.
    default: break;
  }
  return 0;
}

// ---- Attributes -------------------------------------------------------------------------------

int attr_type(int id, int* out) {
  int code = 0;
  // An id without a data type is still answered as type 6 with result 0 when it lies in 1 to 735;
  // outside that range it gives -1.
  if (_ui_krn_attr_data_type(id, &code) != 0) {
    const bool inside = id >= 1 && id <= 735;
    if (out != nullptr) *out = inside ? 6 : -1;
    return inside ? 0 : -1;
  }
  int type = -1;
  // The low byte of the code holds the kind and bit 0x100 is a separate mark, so the mark is
  // masked off before the choice. Kinds 1, 6, 7 and 8 share type 2; attr_size is what tells them
  // apart.
  switch (code & 0xFF) {
    case 1:
    case 6:
    case 7:
    case 8: type = 2; break;
    case 2: type = 3; break;
    case 3: type = 0; break;
    case 4: type = 1; break;
    case 5: type = 6; break;
    default: break;
  }
  // The range is tested again because a lookup that succeeds for an id outside 1 to 735 must fail
  // as well.
  if (type == -1 || id < 1 || id > 735) {
    if (out != nullptr) *out = -1;
    return -1;
  }
  // The mark becomes an offset of 0x80 on the type: code 0x102 gives type 3 and then 0x83, while
  // plain 0x002 gives 3.
  if ((code & 0x100) != 0) type += 0x80;
  if (out != nullptr) *out = type;
  return 0;
}

// Gives the size in bits, not bytes: kind 2 gives 64 and kind 6 gives 1. Unlike attr_type it has
// no range test and no fallback, so an id without a data type always fails.
int attr_size(int id, int* out) {
  int code = 0;
  if (_ui_krn_attr_data_type(id, &code) != 0) {
    if (out != nullptr) *out = -1;
    return -1;
  }
  int bits = 0;
  switch (code & 0xFF) {
    case 1:
    case 3:
    case 4:
    case 5: bits = 32; break;
    case 2: bits = 64; break;
    case 6: bits = 1; break;
    case 7: bits = 8; break;
    case 8: bits = 16; break;
    default: break;
  }
  if (out != nullptr) *out = bits;
  return bits != 0 ? 0 : -1;
}

// The current drag, asked only by the component it is over: false for
// any other.
bool drop_target(DBHandle c, const void* out) {
  // The handle test comes before the comparison so that an invalid component cannot match a drag
  // target that is invalid too.
  return out != nullptr && c != DB_HANDLE_ERROR && uig_dnd_target() == c;
}

}  // namespace

// The id is read in a statement of its own because C++ leaves the evaluation order of call
// arguments open; two reads within one call could swap the id and the pointer.
int superclass_get_sysdep_font(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const int id = args->next_int();
  return sysdep_font(c, id, static_cast<void**>(args->next_ptr()));
}

int superclass_get_sysdep_color(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const int color = args->next_int();
  return sysdep_color(c, color, static_cast<COLORREF*>(args->next_ptr()));
}

// Only the last read may stand inside the call; the three before it are fixed in order by their
// own statements.
int superclass_get_sysdep_image(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const auto* name = static_cast<const char*>(args->next_ptr());
  auto** bitmap = static_cast<void**>(args->next_ptr());
  auto** mask = static_cast<void**>(args->next_ptr());
  return sysdep_image(c, name, bitmap, mask, static_cast<void**>(args->next_ptr()));
}

int superclass_get_component_sysdep_image(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return component_bitmap(c, static_cast<HBITMAP*>(args->next_ptr()));
}

int superclass_add_popup_menu(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return add_popup_menu(c, args);
}

int superclass_delete_popup_menu(DBHandle c, int /*operation*/, ui_arg_cursor* /*args*/) {
  return delete_popup_menu(c);
}

// Declarators in one declaration are initialised from left to right, so x is read before y.
int superclass_set_cursor_pos(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const int x = args->next_int(), y = args->next_int();
  return set_cursor_pos(c, x, y);
}

int superclass_move_cursor(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const int x = args->next_int(), y = args->next_int(), flag = args->next_int();
  return move_cursor(c, x, y, flag);
}

int superclass_replay_action(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return replay_action(c, args->next_int());
}

int superclass_get_helptag(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  auto* tag = static_cast<char**>(args->next_ptr());
  if (tag == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "GetHelptag: NULL pointer for HelpTag");
    return -1;
  }
  return uig_help_get_helptag(c, tag);
}

// Fails with -1, leaving the output alone, unless the drag is over this very component. The
// origin, corner and key queries below keep the same rule.
int superclass_get_drop_position(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  void* out = args->next_ptr();
  return drop_target(c, out) ? uig_dnd_get_start(static_cast<ui_arg_point*>(out)) : -1;
}

int superclass_get_drop_origin(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  void* out = args->next_ptr();
  return drop_target(c, out) ? uig_dnd_get_offset(static_cast<ui_arg_point*>(out)) : -1;
}

int superclass_get_drop_corner(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  void* out = args->next_ptr();
  return drop_target(c, out) ? uig_dnd_get_state(static_cast<int*>(out)) : -1;
}

int superclass_get_drop_key(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  void* out = args->next_ptr();
  return drop_target(c, out) ? uig_dnd_get_action(static_cast<int*>(out)) : -1;
}

// Serves two operations, and any number other than UI_get_attr_type_Op is taken as the size query,
// so no third operation should be given this handler.
int superclass_get_attr_type(DBHandle /*c*/, int operation, ui_arg_cursor* args) {
  const int id = args->next_int();
  auto* out = static_cast<int*>(args->next_ptr());
  return operation == UI_get_attr_type_Op ? attr_type(id, out) : attr_size(id, out);
}

int superclass_get_attr_owner(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const int id = args->next_int();
  auto* owner = static_cast<int*>(args->next_ptr());
  auto* level = static_cast<int*>(args->next_ptr());
  int flag = 0;
  const int master = _ui_krn_attr_master(c, id, &flag);
  if (owner != nullptr) *owner = master;
  // The level has meaning only when a master was found; otherwise 0 is reported instead of
  // whatever the lookup left in flag.
  if (level != nullptr) *level = master == UI_ATTR_LIST_END ? 0 : flag;
  return 0;
}

// The default answer is yes; a null pointer is tolerated and the result is 0 either way.
int superclass_popup_allowed(DBHandle /*c*/, int /*operation*/, ui_arg_cursor* args) {
  if (auto* answer = static_cast<int*>(args->next_ptr()); answer != nullptr) *answer = 1;
  return 0;
}

int superclass_drag_source(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  void* asked = args->next_ptr();
  void* replacement = args->next_ptr();
  const DBHandle parent = _ui_krn_get_parent(c);
  // The question climbs parent by parent and ends at the device, or where there is no parent or a
  // component is its own parent. It then returns 0 with both arguments untouched.
  if (_ui_krn_get_device(c) == c || parent == DB_HANDLE_ERROR || parent == c) return 0;
  return _ui_krn_class_do_operation(parent, UI_drag_source_Op, asked, replacement);
}

// Kinds 3, 4 and 15 answer 1 and the rest 0, so kind 5 gives 0.
int superclass_action_dismisses(DBHandle /*c*/, int /*operation*/, ui_arg_cursor* args) {
  const int kind = args->next_int();
  if (auto* answer = static_cast<int*>(args->next_ptr()); answer != nullptr) {
    *answer = kind == 3 || kind == 4 || kind == 15 ? 1 : 0;
  }
  return 0;
}

// A drag entering the component: drag and drop handles its menus.
int superclass_drag_hover(DBHandle c, int /*operation*/, ui_arg_cursor* /*args*/) {
  uig_dnd_drag_menu(c);
  return 0;
}

// Notifications and questions that only some classes act on.
int superclass_answers_nothing(DBHandle /*c*/, int /*operation*/, ui_arg_cursor* /*args*/) {
  return 0;
}

int superclass_unsupported_operation(DBHandle c, int operation, ui_arg_cursor* /*args*/) {
  _ui_msg_error(UI_MSG_APPLICATION, "Unsupported operation %d, for component: %s", operation, path(c));
  return -1;
}

// clang-format off
#define UI_SUPERCLASS_QUERY_OPERATIONS(X) \
  X(UI_get_sysdep_font_Op, superclass_get_sysdep_font) \
  X(UI_get_sysdep_color_Op, superclass_get_sysdep_color) \
  X(UI_get_sysdep_image_Op, superclass_get_sysdep_image) \
  X(UI_get_component_sysdep_image_Op, superclass_get_component_sysdep_image) \
  X(UI_add_popup_menu_Op, superclass_add_popup_menu) \
  X(UI_delete_popup_menu_Op, superclass_delete_popup_menu) \
  X(UI_set_cursor_pos_Op, superclass_set_cursor_pos) \
  X(UI_move_cursor_Op, superclass_move_cursor) \
  X(UI_get_attr_type_Op, superclass_get_attr_type) \
  X(UI_get_attr_size_Op, superclass_get_attr_type) \
  X(UI_get_attr_owner_Op, superclass_get_attr_owner)
// The rows with superclass_answers_nothing matter: they let an operation succeed with 0, where one
// without a row is meant for superclass_unsupported_operation, which reports an error and returns
// -1.
#define UI_SUPERCLASS_QUERY_UNLISTED_OPERATIONS(X) \
  X(UI_replay_action_Op, superclass_replay_action) \
  X(UI_get_helptag_Op, superclass_get_helptag) \
  X(UI_get_drop_position_Op, superclass_get_drop_position) \
  X(UI_get_drop_origin_Op, superclass_get_drop_origin) \
  X(UI_get_drop_corner_Op, superclass_get_drop_corner) \
  X(UI_get_drop_key_Op, superclass_get_drop_key) \
  X(UI_select_item_Op, superclass_menu_select_item) \
  X(UI_activate_item_Op, superclass_menu_activate_item) \
  X(UI_key_press_Op, superclass_menu_key_press) \
  X(UI_pointer_motion_Op, superclass_menu_pointer_motion) \
  X(UI_menu_close_Op, superclass_menu_close) \
  X(UI_find_mnemonic_Op, superclass_menu_find_mnemonic) \
  X(UI_popup_allowed_Op, superclass_popup_allowed) \
  X(UI_drag_source_Op, superclass_drag_source) \
  X(UI_action_dismisses_Op, superclass_action_dismisses) \
  X(UI_drag_hover_Op, superclass_drag_hover) \
  X(UI_drag_start_Op, superclass_answers_nothing) \
  X(UI_drag_over_Op, superclass_answers_nothing) \
  X(UI_drag_leave_Op, superclass_answers_nothing) \
  X(UI_redraw_Op, superclass_answers_nothing) \
  X(UI_drag_moved_Op, superclass_answers_nothing) \
  X(UI_show_item_Op, superclass_answers_nothing) \
  X(UI_drop_target_Op, superclass_answers_nothing) \
  X(UI_popup_notify_Op, superclass_answers_nothing) \
  X(UI_shown_component_Op, superclass_answers_nothing) \
  X(UI_set_orientation_Op, superclass_answers_nothing)
// clang-format on

UI_OP_TABLE_DEFINE(kSuperclassQueries, UI_SUPERCLASS_QUERY_OPERATIONS, UI_SUPERCLASS_QUERY_UNLISTED_OPERATIONS)

int superclass_extra_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  return _ui_krn_op_table_run(kSuperclassQueries_rows, superclass_unsupported_operation, c, operation, args);
}

int superclass_register_queries(DBHandle class_key) {
  // The count is taken from the array itself, so adding a row to the table needs no change here.
  return _ui_krn_add_action_attrs(class_key, kSuperclassQueries_listed, static_cast<int>(std::size(kSuperclassQueries_listed)));
}
