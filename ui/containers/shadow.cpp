// The Shadow's class: an overlay over another component of its dialog (its
// associate, named by Component) that takes that component's input. Its
// records, the association kept in step with the associate, its life and
// its operations; the input and bands are in shadow_input.cpp, the
// windows and views in uint_shadow.cpp.
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "shadow_internal.h"
#include "uicontainers/shadow.h"
#include "uikernel/action_ids.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/device_hash.h"
#include "uikernel/genclass.h"
#include "uikernel/op_ids.h"
#include "uikernel/op_table.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uikernel/user_class.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/genclass_upcalls.h"
#include "uiplatform/uint.h"
#include "uiresources/trail.h"

namespace shadow {

DBHandle handle(DBHandle c, int attribute) {
  return static_cast<DBHandle>(get(c, attribute, static_cast<int>(DB_HANDLE_ERROR)));
}
std::string spath(DBHandle c) { return path(c); }
bool live(DBHandle c) { return c != DB_HANDLE_ERROR && c != 0 && db_key_is_valid(c) != 0; }
parts* parts_of(DBHandle c) { return static_cast<parts*>(get_ptr(c, UI_class_parts_Attr)); }
int* band_rect(DBHandle c) { return static_cast<int*>(get_ptr(c, UI_rectangle_Attr)); }

int notify(DBHandle c, int attribute) {
  const ops* o = platform();
  if (o == nullptr || parts_of(c) == nullptr) return 0;
  return o->modified(c, attribute);
}

namespace {

int (*g_super_do_operation)(DBHandle, int, ui_arg_cursor*) = nullptr;

constexpr intptr_t kNoKey = static_cast<intptr_t>(DB_HANDLE_ERROR);

const ui_class_attr_name kPrivate[] = {{UI_shadow_target_Attr, "_Target"},
                                       {UI_shadow_target_x_Attr, "_TargetX"},
                                       {UI_shadow_target_y_Attr, "_Targety"},
                                       {UI_shadow_resize_mark_Attr, "_ResizeMark"},
                                       {UI_shadow_dependent_data_Attr, "_DependentData"},
                                       {UI_shadow_target_info_Attr, "_TargetInfo"},
                                       {UI_ATTR_LIST_END, nullptr}};

// clang-format off
const ui_attr_default kDefaults[] = {
    {UI_attach_left_Attr, 0}, {UI_attach_right_Attr, 0}, {UI_attach_top_Attr, 0}, {UI_attach_bottom_Attr, 0},
    {UI_horz_offset_Attr, -1}, {UI_vert_offset_Attr, -1}, {UI_top_offset_Attr, -1}, {UI_bottom_offset_Attr, -1},
    {UI_left_offset_Attr, -1}, {UI_right_offset_Attr, -1}, {UI_width_Attr, -1}, {UI_height_Attr, -1},
    {UI_sensitive_Attr, 1}, {UI_cursor_Attr, 0}, {UI_component_Attr, 0}, {UI_show_resize_marks_Attr, 0},
    {UI_shadow_resize_mark_Attr, 0}, {UI_associate_Attr, kNoKey}, {UI_banding_Attr, 0}, {UI_rectangle_Attr, 0},
    {UI_valid_drag_site_Attr, 0}, {UI_valid_drop_site_Attr, 1}, {UI_valid_drop_types_Attr, 0},
    {UI_drag_cursor_Attr, reinterpret_cast<intptr_t>("UI drag add cursor image")},
    {UI_illegal_drag_cursor_Attr, reinterpret_cast<intptr_t>("UI illegal cursor image")},
    {UI_shadow_target_Attr, kNoKey}, {UI_shadow_target_x_Attr, 0}, {UI_shadow_target_y_Attr, 0}, {UI_shadow_target_info_Attr, 0},
    {UI_rectangle_list_Attr, 0}, {UI_shadow_dependent_data_Attr, 0}, {UI_class_parts_Attr, 0}, {UI_help_text_Attr, 0},
    {UI_user_data_Attr, 0}, {UI_modal_overide_Attr, 0}, {UI_tracking_Attr, 1}, {UI_key_pressed_Attr, 0},
    {UI_default_button_action_Attr, 0}, {UI_always_allow_events_Attr, 0}, {UI_ATTR_LIST_END, 0}};
const int kApplAttrs[] = {
    UI_component_Attr, UI_help_text_Attr, UI_user_data_Attr, UI_cursor_Attr, UI_sensitive_Attr,
    UI_valid_drag_site_Attr, UI_valid_drop_site_Attr, UI_valid_drop_types_Attr, UI_drag_cursor_Attr,
    UI_illegal_drag_cursor_Attr, UI_modal_overide_Attr, UI_tracking_Attr, UI_key_pressed_Attr,
    UI_default_button_action_Attr, UI_always_allow_events_Attr};
const int kButtonActions[] = {
    UI_LButtonArm_Action,      UI_LButtonDisarm_Action,   UI_LButtonActivate_Action,
    UI_LButtonDblClk_Action,   UI_MButtonArm_Action,      UI_MButtonDisarm_Action,
    UI_MButtonActivate_Action, UI_MButtonDblClk_Action,   UI_RButtonArm_Action,
    UI_RButtonDisarm_Action,   UI_RButtonActivate_Action, UI_RButtonDblClk_Action};
const int kTrailActions[] = {UI_LButtonArm_Action,
                             UI_LButtonDisarm_Action,
                             UI_LButtonActivate_Action,
                             UI_LButtonDblClk_Action,
                             UI_MButtonArm_Action,
                             UI_MButtonDisarm_Action,
                             UI_MButtonActivate_Action,
                             UI_MButtonDblClk_Action,
                             UI_RButtonArm_Action,
                             UI_RButtonDisarm_Action,
                             UI_RButtonActivate_Action,
                             UI_RButtonDblClk_Action,
                             UI_GrabRemoved_Action,
                             UI_Key_Action,
                             UI_Drag_Action,
                             UI_DragEnter_Action,
                             UI_DragOver_Action,
                             UI_DragLeave_Action,
                             UI_DragOverNothing_Action,
                             UI_DragFinished_Action,
                             UI_Drop_Action,
                             UI_DropOverNothing_Action};

bool is_dialog(DBHandle c) { return _ui_krn_get_class_id(c) == UI_Dialog_Class; }
bool has_layout(DBHandle c) { return _ui_krn_has_attr(c, UI_layout_Attr) == 1; }

void load_cursor(DBHandle c, int id) {
  const char* name = static_cast<const char*>(get_ptr(c, id));
  if (name != nullptr && *name != 0) uigc_image_load(c, name, 1);
}
void unload_cursor(DBHandle c, int id) {
  const char* name = static_cast<const char*>(get_ptr(c, id));
  if (name != nullptr && *name != 0) uigc_image_unload(c, name);
}

int platform_destroy(DBHandle c) {
  const ops* o = platform();
  return o != nullptr ? o->destroy(c) : 0;
}

// Stores the associate, makes the shadow's own window over it (a dialog or
// layout container lends its own instead), and takes its size.
int set_associate(DBHandle c, DBHandle a) {
  static const char* const fn = "shadow_set_associate";
  if (put(c, UI_associate_Attr, static_cast<intptr_t>(a)) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL,
                  "%s - failed to set UI_shadow_Attr of component: %s, to shadow: %s",
                  "shadow_manage", spath(a).c_str(), spath(c).c_str());
    return -1;
  }
  if (live(a) && !is_dialog(a) && !has_layout(a) && realized(a)) {
    const DBHandle parent = _ui_krn_get_parent(a);
    if (parent == DB_HANDLE_ERROR) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to get parent of associate: %s, of shadow: %s",
                    fn, path(a), path(c));
      return -1;
    }
    const char* name = db_key_name(c);
    if (name == nullptr) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to get name of shadow: %s", fn, path(c));
      return -1;
    }
    const parts* p = parts_of(c);
    const ops* o = platform();
    if (p != nullptr && p->surface == nullptr && o != nullptr && o->create(parent, c, name) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to realize shadow: %s", fn, path(c));
      return -1;
    }
  }
  if (realized(c) && notify(c, UI_associate_Attr) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to associate component:%s, with shadow: %s", fn,
                  spath(a).c_str(), spath(c).c_str());
    return -1;
  }
  if (live(a)) {
    put(c, UI_width_Attr, get(a, UI_width_Attr, -1));
    put(c, UI_height_Attr, get(a, UI_height_Attr, -1));
  }
  return 0;
}

