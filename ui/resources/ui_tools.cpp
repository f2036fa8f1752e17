// Developer aids driven from the public component interface: the pick step
// of context-help point mode (pointing at a component, opening menus on
// the way, then calling the application's help function), the opening of
// inspector windows, and the "Display String ID" window that lists the
// identifiers the hover help shows.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "rtlcore/memmgr.h"
#include "tools_internal.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/global_names.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uikernel/relations.h"
#include "uiresources/instances.h"
#include "uiresources/tools.h"
#include "uiresources/valtext.h"

namespace {

constexpr const char* kHelpShadow = "tb_context_help_shadow";
constexpr const char* kToolsDesktop = "UI Desktop";

// ---- Pick step ----------------------------------------------------------------------

struct OpenMenu {
  DBHandle component;
  DBHandle menu;
  const char* kind;  // "MenuBar", "CascadeButton" or "MenuPane"
};

std::vector<OpenMenu>& open_menus() {
  static std::vector<OpenMenu> stack;
  return stack;
}

std::string device_name_of(DBHandle c) {
  const DBHandle device = _ui_krn_get_device(c);
  const char* name = device != DB_HANDLE_ERROR ? db_key_name(device) : nullptr;
  return name != nullptr ? name : "";
}

std::string pick_name_of(DBHandle c) {
  const char* name = db_key_name(c);
  return name != nullptr ? name : "";
}

void close_entry(const OpenMenu& e) {
  const std::string device = device_name_of(e.component);
  const std::string component = pick_name_of(e.component);
  if (std::string(e.kind) == "MenuBar") {
    uit().ui_modify(device.c_str(), component.c_str(), UI_selected_names_Attr,
                    uit_array(nullptr, 0));
  } else if (std::string(e.kind) == "MenuPane") {
    uit_do_operation(device.c_str(), component.c_str(), UI_menu_close_Op);
  } else {
    _ui_krn_do_operation(e.component, UI_select_item_Op, 0, static_cast<int*>(nullptr), -1, -1, 0);
  }
}

void close_all_menus() {
  std::vector<OpenMenu>& stack = open_menus();
  while (!stack.empty()) {
    close_entry(stack.back());
    stack.pop_back();
  }
}

// Opens a cascade button's menu and records it.
void open_cascade(DBHandle cascade) {
  _ui_krn_do_operation(cascade, UI_select_item_Op, 1, static_cast<int*>(nullptr), 0, 0, 0);
  _ui_krn_do_operation(cascade, UI_activate_item_Op, 1);
  const char* popup = static_cast<const char*>(_ui_attr_retrieve_ptr(cascade, UI_popup_menu_Attr));
  const DBHandle menu = _ui_krn_find_menu(cascade, popup != nullptr ? popup : "");
  open_menus().push_back({cascade, menu, "CascadeButton"});
}

struct SavedPointHelp {
  const char* device = nullptr;
  uit_help_fn function = nullptr;
  int a = 0;
  int b = 0;
};

SavedPointHelp saved_point_help() {
  SavedPointHelp s;
  uit()._ui_point_help_saved(&s.device, &s.function, &s.a, &s.b);
  return s;
}

int restart_point_help(const SavedPointHelp& s) {
  uit().ui_begin_point_help(s.device, s.function, s.a, s.b);
  return 0;
}

}  // namespace

std::string _ui_point_help_tab_page(const char* device, DBHandle tab, const std::string& name, int px,
                                    int py) {
  const char** names = nullptr;
  const int count = _ui_attr_retrieve(tab, UI_names_Attr, static_cast<void*>(&names));
  for (int i = 0; i < count && names != nullptr; ++i) {
    ui_arg_rect r{0, 0, 0, 0};
    uit_do_operation(device, name.c_str(), UI_item_retrieve_Op,
                     {uit_text(names[i]), uit_int(UI_rectangle_Attr), uit_ptr(&r), uit_int(0)});
    if (r.x <= px && px < r.x + r.width && r.y <= py && py < r.y + r.height) {
      const char** visible = nullptr;
      const int shown = _ui_attr_retrieve(tab, UI_visible_names_Attr, static_cast<void*>(&visible));
      if (shown > 0 && visible != nullptr && i < shown) return visible[i] != nullptr ? visible[i] : "";
      return names[i] != nullptr ? names[i] : "";
    }
  }
  return name;
}

