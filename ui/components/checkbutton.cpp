// The CheckButton: a two- or three-state toggle drawn as a check box, a
// toggle or tool button, or a check item in a menu. Its value is Set; the
// mixed look is held apart in _MixedValue. Registration, actions and
// toggling, look and drawing, size, attribute rules and operations.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_set>

#include "checkbutton_internal.h"
#include "coreservices/buildinfo.h"
#include "pushbutton_internal.h"
#include "uicomponents/checkbutton.h"
#include "uicomponents/label.h"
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
#include "uikernel/devices.h"
#include "uikernel/genclass.h"
#include "uikernel/geometry.h"
#include "uikernel/manage.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/op_table.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/dialog_input.h"
#include "uiplatform/focus.h"
#include "uiplatform/fonts.h"
#include "uiplatform/graphics.h"
#include "uiplatform/keys.h"
#include "uiplatform/redraw.h"
#include "uiplatform/replay_wait.h"
#include "uiplatform/services.h"
#include "uiplatform/textutil.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/key_table.h"
#include "uiresources/trail.h"
#include "uicomponents/view_rows.h"

using comp::get;
using comp::has;
using comp::path;
using comp::put;

namespace {

// Input reaches checkbtn_action, which changes the stored value and delivers the callbacks;
// attribute changes run through the steps given to checkbtn_modify, and the platform's ops create,
// update and destroy the window. Measuring and painting both go through checkbtn_describe, which
// turns a checkbtn_look snapshot into a caption. The look last painted is kept in
// UI_style_states_Attr, so the next paint can animate from it. The file's shared state is the
// superclass methods saved at registration, the last arm and the set of created components.
// _ui_checkbtn_get_methods must run first, as it installs the methods and saves the inherited
// ones.
constexpr int kNormal = UI_STATE_NORMAL, kHot = UI_STATE_HOT, kPressed = UI_STATE_PRESSED,
              kFocused = UI_STATE_FOCUSED, kDisabled = UI_STATE_DISABLED, kReadOnly = UI_STATE_READ_ONLY,
              kSelected = UI_STATE_SELECTED, kHover = UI_STATE_HOVER,
              kCheckedDisabled = UI_STATE_CHECKED_DISABLED, kActivated = UI_STATE_ACTIVATED,
              kCheckedActivated = UI_STATE_CHECKED_ACTIVATED;
constexpr int kKeyTab = UI_KEY_ID_TAB, kKeyReturn = UI_KEY_ID_RETURN, kKeyLeft = UI_KEY_ID_LEFT,
              kKeyRight = UI_KEY_ID_RIGHT, kKeyUp = UI_KEY_ID_UP, kKeyDown = UI_KEY_ID_DOWN;
using comp::kNoKey;
using comp::kZeroSize;
using comp::managed;
using comp::realized;

// The superclass's methods, null until _ui_checkbtn_get_methods saves them; the code that calls
// them tests for null first.
int (*g_super_do_operation)(DBHandle, int, ui_arg_cursor*) = nullptr;
ui_method g_super_write_trail = nullptr;
ui_method g_super_read_trail = nullptr;

// The last arm of any CheckButton: its double-clicks are its own.
struct {
  DBHandle button = DB_HANDLE_ERROR;
  // 0 means there is no first click to pair with. It is stored after a double-click, so that a
  // third click starts afresh, and by simulated clicks, which pass 0 as their time.
  unsigned time = 0;
  bool double_click = false;
} g_arm;

// clang-format off
const ui_attr_default kDefaults[] = {
    ui_inherit_defaults(_ui_superclass_defaults),
    {UI_attach_left_Attr, 0}, {UI_attach_right_Attr, 0}, {UI_attach_top_Attr, 0},
    {UI_attach_bottom_Attr, 0}, {UI_width_group_Attr, 0}, {UI_height_group_Attr, 0},
    {UI_help_text_Attr, 0}, {UI_sensitive_Attr, 1}, {UI_cursor_Attr, 0}, {UI_style_states_Attr, 0},
    {UI_font_class_Attr, 0}, {UI_font_Attr, kNoKey}, {UI_font_name_Attr, 0},
    {UI_font_style_Attr, 0}, {UI_font_size_Attr, reinterpret_cast<intptr_t>(&kZeroSize)},
    {UI_valid_drag_site_Attr, 0},
    {UI_drag_cursor_Attr, reinterpret_cast<intptr_t>("UI drag move cursor image")},
    {UI_illegal_drag_cursor_Attr, reinterpret_cast<intptr_t>("UI illegal cursor image")},
    {UI_label_Attr, 0}, {UI_rich_text_Attr, 0}, {UI_three_state_Attr, 0}, {UI_set_Attr, 0},
    {UI_mixed_value_Attr, 0}, {UI_button_style_Attr, 0}, {UI_keyboard_input_Attr, 2},
    {UI_unselected_image_Attr, 0}, {UI_selected_image_Attr, 0}, {UI_dont_care_image_Attr, 0},
    {UI_bitmap_Attr, 0}, {UI_image_fg_Attr, -1}, {UI_image_bg_Attr, -1}, {UI_symbol_names_Attr, 0},
    {UI_symbol_images_Attr, 0}, {UI_token_start_Attr, 60}, {UI_token_end_Attr, 62},
    {UI_highlight_Attr, 0}, {UI_accelerator_Attr, 0}, {UI_accelerator_code_Attr, 0},
    {UI_foreground_color_Attr, 21}, {UI_background_color_Attr, 255}, {UI_button_alignment_Attr, 4},
    {UI_alignment_Attr, 0}, {UI_wrap_Attr, 0}, {UI_truncate_label_Attr, 1},
    {UI_activate_command_Attr, 0}, {UI_activate_command_id_Attr, 0}, {UI_bold_shadow_Attr, 0},
    {UI_resizeable_Attr, 0}, {UI_use_standard_width_Attr, 0}, {UI_key_pressed_Attr, 0},
    {UI_last_key_pressed_Attr, 0}, {UI_ext_activate_command_Attr, 0},
    {UI_ext_activate_command_id_Attr, 0}, {UI_trail_tag_list_Attr, 0}, {UI_in_callback_Attr, 0},
    {UI_columns_Attr, 0}, {UI_max_columns_Attr, 0}, {UI_ATTR_LIST_END, 0},
};

// The attributes handed to add_class_records at registration. Adding or removing one also means
// changing the count in the assertion below.
const int kApplAttrs[] = {
    UI_width_group_Attr, UI_height_group_Attr, UI_help_text_Attr, UI_sensitive_Attr,
    UI_comp_style_Attr, UI_style_aware_Attr, UI_font_class_Attr, UI_font_name_Attr,
    UI_font_style_Attr, UI_font_size_Attr, UI_visible_Attr, UI_valid_drag_site_Attr,
    UI_valid_drop_site_Attr, UI_valid_drop_types_Attr, UI_drag_cursor_Attr,
    UI_illegal_drag_cursor_Attr, UI_label_Attr, UI_rich_text_Attr, UI_bitmap_Attr,
    UI_unselected_image_Attr, UI_selected_image_Attr, UI_dont_care_image_Attr, UI_three_state_Attr,
    UI_set_Attr, UI_button_style_Attr, UI_symbol_names_Attr, UI_symbol_images_Attr,
    UI_token_start_Attr, UI_token_end_Attr, UI_mixed_value_Attr, UI_image_fg_Attr, UI_image_bg_Attr,
    UI_foreground_color_Attr, UI_background_color_Attr, UI_alignment_Attr, UI_wrap_Attr,
    UI_modal_overide_Attr, UI_user_data_Attr, UI_activate_command_id_Attr, UI_cursor_Attr,
    UI_truncate_label_Attr, UI_bold_shadow_Attr, UI_keyboard_input_Attr, UI_button_alignment_Attr,
    UI_resizeable_Attr, UI_mapped_Attr, UI_use_standard_width_Attr, UI_accelerator_Attr,
    UI_accelerator_code_Attr, UI_key_pressed_Attr, UI_ext_activate_command_id_Attr,
    UI_trail_tag_list_Attr, UI_columns_Attr, UI_max_columns_Attr};
// clang-format on
static_assert(std::size(kApplAttrs) == 54);
// The actions registered for the trail. Arm and Disarm are absent: a recorded click is represented
// by its Activate, which carries the resulting value.
const int kTrailActions[] = {
    UI_Key_Action,          UI_Activate_Action,    UI_LButtonActivate_Action, UI_LButtonDblClk_Action,
    UI_RButtonArm_Action,   UI_FocusIn_Action,     UI_FocusOut_Action,        UI_Enter_Action,
    UI_Exit_Action,         UI_Drag_Action,        UI_DragEnter_Action,       UI_DragOver_Action,
    UI_DragLeave_Action,    UI_DragOverNothing_Action, UI_DragFinished_Action, UI_Drop_Action,
    UI_DropOverNothing_Action};

bool bound(DBHandle c, int action) { return _ui_krn_action_is_set(c, action) == 1; }
void deliver(DBHandle c, int action) { _ui_krn_do_action(c, action); }

int modified_op(DBHandle c, int id) {
  const checkbtn_ops* ops = checkbtn_platform();
  // Answers 0 without a platform, a modified hook or a realized component, so attribute code can
  // call this at any point in the life cycle.
  return ops != nullptr && ops->modified != nullptr && realized(c) ? ops->modified(c, id) : 0;
}

int part(const char* name) { return _ui_style_part_by_name(name); }
bool in_popup(DBHandle c) { return _ui_krn_in_popup(c) == 1; }
bool focus_follows_pointer(DBHandle c) { return _ui_krn_focus_follows_pointer(c) == 1; }

// The index used for images and style parts: 0 unset, 1 set, 2 mixed. The mixed attribute wins
// over Set, and a three-state button whose Set is 2 arrives at the same index.
int look_index(DBHandle c) { return get(c, UI_mixed_value_Attr) == 1 ? 2 : get(c, UI_set_Attr); }

using comp::flyout_of;
using comp::parent_of;

// The check box's indicator image of a look index: the button's own, else
// the built-in one (the menu's inside a popup menu).
const char* indicator_image(DBHandle c, int index) {
  // The three tables share the order of look_index: unset, set, mixed.
  static const int kOwn[] = {UI_unselected_image_Attr, UI_selected_image_Attr, UI_dont_care_image_Attr};
  static const char* const kBuiltIn[] = {"UI CheckButton unsel image", "UI CheckButton sel image",
                                         "UI CheckButton mv image"};
  static const char* const kMenu[] = {"UI Menu CheckButton unsel image", "UI Menu CheckButton sel image",
                                      "UI Menu CheckButton mv image"};
  // Keeps an out-of-range Set from reading past the tables: 5 is drawn as 2, and -1 as 0.
  index = std::clamp(index, 0, 2);
  const char* own = comp::text(c, kOwn[index]);
  if (own != nullptr && *own != 0) return own;
  // The menu images need both conditions; a menu item outside a popup uses the ordinary check box
  // images.
  return checkbtn_in_menu(c) && in_popup(c) ? kMenu[index] : kBuiltIn[index];
}

// A check button that names one of these images as its indicator gets the radio button style parts
// in checkbtn_style_part.
bool radio_image(const char* name) {
  return std::strcmp(name, "UI RadioGroup unsel image") == 0 || std::strcmp(name, "UI RadioGroup sel image") == 0;
}

bool part_defined(DBHandle c, int state) {
  // Menu items are answered before the sensitivity test, so this holds for them whatever their
  // state or style.
  if (checkbtn_in_menu(c)) return true;
  if (get(c, UI_sensitive_Attr, 1) == 0) return false;
  return _ui_style_defines_part(get(c, UI_style_id_Attr), checkbtn_style_part(c, -1), state) != 0;
}

// ---- Toggling ---------------------------------------------------------------------------------------

// One click's change of the value: out of the mixed look to set, else on
// round the two or three states. Stored as it is, then shown.
void toggle(DBHandle c) {
  // Leaving the mixed look gives 1 whatever Set held before, so the first click on a mixed button
  // always selects it.
  if (get(c, UI_mixed_value_Attr) == 1) {
    put(c, UI_mixed_value_Attr, 0);
    put(c, UI_set_Attr, 1);
  } else if (get(c, UI_three_state_Attr) == 1) {
    // Steps 0, 1, 2 and back to 0, since (2 + 1) % 3 is 0.
    put(c, UI_set_Attr, (get(c, UI_set_Attr) + 1) % 3);
  } else {
    put(c, UI_set_Attr, get(c, UI_set_Attr) == 0 ? 1 : 0);
  }
  // put stores the value without running checkbtn_modify, so the platform has to be told here or
  // the picture would keep the old state.
  modified_op(c, UI_set_Attr);
}

// ---- Mnemonic and accelerator --------------------------------------------------------------------

void simulated_click(DBHandle c) {
  // All three actions are sent because the value changes in Arm when an Arm callback is bound and
  // in Activate otherwise. The zero time keeps simulated clicks from pairing into a double-click.
  checkbtn_action(c, UI_Arm_Action, 0, 0);
  checkbtn_action(c, UI_Disarm_Action, 0, 0);
  checkbtn_action(c, UI_Activate_Action, 0, 0);
}

int checkbtn_mnemonic(DBHandle c, int /*key*/) {
  // Sensitivity is not tested here: checkbtn_action ignores each step of the click for an
  // insensitive button.
  if (get(c, UI_visible_Attr, 1) == 0 || get(c, UI_user_input_Attr) != 0) return 0;
  if (checkbtn_in_menu(c) && realized(c)) pushbtn_menu_feedback(c);
  simulated_click(c);
  return 0;
}

// Tests sensitivity itself and gives no menu feedback, unlike checkbtn_mnemonic.
int checkbtn_find_accelerator(DBHandle c, int /*key*/) {
  if (get(c, UI_sensitive_Attr, 1) == 0 || get(c, UI_visible_Attr, 1) == 0 ||
      get(c, UI_user_input_Attr) != 0) {
    return 0;
  }
  simulated_click(c);
  return 0;
}

// ---- Life cycle ----------------------------------------------------------------------------------

int checkbtn_init_instance(DBHandle c, DBHandle /*source*/) {
  const char16_t* accelerator = comp::wtext(c, UI_accelerator_Attr);
  if (accelerator != nullptr && *accelerator != 0) {
    // The text form is converted once and then emptied; from here on the accelerator lives in its
    // code, which checkbtn_setup registers. checkbtn_validate refuses later changes to the text
    // for the same reason.
    put(c, UI_accelerator_code_Attr, _ui_krn_accelerator_key_from_text(accelerator));
    put(c, UI_accelerator_Attr, reinterpret_cast<intptr_t>(u""));
  }
  if (checkbtn_in_menu(c)) {
    put(c, UI_font_class_Attr, 1);
    // 21 is the class's default foreground, so a colour chosen by the application is kept. An
    // explicit 21 cannot be told from the default and is replaced too.
    if (get(c, UI_foreground_color_Attr) == 21) put(c, UI_foreground_color_Attr, 25);
    if (get(c, UI_background_color_Attr) == 20) put(c, UI_background_color_Attr, 24);
  } else if (get(c, UI_button_style_Attr) != 0 && get(c, UI_foreground_color_Attr) == 21) {
    put(c, UI_foreground_color_Attr, 36);
  }
  return 0;
}

int checkbtn_setup(DBHandle /*parent*/, DBHandle c, const char* /*name*/) {
  uigc_comp_load_style(c);
  uigc_comp_reset_font(c);
  // The code comes from the converted text or straight from the attribute; 0 means there is no
  // accelerator to register.
  if (const int key = get(c, UI_accelerator_code_Attr); key != 0) _ui_krn_set_accelerator(c, key);
  label_update_mnemonic(c, 1);
  return 0;
}

// Null and empty names are skipped, so unset image attributes need no test at the call.
// checkbtn_create passes kind 1 for cursors and 0 for pictures.
void load(DBHandle c, int id, int kind) {
  const char* name = comp::text(c, id);
  if (name != nullptr && *name != 0) uigc_image_load(c, name, kind);
}
void unload(DBHandle c, int id) {
  const char* name = comp::text(c, id);
  if (name != nullptr && *name != 0) uigc_image_unload(c, name);
}

// Components whose checkbtn_create has run. checkbtn_resize looks here to see whether creation is
// still due, and checkbtn_unrealize removes the entry so that a later realize creates again.
std::unordered_set<DBHandle>& created() {
  static std::unordered_set<DBHandle> set;
  return set;
}

int checkbtn_create(DBHandle /*parent*/, DBHandle c, const char* /*name*/) {
  created().insert(c);
  load(c, UI_cursor_Attr, 1);
  load(c, UI_drag_cursor_Attr, 1);
  load(c, UI_illegal_drag_cursor_Attr, 1);
  const int style = get(c, UI_button_style_Attr);
  // 2 is the class default and stands for no choice made. It becomes 0 for button styles 2 and 3
  // and 1 for the others; an explicit 0 or 1 is kept.
  if (get(c, UI_keyboard_input_Attr) == 2) put(c, UI_keyboard_input_Attr, style == 2 || style == 3 ? 0 : 1);
  if (style != 0) {
    load(c, UI_bitmap_Attr, 0);
  } else {
    // The indicators shown, the built-in ones where none is named.
    for (int index = 0; index < 3; ++index) uigc_image_load(c, indicator_image(c, index), 0);
  }
  comp::join_standard_width(c, style);
  return 0;
}

int frame_changed(void* data, void* /*unused*/) {
  // The data pointer carries the component's handle as a number, not an address. A frame can
  // arrive after the component is gone, so the handle is tested before use.
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  // The image colour has not changed; its id is only the means of reaching the platform's modified
  // hook for the new frame.
  if (db_key_is_valid(c) != 0) modified_op(c, UI_image_fg_Attr);
  return 1;
}

void follow_image(DBHandle c) { comp::follow_image(c, frame_changed); }

int checkbtn_resize(DBHandle c) {
  const checkbtn_ops* ops = checkbtn_platform();
  if (ops == nullptr) return 0;
  // The first resize is what realizes the button: the creation step if it has not run, then the
  // platform window, and only then the geometry.
  if (!realized(c)) {
    if (created().count(c) == 0 && _ui_krn_action_is_set(c, UI_InstantiateNotify_Action) != 1) {
      if (checkbtn_create(_ui_krn_get_parent(c), c, db_key_name(c)) != 0) return -1;
      _ui_krn_init_size_groups(c);
    }
    // Seven -1 values mean that nothing has been painted yet. They are stored before the window is
    // created, so that its first paint does not animate from a look left by an earlier window.
    const int none[7] = {-1, -1, -1, -1, -1, -1, -1};
    _ui_attr_modify(c, UI_style_states_Attr, none, 7);
    if (ops->create(_ui_krn_get_parent(c), c, db_key_name(c)) != 0) return -1;
  }
  const int r = ops->set_geometry(c, get(c, UI_x_Attr), get(c, UI_y_Attr), get(c, UI_width_Attr),
                                  get(c, UI_height_Attr));
  // The image is watched for new frames only while the button is visible and sensitive;
  // checkbtn_after_visible and checkbtn_after_sensitive follow later changes.
  if (get(c, UI_visible_Attr, 1) != 0 && get(c, UI_sensitive_Attr, 1) != 0) comp::watch_image(c, frame_changed);
  return r;
}

int checkbtn_unrealize(DBHandle c) {
  created().erase(c);
  // The watch ends before the platform window goes, so no frame is drawn for a window being
  // destroyed.
  comp::unwatch_image(c, frame_changed);
  if (const checkbtn_ops* ops = checkbtn_platform(); ops != nullptr && realized(c)) ops->destroy(c);
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(nullptr));
  return 0;
}