// The old associate lets go; the one Component names (if any) is found in
// the shadow's dialog and taken.
int reassociate(DBHandle c) {
  static const char* const fn = "shadow_modify_component";
  int result = 0;
  const DBHandle old = handle(c, UI_associate_Attr);
  if (live(old)) {
    if (put(old, UI_shadow_Attr, kNoKey) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL,
                    "%s - failed to modify UI_shadow_Attr of associate: %s, of shadow: %s", fn,
                    spath(old).c_str(), spath(c).c_str());
      result = -1;
    }
    if (!is_dialog(old) && !has_layout(old) && realized(c) && platform_destroy(c) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to destroy dependent level of shadow: %s", fn,
                    path(c));
      result = -1;
    }
  }
  const char* name = static_cast<const char*>(get_ptr(c, UI_component_Attr));
  if (db_value_by_name(c, UI_component_Attr) == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire associate name for shadow: %s", fn,
                  path(c));
    return -1;
  }
  if (name == nullptr || *name == 0) {
    // Nothing to show over: the back end lets the old associate go.
    if (set_associate(c, DB_HANDLE_ERROR) != 0) result = -1;
    return result;
  }
  DBHandle found = DB_HANDLE_ERROR;
  const DBHandle device = _ui_krn_get_device(c);
  if (device == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to get device of shadow: %s", "modify_component",
                  path(c));
    result = -1;
  } else {
    found = _ui_krn_find_in_device(device, name);
    if (found == DB_HANDLE_ERROR) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - could not find associated component: %s, for shadow: %s",
                    "modify_component", name, path(c));
      result = -1;
    } else if (put(found, UI_shadow_Attr, static_cast<intptr_t>(c)) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL,
                    "%s - failed to set UI_shadow_Attr of component: %s, to shadow: %s",
                    "shadow_manage", spath(found).c_str(), spath(c).c_str());
      result = -1;
    }
  }
  if (set_associate(c, found) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to set associate for shadow: %s", fn, path(c));
    result = -1;
  }
  return result;
}

