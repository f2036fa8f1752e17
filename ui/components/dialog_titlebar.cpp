// The title bar a dialog draws itself: a Layout of PushButtons and a title
// marked with system functions, the table of those components, keeping
// them in line with the dialog (focus, maximised, bound Close and help),
// and their presses turned into frame actions.
#include <cstdint>
#include <string>
#include <vector>

#include "comp_common.h"
#include "coreservices/msg.h"
#include "dialog_internal.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/appl_modify.h"
#include "uikernel/actions.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/mgr_walk.h"
#include "uikernel/op_ids.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "plat/wm_input.h"
#include "uikernel/relations.h"
#include "uiplatform/services.h"
#include "uikernel/geometry.h"
#include "uiresources/grid.h"
#include "uiresources/instances.h"
#include "uiresources/trail.h"

using comp::get;
using comp::put;

namespace dialog_tb {

using dlg::kActionActivate;
using dlg::kDelayedSelect, dlg::kDockedParent, dlg::kFocused, dlg::kFrameStyleID,
    dlg::kSystemFunctions;
using dlg::kActionClose, dlg::kActionDisarm;
constexpr int kActionLButtonArm = UI_LButtonArm_Action, kActionRArm = UI_RButtonArm_Action,
              kActionEnter = UI_Enter_Action, kActionExit = UI_Exit_Action,
              kActionHelp = UI_Help_Action;
constexpr int kCodes = dlg::kSystemFunctionCodes, kMaximizedFlag = 0x20, kUnfocusedFlag = 0x40;

const char* const kNames[kCodes] = {nullptr,           ".DialogSystemTitleBar", ".DialogMenu",     ".DialogTitle",
                                    ".DialogClose",    ".DialogMinimize",       ".DialogMaximize", ".DialogHelp",
                                    ".DialogSystemButtons", ".DialogClose",     ".DialogMinimize", ".DialogMaximize",
                                    ".DialogHelp"};

using comp::valid;
int code_of(DBHandle c) { return get(c, UI_system_function_Attr) & 0x1F; }
bool bound(DBHandle c, int action) { return _ui_krn_action_is_set(c, action) == 1; }

// The table as stored: kCodes handles, DB_HANDLE_ERROR where missing.
struct table_t {
  DBHandle entry[kCodes];
};
table_t read_table(DBHandle d) {
  table_t t{};
  for (DBHandle& e : t.entry) e = DB_HANDLE_ERROR;
  void* data = nullptr;
  const int n = _ui_attr_retrieve(d, kSystemFunctions, &data);
  const auto* stored = static_cast<const int*>(data);
  for (int i = 0; stored != nullptr && i < n && i < kCodes; ++i) t.entry[i] = static_cast<DBHandle>(stored[i]);
  return t;
}
DBHandle entry_of(DBHandle d, int code) { return read_table(d).entry[code]; }

// The modify through the class, so that the component follows.
void set_int(DBHandle c, int id, int v) { _ui_krn_class_modify(c, id, static_cast<intptr_t>(v), 0); }
void set_text(DBHandle c, int id, const void* v) { _ui_krn_class_modify(c, id, v, 0); }

int system_button_action_cb(DBHandle button, int action);
void action_cb(void* data, void* /*call_data*/) {
  const auto packed = reinterpret_cast<intptr_t>(data);
  system_button_action_cb(static_cast<DBHandle>(packed >> 8), static_cast<int>(packed & 0xFF));
}
void* pack(DBHandle c, int action) { return reinterpret_cast<void*>((static_cast<intptr_t>(c) << 8) | action); }
void bind(DBHandle c, int action) { _ui_krn_add_action_callback(c, action, action_cb, pack(c, action), nullptr); }
void unbind(DBHandle c, int action) { _ui_krn_remove_action_callback(c, action, action_cb, pack(c, action), nullptr); }

// A sub-component of the code's class and name with its attribute words.
DBHandle make(DBHandle parent, int code, int klass, int position, std::initializer_list<intptr_t> pairs) {
  std::vector<intptr_t> words{UI_system_function_Attr, code};
  words.insert(words.end(), pairs.begin(), pairs.end());
  words.push_back(0);
  ui_arg_cursor args(words.data());
  return _ui_krn_create_sub_component(parent, kNames[code], klass, UI_NO_KEYCLASS, position, &args);
}

// A button in row 0 of its parent's grid at the next column.
void add_button(DBHandle d, DBHandle parent, int code, int* column) {
  const int attach = code == 3 ? 1 : 0;
  const int alignment = get(d, UI_label_alignment_Attr);
  const int buttons = alignment == 1 ? 661 : alignment == 2 ? 551 : 441;
  const DBHandle b = make(parent, code, UI_PushButton_Class, -1,
                          {UI_attach_left_Attr, 1, UI_attach_right_Attr, 1, UI_attach_top_Attr,
                           attach, UI_attach_bottom_Attr, attach, UI_alignment_Attr, alignment,
                           UI_button_alignment_Attr, buttons});
  if (b == DB_HANDLE_ERROR) return;
  _ui_krn_grid_insert(b, nullptr, 0, (*column)++, 1, 1, attach, 1);
}

// ---- The table ---------------------------------------------------------------------------

int collect(DBHandle c, void* data) {
  auto* t = static_cast<table_t*>(data);
  const int code = code_of(c);
  if (code <= 0 || code >= kCodes || valid(t->entry[code])) return 1;
  const int klass = _ui_krn_get_class_id(c);
  if (klass == UI_Layout_Class) {
    put(c, UI_decorated_Attr, 0);
    if (code == 8) {
      bind(c, kActionEnter);
      bind(c, kActionExit);
    }
  } else if (klass == UI_PushButton_Class) {
    if (comp::has(c, UI_use_standard_width_Attr)) put(c, UI_use_standard_width_Attr, 0);
    put(c, UI_resizeable_Attr, 0);
    put(c, UI_keyboard_input_Attr, 0);
    for (int a : {kActionLButtonArm, kActionRArm, kActionDisarm, kActionActivate}) bind(c, a);
  } else {
    return 1;
  }
  _ui_attr_modify_int(c, UI_label_Attr, u"");
  _ui_attr_modify_int(c, UI_bitmap_Attr, "");
  put(c, UI_trail_output_Attr, 0);
  _ui_attr_modify_int(c, UI_popup_menu_Attr, "");
  put(c, UI_inherit_popup_menu_Attr, 0);
  put(c, UI_modal_overide_Attr, 1);
  t->entry[code] = c;
  return 1;
}

const char16_t* help_text(int id, const char16_t* fallback) {
  WCHAR* text = nullptr;
  return msg_translate(id, &text) == 1 && text != nullptr ? text : fallback;
}

void set_help(DBHandle d, DBHandle c, int code) {
  const char16_t* text = nullptr;
  switch (code) {
    case 4: case 9: text = help_text(17055760, u"Close"); break;
    case 5: case 10: text = help_text(17055757, u"Minimize"); break;
    case 6: case 11:
      text = get(d, UI_maximized_Attr) != 0 ? help_text(17055756, u"Restore Down")
                                            : help_text(17055758, u"Maximize");
      break;
    case 7: case 12: text = help_text(17055759, u"Help"); break;
    default: return;
  }
  set_text(c, UI_help_text_Attr, text);
}

void take_frame_style(DBHandle d, DBHandle c) {
  if (get(c, UI_style_id_Attr) != 0) return;
  put(c, UI_style_id_Attr, get(d, kFrameStyleID));
  _ui_attr_modify_int(c, UI_comp_style_Attr, comp::text(d, UI_comp_style_Attr));
  put(c, UI_style_aware_Attr, get(d, UI_style_aware_Attr));
}

void follow_maximized(DBHandle d, const table_t& t) {
  const bool maximized = get(d, UI_maximized_Attr) != 0;
  for (DBHandle e : t.entry) {
    if (!valid(e)) continue;
    const int v = get(e, UI_system_function_Attr);
    put(e, UI_system_function_Attr, maximized ? v | kMaximizedFlag : v & ~kMaximizedFlag);
  }
}

}  // namespace dialog_tb