int checkbtn_destroy(DBHandle c) {
  // The window goes first, while the images it draws are still loaded. The attributes are read for
  // their names all the way down, so the superclass's destroy has to be last.
  checkbtn_unrealize(c);
  if (get(c, UI_button_style_Attr) != 0) {
    unload(c, UI_bitmap_Attr);
  } else {
    // Releases what checkbtn_create loaded for a plain check box: three indicators, the built-in
    // ones where none is named.
    for (int index = 0; index < 3; ++index) uigc_image_unload(c, indicator_image(c, index));
  }
  void* images = nullptr;
  // Without the attribute the count is 0 and the loop is skipped, so the null pointer is never
  // read.
  const int n = has(c, UI_symbol_images_Attr) ? _ui_attr_retrieve(c, UI_symbol_images_Attr, &images) : 0;
  for (int i = 0; i < n; ++i) {
    const char* name = static_cast<char* const*>(images)[i];
    if (name != nullptr && *name != 0) uigc_image_unload(c, name);
  }
  for (int id : {UI_cursor_Attr, UI_drag_cursor_Attr, UI_illegal_drag_cursor_Attr}) unload(c, id);
  if (const int key = get(c, UI_accelerator_code_Attr); key != 0) _ui_krn_remove_accelerator(c, key);
  label_update_mnemonic(c, 0);
  return _ui_genclass_destroy(c);
}

