// The PushButton (and StdButton): its registration, the kernel actions its
// input becomes, the default button, its life cycle, its attribute rules
// and operations, and its simulated clicks.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_set>

#include "comp_common.h"
#include "coreservices/buildinfo.h"
#include "pushbutton_internal.h"
#include "uicomponents/pushbutton.h"
#include "uicomponents/superclass.h"
#include "uikernel/accelerator.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attr_steps.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/device_hash.h"
#include "uikernel/devices.h"
#include "uikernel/genclass.h"
#include "uikernel/manage.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/op_table.h"
#include "uikernel/relations.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/dialog_input.h"
#include "uiplatform/focus.h"
#include "uiplatform/fonts.h"
#include "uiplatform/keys.h"
#include "uiplatform/redraw.h"
#include "uiplatform/replay_wait.h"
#include "uiplatform/services.h"
#include "uiplatform/textutil.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/key_table.h"
#include "uiresources/trail.h"
#include "uicomponents/view_rows.h"

using namespace pb;

namespace {

using comp::kNoKey;
constexpr int kUsageDefault = 12;  // the usage report's "DEFAULT"
constexpr int kActInstantiateNotify = UI_InstantiateNotify_Action;
using comp::kZeroSize;

int (*g_button_super_do_operation)(DBHandle, int, ui_arg_cursor*) = nullptr;
ui_method g_button_super_write_trail = nullptr;
ui_method g_button_super_read_trail = nullptr;

// The last arm of any button: double-clicks are process-wide.
struct {
  DBHandle button = DB_HANDLE_ERROR;
  unsigned time = 0;
  bool double_click = false;
} g_arm;

// clang-format off
const ui_attr_default kButtonDefaults[] = {
    ui_inherit_defaults(_ui_superclass_defaults),
    {UI_attach_left_Attr, 0}, {UI_attach_right_Attr, 0}, {UI_attach_top_Attr, 0},
    {UI_attach_bottom_Attr, 0}, {UI_width_group_Attr, 0}, {UI_height_group_Attr, 0},
    {UI_help_text_Attr, 0}, {UI_sensitive_Attr, 1}, {UI_cursor_Attr, 0},
    {UI_system_function_Attr, 0}, {UI_style_states_Attr, 0}, {UI_font_class_Attr, 0},
    {UI_font_Attr, kNoKey}, {UI_font_name_Attr, 0}, {UI_font_style_Attr, 0},
    {UI_font_size_Attr, reinterpret_cast<intptr_t>(&kZeroSize)}, {UI_label_Attr, 0},
    {UI_rich_text_Attr, 0}, {UI_bitmap_Attr, 0}, {UI_image_fg_Attr, -1}, {UI_image_bg_Attr, -1},
    {UI_symbol_names_Attr, 0}, {UI_symbol_images_Attr, 0}, {UI_token_start_Attr, 60},
    {UI_token_end_Attr, 62}, {UI_button_style_Attr, 1}, {UI_keyboard_input_Attr, 2},
    {UI_in_callback_Attr, 0}, {UI_highlight_Attr, 0}, {UI_always_available_Attr, 0},
    {UI_accelerator_Attr, 0}, {UI_accelerator_code_Attr, 0}, {UI_foreground_color_Attr, 36},
    {UI_background_color_Attr, 255}, {UI_button_alignment_Attr, 551}, {UI_alignment_Attr, 0},
    {UI_wrap_Attr, 0}, {UI_truncate_label_Attr, 1}, {UI_activate_command_Attr, 0},
    {UI_activate_command_id_Attr, 0}, {UI_valid_drag_site_Attr, 0},
    {UI_drag_cursor_Attr, reinterpret_cast<intptr_t>("UI drag move cursor image")},
    {UI_illegal_drag_cursor_Attr, reinterpret_cast<intptr_t>("UI illegal cursor image")},
    {UI_bold_shadow_Attr, 0}, {UI_default_button_action_Attr, 0}, {UI_resizeable_Attr, 0},
    {UI_resize_horz_Attr, 0}, {UI_resize_vert_Attr, 0}, {UI_use_standard_width_Attr, 2},
    {UI_key_pressed_Attr, 0}, {UI_last_key_pressed_Attr, 0}, {UI_columns_Attr, 0},
    {UI_max_columns_Attr, 0}, {UI_ext_activate_command_Attr, 0},
    {UI_ext_activate_command_id_Attr, 0}, {UI_trail_tag_list_Attr, 0}, {UI_htmlid_Attr, 0},
    {UI_html_action_Attr, 0}, {UI_ATTR_LIST_END, 0},
};

const int kButtonApplAttrs[] = {
    UI_width_group_Attr, UI_height_group_Attr, UI_help_text_Attr, UI_sensitive_Attr,
    UI_comp_style_Attr, UI_style_aware_Attr, UI_font_class_Attr, UI_font_name_Attr,
    UI_font_style_Attr, UI_font_size_Attr, UI_visible_Attr, UI_label_Attr, UI_rich_text_Attr,
    UI_image_fg_Attr, UI_image_bg_Attr, UI_modal_overide_Attr, UI_symbol_names_Attr,
    UI_symbol_images_Attr, UI_token_start_Attr, UI_token_end_Attr, UI_button_style_Attr,
    UI_always_available_Attr, UI_foreground_color_Attr, UI_background_color_Attr, UI_bitmap_Attr,
    UI_alignment_Attr, UI_wrap_Attr, UI_user_data_Attr, UI_accelerator_Attr,
    UI_accelerator_code_Attr, UI_activate_command_id_Attr, UI_cursor_Attr, UI_system_function_Attr,
    UI_valid_drag_site_Attr, UI_valid_drop_site_Attr, UI_valid_drop_types_Attr, UI_drag_cursor_Attr,
    UI_illegal_drag_cursor_Attr, UI_truncate_label_Attr, UI_bold_shadow_Attr,
    UI_keyboard_input_Attr, UI_default_button_action_Attr, UI_button_alignment_Attr,
    UI_resizeable_Attr, UI_mapped_Attr, UI_use_standard_width_Attr, UI_key_pressed_Attr,
    UI_columns_Attr, UI_max_columns_Attr, UI_ext_activate_command_id_Attr, UI_trail_tag_list_Attr,
    UI_htmlid_Attr, UI_html_action_Attr};
// clang-format on
static_assert(std::size(kButtonApplAttrs) == 53);
const int kButtonTrailActions[] = {UI_Key_Action,
                                   UI_Activate_Action,
                                   UI_Arm_Action,
                                   UI_Disarm_Action,
                                   UI_LButtonActivate_Action,
                                   UI_LButtonDblClk_Action,
                                   UI_FocusIn_Action,
                                   UI_FocusOut_Action,
                                   UI_Enter_Action,
                                   UI_Exit_Action,
                                   UI_Drag_Action,
                                   UI_DragEnter_Action,
                                   UI_DragOver_Action,
                                   UI_DragLeave_Action,
                                   UI_DragOverNothing_Action,
                                   UI_DragFinished_Action,
                                   UI_Drop_Action,
                                   UI_DropOverNothing_Action,
                                   UI_HTMLEnter_Action,
                                   UI_HTMLExit_Action,
                                   UI_HTMLActivate_Action,
                                   UI_HTMLRButtonArm_Action};

using comp::managed;
using comp::realized;
bool bound(DBHandle c, int action) { return _ui_krn_action_is_set(c, action) == 1; }

int button_modified_op(DBHandle c, int id) {
  const pushbtn_ops* ops = pushbtn_platform();
  return ops != nullptr && ops->modified != nullptr && realized(c) ? ops->modified(c, id) : 0;
}

void deliver(DBHandle c, int action) { _ui_krn_do_action(c, action); }

// ---- Mnemonic and accelerator --------------------------------------------------------------------

int button_mnemonic_char(DBHandle c) {
  const char16_t* label = comp::wtext(c, UI_label_Attr);
  char16_t ch = 0;
  return label != nullptr && _ui_mnemonic_index(label, &ch) >= 0 ? ch : 0;
}

void mnemonic(DBHandle c, bool add) {
  if ((_ui_genclass_label_alignment(c) & 1) == 0) return;
  if (const int ch = button_mnemonic_char(c); ch != 0) {
    if (add) {
      _ui_krn_set_mnemonic(c, ch);
    } else {
      _ui_krn_remove_mnemonic(c, ch);
    }
  }
}

void simulated_click(DBHandle c) {
  pushbtn_action(c, kArm, 0, 0, 0, 0);
  pushbtn_action(c, kDisarm, 0, 0, 0, 0);
  pushbtn_action(c, kSelect, 0, 0, 0, 0);
}

int pushbtn_mnemonic(DBHandle c, int /*key*/) {
  if (get(c, UI_visible_Attr, 1) == 0 || get(c, UI_user_input_Attr) != 0) return 0;
  if (pushbtn_in_menu(c) && realized(c)) pushbtn_menu_feedback(c);
  simulated_click(c);
  return 0;
}

int pushbtn_find_accelerator(DBHandle c, int /*key*/) {
  if (get(c, UI_sensitive_Attr, 1) == 0 || get(c, UI_visible_Attr, 1) == 0 ||
      get(c, UI_user_input_Attr) != 0) {
    return 0;
  }
  simulated_click(c);
  return 0;
}

int pushbtn_allow_event(DBHandle c, const void* /*event*/) {
  const int code = get(c, UI_system_function_Attr) & ~0x60;
  return realized(c) && code >= 1 && code <= 7 ? 1 : 0;
}

// ---- Life cycle ----------------------------------------------------------------------------------

int pushbtn_init_instance(DBHandle c, DBHandle /*source*/) {
  if (_ui_krn_get_class_id(c) == UI_StdButton_Class) {
    for (int id :
         {UI_attach_left_Attr, UI_attach_right_Attr, UI_attach_top_Attr, UI_attach_bottom_Attr}) {
      put(c, id, 0);
    }
  }
  _ui_pushbtn_init_item_look(c, pushbtn_in_menu(c));
  if (get(c, UI_button_style_Attr, 1) == 4) {
    const char* cursor = comp::text(c, UI_cursor_Attr);
    if (cursor == nullptr || *cursor == 0)
      put(c, UI_cursor_Attr, reinterpret_cast<intptr_t>("UI link cursor image"));
    if (get(c, UI_foreground_color_Attr) == 36) put(c, UI_foreground_color_Attr, 42);
  }
  return 0;
}

int pushbtn_setup(DBHandle /*parent*/, DBHandle c, const char* /*name*/) {
  uigc_comp_load_style(c);
  uigc_comp_reset_font(c);
  if (const int key = get(c, UI_accelerator_code_Attr); key != 0) _ui_krn_set_accelerator(c, key);
  mnemonic(c, true);
  return 0;
}

void load(DBHandle c, int id, int kind) {
  const char* name = comp::text(c, id);
  if (name != nullptr && *name != 0) uigc_image_load(c, name, kind);
}

// Buttons whose create step ran since they were made or last unrealized.
std::unordered_set<DBHandle>& created() {
  static std::unordered_set<DBHandle> set;
  return set;
}

int pushbtn_create(DBHandle /*parent*/, DBHandle c, const char* /*name*/) {
  created().insert(c);
  load(c, UI_cursor_Attr, 1);
  load(c, UI_drag_cursor_Attr, 1);
  load(c, UI_illegal_drag_cursor_Attr, 1);
  load(c, UI_bitmap_Attr, 0);
  const int style = get(c, UI_button_style_Attr, 1);
  if (get(c, UI_keyboard_input_Attr) == 2)
    put(c, UI_keyboard_input_Attr, style >= 2 && style <= 4 ? 0 : 1);
  comp::join_standard_width(c, style);
  return 0;
}

// A frame change of the watched image repaints the button.
int button_frame_changed(void* data, void* /*unused*/) {
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  if (db_key_is_valid(c) != 0) button_modified_op(c, UI_image_fg_Attr);
  return 1;
}

void button_follow_image(DBHandle c) { comp::follow_image(c, button_frame_changed); }

int pushbtn_resize(DBHandle c) {
  const pushbtn_ops* ops = pushbtn_platform();
  if (ops == nullptr) return 0;
  if (!realized(c)) {
    // A button realized only by its first resize (its dialog realized on
    // its own) has not been through its create step: the kernel's step
    // runs now, unless the application's InstantiateNotify stands for it.
    if (created().count(c) == 0 && _ui_krn_action_is_set(c, kActInstantiateNotify) != 1) {
      if (pushbtn_create(_ui_krn_get_parent(c), c, db_key_name(c)) != 0) return -1;
      _ui_krn_init_size_groups(c);
    }
    const int none[5] = {-1, -1, -1, -1, -1};
    _ui_attr_modify(c, UI_style_states_Attr, none, 5);
    if (ops->create(_ui_krn_get_parent(c), c, db_key_name(c)) != 0) return -1;
  }
  const int r = ops->set_geometry(c, get(c, UI_x_Attr), get(c, UI_y_Attr), get(c, UI_width_Attr),
                                  get(c, UI_height_Attr));
  // The kernel counts the button realized only once this returns.
  if (get(c, UI_visible_Attr, 1) != 0 && get(c, UI_sensitive_Attr, 1) != 0)
    comp::watch_image(c, button_frame_changed);
  return r;
}

int pushbtn_unrealize(DBHandle c) {
  created().erase(c);
  comp::unwatch_image(c, button_frame_changed);
  if (const pushbtn_ops* ops = pushbtn_platform(); ops != nullptr && realized(c)) ops->destroy(c);
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(nullptr));
  return 0;
}