int shadow_validate(DBHandle c, int id, const void* value, int /*count*/) {
  if (id != UI_component_Attr) return 0;
  const DBHandle device = _ui_krn_get_device(c);
  if (device == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to get device of shadow: %s", "shadow_validate",
                  path(c));
    return -1;
  }
  const char* name = static_cast<const char*>(value);
  if (name == nullptr || *name == 0 || _ui_krn_find_in_device(device, name) != DB_HANDLE_ERROR)
    return 0;
  _ui_msg_error(UI_MSG_APPLICATION,
                "Attempt to associate shadow: %s, with non-existent component: %s", path(c), name);
  return -1;
}

int shadow_dependent(DBHandle c, int id) {
  static const char* const fn = "indep_shadow_modify";
  switch (id) {
    case UI_component_Attr:
      if (reassociate(c) == 0) return 0;
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to modify UI_component_Attr of shadow: %s", fn,
                    path(c));
      return -1;
    case UI_shadow_target_info_Attr:
      if (read_target_record(c) == 0) return 0;
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to modify UI_target_device_Attr of shadow: %s",
                    fn, path(c));
      return -1;
    default:
      if (notify(c, id) == 0) return 0;
      _ui_msg_error(UI_MSG_INTERNAL,
                    "%s - failed to modify attribute: %s, at dependent level, for shadow: %s", fn,
                    _ui_krn_attr_name(c, id), path(c));
      return -1;
  }
}