// ---- Size --------------------------------------------------------------------------------------------

int checkbtn_get_size(DBHandle c, int* size, const void* minimum_out) {
  ui_caption_t cap{};
  // A resting look: sensitive, with no highlight, callback, focus or hover, so the size does not
  // vary while the button is used. Set and mixed stay, as they select the indicator image.
  const checkbtn_look plain{get(c, UI_set_Attr), get(c, UI_mixed_value_Attr), 0, 1, 0, 0, 0};
  const int flags = checkbtn_describe(c, plain, &cap);
  _ui_caption_layout(&cap, flags);
  int w = 0, h = 0;
  comp::fit_button_size(c, cap, flags, &w, &h);
  size[0] = w;
  size[1] = h;
  // The method's last parameter is declared const but receives the minimum size, which equals the
  // preferred one. Callers that do not want it pass null.
  if (auto* m = static_cast<int*>(const_cast<void*>(minimum_out)); m != nullptr) {
    m[0] = w;
    m[1] = h;
  }
  return 0;
}

int checkbtn_update_size(DBHandle c) {
  // Only a managed button with UI_resizeable_Attr set to 1 follows its contents; any other keeps
  // the size it has.
  if (!managed(c) || get(c, UI_resizeable_Attr) != 1) return 0;
  int size[2] = {};
  checkbtn_get_size(c, size, nullptr);
  // Stopping at an unchanged size saves the parent a needless layout.
  if (size[0] == get(c, UI_width_Attr) && size[1] == get(c, UI_height_Attr)) return 0;
  _ui_set_component_size(c, size[0], size[1]);
  // The initial and minimum sizes move along with the new size, and the parent is told last, when
  // all of them are stored.
  put(c, UI_init_width_Attr, size[0]);
  put(c, UI_init_height_Attr, size[1]);
  put(c, UI_min_width_Attr, size[0]);
  put(c, UI_min_height_Attr, size[1]);
  _ui_krn_child_changed(c);
  return 1;
}