void button_unload(DBHandle c, const char* name) {
  if (name != nullptr && *name != 0) uigc_image_unload(c, name);
}

int pushbtn_destroy(DBHandle c) {
  pushbtn_unrealize(c);
  if (pushbtn_is_default(c)) {
    const DBHandle device = _ui_krn_get_device(c);
    const char* which = comp::text(device, UI_default_button_Attr);
    if (which != nullptr && std::strcmp(which, "/") != 0)
      put(device, UI_default_button_Attr, reinterpret_cast<intptr_t>(""));
  }
  if (const int key = get(c, UI_accelerator_code_Attr); key != 0)
    _ui_krn_remove_accelerator(c, key);
  mnemonic(c, false);
  void* images = nullptr;
  const int n =
      has(c, UI_symbol_images_Attr) ? _ui_attr_retrieve(c, UI_symbol_images_Attr, &images) : 0;
  for (int i = 0; i < n; ++i) button_unload(c, static_cast<char* const*>(images)[i]);
  for (int id : {UI_bitmap_Attr, UI_cursor_Attr, UI_drag_cursor_Attr, UI_illegal_drag_cursor_Attr})
    button_unload(c, comp::text(c, id));
  return _ui_genclass_destroy(c);
}

// ---- Attribute changes --------------------------------------------------------------------------