int shadow_modify(DBHandle c, int id, const void* value, int count) {
  if (id == UI_rectangle_Attr) {
    int* rect = band_rect(c);
    if (value == nullptr || rect == nullptr) {
      _ui_msg_error(UI_MSG_INTERNAL,
                    "%s - NULL argument found modifying attribute: %s, for component: %s",
                    "shadow_modify", _ui_krn_attr_name(c, id), path(c));
      return -1;
    }
    std::memcpy(rect, value, 4 * sizeof(int));
    return 0;
  }
  return _ui_genclass_modify(c, id, value, count, shadow_validate, nullptr, nullptr,
                             shadow_dependent);
}

int shadow_inquire(DBHandle c, int id, void* out, int* count) {
  if (id != UI_rectangle_Attr) return _ui_genclass_inquire(c, id, out, count);
  const int* rect = band_rect(c);
  if (rect == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire attribute: %s, of component: %s",
                  "shadow_inquire", _ui_krn_attr_name(c, id), path(c));
    return -1;
  }
  if (out == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL,
                  "%s - NULL argument found inquiring attribute: %s, for component: %s",
                  "shadow_inquire", _ui_krn_attr_name(c, id), path(c));
    return -1;
  }
  std::memcpy(out, rect, 4 * sizeof(int));
  if (count != nullptr) *count = 1;
  return 0;
}

int shadow_setup(DBHandle /*parent*/, DBHandle c, const char* /*name*/) {
  auto* rect = static_cast<int*>(std::malloc(4 * sizeof(int)));
  if (rect == nullptr) return -1;
  rect[0] = rect[1] = rect[2] = rect[3] = kUnset;
  _ui_attr_modify_value(c, UI_rectangle_Attr, static_cast<void*>(rect));
  load_cursor(c, UI_cursor_Attr);
  load_cursor(c, UI_drag_cursor_Attr);
  load_cursor(c, UI_illegal_drag_cursor_Attr);
  return 0;
}

int ensure_parts(DBHandle c, const char* fn) {
  if (db_value_by_name(c, UI_class_parts_Attr) == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire UI_class_parts_Attr of shadow: %s", fn,
                  path(c));
    return -1;
  }
  if (parts_of(c) != nullptr) return 0;
  auto* p = static_cast<parts*>(std::calloc(1, sizeof(parts)));
  if (p == nullptr || _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(p)) != 0) {
    std::free(p);
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to modify UI_class_parts_Attr of shadow: %s", fn,
                  path(c));
    return -1;
  }
  return 0;
}

int shadow_manage(DBHandle c) {
  static const char* const fn = "shadow_manage";
  if (ensure_parts(c, fn) != 0) return -1;
  if (reassociate(c) == 0) return 0;
  _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to modify component for shadow: %s", fn, path(c));
  return -1;
}

// A banding shadow that goes away ends its band, so another can start one.
int end_own_band(DBHandle c, const char* fn) {
  if (banding_shadow() != c) return 0;
  const int r = set_banding(c, kNoBand);
  // As every end of a band: the capture mode noted at its start comes back.
  _ui_set_capture_mode(
      static_cast<int>(reinterpret_cast<intptr_t>(get_ptr(c, UI_shadow_dependent_data_Attr))));
  forget_band(c);
  if (r == 0) return 0;
  _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to end rubber banding for shadow: %s", fn, path(c));
  return -1;
}

int shadow_unmanage(DBHandle c) { return end_own_band(c, "shadow_destroy"); }

int shadow_resize(DBHandle c) {
  static const char* const fn = "shadow_resize";
  int result = 0;
  const DBHandle a = handle(c, UI_associate_Attr);
  if (live(a) && realized(a) && set_associate(c, a) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to set associate for shadow: %s", fn, path(c));
    result = -1;
  }
  const ops* o = platform();
  if (parts_of(c) != nullptr && o != nullptr && o->resize(c) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to resize shadow: %s", fn, path(c));
    result = -1;
  }
  return result;
}

int shadow_unrealize(DBHandle c) {
  static const char* const fn = "shadow_unrealize";
  int result = 0;
  if (parts_of(c) == nullptr) return 0;
  if (platform_destroy(c) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to destroy dependent level of shadow: %s", fn,
                  path(c));
    result = -1;
  }
  std::free(parts_of(c));
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(nullptr));
  return result;
}