int checkbtn_measure(DBHandle c, const char* image, const char16_t* text, int* size) {
  ui_caption_t cap{};
  // Measures in the same resting look as the size method, so the answer for a trial image or text
  // agrees with the button's real size.
  const checkbtn_look plain{get(c, UI_set_Attr), get(c, UI_mixed_value_Attr), 0, 1, 0, 0, 0};
  const int flags = checkbtn_describe(c, plain, &cap);
  return comp::measure_in_caption(&cap, flags, image, text, size);
}

// ---- Attribute changes --------------------------------------------------------------------------

// A modify of Set that brings its stored value still clears the mixed look.
int checkbtn_modify_unchanged(DBHandle c, int id, const void* /*value*/, int /*count*/) {
  return id == UI_set_Attr && get(c, UI_mixed_value_Attr) == 1 ? 1 : 0;
}

int checkbtn_validate(DBHandle c, int id, const void* /*value*/, int /*count*/) {
  switch (id) {
    case UI_label_Attr:
    // The old label is still stored at this point, so its mnemonic can be taken out;
    // checkbtn_after_label registers the new one. An alignment change goes through the same pair.
    case UI_button_alignment_Attr: label_update_mnemonic(c, 0); return 0;
    // Assigning a value ends the mixed look, since a mixed button has no defined value.
    case UI_set_Attr: put(c, UI_mixed_value_Attr, 0); return 0;
    case UI_button_style_Attr:
      // The style decides which images checkbtn_create loads and which size group the button
      // joins, so it is fixed once the button is managed.
      if (managed(c)) {
        _ui_msg_error(UI_MSG_APPLICATION, "Cannot modify %s after managing CheckButton: %s",
                      _ui_krn_attr_name(c, id), path(c));
        return -1;
      }
      return 0;
    case UI_accelerator_Attr:
      _ui_msg_error(UI_MSG_APPLICATION, "Cannot modify %s for CheckButton: %s", _ui_krn_attr_name(c, id), path(c));
      return -1;
    case UI_accelerator_code_Attr:
      // Removes the registration of the old code before it is overwritten;
      // checkbtn_after_accelerator_code adds the new one. Skipping this would leave the old key
      // active.
      if (const int key = get(c, UI_accelerator_code_Attr); key != 0) _ui_krn_remove_accelerator(c, key);
      return 0;
    default: return 0;
  }
}

int checkbtn_pre_modify(DBHandle c, int id, const void* /*value*/, int /*count*/) {
  if (id == UI_bitmap_Attr && comp::watches_image(c)) comp::unwatch_image(c, frame_changed);
  return 0;
}

using checkbtn_after_step = int (*)(DBHandle c, int id);

int checkbtn_after_bitmap(DBHandle c, int /*id*/) {
  checkbtn_update_size(c);
  if (comp::watches_image(c)) comp::watch_image(c, frame_changed);
  return 0;
}

int checkbtn_after_label(DBHandle c, int /*id*/) {
  label_update_mnemonic(c, 1);
  checkbtn_update_size(c);
  return 0;
}

int checkbtn_after_visible(DBHandle c, int id) {
  follow_image(c);
  return _ui_genclass_apply_visibility(c, id);
}

int checkbtn_after_mapped(DBHandle c, int id) { return _ui_genclass_apply_visibility(c, id); }

int checkbtn_after_sensitive(DBHandle c, int /*id*/) {
  follow_image(c);
  // Stored directly, so losing the highlight this way raises neither the Exit action nor the help
  // event of checkbtn_after_highlight.
  if (get(c, UI_sensitive_Attr, 1) == 0) put(c, UI_highlight_Attr, 0);
  return 0;
}

// Serves the attributes that can change the caption's extent. Only the size is settled here;
// modified_op, the last step of checkbtn_modify, passes the change to the platform.
int checkbtn_after_look(DBHandle c, int /*id*/) {
  checkbtn_update_size(c);
  return 0;
}

int checkbtn_after_highlight(DBHandle c, int /*id*/) {
  const bool on = get(c, UI_highlight_Attr) != 0;
  uit()._ui_help_event(c, on ? 1 : 2);
  const int action = on ? UI_Enter_Action : UI_Exit_Action;
  // With the global flag set the action is delivered at once and without a test for a binding.
  // Otherwise it is queued, and only for a bound action on a component that accepts input.
  if (global_flag_first() != 0) {
    deliver(c, action);
  } else if (bound(c, action) && _ui_env_comp_accepts_input(c) != 0) {
    _ui_krn_queue_action(c, action);
  }
  return 0;
}

int checkbtn_after_accelerator_code(DBHandle c, int /*id*/) {
  if (const int key = get(c, UI_accelerator_code_Attr); key != 0) _ui_krn_set_accelerator(c, key);
  return 0;
}

// clang-format off
#define UI_CHECKBUTTON_AFTER_MODIFY(X) \
  X(UI_bitmap_Attr, checkbtn_after_bitmap) \
  X(UI_label_Attr, checkbtn_after_label) \
  X(UI_button_alignment_Attr, checkbtn_after_label) \
  X(UI_visible_Attr, checkbtn_after_visible) \
  X(UI_mapped_Attr, checkbtn_after_mapped) \
  X(UI_sensitive_Attr, checkbtn_after_sensitive) \
  X(UI_selected_image_Attr, checkbtn_after_look) \
  X(UI_unselected_image_Attr, checkbtn_after_look) \
  X(UI_dont_care_image_Attr, checkbtn_after_look) \
  X(UI_style_aware_Attr, checkbtn_after_look) \
  X(UI_token_start_Attr, checkbtn_after_look) \
  X(UI_token_end_Attr, checkbtn_after_look) \
  X(UI_symbol_images_Attr, checkbtn_after_look) \
  X(UI_font_name_Attr, checkbtn_after_look) \
  X(UI_font_style_Attr, checkbtn_after_look) \
  X(UI_font_size_Attr, checkbtn_after_look) \
  X(UI_font_class_Attr, checkbtn_after_look) \
  X(UI_comp_style_Attr, checkbtn_after_look) \
  X(UI_highlight_Attr, checkbtn_after_highlight) \
  X(UI_accelerator_code_Attr, checkbtn_after_accelerator_code)
// clang-format on
UI_ATTR_STEPS_DEFINE(kCheckButtonAfterModify, checkbtn_after_step, UI_CHECKBUTTON_AFTER_MODIFY);

int checkbtn_post_modify(DBHandle c, int id) {
  // Attributes without a row in the table need no work after the change and succeed with 0.
  const checkbtn_after_step step = _ui_attr_step_of(kCheckButtonAfterModify, id);
  return step != nullptr ? step(c, id) : 0;
}

int checkbtn_modify(DBHandle c, int id, const void* value, int count) {
  // The steps divide the work: validate can refuse a change and drops registrations tied to the
  // old value, post_modify builds those of the new one, and modified_op hands the change to the
  // platform.
  return _ui_genclass_modify(c, id, value, count, checkbtn_validate, checkbtn_pre_modify, checkbtn_post_modify,
                             modified_op);
}

// The value is undefined in the mixed look.
int checkbtn_inquire(DBHandle c, int id, void* out, int* count) {
  return comp::inquire_unless_mixed(c, id, out, count, UI_set_Attr, "checkbtn_inquire");
}