using pushbtn_check_step = int (*)(DBHandle c, int id, const void* value, int /*count*/);

int pushbtn_check_label(DBHandle c, int /*id*/, const void* /*value*/, int /*count*/) {
  mnemonic(c, false);
  return 0;
}

int pushbtn_check_fixed_when_managed(DBHandle c, int id, const void* /*value*/, int /*count*/) {
  if (managed(c)) {
    _ui_msg_error(UI_MSG_APPLICATION, "Cannot modify %s after managing PushButton: %s",
                  _ui_krn_attr_name(c, id), path(c));
    return -1;
  }
  return 0;
}

int pushbtn_check_accelerator(DBHandle c, int id, const void* /*value*/, int /*count*/) {
  _ui_msg_error(UI_MSG_APPLICATION, "Cannot modify %s for PushButton: %s", _ui_krn_attr_name(c, id),
                path(c));
  return -1;
}

int pushbtn_check_accelerator_code(DBHandle c, int /*id*/, const void* /*value*/, int /*count*/) {
  if (const int key = get(c, UI_accelerator_code_Attr); key != 0)
    _ui_krn_remove_accelerator(c, key);
  return 0;
}

int pushbtn_check_system_function(DBHandle c, int /*id*/, const void* value, int /*count*/) {
  const int now = static_cast<int>(reinterpret_cast<intptr_t>(value));
  if (managed(c) && (now == 0 || get(c, UI_system_function_Attr) == 0)) {
    put(c, UI_system_function_Attr, now);
    const DBHandle device = _ui_krn_get_device(c);
    const ui_instance_methods* m = _ui_krn_get_methods(device);
    if (m != nullptr && m->modify != nullptr && has(device, UI_system_function_Attr)) {
      m->modify(device, UI_system_function_Attr, nullptr, 0);
    }
  }
  return 0;
}