int shadow_destroy(DBHandle c) {
  static const char* const fn = "shadow_destroy";
  int result = end_own_band(c, fn);
  // Stored directly: the dialog may be going, and no check may refuse it.
  _ui_attr_modify_int(c, UI_component_Attr, "");
  if (shadow_unrealize(c) != 0) result = -1;
  if (reassociate(c) != 0) result = -1;
  if (db_value_by_name(c, UI_rectangle_Attr) == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire UI_rectangle_Attr, for shadow: %s", fn,
                  path(c));
    result = -1;
  } else {
    std::free(band_rect(c));
    _ui_attr_modify_value(c, UI_rectangle_Attr, static_cast<void*>(nullptr));
  }
  unload_cursor(c, UI_drag_cursor_Attr);
  unload_cursor(c, UI_illegal_drag_cursor_Attr);
  unload_cursor(c, UI_cursor_Attr);
  if (result != 0) return -1;
  return _ui_genclass_destroy(c);
}

int band_failure(int r, const char* message, DBHandle c) {
  if (r != 0) _ui_msg_error(UI_MSG_INTERNAL, message, "shadow_do_operation", path(c));
  return r;
}

// What the class leaves to its superclass.
int shadow_super(DBHandle c, int operation, ui_arg_cursor* args) {
  return g_super_do_operation != nullptr ? g_super_do_operation(c, operation, args) : -1;
}

int shadow_start_band(DBHandle c, int /*operation*/, ui_arg_cursor* /*args*/) {
  return band_failure(start_band(c), "%s - failed to start rubber banding, in shadow: %s", c);
}

int shadow_end_band(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return band_failure(end_band(c, static_cast<int*>(args->next_ptr())),
                      "%s - error stopping rubber banding, in shadow: %s", c);
}

int shadow_start_move(DBHandle c, int /*operation*/, ui_arg_cursor* /*args*/) {
  return band_failure(start_move(c), "%s - failed to start move, for shadow: %s", c);
}

int shadow_end_move(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  auto** dialog = static_cast<char**>(args->next_ptr());
  auto** component = static_cast<char**>(args->next_ptr());
  auto* rect = static_cast<int*>(args->next_ptr());
  auto* offset = static_cast<int*>(args->next_ptr());
  return band_failure(end_move(c, dialog, component, rect, offset),
                      "%s - error stopping move, for shadow: %s", c);
}

int shadow_start_resize(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return band_failure(start_resize(c, args->next_int()),
                      "%s - failed to start resize, for shadow: %s", c);
}

int shadow_end_resize(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return band_failure(end_resize(c, static_cast<int*>(args->next_ptr())),
                      "%s - error stopping resize, for shadow: %s", c);
}

int shadow_get_target_info(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  auto** dialog = static_cast<const char**>(args->next_ptr());
  auto** component = static_cast<const char**>(args->next_ptr());
  auto* offset = static_cast<int*>(args->next_ptr());
  const DBHandle target = handle(c, UI_shadow_target_Attr);
  const bool known = live(target);
  const char* device_name = known ? db_key_name(_ui_krn_get_device(target)) : nullptr;
  const char* target_name = known ? db_key_name(target) : nullptr;
  if (dialog != nullptr) *dialog = device_name != nullptr ? device_name : "";
  if (component != nullptr) *component = target_name != nullptr ? target_name : "";
  if (offset != nullptr) {
    offset[0] = get(c, UI_shadow_target_x_Attr);
    offset[1] = get(c, UI_shadow_target_y_Attr);
  }
  return 0;
}

int shadow_clear_area(DBHandle c, int operation, ui_arg_cursor* /*args*/) {
  const ops* o = platform();
  if (!realized(c) || o == nullptr || o->do_operation(c, operation) == 0) return 0;
  _ui_msg_error(UI_MSG_INTERNAL, "%s - error doing operation for shadow: %s",
                "shadow_do_operation", path(c));
  return -1;
}