// ---- Callbacks --------------------------------------------------------------------------------------

int checkbtn_pre_callback(DBHandle c, int action) {
  if (action != UI_Activate_Action) return 0;
  // Shows the button in its activated look before the application's callback runs.
  modified_op(c, UI_image_fg_Attr);
  _ui_krn_revert_focus(c);
  return 0;
}

int checkbtn_post_callback(DBHandle c, int action, int ran) {
  if (action == UI_Activate_Action) {
    // Cleared before the redraw, because current_look reads this flag and would otherwise draw the
    // activated look again.
    put(c, UI_in_callback_Attr, 0);
    modified_op(c, UI_image_fg_Attr);
  }
  // The key goes on to normal handling only if a callback ran outside trail reading and left
  // UI_key_pressed_Attr alone. checkbtn_action stored the same key in both attributes, so a
  // callback that changes the first one swallows the key.
  if (action == UI_Key_Action && ran != 0 && _ui_is_reading_trail() == 0 && db_key_is_valid(c) != 0 &&
      get(c, UI_key_pressed_Attr) == get(c, UI_last_key_pressed_Attr)) {
    const int key = get(c, UI_key_pressed_Attr);
    // The key's id sits in bits 16 to 23. Tab moves the focus, and every other key goes to the
    // dispatcher.
    if (((key >> 16) & 0xFF) == kKeyTab) {
      _ui_focus_key(c, key);
      uit()._ui_help_event(c, 4);
    } else {
      _ui_key_predispatch(c, static_cast<ui_keycode_t>(key));
    }
  }
  return 0;
}

// ---- Operations ---------------------------------------------------------------------------------------

int set_highlight(DBHandle c, int flag) {
  // An unchanged flag must stop here, or repeated calls would raise Enter or Exit again.
  if (get(c, UI_highlight_Attr) == flag) return 0;
  const ui_instance_methods* m = _ui_krn_get_methods(c);
  // Goes through the component's own modify method, so the highlight's help event and action
  // follow. The flag itself travels in the pointer argument.
  return m != nullptr && m->modify != nullptr
             ? m->modify(c, UI_highlight_Attr, reinterpret_cast<const void*>(static_cast<intptr_t>(flag)), 0)
             : -1;
}

// Tutorial playback: the pointer goes onto the button and the recorded
// value is set, the menus leading to it open first. 1 for an action the
// superclass shows.
int replay(DBHandle c, int action, ui_arg_cursor* args, int* result) {
  constexpr int kReplayDelay = -32768;
  const auto point = [c](int flag) {
    _ui_krn_display_menu_path(c);
    intptr_t words[] = {-32768, -32768, flag, 0};
    ui_arg_cursor move(words);
    if (g_super_do_operation != nullptr) g_super_do_operation(c, UI_move_cursor_Op, &move);
  };
  const auto set_value = [c](int value) {
    // The recorded value is assigned, not toggled, so playback ends in the recorded state whatever
    // the button showed before.
    return _ui_krn_class_modify(c, UI_set_Attr, reinterpret_cast<const void*>(static_cast<intptr_t>(value)), 0);
  };
  switch (action) {
    case UI_Activate_Action: {
      const int value = args->next_int();
      point(1);
      uit()._ui_help_event(c, 1);
      if (checkbtn_in_menu(c)) {
        // A menu item is highlighted, given its value and unhighlighted with a pause around the
        // change, so each step can be seen before the menus close.
        _ui_krn_class_modify(c, UI_highlight_Attr, reinterpret_cast<const void*>(intptr_t{1}), 0);
        _ui_wait_with_redraw(kReplayDelay);
        *result = set_value(value);
        _ui_wait_with_redraw(kReplayDelay);
        _ui_krn_class_modify(c, UI_highlight_Attr, reinterpret_cast<const void*>(intptr_t{0}), 0);
        _ui_krn_dismiss_active_menus(c);
      } else {
        *result = set_value(value);
        _ui_wait_with_redraw(kReplayDelay);
      }
      return 0;
    }
    case UI_Enter_Action:
      point(0);
      uit()._ui_help_event(c, 1);
      *result = 0;
      return 0;
    case UI_Exit_Action:
      uit()._ui_help_event(c, 2);
      *result = 0;
      return 0;
    // Tells checkbtn_replay_action that nothing was done and the superclass should play the
    // action.
    default: return 1;
  }
}

void font_changed(DBHandle c) {
  if (!managed(c)) return;
  checkbtn_update_size(c);
  modified_op(c, UI_font_Attr);
}

// What the class leaves to its superclass.
int checkbtn_super(DBHandle c, int operation, ui_arg_cursor* args) {
  return g_super_do_operation != nullptr ? g_super_do_operation(c, operation, args) : -1;
}

int checkbtn_replay_action(DBHandle c, int operation, ui_arg_cursor* args) {
  // Reads from a copy: when replay declines the action, the superclass still finds the arguments
  // from the first one on.
  ui_arg_cursor peek(*args);
  int result = 0;
  if (replay(c, peek.next_int(), &peek, &result) == 0) return result;
  return checkbtn_super(c, operation, args);
}

int checkbtn_select_item(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const int flag = args->next_int();
  auto* sensitive = static_cast<int*>(args->next_ptr());
  set_highlight(c, flag);
  // Callers that only want the highlight pass a null pointer here, as comp::menu_highlight does.
  if (sensitive != nullptr) *sensitive = get(c, UI_sensitive_Attr, 1);
  return 0;
}

int checkbtn_activate_item(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  // The argument is read and dropped; the operation has no use for it.
  args->next_ptr();
  // The highlight goes before the click, so the callbacks find the item already unhighlighted.
  set_highlight(c, 0);
  if (checkbtn_in_menu(c) && realized(c)) pushbtn_menu_feedback(c);
  simulated_click(c);
  return 0;
}

int checkbtn_key_press(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const int key = args->next_int();
  auto* out = static_cast<int*>(args->next_ptr());
  const int id = (key >> 16) & 0xFF;
  // Left, Right and Return do nothing here except answer 1; keys that match neither branch leave
  // the caller's result untouched.
  if (id == kKeyLeft || id == kKeyRight || id == kKeyReturn) {
    if (out != nullptr) *out = 1;
  } else if (id == kKeyUp || id == kKeyDown) {
    // Up and Down step onto an item that is not highlighted and off one that is. The result tells
    // whether the item ends up highlighted: 1 after stepping on, 0 after stepping off.
    const int next = get(c, UI_highlight_Attr) != 0 ? 0 : 1;
    set_highlight(c, next);
    if (out != nullptr) {
      const int p = checkbtn_style_part(c, -1);
      // An insensitive item gives the highlight back and answers 0, unless it is a MenuButton
      // whose style has a timed transition from disabled to selected and so can show it.
      if (next == 1 && get(c, UI_sensitive_Attr, 1) == 0 &&
          !(p == part("MenuButton") &&
            _ui_style_transition_duration(get(c, UI_style_id_Attr), p, kDisabled, p, kSelected) != 0)) {
        put(c, UI_highlight_Attr, 0);
      }
      *out = get(c, UI_highlight_Attr);
    }
  }
  return 0;
}

int checkbtn_get_size(DBHandle c, int operation, ui_arg_cursor* args) {
  return comp::size_operation(c, operation, args, checkbtn_measure);
}

int checkbtn_set_font(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return comp::set_font_operation(c, args, font_changed);
}

int checkbtn_redraw(DBHandle c, int /*operation*/, ui_arg_cursor* /*args*/) { return comp::redraw_operation(c); }

int checkbtn_toolbar_selection(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return set_highlight(c, args->next_int());
}