void dialog_setup_system_function(DBHandle d, int code, int full) {
  using namespace dialog_tb;
  const table_t t = read_table(d);
  if (code <= 0 || code >= kCodes || !valid(t.entry[code])) return;
  const DBHandle e = t.entry[code];
  const int button_alignment = get(d, UI_button_alignment_Attr, 1);
  switch (code) {
    case 1: {
      const bool focused = get(d, kFocused) != 0;
      for (int i = 1; i < kCodes; ++i) {
        if (!valid(t.entry[i])) continue;
        const int v = get(t.entry[i], UI_system_function_Attr);
        const int now = focused ? v & ~kUnfocusedFlag : v | kUnfocusedFlag;
        if (i == 1)
          set_int(t.entry[i], UI_system_function_Attr, now);
        else
          put(t.entry[i], UI_system_function_Attr, now);
      }
      return;
    }
    case 2: {
      const char* image = comp::text(d, UI_title_bar_image_Attr);
      if (image == nullptr || *image == 0) image = comp::text(d, UI_bitmap_Attr);
      if (image == nullptr || *image == 0) image = "VRQ small logo image";
      set_text(e, UI_bitmap_Attr, image);
      break;
    }
    case 3: {
      if (full != 0) set_int(e, UI_foreground_color_Attr, -1);
      put(e, UI_resize_horz_Attr, 1);
      const char16_t* label = comp::wtext(d, UI_label_Attr);
      set_text(e, UI_label_Attr, label != nullptr && *label != 0 ? label : u"\r");
      break;
    }
    case 4: case 5: case 6: case 7:
      if (button_alignment == 0 && valid(t.entry[code + 5])) set_int(e, UI_visible_Attr, 0);
      [[fallthrough]];
    case 9: case 10: case 11: case 12: {
      const int plain = code > 8 ? code - 5 : code;
      if (plain == 4) set_int(e, UI_sensitive_Attr, bound(d, kActionClose) ? 1 : 0);
      if (plain == 5 && full != 0)
        set_int(e, UI_sensitive_Attr, get(d, UI_minimize_button_Attr) != 0 ? 1 : 0);
      if (plain == 6) {
        if (full != 0) set_int(e, UI_sensitive_Attr, get(d, UI_maximize_button_Attr) != 0 ? 1 : 0);
        follow_maximized(d, t);
      }
      if (plain == 7) set_int(e, UI_sensitive_Attr, bound(d, kActionHelp) ? 1 : 0);
      break;
    }
    case 8: set_int(e, UI_visible_Attr, button_alignment == 0 ? 1 : 0); break;
    default: break;
  }
  take_frame_style(d, e);
  set_help(d, e, code);
}