namespace {

// ---- Inspector ----------------------------------------------------------------------

struct SpyWindow {
  std::string name;
  int variant = 0;
};

struct SpyState {
  int numbered = 0;  // numbered names formed so far
  int launches = 0;
  int actions_flag = 0;
  std::vector<std::unique_ptr<SpyWindow>> windows;
};

SpyState& spy() {
  static SpyState s;
  return s;
}

std::u16string spy_widen(const char* text) {
  WCHAR* wide = _ui_parser_narrow_to_wide(text != nullptr ? text : "", nullptr);
  std::u16string out = wide != nullptr ? std::u16string(wide) : std::u16string();
  freemem(wide);
  return out;
}

// ---- Message-id window ----------------------------------------------------------------

int g_id_dialog_shown = 0;
constexpr const char* kIdDialog = "id_dialog";

int close_id_dialog(const char*, const char*, int, void*, void*) {
  uit().ui_destroy_device(kIdDialog);
  g_id_dialog_shown = 0;
  return 0;
}

}  // namespace

int _ui_point_help_pick(const char* device, const char* /*shadow*/, int action, void* data, void* data2) {
  if (reinterpret_cast<intptr_t>(data) != 0) _ui_krn_set_button2_default(1);
  if (reinterpret_cast<intptr_t>(data2) != 0) _ui_krn_set_button3_popup(1);
  const SavedPointHelp saved = saved_point_help();
  const char* covered = device != nullptr ? device : saved.device;
  char* picked_device = nullptr;
  char* picked_component = nullptr;
  ui_arg_rect area{0, 0, 0, 0};
  ui_arg_point pointer{0, 0};
  if (action != uit_action::GrabRemoved) {
    uit_do_operation(covered, kHelpShadow, UI_end_move_Op,
                     {uit_ptr(&picked_device), uit_ptr(&picked_component), uit_ptr(&area), uit_ptr(&pointer)});
    uit_do_operation(covered, covered, UI_delete_component_Op, {uit_text(kHelpShadow)});
  }
  const auto done = [&](int result) {
    freemem(picked_device);
    freemem(picked_component);
    return result;
  };
  if (action == uit_action::MButtonDisarm || action == uit_action::GrabRemoved || picked_device == nullptr ||
      picked_device[0] == '\0' || picked_component == nullptr || picked_component[0] == '\0') {
    close_all_menus();
    return done(0);
  }
  const DBHandle c = _ui_mgr_find_component(picked_device, picked_component);
  const int cls = _ui_krn_get_class_id(c);
  DBHandle holder = DB_HANDLE_ERROR;
  const bool in_menu = c != DB_HANDLE_ERROR && _ui_krn_in_menu(c, &holder) == 1;
  if (cls == UI_CascadeButton_Class && in_menu) {
    std::vector<OpenMenu>& stack = open_menus();
    while (!stack.empty() && stack.back().menu != holder) {
      close_entry(stack.back());
      stack.pop_back();
    }
    open_cascade(c);
    return done(restart_point_help(saved));
  }
  close_all_menus();
  std::string handed_on = picked_component;
  if (cls == UI_MenuBar_Class) {
    char* item = nullptr;
    uit_do_operation(picked_device, picked_component, UI_get_item_from_position_Op,
                     {uit_ptr(&pointer), uit_ptr(&item)});
    if (item != nullptr && item[0] != '\0') {
      const char* one[] = {item};
      uit().ui_modify(picked_device, picked_component, UI_selected_names_Attr, uit_array(one, 1));
      open_menus().push_back({c, _ui_krn_find_menu(c, item), "MenuBar"});
    } else {
      uit().ui_beep();
    }
    freemem(item);
    return done(restart_point_help(saved));
  }
  if (cls == UI_CascadeButton_Class) {
    open_cascade(c);
    return done(restart_point_help(saved));
  }
  if (action == uit_action::RButtonDisarm && c != DB_HANDLE_ERROR && !in_menu) {
    DBHandle menu = DB_HANDLE_ERROR;
    _ui_krn_check_action_target(c, &menu);
    if (menu != DB_HANDLE_ERROR) {
      open_menus().push_back({menu, menu, "MenuPane"});
      return done(restart_point_help(saved));
    }
  }
  if (cls == UI_Tab_Class && _ui_attr_retrieve_int(c, UI_decorated_Attr) != 0) {
    handed_on = _ui_point_help_tab_page(picked_device, c, handed_on, pointer.x, pointer.y);
  }
  int result = 0;
  if (saved.function != nullptr) result = saved.function(picked_device, handed_on.c_str(), saved.a, saved.b);
  return done(result);
}