int checkbtn_activate_hot_item(DBHandle c, int /*operation*/, ui_arg_cursor* /*args*/) {
  // Stored directly, so neither the Exit action nor the help event of a normal highlight change is
  // raised.
  put(c, UI_highlight_Attr, 0);
  if (get(c, UI_sensitive_Attr, 1) != 0 && get(c, UI_user_input_Attr) == 0) simulated_click(c);
  return 0;
}

// The kernel asks UI_take_focus_on_action_Op of a class before it delivers
// an action; the superclass answers it.
// clang-format off
#define UI_CHECKBUTTON_OPERATIONS(X) \
  X(UI_get_image_size_Op, checkbtn_get_size) \
  X(UI_get_string_size_Op, checkbtn_get_size) \
  X(UI_set_font_Op, checkbtn_set_font) \
  X(UI_take_focus_on_action_Op, checkbtn_super)
#define UI_CHECKBUTTON_UNLISTED_OPERATIONS(X) \
  X(UI_replay_action_Op, checkbtn_replay_action) \
  X(UI_select_item_Op, checkbtn_select_item) \
  X(UI_activate_item_Op, checkbtn_activate_item) \
  X(UI_key_press_Op, checkbtn_key_press) \
  X(UI_redraw_Op, checkbtn_redraw) \
  X(UI_toolbar_selection_Op, checkbtn_toolbar_selection) \
  X(UI_activate_hot_item_Op, checkbtn_activate_hot_item)
// clang-format on

UI_OP_TABLE_DEFINE(kCheckButtonOps, UI_CHECKBUTTON_OPERATIONS, UI_CHECKBUTTON_UNLISTED_OPERATIONS)

int checkbtn_do_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  // Operations without a row in the table go to checkbtn_super.
  return _ui_krn_op_table_run(kCheckButtonOps_rows, checkbtn_super, c, operation, args);
}

int checkbtn_write_trail(DBHandle c, int action) {
  // Activate records the check state, which replay later assigns; the mouse actions record the key
  // that was pressed. checkbtn_read_trail must split the actions in the same way, or it would
  // misread the data.
  if (action == UI_Activate_Action) return _ui_trail_write_check_state(c, action);
  if (action == UI_LButtonActivate_Action || action == UI_LButtonDblClk_Action || action == UI_RButtonArm_Action)
    return _ui_trail_write_key_pressed(c, action);
  return g_super_write_trail != nullptr
             ? reinterpret_cast<ui_trail_writer>(reinterpret_cast<void (*)()>(g_super_write_trail))(c, action)
             : -1;
}

int checkbtn_read_trail(DBHandle c, int action, const WCHAR** cursor) {
  if (action == UI_Activate_Action) return _ui_trail_read_check_state(c, action, cursor);
  if (action == UI_LButtonActivate_Action || action == UI_LButtonDblClk_Action || action == UI_RButtonArm_Action)
    return _ui_trail_read_key_pressed(c, action, cursor);
  return g_super_read_trail != nullptr
             ? reinterpret_cast<ui_trail_reader>(reinterpret_cast<void (*)()>(g_super_read_trail))(c, action, cursor)
             : -1;
}

// ---- Drawing ------------------------------------------------------------------------------------------

checkbtn_look current_look(DBHandle c, int focus, int hover) {
  return {get(c, UI_set_Attr),       get(c, UI_mixed_value_Attr), get(c, UI_highlight_Attr),
          get(c, UI_sensitive_Attr, 1), get(c, UI_in_callback_Attr), focus, hover};
}

// Compares every field of the look. A new field also has to go into current_look, remembered and
// remember, whose seven words share one order.
bool same(const checkbtn_look& a, const checkbtn_look& b) {
  return a.set == b.set && a.mixed == b.mixed && a.highlight == b.highlight && a.sensitive == b.sensitive &&
         a.in_callback == b.in_callback && a.focus == b.focus && a.hover == b.hover;
}

bool remembered(DBHandle c, checkbtn_look* out) {
  void* words = nullptr;
  // Anything but exactly seven words counts as no remembered look.
  if (!has(c, UI_style_states_Attr) || _ui_attr_retrieve(c, UI_style_states_Attr, &words) != 7 ||
      words == nullptr) {
    return false;
  }
  const auto* v = static_cast<const int*>(words);
  // The mark checkbtn_resize stores before the window is created: nothing has been painted yet.
  if (v[0] == -1) return false;
  *out = {v[0], v[1], v[2], v[3], v[4], v[5], v[6]};
  return true;
}

void remember(DBHandle c, const checkbtn_look& look) {
  const int values[7] = {look.set,        look.mixed, look.highlight, look.sensitive,
                         look.in_callback, look.focus, look.hover};
  _ui_attr_modify(c, UI_style_states_Attr, values, 7);
}

// One look into gc over rect: the parent's background unless the part
// covers it, then the caption as laid out.
void draw_look(DBHandle c, const checkbtn_look& look, ui_gc_t* gc, const int* rect, bool background) {
  ui_caption_t cap{};
  const int flags = checkbtn_describe(c, look, &cap);
  // The caller's rectangle replaces the one filled in by checkbtn_describe, so the caption is laid
  // over the area being drawn.
  std::copy(rect, rect + 4, cap.rect);
  if (background && !((flags & 1) != 0 && cap.part != -1 && _ui_style_part_flag(cap.style, cap.part, cap.state) != 0 &&
                      _ui_style_defines_part(cap.style, cap.part, cap.state) != 0)) {
    const int origin[2] = {rect[0], rect[1]};
    _ui_krn_parent_draw_background(c, rect, nullptr, origin, gc);
  }
  _ui_caption_draw(gc, &cap, flags);
}

// A split button shown by its ToolBar tells the FlyOutButton above the
// state it drew.
void tell_flyout(DBHandle c, const checkbtn_look& look) {
  const int p = checkbtn_style_part(c, -1);
  if (p != part("SplitButton") && p != part("SplitToolButton")) return;
  const DBHandle flyout = flyout_of(c);
  const char* shown = comp::text(parent_of(c), UI_item_visible_Attr);
  // Several buttons can share the flyout, but only the one whose name the ToolBar gives as its
  // visible item may report a state.
  if (flyout == DB_HANDLE_ERROR || shown == nullptr || std::strcmp(shown, db_key_name(c)) != 0) return;
  ui_caption_t cap{};
  checkbtn_describe(c, look, &cap);
  const int state = cap.state + (cap.state == kCheckedDisabled ? 0x80 : 0);
  _ui_krn_class_modify(flyout, UI_display_flags_Attr, reinterpret_cast<const void*>(static_cast<intptr_t>(state)), 0);
}

int checkbtn_draw_foreground(DBHandle c, void* gc, const void* area) {
  const auto* rect = static_cast<const int*>(area);
  const int color = get(c, UI_background_color_Attr);
  // 255 is the class's default background and means no fill, leaving what is already in the
  // target.
  if (color != 255) {
    _ui_gr_set_foreground(static_cast<ui_gc_t*>(gc), color);
    _ui_gr_fill_rectangle(static_cast<ui_gc_t*>(gc), 0, rect[0], rect[1], rect[2], rect[3]);
  }
  checkbtn_look look{};
  // Prefers the look last painted, so this drawing agrees with the one on screen. Before the first
  // paint it takes the present values without focus or hover.
  if (!remembered(c, &look)) look = current_look(c, 0, 0);
  draw_look(c, look, static_cast<ui_gc_t*>(gc), rect, false);
  return 0;
}

}  // namespace

// ---- Look ---------------------------------------------------------------------------------------------