void dialog_update_system_functions(DBHandle d) {
  using namespace dialog_tb;
  if (get(d, UI_system_frame_Attr, 1) != 0) return;
  const table_t old = read_table(d);
  for (DBHandle e : old.entry) {
    if (!valid(e) || code_of(e) != 0) continue;
    if (code_of(e) == 0 && _ui_krn_get_class_id(e) == UI_Layout_Class) {
      unbind(e, kActionEnter);
      unbind(e, kActionExit);
    } else if (_ui_krn_get_class_id(e) == UI_PushButton_Class) {
      for (int a : {kActionLButtonArm, kActionRArm, kActionDisarm, kActionActivate}) unbind(e, a);
    }
  }
  table_t now{};
  for (int i = 0; i < kCodes; ++i) now.entry[i] = valid(old.entry[i]) && code_of(old.entry[i]) == i ? old.entry[i]
                                                                                                   : DB_HANDLE_ERROR;
  table_t found = now;
  DBHandle stop = DB_HANDLE_ERROR;
  _ui_mgr_descend_database(d, &stop, nullptr, collect, &found);
  int stored[kCodes];
  for (int i = 0; i < kCodes; ++i) stored[i] = static_cast<int>(found.entry[i]);
  _ui_attr_modify(d, kSystemFunctions, stored, kCodes);
  for (int i = 1; i < kCodes; ++i) {
    if (!valid(found.entry[i]) || found.entry[i] == old.entry[i]) continue;
    dialog_setup_system_function(d, i, 1);
    if (_ui_krn_is_sub_component(found.entry[i]) == 1 && _ui_krn_is_realized(d) == 1) _ui_krn_create_instance(found.entry[i]);
  }
}