int _ui_point_help_menu_depth() { return static_cast<int>(open_menus().size()); }

int _ui_spy_open(int variant) {
  SpyState& s = spy();
  std::string name = "UI Spy";
  // A numbered name may be taken by an earlier inspector still open, or by
  // an application's device: the next free number is used.
  while (uit_device_exists(name.c_str()) != 0) name = "UI Spy " + std::to_string(s.numbered++);
  const int created = uit().ui_create_device_from_string(name.c_str(), "uispy", uit()._ui_spy_resource_text());
  if (created != 0) return created;
  s.windows.push_back(std::make_unique<SpyWindow>(SpyWindow{name, variant}));
  SpyWindow* state = s.windows.back().get();
  const char* window = state->name.c_str();
  auto* copy = const_cast<char*>(window);
  if (s.launches++ == 0) {
    uit_add_component(kToolsDesktop, kToolsDesktop, "PushButton", "spy hotkey",
                      {{UI_accelerator_code_Attr, uit_int(0x3460046)}});
  }
  uit().ui_add_action_callback(kToolsDesktop, "spy hotkey", uit_action::Activate, uit()._ui_spy_handler("finder"), state,
                               copy);
  const auto bind = [&](const char* control, int action, const char* handler, void* data2) {
    uit().ui_set_action(window, control, action, uit()._ui_spy_handler(handler), state, data2);
  };
  const auto word = [](intptr_t v) { return reinterpret_cast<void*>(v); };
  using namespace uit_action;
  bind(window, Close, "close", copy);
  bind("exit", Activate, "close", copy);
  bind("refresh", Activate, "refresh", copy);
  bind("find", Activate, "find", copy);
  bind("find_text", Activate, "find_text", word(variant));
  bind("expand_one", Activate, "expand_one", word(0));
  bind("expand_branch", Activate, "expand_branch", word(1));
  for (const char* control : {"expand_all", "collapse_branch", "component_highlight", "snapshot", "collect_state"}) {
    bind(control, Activate, control, copy);
  }
  bind("advanced", Activate, "advanced", word(1));
  bind("simple", Activate, "simple", word(0));
  for (const char* control : {"show_all", "resource", "prev", "next", "child_menu", "popup_menu", "style",
                              "attributes", "attr_modify"}) {
    bind(control, Activate, control, copy);
  }
  if (s.actions_flag == 0) bind("actions", Activate, "actions", &s.actions_flag);
  for (const char* control : {"action_copy", "dump_mem", "show_focus", "collector"}) {
    bind(control, Activate, control, copy);
  }
  bind("db", Select, "db", copy);
  bind("global_style", Select, "global_style", copy);
  bind("db", Activate, "db", copy);
  bind("db", Expand, "db", copy);
  bind("db", Collapse, "db", copy);
  bind("db_menu", Popup, "db_menu", copy);
  bind("icon", LButtonActivate, "icon", word(UI_bitmap_Attr));
  bind("cursor", LButtonActivate, "cursor", word(UI_cursor_Attr));
  for (const char* control : {"font_sample", "image_sample", "style_sample"}) bind(control, Resize, control, copy);
  bind("style_sample", Update, "style_sample", copy);

  const std::u16string style = spy_widen(uit()._ui_style_name_at(0));
  uit_do_operation(window, "global_style", UI_item_index_modify_Op,
                   {uit_int(0), uit_int(UI_label_Attr), uit_wide(style.c_str()), uit_int(0)});
  for (const char* control : {"icon", "cursor", "font_sample", "image_sample"}) {
    uit_value background{uit_value::INT, 0, 0.0, 0};
    uit().ui_retrieve(window, control, UI_background_color_Attr, &background);
    uit().ui_modify(window, control, UI_fg_color_Attr, uit_int(21));
    uit().ui_modify(window, control, UI_bg_color_Attr, uit_int(background.word));
  }
  uit().ui_modify(window, "style_sample", UI_fg_color_Attr, uit_int(21));
  uit().ui_modify(window, "style_sample", UI_bg_color_Attr, uit_int(255));
  for (const char* control : {"attributes", "item_attributes"}) {
    uit().ui_modify(window, control, UI_token_start_Attr, uit_int(1));
    uit().ui_modify(window, control, UI_token_end_Attr, uit_int(2));
  }
  uit()._ui_spy_fill_tree(state, window);
  if (variant != 0) {
    uit().ui_modify(window, window, UI_mapped_Attr, uit_int(0));
    uit().ui_push_action(window, "find_text", uit_action::Activate);
  }
  uit().ui_activate_device(window);
  return 0;
}