// clang-format off
#define UI_PUSHBUTTON_CHECKS(X) \
  X(UI_label_Attr, pushbtn_check_label) \
  X(UI_button_alignment_Attr, pushbtn_check_label) \
  X(UI_button_style_Attr, pushbtn_check_fixed_when_managed) \
  X(UI_font_name_Attr, pushbtn_check_fixed_when_managed) \
  X(UI_font_style_Attr, pushbtn_check_fixed_when_managed) \
  X(UI_font_size_Attr, pushbtn_check_fixed_when_managed) \
  X(UI_font_class_Attr, pushbtn_check_fixed_when_managed) \
  X(UI_accelerator_Attr, pushbtn_check_accelerator) \
  X(UI_accelerator_code_Attr, pushbtn_check_accelerator_code) \
  X(UI_system_function_Attr, pushbtn_check_system_function)
// clang-format on
UI_ATTR_STEPS_DEFINE(kPushButtonChecks, pushbtn_check_step, UI_PUSHBUTTON_CHECKS);

int pushbtn_validate(DBHandle c, int id, const void* value, int count) {
  const pushbtn_check_step step = _ui_attr_step_of(kPushButtonChecks, id);
  return step != nullptr ? step(c, id, value, count) : 0;
}

int pushbtn_pre_modify(DBHandle c, int id, const void* /*value*/, int /*count*/) {
  if (id == UI_bitmap_Attr && comp::watches_image(c)) comp::unwatch_image(c, button_frame_changed);
  return 0;
}

using pushbtn_after_step = int (*)(DBHandle c, int id);

int pushbtn_after_bitmap(DBHandle c, int /*id*/) {
  const bool is_managed = managed(c);
  if (is_managed) pushbtn_update_size(c, 0);
  if (comp::watches_image(c)) comp::watch_image(c, button_frame_changed);
  return 0;
}

int pushbtn_after_look(DBHandle c, int /*id*/) {
  const bool is_managed = managed(c);
  if (is_managed) pushbtn_update_size(c, 0);
  return 0;
}

int pushbtn_after_label(DBHandle c, int /*id*/) {
  const bool is_managed = managed(c);
  mnemonic(c, true);
  if (is_managed) pushbtn_update_size(c, 0);
  return 0;
}

int pushbtn_after_style_id(DBHandle c, int /*id*/) {
  const bool is_managed = managed(c);
  if (is_managed) pushbtn_update_size(c, 1);
  return 0;
}

int pushbtn_after_visible(DBHandle c, int id) {
  button_follow_image(c);
  return _ui_genclass_apply_visibility(c, id);
}