void dialog_build_title_bar(DBHandle d) {
  using namespace dialog_tb;
  if (get(d, UI_container_Attr) != 0) {
    put(d, UI_system_frame_Attr, 1);
    return;
  }
  const bool title_bar = get(d, UI_title_bar_Attr, 1) != 0;
  if (get(d, UI_system_frame_Attr, 1) == 1 && get(d, UI_decorated_Attr, 1) == 1 &&
      !(get(d, UI_tool_style_Attr) != 0 && title_bar) &&
      (get(d, UI_label_alignment_Attr) != 0 || get(d, UI_button_alignment_Attr, 1) != 1 ||
       get(d, UI_truncate_label_Attr, 1) == 0 || get(d, UI_system_title_bar_Attr, 1) == 0)) {
    put(d, UI_system_frame_Attr, 0);
  }
  const bool wanted = get(d, UI_system_frame_Attr, 1) == 0 && title_bar;
  put(d, UI_system_title_bar_Attr, wanted ? 0 : 1);
  if (!wanted || valid(db_subkey_by_name(d, kNames[1]))) return;
  const DBHandle bar = make(d, 1, UI_Layout_Class, 1,
                            {UI_left_offset_Attr, 0, UI_top_offset_Attr, 0, UI_right_offset_Attr, 0,
                             UI_bottom_offset_Attr, 0});
  if (bar == DB_HANDLE_ERROR) return;
  const int alignment = get(d, UI_button_alignment_Attr, 1);
  const bool close_bound = get(d, UI_close_button_Attr, 2) != 0 && bound(d, kActionClose);
  bool menu = get(d, UI_system_menu_button_Attr) != 0, close = get(d, UI_close_button_Attr, 2) == 1;
  bool minimize = get(d, UI_minimize_button_Attr) != 0,
       maximize = get(d, UI_maximize_button_Attr) != 0;
  bool help = get(d, UI_help_button_Attr) != 0;
  if (alignment == 0) {
    menu = false;
    close = close_bound;
  }
  if (close || minimize || maximize) {
    if (alignment == 0 ? close_bound || minimize || maximize : true) {
      close = minimize = maximize = true;
      put(d, UI_close_button_Attr, 1);
      if (alignment != 0) {
        put(d, UI_help_button_Attr, 0);
        help = false;
      }
    }
  }
  int column = 0;
  if (alignment == 0) {
    const DBHandle group = make(bar, 8, UI_Layout_Class, 2,
                                {UI_left_offset_Attr, 0, UI_top_offset_Attr, 0,
                                 UI_right_offset_Attr, 0, UI_bottom_offset_Attr, 0});
    if (group != DB_HANDLE_ERROR) {
      _ui_krn_grid_insert(group, nullptr, 0, column++, 1, 1, 0, 1);
      int inner = 0;
      if (close) add_button(d, group, 9, &inner);
      if (minimize) add_button(d, group, 10, &inner);
      if (maximize) add_button(d, group, 11, &inner);
      if (help) add_button(d, group, 12, &inner);
    }
    add_button(d, bar, 3, &column);
    return;
  }
  if (menu) add_button(d, bar, 2, &column);
  add_button(d, bar, 3, &column);
  if (help) add_button(d, bar, 7, &column);
  if (minimize) add_button(d, bar, 5, &column);
  if (maximize) add_button(d, bar, 6, &column);
  if (get(d, UI_system_menu_button_Attr) != 0 || get(d, UI_close_button_Attr, 2) == 1)
    add_button(d, bar, 4, &column);
}

int dialog_titlebar_set_callback(DBHandle d, int action) {
  using namespace dialog_tb;
  const table_t t = read_table(d);
  if (action == kActionClose) {
    dialog_setup_system_function(d, 4, 0);
    for (int code : {4, 9}) {
      if (valid(t.entry[code]))
        set_int(t.entry[code], UI_sensitive_Attr, bound(d, kActionClose) ? 1 : 0);
    }
    if (const dialog_ops* ops = dialog_platform(); ops != nullptr && _ui_krn_is_realized(d) == 1 && ops->modify != nullptr) {
      ops->modify(d, UI_action_Attr);
    }
  } else if (action == kActionHelp) {
    if (get(d, UI_button_alignment_Attr, 1) == 0 && valid(t.entry[12]) && valid(t.entry[7]))
      set_int(t.entry[7], UI_visible_Attr, 0);
    for (int code : {7, 12}) {
      if (valid(t.entry[code]))
        set_int(t.entry[code], UI_sensitive_Attr, bound(d, kActionHelp) ? 1 : 0);
    }
  }
  return 0;
}