bool checkbtn_in_menu(DBHandle c) { return _ui_krn_in_menu(c, nullptr) == 1; }

int checkbtn_style_part(DBHandle c, int index) {
  // A negative index asks for the part of the present value; checkbtn_describe passes an explicit
  // one, because it may be describing an earlier look.
  if (index < 0) index = look_index(c);
  if (checkbtn_in_menu(c)) return part("MenuButton");
  const int style = get(c, UI_button_style_Attr);
  if (style != 0) {
    // Being inside a FlyOutButton turns the plain parts into split ones: style 3 gives
    // SplitToolButton there and ToolButton elsewhere.
    if (flyout_of(c) != DB_HANDLE_ERROR) return part(style == 3 ? "SplitToolButton" : "SplitButton");
    return part(style == 3 ? "ToolButton" : "ToggleButton");
  }
  // There is no mixed radio part, so index 2 is drawn as unset.
  if (radio_image(indicator_image(c, index))) return part(index == 1 ? "RadioButtonSet" : "RadioButtonUnset");
  return part(index == 1 ? "CheckButtonSet" : index == 2 ? "CheckButtonMixed" : "CheckButtonUnset");
}

int checkbtn_describe(DBHandle c, const checkbtn_look& look, ui_caption_t* cap) {
  comp::fill_caption(c, cap);
  cap->accelerator = get(c, UI_accelerator_code_Attr);
  DBHandle menu = DB_HANDLE_ERROR;
  const bool menu_item = _ui_krn_in_menu(c, &menu) == 1;
  int flags = 0;
  if (menu_item) {
    flags |= 1 | 8;
    void* pos = nullptr;
    const int n = has(menu, UI_menu_pos_Attr) ? _ui_attr_retrieve(menu, UI_menu_pos_Attr, &pos) : 0;
    const auto* p = static_cast<const int*>(pos);
    // The menu's column positions. The fourth is taken only when the label wraps: with five
    // positions and no wrapping, entries 0, 1, 2 and 4 are copied and entry 3 keeps what
    // fill_caption gave it.
    for (int i = 0; i < std::min(n, 3); ++i) cap->menu_pos[i] = p[i];
    if (n > 3 && get(c, UI_wrap_Attr) != 0) cap->menu_pos[3] = p[3];
    if (n > 4) cap->menu_pos[4] = p[4];
  }
  // A button style has no effect inside a menu; the item is always drawn with an indicator.
  const int style = menu_item ? 0 : get(c, UI_button_style_Attr);
  // Taken from the look, not from the attributes, so that checkbtn_draw can describe the previous
  // look after the value has changed.
  const int index = look.mixed == 1 ? 2 : look.set;
  if (style != 0) flags |= 1 | 0x1000;
  if (style == 0) cap->image = indicator_image(c, index);
  const int sid = get(c, UI_style_id_Attr);
  const int p = checkbtn_style_part(c, index);
  cap->part = p;
  _ui_style_get_margins(sid, p, cap->margins);
  if (style == 2) {
    // Style 2 evens out each pair of margins to the smaller one: 8, 4, 6, 5 becomes 4, 4, 5, 5.
    cap->margins[0] = cap->margins[1] = std::min(cap->margins[0], cap->margins[1]);
    cap->margins[2] = cap->margins[3] = std::min(cap->margins[2], cap->margins[3]);
  }
  int focus = look.focus;
  // Read before the state is chosen, because menu items and tool buttons drop this bit from focus
  // further down, before the caption's flags are made.
  const bool focused = (focus & 2) != 0;
  const bool tool = p == part("ToolButton") || p == part("SplitToolButton");
  // With an Arm callback the value already changes on the press, so the new value's look is shown
  // instead of the pressed one.
  const bool arm_bound = _ui_krn_action_is_set(c, UI_Arm_Action) == 1;
  int state = kNormal;
  if (menu_item) {
    // In a popup the highlight always shows. Elsewhere, where focus follows the pointer, the item
    // must also have the focus.
    if (look.highlight != 0 && (focused || in_popup(c) || !focus_follows_pointer(c))) {
      state = look.sensitive != 0 ? kHot : kSelected;
    } else if (look.sensitive != 0) {
      state = focused ? kHot : look.in_callback != 0 ? kActivated : kNormal;
    } else {
      state = kDisabled;
    }
    focus &= ~2;
  } else if (style != 0) {
    if (look.sensitive == 0) {
      state = tool && index != 0 ? kCheckedDisabled : kDisabled;
    } else if (look.hover == 3 && !arm_bound) {
      // The order of these tests is the priority of the looks: disabled, pressed, hover,
      // highlight, callback, focus, rest. Hover 3 is inside and pressed together; a press dragged
      // off the button leaves 2 and falls through to the hover look.
      state = kPressed;
    } else if (look.hover != 0 && (focused || !focus_follows_pointer(c))) {
      state = index != 0 ? kSelected : kHot;
    } else if (look.highlight != 0) {
      if (p == part("ToolButton")) {
        state = index != 0 ? kSelected : kHot;
      } else if (p == part("SplitButton") || p == part("SplitToolButton")) {
        state = index != 0 ? kSelected : kHover;
      } else {
        state = kPressed;
      }
    } else if (look.in_callback != 0) {
      state = index != 0 ? kCheckedActivated : kActivated;
    } else if (focused) {
      state = index != 0 ? kSelected : _ui_comp_draw_state(c, sid, p);
    } else {
      // At rest a selected button uses the style's read-only state, which is how a toggle stays
      // visibly down.
      state = index != 0 ? kReadOnly : kNormal;
    }
    if (tool) focus &= ~2;
  } else {
    if (look.sensitive == 0) {
      state = kDisabled;
    } else if (look.hover == 3 && !arm_bound) {
      state = kPressed;
    } else if (look.highlight != 0 || (look.hover != 0 && (focused || !focus_follows_pointer(c)))) {
      state = kHot;
    } else if (look.in_callback != 0) {
      state = kActivated;
    } else if (focused) {
      state = _ui_comp_draw_state(c, sid, p);
    }
  }
  // The activated looks only where the style animates into them.
  if ((state == kActivated || state == kCheckedActivated) &&
      _ui_style_transition_duration2(sid, p, kNormal, p, state) == 0) {
    // Without such a transition the unselected button falls back to the pressed look and the
    // selected one to its resting look.
    state = state == kActivated ? kPressed : kReadOnly;
  }
  cap->state = state;
  if (get(c, UI_truncate_label_Attr, 1) == 0) flags |= 0x20;
  // The button being dragged is drawn with the same flag as a bold shadow.
  if (get(c, UI_bold_shadow_Attr) != 0 || uigc_dnd_source() == c) flags |= 0x40;
  return flags | comp::caption_state_flags(c, focus);
}