int shadow_take_focus_on_action(DBHandle /*c*/, int /*operation*/, ui_arg_cursor* args) {
  // A press takes the focus itself; an end of band hands it on.
  args->next_int();
  if (auto* takes = static_cast<int*>(args->next_ptr()); takes != nullptr) *takes = 0;
  return 0;
}

int shadow_is_appl_attr(DBHandle c, int operation, ui_arg_cursor* args) {
  ui_arg_cursor peek(*args);
  const int id = peek.next_int();
  if (id == UI_rectangle_list_Attr || id == UI_show_resize_marks_Attr ||
      id == UI_rectangle_Attr || id == UI_always_allow_events_Attr) {
    if (auto* flag = static_cast<int*>(peek.next_ptr()); flag != nullptr) *flag = 0;
    return 0;
  }
  return shadow_super(c, operation, args);
}

// clang-format off
#define UI_SHADOW_OPERATIONS(X) \
  X(UI_start_move_Op, shadow_start_move) \
  X(UI_end_move_Op, shadow_end_move) \
  X(UI_get_target_info_Op, shadow_get_target_info) \
  X(UI_redraw_component_Op, shadow_clear_area)
#define UI_SHADOW_UNLISTED_OPERATIONS(X) \
  X(UI_start_band_Op, shadow_start_band) \
  X(UI_end_band_Op, shadow_end_band) \
  X(UI_start_resize_Op, shadow_start_resize) \
  X(UI_end_resize_Op, shadow_end_resize) \
  X(UI_clear_area_Op, shadow_clear_area) \
  X(UI_redraw_Op, shadow_clear_area) \
  X(UI_take_focus_on_action_Op, shadow_take_focus_on_action) \
  X(UI_is_appl_attr_Op, shadow_is_appl_attr) \
  X(UI_is_resource_attr_Op, shadow_is_appl_attr)
// clang-format on

UI_OP_TABLE_DEFINE(kShadowOps, UI_SHADOW_OPERATIONS, UI_SHADOW_UNLISTED_OPERATIONS)

int shadow_do_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  return _ui_krn_op_table_run(kShadowOps_rows, shadow_super, c, operation, args);
}

}  // namespace
}  // namespace shadow

int _ui_shadow_get_methods(DBHandle class_key, ui_class_part_a* /*a*/, ui_class_part_b* b,
                           ui_instance_methods* m) {
  static const char* const fn = "_ui_shadow_get_methods";
  if (_ui_krn_register_component_attr(class_key, shadow::kPrivate) != 0) return -1;
  if (_ui_create_genclass_attrs(class_key, shadow::kDefaults) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: failed to create class record", fn);
    return -1;
  }
  if (_ui_krn_add_appl_attrs(class_key, shadow::kApplAttrs,
                             static_cast<int>(std::size(shadow::kApplAttrs))) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: failed to set application attributes", fn);
    return -1;
  }
  _ui_krn_add_action_attrs(class_key, shadow::kShadowOps_listed,
                           static_cast<int>(std::size(shadow::kShadowOps_listed)));
  // Each button line carries the target, so that playback finds it again.
  const int carried[] = {UI_shadow_target_info_Attr};
  for (int action : shadow::kButtonActions) {
    if (_ui_trail_find_class_action(UI_Shadow_Class, action, nullptr) == 0)
      _ui_trail_register_class_action(UI_Shadow_Class, action, 1, carried);
  }
  if (_ui_krn_add_trail_actions(class_key, shadow::kTrailActions,
                                static_cast<int>(std::size(shadow::kTrailActions))) != 0)
    return -1;
  shadow::g_super_do_operation = m->do_operation;
  b->init_instance = shadow::shadow_setup;
  m->modify = shadow::shadow_modify;
  m->inquire = shadow::shadow_inquire;
  m->do_operation = shadow::shadow_do_operation;
  m->manage = shadow::shadow_manage;
  m->unmanage = shadow::shadow_unmanage;
  m->resize = shadow::shadow_resize;
  m->unrealize = shadow::shadow_unrealize;
  m->destroy = shadow::shadow_destroy;
  return 0;
}