void dialog_titlebar_maximized(DBHandle d) {
  using namespace dialog_tb;
  const table_t t = read_table(d);
  if (get(d, UI_button_alignment_Attr, 1) == 0 && valid(t.entry[11]) && valid(t.entry[6]))
    set_int(t.entry[6], UI_visible_Attr, 0);
  follow_maximized(d, t);
  for (int code : {6, 11}) {
    if (!valid(t.entry[code])) continue;
    take_frame_style(d, t.entry[code]);
    set_help(d, t.entry[code], code);
  }
}

namespace dialog_tb {

int system_button_action_cb(DBHandle button, int action) {
  using namespace dialog_tb;
  if (!valid(button)) return 0;
  const DBHandle d = _ui_krn_get_device(button);
  if (!valid(d)) return 0;
  const int value = get(button, UI_system_function_Attr);
  const int code = value & 0x1F;
  switch (code) {
    case 1: case 3:
      if (action != kActionLButtonArm && action != kActionRArm) return 0;
      break;
    case 2:
      if (action == kActionDisarm) {
        dialog_register_select(d);
        return 0;
      }
      if (action != kActionLButtonArm && action != kActionRArm) return 0;
      break;
    case 4: case 5: case 9: case 10:
      if (action == kActionActivate) {
        dialog_cancel_select(d);
        break;
      }
      [[fallthrough]];
    case 6: case 7: case 11: case 12:
      if (action == kActionDisarm) {
        dialog_register_select(d);
        return 0;
      }
      if (action != kActionActivate) return 0;
      break;
    case 8: {
      if (action != kActionEnter && action != kActionExit) return 0;
      const table_t t = read_table(d);
      for (int c : {9, 10, 11, 12}) {
        if (!valid(t.entry[c])) continue;
        const intptr_t words[] = {action == kActionEnter ? 1 : 0, 0, 0};
        ui_arg_cursor args(words);
        _ui_krn_get_methods(t.entry[c])->do_operation(t.entry[c], UI_select_item_Op, &args);
      }
      return 0;
    }
    default: return 0;
  }
  if (_ui_krn_is_realized(d) != 1) return 0;
  if (_ui_dlg_can_get_user_input(d) == 2 && _ui_trail_in_test_run() == 0) return 0;
  int frame = code;
  if ((value & kMaximizedFlag) != 0 && (code == 1 || code == 6 || code == 11)) frame = code | kMaximizedFlag;
  switch (frame) {
    case 9: frame = 4; break;
    case 10: frame = 5; break;
    case 11: frame = 6; break;
    case 12: frame = 7; break;
    case 11 | kMaximizedFlag: frame = 38; break;
    default: break;
  }
  // A press near the title's start stands for the system menu.
  if (frame == 3 && action == kActionLButtonArm && get(d, UI_system_menu_button_Attr) == 0 &&
      get(d, UI_button_alignment_Attr, 1) != 0 &&
      (get(d, UI_minimize_button_Attr) != 0 || get(d, UI_maximize_button_Attr) != 0)) {
    POINT p{};
    if (GetCursorPos(&p) != FALSE) {
      int x = 0, y = 0;
      _ui_get_screen_pos(button, &x, &y);
      if (p.x - x >= 0 && p.x - x < _ui_scale_table(16) && p.y - y >= 0 &&
          p.y - y < get(button, UI_height_Attr)) {
        frame = 2;
      }
    }
  }
  if (frame == 2 && get(d, kDelayedSelect) != 0) return 0;
  const int input = get(d, UI_user_input_Attr);
  if ((input & 1) != 0)
    _ui_krn_class_modify(d, UI_user_input_Attr, static_cast<intptr_t>(input & ~1), 0);
  _ui_krn_class_do_operation(d, UI_frame_action_Op, frame, action);
  if ((input & 1) != 0 && valid(d))
    _ui_krn_class_modify(d, UI_user_input_Attr, static_cast<intptr_t>(input), 0);
  return 0;
}

}  // namespace dialog_tb