int checkbtn_draw(DBHandle c, void* window, void* target, int focus, int hover) {
  auto* window_gc = static_cast<ui_gc_t*>(target);
  const checkbtn_look now = current_look(c, focus, hover);
  ui_rect_t bounds{};
  _ui_gr_get_bounds(window_gc, &bounds);
  const int rect[4] = {bounds.x, bounds.y, bounds.width, bounds.height};
  checkbtn_look before{};
  int duration = 0;
  // An animation needs a remembered look that differs from the present one, so a first paint or a
  // plain repaint has a duration of 0 and is drawn at once.
  if (remembered(c, &before) && !same(before, now)) {
    ui_caption_t a{}, b{};
    checkbtn_describe(c, before, &a);
    checkbtn_describe(c, now, &b);
    // The duration depends on the parts and states of both captions, so two different looks can
    // still have no transition between them.
    duration = _ui_style_transition_duration(get(c, UI_style_id_Attr), a.part, a.state, b.part, b.state);
  }
  bool animated = false;
  if (duration > 0) {
    ui_gc_t* old_picture = nullptr;
    ui_gc_t* new_picture = nullptr;
    // Both pictures are drawn in full, background included, for the animation to run between. If
    // it cannot begin, the code below draws the new look directly.
    if (_ui_gr_begin_animation(window_gc, &bounds, nullptr, duration, &old_picture, &new_picture) == 0) {
      draw_look(c, before, old_picture, rect, true);
      draw_look(c, now, new_picture, rect, true);
      _ui_gr_end_animation(&old_picture, &new_picture);
      animated = true;
    }
  }
  if (!animated) {
    ui_gc_t buffered{};
    if (window != nullptr && _ui_gr_open_buffered_gc(static_cast<HWND>(window), window_gc, &buffered) == 0) {
      draw_look(c, now, &buffered, rect, true);
      _ui_gr_close_gc(&buffered);
    } else if (window == nullptr) {
      // Without a window there is nothing to buffer for, so the look goes straight into the given
      // target.
      draw_look(c, now, window_gc, rect, true);
    }
  }
  // Stored only after drawing, since the earlier look was needed above; it becomes the starting
  // point of the next animation.
  remember(c, now);
  tell_flyout(c, now);
  _ui_krn_child_notify(c, nullptr);
  return 0;
}

// ---- Actions ----------------------------------------------------------------------------------------------

int checkbtn_action(DBHandle c, int action, int a, int b) {
  // An insensitive button takes no action at all, which is why the callers that simulate clicks
  // need not test for it.
  if (get(c, UI_sensitive_Attr, 1) == 0) return 1;
  const bool user_input = get(c, UI_user_input_Attr) != 0;
  switch (action) {
    case UI_Arm_Action: {
      if (user_input) return 1;
      put(c, UI_key_pressed_Attr, b);
      if (bound(c, UI_Arm_Action)) {
        // With an Arm callback bound, the value changes on the press so that the callback sees the
        // new one. Activate then must not toggle again, or the click would undo itself.
        toggle(c);
        deliver(c, UI_Arm_Action);
      }
      const unsigned now = static_cast<unsigned>(a);
      // Two arms pair up on the same button within the double-click time. With 500 as that time,
      // arms at 1000 and 1300 make a double-click, and one at 1500 starts over because the stored
      // time was zeroed. Requiring a later time also keeps the unsigned difference from wrapping.
      if (g_arm.button == c && g_arm.time != 0 && now > g_arm.time &&
          now - g_arm.time < static_cast<unsigned>(_ui_get_double_click_time())) {
        g_arm.double_click = true;
        g_arm.time = 0;
      } else {
        g_arm.button = c;
        g_arm.time = now;
        g_arm.double_click = false;
      }
      return 1;
    }
    case UI_Disarm_Action:
      if (bound(c, UI_Disarm_Action)) deliver(c, UI_Disarm_Action);
      return 1;
    case UI_Activate_Action: {
      if (user_input) return 1;
      // The counterpart of the toggle in Arm: exactly one of the two runs in a click.
      if (!bound(c, UI_Arm_Action)) toggle(c);
      deliver(c, UI_Activate_Action);
      // The Activate callback may have destroyed the button, so nothing more is delivered to it
      // then.
      if (db_key_is_valid(c) == 0) return 1;
      const int follow = g_arm.double_click ? UI_LButtonDblClk_Action : UI_LButtonActivate_Action;
      if (_ui_krn_action_or_command_set(c, follow) == 1) deliver(c, follow);
      return 1;
    }
    case UI_RButtonArm_Action:
      if (user_input) return 1;
      if (bound(c, UI_RButtonArm_Action)) {
        put(c, UI_key_pressed_Attr, b);
        deliver(c, UI_RButtonArm_Action);
      }
      return 1;
    case UI_FocusIn_Action:
    case UI_FocusOut_Action: {
      if (action == UI_FocusIn_Action) {
        _ui_focus_in(c);
        if (_ui_krn_accepts_keyboard_input(c) != 1) return 0;
      } else {
        _ui_focus_out(c);
      }
      const int flags = get(_ui_krn_get_device(c), UI_display_flags_Attr);
      if ((flags & 0xC) != 0 || in_popup(c)) return 1;
      return part_defined(c, get(c, UI_set_Attr) != 0 ? kSelected : kFocused) ? 1 : 0;
    }
    case UI_Key_Action: {
      const int id = (a >> 16) & 0xFF;
      // Space works the button and is not delivered as a key action, even when a Key callback is
      // bound.
      if (id == 32 || (a & 0xFFFF) == ' ') return 1;
      if (get(c, UI_keyboard_input_Attr, 1) != 0 && bound(c, UI_Key_Action)) {
        put(c, UI_key_pressed_Attr, a);
        // Both attributes start out equal; checkbtn_post_callback compares them to see whether the
        // callback replaced the key.
        put(c, UI_last_key_pressed_Attr, a);
        deliver(c, UI_Key_Action);
        return 1;
      }
      // Reached only when no Key callback took the key. For a bound callback,
      // checkbtn_post_callback moves the focus on Tab instead.
      if (id == kKeyTab) {
        _ui_focus_key(c, a);
        uit()._ui_help_event(c, 4);
        return 1;
      }
      return 0;
    }
    case UI_Enter_Action:
    case UI_Exit_Action:
      if (bound(c, action) && _ui_env_comp_accepts_input(c) != 0) deliver(c, action);
      return part_defined(c, kHot) ? 1 : 0;
    default: deliver(c, action); return 1;
  }
}

int _ui_checkbtn_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b, ui_instance_methods* m) {
  static const char* const fn = "_ui_checkbtn_get_methods";
  if (comp::add_class_records(class_key, fn, kDefaults, kApplAttrs, static_cast<int>(std::size(kApplAttrs))) != 0)
    return -1;
  _ui_krn_add_action_attrs(class_key, kCheckButtonOps_listed, static_cast<int>(std::size(kCheckButtonOps_listed)));
  _ui_krn_add_trail_actions(class_key, kTrailActions, static_cast<int>(std::size(kTrailActions)));
  // The table still holds the superclass's methods here. They must be saved before the assignments
  // below replace them, or checkbtn_super would end up calling this class again.
  g_super_do_operation = m->do_operation;
  g_super_write_trail = m->write_trail_data;
  g_super_read_trail = m->read_trail_data;
  a->init_component = checkbtn_init_instance;
  b->init_instance = checkbtn_setup;
  b->create_instance = checkbtn_create;
  m->modify_unchanged = checkbtn_modify_unchanged;
  m->modify = checkbtn_modify;
  m->inquire = checkbtn_inquire;
  m->do_operation = checkbtn_do_operation;
  m->pre_callback = checkbtn_pre_callback;
  m->post_callback = checkbtn_post_callback;
  m->destroy = checkbtn_destroy;
  m->resize = checkbtn_resize;
  m->mnemonic = checkbtn_mnemonic;
  m->accelerator = checkbtn_find_accelerator;
  // Two functions have this name; the slot's type selects the one that fills a size array, not the
  // operation that takes an argument cursor.
  m->get_size = checkbtn_get_size;
  m->unrealize = checkbtn_unrealize;
  // The trail methods have signatures of their own, so they are cast to fit the general slot.
  // Callers must cast back to ui_trail_writer or ui_trail_reader before the call, as
  // checkbtn_write_trail does for the saved superclass method.
  m->write_trail_data = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(checkbtn_write_trail));
  m->read_trail_data = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(checkbtn_read_trail));
  m->draw_foreground = checkbtn_draw_foreground;
  return 0;
}