int pushbtn_after_mapped(DBHandle c, int id) { return _ui_genclass_apply_visibility(c, id); }

int pushbtn_after_sensitive(DBHandle c, int /*id*/) {
  button_follow_image(c);
  if (get(c, UI_sensitive_Attr, 1) == 0) put(c, UI_highlight_Attr, 0);
  return 0;
}

int pushbtn_after_highlight(DBHandle c, int /*id*/) {
  const bool on = get(c, UI_highlight_Attr) != 0;
  uit()._ui_help_event(c, on ? 1 : 2);
  const int action = on ? kEnter : kExit;
  if (global_flag_first() != 0) {
    deliver(c, action);
  } else if (bound(c, action) && _ui_env_comp_accepts_input(c) != 0) {
    _ui_krn_queue_action(c, action);
  }
  return 0;
}

int pushbtn_after_accelerator_code(DBHandle c, int /*id*/) {
  if (const int key = get(c, UI_accelerator_code_Attr); key != 0) _ui_krn_set_accelerator(c, key);
  return 0;
}

int pushbtn_after_system_function(DBHandle c, int /*id*/) {
  button_modified_op(c, UI_comp_style_Attr);
  return 0;
}

// clang-format off
#define UI_PUSHBUTTON_AFTER_MODIFY(X) \
  X(UI_bitmap_Attr, pushbtn_after_bitmap) \
  X(UI_style_aware_Attr, pushbtn_after_look) \
  X(UI_token_start_Attr, pushbtn_after_look) \
  X(UI_token_end_Attr, pushbtn_after_look) \
  X(UI_symbol_images_Attr, pushbtn_after_look) \
  X(UI_font_name_Attr, pushbtn_after_look) \
  X(UI_font_style_Attr, pushbtn_after_look) \
  X(UI_font_size_Attr, pushbtn_after_look) \
  X(UI_font_class_Attr, pushbtn_after_look) \
  X(UI_comp_style_Attr, pushbtn_after_look) \
  X(UI_label_Attr, pushbtn_after_label) \
  X(UI_button_alignment_Attr, pushbtn_after_label) \
  X(UI_style_id_Attr, pushbtn_after_style_id) \
  X(UI_visible_Attr, pushbtn_after_visible) \
  X(UI_mapped_Attr, pushbtn_after_mapped) \
  X(UI_sensitive_Attr, pushbtn_after_sensitive) \
  X(UI_highlight_Attr, pushbtn_after_highlight) \
  X(UI_accelerator_code_Attr, pushbtn_after_accelerator_code) \
  X(UI_system_function_Attr, pushbtn_after_system_function)
// clang-format on
UI_ATTR_STEPS_DEFINE(kPushButtonAfterModify, pushbtn_after_step, UI_PUSHBUTTON_AFTER_MODIFY);

int pushbtn_post_modify(DBHandle c, int id) {
  const pushbtn_after_step step = _ui_attr_step_of(kPushButtonAfterModify, id);
  return step != nullptr ? step(c, id) : 0;
}

int pushbtn_modify(DBHandle c, int id, const void* value, int count) {
  return _ui_genclass_modify(c, id, value, count, pushbtn_validate, pushbtn_pre_modify,
                             pushbtn_post_modify, button_modified_op);
}

// ---- Callbacks --------------------------------------------------------------------------------------

int pushbtn_pre_callback(DBHandle c, int action) {
  if (action != kActivate) return 0;
  put(c, UI_in_callback_Attr, 1);
  int result = 0;
  if (const pushbtn_ops* ops = pushbtn_platform(); ops != nullptr && realized(c) && ops->pre_callback(c) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to draw pushbutton: %s, prior to callback", "pushbtn_pre_callback",
                  path(c));
    result = -1;
  }
  _ui_krn_revert_focus(c);
  return result;
}

int pushbtn_post_callback(DBHandle c, int action, int ran) {
  int result = 0;
  if (action == kActivate) {
    put(c, UI_in_callback_Attr, 0);
    if (const pushbtn_ops* ops = pushbtn_platform(); ops != nullptr && realized(c) && ops->post_callback(c) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to redraw pushbutton: %s, after callback", "pushbtn_post_callback",
                    path(c));
      result = -1;
    }
  }
  if (action == kArm || action == kActivate) put(c, UI_default_button_action_Attr, 0);
  // A key the callbacks left alone: Tab moves the focus, others go on to
  // the toolkit's key dispatch.
  if (action == kKey && ran != 0 && _ui_is_reading_trail() == 0 && db_key_is_valid(c) != 0 &&
      get(c, UI_key_pressed_Attr) == get(c, UI_last_key_pressed_Attr)) {
    const int key = get(c, UI_key_pressed_Attr);
    if (((key >> 16) & 0xFF) == kKeyTab) {
      _ui_focus_key(c, key);
      uit()._ui_help_event(c, 4);
    } else {
      _ui_key_predispatch(c, static_cast<ui_keycode_t>(key));
    }
  }
  return result;
}