int _ui_spy_window_closed() {
  SpyState& s = spy();
  if (s.launches > 0) --s.launches;
  return s.launches;
}

void _ui_tools_reset() {
  open_menus().clear();
  spy().numbered = 0;
  spy().launches = 0;
  spy().actions_flag = 0;
  spy().windows.clear();
  g_id_dialog_shown = 0;
}

void _ui_trans_show_id_dialog() {
  uit_global_do_operation(
      UI_create_dialog_component_Op,
      {uit_text(kIdDialog), uit_int(UI_label_Attr), uit_wide(u"Display String ID"),
       uit_int(UI_dialog_style_Attr), uit_int(1), uit_int(UI_minimize_button_Attr), uit_int(1),
       uit_int(UI_start_location_Attr), uit_int(9), uit_int(0)});
  uit_add_component(kIdDialog, kIdDialog, "TextArea", "idlist",
                    {{UI_grid_row_Attr, uit_int(0)},
                     {UI_grid_col_Attr, uit_int(0)},
                     {UI_columns_Attr, uit_int(20)},
                     {UI_max_len_Attr, uit_int(1024)}});
  uit().ui_set_action(kIdDialog, kIdDialog, uit_action::Close, close_id_dialog, nullptr, nullptr);
  uit().ui_activate_device(kIdDialog);
  g_id_dialog_shown = 1;
}

void _ui_trans_show_string_id(const char16_t* text) {
  const std::u16string id = text != nullptr ? text : u"";
  if (g_id_dialog_shown != 0) {
    int status = 0;
    std::u16string list = uit_retrieve_wide(kIdDialog, "idlist", UI_value_Attr, &status);
    // Lines of the list; a last line that is empty does not count.
    std::vector<std::u16string> lines;
    size_t start = 0;
    while (start <= list.size()) {
      const size_t lf = list.find(u'\n', start);
      if (lf == std::u16string::npos) {
        if (start < list.size()) lines.push_back(list.substr(start));
        break;
      }
      lines.push_back(list.substr(start, lf - start));
      start = lf + 1;
    }
    // The newest 20 stay.
    while (lines.size() > 19) lines.erase(lines.begin());
    lines.push_back(id);
    list.clear();
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) list += u'\n';
      list += lines[i];
    }
    uit().ui_modify(kIdDialog, "idlist", UI_value_Attr, uit_wide(list.c_str()));
    uit_do_operation(kIdDialog, "idlist", UI_set_caret_position_Op,
                     {uit_int(static_cast<intptr_t>(list.size()))});
  } else {
    char* narrow = _ui_parser_wide_to_narrow(id.c_str());
    std::fprintf(stdout, "%s\n", narrow != nullptr ? narrow : "");
    std::fflush(stdout);
    freemem(narrow);
  }
  uit().ui_set_clipboard(0, id.c_str());
}

int _ui_trans_id_dialog_shown() { return g_id_dialog_shown; }