// ---- Operations ---------------------------------------------------------------------------------------

int set_highlight(DBHandle c, int flag) {
  if (get(c, UI_highlight_Attr) == flag) return 0;
  const ui_instance_methods* m = _ui_krn_get_methods(c);
  return m != nullptr && m->modify != nullptr
             ? m->modify(c, UI_highlight_Attr,
                         reinterpret_cast<const void*>(static_cast<intptr_t>(flag)), 0)
             : -1;
}

// Tutorial playback shows a recorded press: the menus leading to the
// button open, the pointer goes onto it and the replay delay is waited
// out; no action is delivered. Answers 1 for an action the superclass
// shows.
int replay(DBHandle c, int action) {
  constexpr int kReplayDelay = -32768;  // the desktop's Delay
  const auto point = [c](int flag) {
    _ui_krn_display_menu_path(c);
    intptr_t words[] = {-32768, -32768, flag, 0};
    ui_arg_cursor move(words);
    if (g_button_super_do_operation != nullptr)
      g_button_super_do_operation(c, UI_move_cursor_Op, &move);
  };
  switch (action) {
    case kArm:
    case kActivate: {
      point(1);
      uit()._ui_help_event(c, 1);
      if (!pushbtn_in_menu(c)) {
        _ui_wait_with_redraw(kReplayDelay);
        return 0;
      }
      _ui_krn_class_modify(c, UI_highlight_Attr, reinterpret_cast<const void*>(intptr_t{1}), 0);
      _ui_wait_with_redraw(kReplayDelay);
      _ui_krn_class_modify(c, UI_highlight_Attr, reinterpret_cast<const void*>(intptr_t{0}), 0);
      _ui_krn_dismiss_active_menus(c);
      return 0;
    }
    case kDisarm:
      point(1);
      _ui_wait_with_redraw(kReplayDelay);
      return 0;
    case kEnter:
      point(0);
      uit()._ui_help_event(c, 1);
      return 0;
    case kExit: uit()._ui_help_event(c, 2); return 0;
    default: return 1;
  }
}

// A new font: a managed button takes its size again and shows it.
void button_font_changed(DBHandle c) {
  if (!managed(c)) return;
  pushbtn_update_size(c, 0);
  button_modified_op(c, UI_font_Attr);
}

// What the class leaves to its superclass.
int pushbtn_super(DBHandle c, int operation, ui_arg_cursor* args) {
  return g_button_super_do_operation != nullptr ? g_button_super_do_operation(c, operation, args)
                                                : -1;
}

int pushbtn_replay_action(DBHandle c, int operation, ui_arg_cursor* args) {
  ui_arg_cursor peek(*args);
  if (replay(c, peek.next_int()) == 0) return 0;
  return pushbtn_super(c, operation, args);
}

int pushbtn_select_item(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const int flag = args->next_int();
  auto* sensitive = static_cast<int*>(args->next_ptr());
  set_highlight(c, flag);
  if (sensitive != nullptr) *sensitive = get(c, UI_sensitive_Attr, 1);
  return 0;
}

int pushbtn_activate_item(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  args->next_ptr();
  if (get(c, UI_sensitive_Attr, 1) != 0 && get(c, UI_user_input_Attr) == 0) {
    set_highlight(c, 0);
    if (pushbtn_in_menu(c) && realized(c)) pushbtn_menu_feedback(c);
    simulated_click(c);
  }
  return 0;
}

int pushbtn_key_press(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const int key = args->next_int();
  auto* out = static_cast<int*>(args->next_ptr());
  const int id = (key >> 16) & 0xFF;
  if (id == kKeyLeft || id == kKeyRight || id == kKeyReturn) {
    if (out != nullptr) *out = 1;
  } else if (id == kKeyUp || id == kKeyDown) {
    const int next = get(c, UI_highlight_Attr) != 0 ? 0 : 1;
    set_highlight(c, next);
    if (out != nullptr) {
      if (next == 1 && get(c, UI_sensitive_Attr, 1) == 0 &&
          !(pushbtn_style_part(c) == _ui_style_part_by_name("MenuButton") &&
            _ui_style_transition_duration(get(c, UI_style_id_Attr), pushbtn_style_part(c),
                                          kDisabled, pushbtn_style_part(c), kSelected) != 0)) {
        put(c, UI_highlight_Attr, 0);
      }
      *out = get(c, UI_highlight_Attr);
    }
  }
  return 0;
}

int pushbtn_get_image_size(DBHandle c, int operation, ui_arg_cursor* args) {
  return comp::size_operation(c, operation, args, pushbtn_measure);
}

int pushbtn_set_font(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return comp::set_font_operation(c, args, button_font_changed);
}

int pushbtn_redraw(DBHandle c, int /*operation*/, ui_arg_cursor* /*args*/) { return comp::redraw_operation(c); }

int pushbtn_take_focus_on_action(DBHandle c, int operation, ui_arg_cursor* args) {
  ui_arg_cursor peek(*args);
  const int action = peek.next_int();
  auto* out = static_cast<int*>(peek.next_ptr());
  if (action == kEnter || action == kExit) {
    if (out != nullptr) *out = 0;
    return 0;
  }
  return pushbtn_super(c, operation, args);
}

int pushbtn_toolbar_selection(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return set_highlight(c, args->next_int());
}

int pushbtn_activate_hot_item(DBHandle c, int /*operation*/, ui_arg_cursor* /*args*/) {
  put(c, UI_highlight_Attr, 0);
  if (get(c, UI_sensitive_Attr, 1) != 0 && get(c, UI_user_input_Attr) == 0) simulated_click(c);
  return 0;
}

// The kernel asks UI_take_focus_on_action_Op of a class before it delivers
// an action; the button answers it (0 for Enter and Exit).
// clang-format off
#define UI_PUSHBUTTON_OPERATIONS(X) \
  X(UI_get_image_size_Op, pushbtn_get_image_size) \
  X(UI_get_string_size_Op, pushbtn_get_image_size) \
  X(UI_set_font_Op, pushbtn_set_font) \
  X(UI_take_focus_on_action_Op, pushbtn_take_focus_on_action)
#define UI_PUSHBUTTON_UNLISTED_OPERATIONS(X) \
  X(UI_replay_action_Op, pushbtn_replay_action) \
  X(UI_select_item_Op, pushbtn_select_item) \
  X(UI_activate_item_Op, pushbtn_activate_item) \
  X(UI_key_press_Op, pushbtn_key_press) \
  X(UI_redraw_Op, pushbtn_redraw) \
  X(UI_toolbar_selection_Op, pushbtn_toolbar_selection) \
  X(UI_activate_hot_item_Op, pushbtn_activate_hot_item)
// clang-format on

UI_OP_TABLE_DEFINE(kPushButtonOps, UI_PUSHBUTTON_OPERATIONS, UI_PUSHBUTTON_UNLISTED_OPERATIONS)

int pushbtn_do_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  return _ui_krn_op_table_run(kPushButtonOps_rows, pushbtn_super, c, operation, args);
}

int pushbtn_write_trail(DBHandle c, int action) {
  if (action == kLButtonActivate || action == kLButtonDblClk) return _ui_trail_write_key_pressed(c, action);
  return g_button_super_write_trail != nullptr
             ? reinterpret_cast<ui_trail_writer>(
                   reinterpret_cast<void (*)()>(g_button_super_write_trail))(c, action)
             : -1;
}
int pushbtn_read_trail(DBHandle c, int action, const WCHAR** cursor) {
  if (action == kLButtonActivate || action == kLButtonDblClk) return _ui_trail_read_key_pressed(c, action, cursor);
  return g_button_super_read_trail != nullptr
             ? reinterpret_cast<ui_trail_reader>(
                   reinterpret_cast<void (*)()>(g_button_super_read_trail))(c, action, cursor)
             : -1;
}

}  // namespace

// ---- Actions ----------------------------------------------------------------------------------------------

bool pushbtn_is_default(DBHandle c) {
  const DBHandle device = _ui_krn_get_device(c);
  const char* which = comp::text(device, UI_default_button_Attr);
  if (which == nullptr || *which == 0) return false;
  if (std::strcmp(which, "/") == 0) return true;
  return _ui_krn_find_in_device(device, which) == c;
}

int pushbtn_action(DBHandle c, int action, int a, int b, int x, int y) {
  if (get(c, UI_sensitive_Attr, 1) == 0) return 1;
  const bool user_input = get(c, UI_user_input_Attr) != 0;
  switch (action) {
    case kArm: {
      if (bound(c, kLButtonArm)) deliver(c, kLButtonArm);
      if (db_key_is_valid(c) == 0 || get(c, UI_user_input_Attr) != 0) return 1;
      // A link of an HTML caption takes the press.
      if (_ui_html_handle_event(c, kLButtonArm, x, y) != 0) return 0;
      put(c, UI_key_pressed_Attr, b);
      int result = 1;
      if (bound(c, kArm)) {
        deliver(c, kArm);
        result = 0;
      }
      const unsigned now = static_cast<unsigned>(a);
      if (g_arm.button == c && g_arm.time != 0 && now > g_arm.time &&
          now - g_arm.time < static_cast<unsigned>(_ui_get_double_click_time())) {
        g_arm.double_click = true;
        g_arm.time = 0;
      } else {
        g_arm.button = c;
        g_arm.time = now;
        g_arm.double_click = false;
      }
      return result;
    }
    case kDisarm:
      if (user_input) return 1;
      if (bound(c, kDisarm)) deliver(c, kDisarm);
      return 1;
    case kActivate:
    case kSelect:
      if (user_input) return 1;
      if (action == kActivate && pushbtn_is_default(c)) _ui_trail_usage_info(kUsageDefault, c, nullptr);
      deliver(c, kActivate);
      if (const int follow = g_arm.double_click ? kLButtonDblClk : kLButtonActivate;
          _ui_krn_action_or_command_set(c, follow) == 1) {
        deliver(c, follow);
      }
      return 1;
    case kMove:
      _ui_html_handle_event(c, kMove, a, b);
      return 1;
    case kRButtonArm:
      if (user_input) return 1;
      if (_ui_html_handle_event(c, kRButtonArm, x, y) != 0) return 1;
      if (bound(c, kRButtonArm)) deliver(c, kRButtonArm);
      return 1;
    case kFocusIn:
    case kFocusOut: {
      if (action == kFocusIn) {
        _ui_focus_in(c);
        if (_ui_krn_accepts_keyboard_input(c) != 1) return 0;
      } else {
        _ui_focus_out(c);
      }
      const int flags = get(_ui_krn_get_device(c), UI_display_flags_Attr);
      if ((flags & 0xC) != 0 || _ui_krn_in_popup(c) == 1) return 1;
      return pushbtn_part_defined(c, pb::kFocused) ? 1 : 0;
    }
    case kKey: {
      const int id = (a >> 16) & 0xFF;
      if (id == 32 || (a & 0xFFFF) == ' ') return 1;
      if (get(c, UI_keyboard_input_Attr, 1) != 0 && bound(c, kKey)) {
        put(c, UI_key_pressed_Attr, a);
        put(c, UI_last_key_pressed_Attr, a);
        deliver(c, kKey);
        return 1;
      }
      if (id == kKeyTab) {
        _ui_focus_key(c, a);
        uit()._ui_help_event(c, 4);
        return 1;
      }
      return 0;
    }
    case kEnter:
    case kExit:
      if (!user_input) _ui_html_handle_event(c, action, 0, 0);
      if (bound(c, action) && _ui_env_comp_accepts_input(c) != 0) deliver(c, action);
      if (db_key_is_valid(c) == 0) return 0;  // its callback destroyed it
      if (action == kEnter && !user_input && get(c, UI_rich_text_Attr) == 2) {
        const char16_t* label = comp::wtext(c, UI_label_Attr);
        if (label != nullptr && std::u16string(label).rfind(u"<HTML>", 0) == 0) return 1;
      }
      return pushbtn_part_defined(c, kHot) ? 1 : 0;
    default:
      if (user_input) return 1;
      deliver(c, action);
      return 1;
  }
}

int _ui_pushbtn_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b, ui_instance_methods* m) {
  static const char* const fn = "_ui_pushbtn_get_methods";
  if (comp::add_class_records(class_key, fn, kButtonDefaults, kButtonApplAttrs,
                              static_cast<int>(std::size(kButtonApplAttrs))) != 0) {
    return -1;
  }
  _ui_krn_add_action_attrs(class_key, kPushButtonOps_listed,
                           static_cast<int>(std::size(kPushButtonOps_listed)));
  _ui_krn_add_trail_actions(class_key, kButtonTrailActions,
                            static_cast<int>(std::size(kButtonTrailActions)));
  g_button_super_do_operation = m->do_operation;
  g_button_super_write_trail = m->write_trail_data;
  g_button_super_read_trail = m->read_trail_data;
  a->init_component = pushbtn_init_instance;
  b->init_instance = pushbtn_setup;
  b->create_instance = pushbtn_create;
  m->modify = pushbtn_modify;
  m->do_operation = pushbtn_do_operation;
  m->pre_callback = pushbtn_pre_callback;
  m->post_callback = pushbtn_post_callback;
  m->destroy = pushbtn_destroy;
  m->resize = pushbtn_resize;
  m->mnemonic = pushbtn_mnemonic;
  m->accelerator = pushbtn_find_accelerator;
  m->allow_event = pushbtn_allow_event;
  m->get_size = pushbtn_get_size;
  m->unrealize = pushbtn_unrealize;
  m->write_trail_data = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(pushbtn_write_trail));
  m->read_trail_data = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(pushbtn_read_trail));
  m->draw_foreground = pushbtn_draw_foreground;
  return 0;
}

void _ui_pushbtn_init_item_look(DBHandle c, bool in_menu) {
  const char16_t* accelerator = comp::wtext(c, UI_accelerator_Attr);
  if (accelerator != nullptr && *accelerator != 0) {
    put(c, UI_accelerator_code_Attr, _ui_krn_accelerator_key_from_text(accelerator));
    put(c, UI_accelerator_Attr, reinterpret_cast<intptr_t>(u""));
  }
  if (in_menu) {
    put(c, UI_font_class_Attr, 1);
    if (get(c, UI_foreground_color_Attr) == 36) put(c, UI_foreground_color_Attr, 25);
    if (get(c, UI_background_color_Attr) == 20) put(c, UI_background_color_Attr, 24);
  }
}
