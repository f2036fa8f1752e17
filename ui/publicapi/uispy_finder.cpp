// The inspector's component finder (a dialog that names a component by
// its device and name or by its handle), the desktop hot key that shows
// the component under the pointer, and the focus report of every dialog.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "rtlcore/memmgr.h"
#include "uikernel/action_ids.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/devices.h"
#include "uikernel/global_names.h"
#include "uikernel/op_ids.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/attrcore.h"
#include "uikernel/arglist.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uipublicapi/ui.h"
#include "uiresources/instances.h"
#include "uiresources/valtext.h"
#include "uispy_internal.h"

namespace spy {
namespace {

constexpr const char* kFinder = "UI Spy Find Component";
constexpr const char* kFocus = "UI Spy Focus";
constexpr int kUnset = -32768;
constexpr int kMaxFocusRows = 16;

constexpr const char kFinderText[] = R"RES((Dialog uispy_find_tool
 (Components (Tab tab layout text_layout) (PushButton ok) (PushButton cancel))
 (Resources (.Label "Find Component") (.DefaultButton "ok") (.AcceleratorCode 65536) (.SizeBox 1)
  (ok.Label "OK") (cancel.Label "Cancel") (.Layout (Grid (Rows 1) (Cols 1 0 0) tab ok cancel))))
(Layout layout (Components (TextArea Label1) (Label tool_label) (DrawingArea tool) (CheckButton hide)
  (Label device_label) (OptionMenu device) (Label component_label) (OptionMenu component)
  (Label handle_label) (InputPanel handle) (Label item_label) (InputPanel item) (Label caption_label)
  (Label caption) (Label class_label) (Label class) (Label rect_label) (Label rect))
 (Resources (.Label "Component Finder") (Label1.Editable 0) (Label1.Rows 2) (Label1.Columns 40)
  (Label1.Value "Drag the Finder Tool over a component to select it, then release the mouse button. Or enter a component handle (in hexadecimal).")
  (tool_label.Label "Finder Tool:") (hide.Label "Hi&de UI Spy") (device_label.Label "De&vice:") (device.Editable 1)
  (device.MaxLen 256) (device.VisibleRows 8) (component_label.Label "&Component:") (component.Editable 1)
  (component.MaxLen 256) (component.VisibleRows 8) (handle_label.Label "H&andle:") (handle.InputType 0)
  (handle.Value "000000000000") (handle.AutoHighlight 1) (item_label.Label "&Item:") (item.InputType 0)
  (item.MaxLen 1024) (item.Editable 0) (caption_label.Label "Caption:") (class_label.Label "Class:")
  (rect_label.Label "Rect:")
  (.Layout (Grid (Rows 0 0 0 0 0 0 0 0 0) (Cols 0 1) Label1 hide tool_label tool device_label device
   component_label component handle_label handle item_label item caption_label caption class_label class
   rect_label rect))))
(Layout text_layout (Components (TextArea Label7) (DrawingArea text_tool) (CheckButton text_hide)
  (InputPanel text_device) (InputPanel text_component) (InputPanel text_handle) (InputPanel text_item)
  (InputPanel text) (TextArea text_origin) (Label Label17) (InputPanel help_text) (TextArea help_text_origin)
  (Label text_class) (Label text_rect))
 (Resources (.Label "Text Finder") (Label7.Editable 0)
  (Label7.Value "Drag the Finder Tool over a piece of text to select it, then release the mouse button.")
  (text_hide.Label "Hi&de UI Spy") (text_device.InputType 0) (text_device.Editable 0) (text_component.InputType 0)
  (text_component.Editable 0) (text_handle.InputType 0) (text_handle.Editable 0) (text_item.InputType 0)
  (text_item.Editable 0) (text.InputType 1) (text.MaxLen 1024) (text_origin.MaxLen 16384) (text_origin.RichText 2)
  (Label17.Label "&HelpText:") (help_text.InputType 1) (help_text_origin.MaxLen 16384)
  (help_text_origin.RichText 2)
  (.Layout (Grid (Rows 0 0 0 0 0 0 0 0 0 0 0 0 0 0) (Cols 1) Label7 text_tool text_hide text_device text_component
   text_handle text_item text text_origin Label17 help_text help_text_origin text_class text_rect))))
)RES";

std::string hex(DBHandle key) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%08X", static_cast<unsigned>(key));
  return buffer;
}

bool device_exists(const char* name) {
  int exists = 0;
  ui_global_do_operation(UI_global_component_exist_Op, name, name, &exists);
  return exists != 0;
}

// One call of the finder.
struct Finder {
  bool text_mode = false;
  std::string inspector;
  std::string finder;  // empty without the dialog
  std::string device, component;
  DBHandle picked = DB_HANDLE_ERROR;
  std::string item;
  bool has_item = false;
  int x = 0, y = 0;
};

// Resolves the named component and the item at the position, and shows
// them in the dialog when there is one.
void update(Finder* f) {
  DBHandle c = DB_HANDLE_ERROR;
  if (!f->device.empty() && f->device != f->finder && f->device != f->inspector && !f->component.empty())
    c = _ui_mgr_find_component(f->device.c_str(), f->component.c_str());
  f->picked = c;
  f->has_item = false;
  f->item.clear();
  std::string handle, caption, cls, rect;
  if (c != DB_HANDLE_ERROR) {
    char* item = nullptr;
    // The Tree takes the point itself, the other classes its address.
    const ui_arg_point point{f->x, f->y};
    const int got = _ui_krn_get_class_id(c) == UI_Tree_Class
                        ? _ui_krn_class_do_operation(c, UI_get_item_from_position_Op, point, &item)
                        : _ui_krn_class_do_operation(c, UI_get_item_from_position_Op, &point, &item);
    if (got == 0 && item != nullptr) {
      f->item = item;
      f->has_item = true;
    }
    freemem(item);
    handle = hex(c);
    if (_ui_krn_appl_attr_exists(c, UI_label_Attr) != 0) {
      const auto* label = static_cast<const char16_t*>(_ui_attr_retrieve_ptr(c, UI_label_Attr));
      if (label != nullptr) caption = narrow(escape_text(label).c_str());
    }
    const char* type = _ui_krn_get_type_name(c);
    cls = type != nullptr ? type : "";
    int at[4] = {0, 0, 0, 0};
    if (_ui_krn_class_do_operation(c, UI_get_comp_screen_rect_Op, at) == 0 && at[0] != kUnset && at[1] != kUnset &&
        at[2] >= 0 && at[3] >= 0) {
      char buffer[96];
      std::snprintf(buffer, sizeof buffer, "(%d, %d)-(%d, %d) %dx%d", at[0], at[1], at[0] + at[2], at[1] + at[3],
                    at[2], at[3]);
      rect = buffer;
    }
  } else {
    f->device.clear();
    f->component.clear();
  }
  if (f->finder.empty()) return;
  const char* d = f->finder.c_str();
  ui_modify(d, "device", UI_value_Attr, widen(f->device).c_str(), 0);
  ui_modify(d, "component", UI_value_Attr, widen(f->component).c_str(), 0);
  ui_modify(d, "handle", UI_string_Attr, handle.c_str(), 0);
  ui_modify(d, "item", UI_string_Attr, f->item.c_str(), 0);
  ui_modify(d, "caption", UI_label_Attr, widen(caption).c_str(), 0);
  ui_modify(d, "class", UI_label_Attr, widen(cls).c_str(), 0);
  ui_modify(d, "rect", UI_label_Attr, widen(rect).c_str(), 0);
  ui_modify(d, "text_device", UI_string_Attr, f->device.c_str(), 0);
  ui_modify(d, "text_component", UI_string_Attr, f->component.c_str(), 0);
  ui_modify(d, "text_handle", UI_string_Attr, handle.c_str(), 0);
  ui_modify(d, "text_item", UI_string_Attr, f->item.c_str(), 0);
  ui_modify(d, "text_class", UI_label_Attr, widen(cls).c_str(), 0);
  ui_modify(d, "text_rect", UI_label_Attr, widen(rect).c_str(), 0);
}

Finder* g_running = nullptr;

DBHandle handle_field() {
  char* text = nullptr;
  ui_inquire(kFinder, "handle", UI_string_Attr, &text, 0);
  unsigned value = 0;
  char rest = 0;
  const bool one = text != nullptr && std::sscanf(text, "%x%c", &value, &rest) == 1;
  ui_free(UI_string_Attr, &text, 0);
  const auto key = static_cast<DBHandle>(value);
  return one && db_key_is_valid(key) != 0 ? key : DB_HANDLE_ERROR;
}

std::string option_text(const char* field) {
  char16_t* text = nullptr;
  ui_inquire(kFinder, field, UI_value_Attr, &text, 0);
  std::string out = narrow(text);
  ui_free(UI_value_Attr, &text, 0);
  return out;
}

// Whether the field was typed in; an option menu does not answer it
// through the public calls.
int changed(const char* field) {
  const DBHandle c = component_of(kFinder, field);
  if (c == DB_HANDLE_ERROR || db_value_by_name(c, UI_text_changed_Attr) == DB_HANDLE_ERROR) return 0;
  return _ui_attr_retrieve_int(c, UI_text_changed_Attr);
}

// The pick OK stands for: a typed handle first, then typed names.
DBHandle validate() {
  if (changed("handle") != 0) {
    if (const DBHandle k = handle_field(); k != DB_HANDLE_ERROR) return k;
  }
  if (changed("device") != 0 || changed("component") != 0) {
    const std::string d = option_text("device"), c = option_text("component");
    const DBHandle k = _ui_mgr_find_component(d.c_str(), c.c_str());
    if (k != DB_HANDLE_ERROR) return k;
  }
  return handle_field();
}

void end_finder(void* data, void* ok) {
  auto* f = static_cast<Finder*>(data);
  int status = 0;
  if (ok != nullptr && !f->text_mode) {
    const DBHandle k = validate();
    if (k == DB_HANDLE_ERROR) {
      f->picked = DB_HANDLE_ERROR;
      ui_message_dialog(UI_MSGBOX_WARNING, u"UI Spy",
                        u"The specified component handle is not valid.\nPlease enter a valid handle or use the Finder "
                        u"Tool to select a component.",
                        nullptr, UI_MSGBOX_OK, UI_MSGBOX_OK);
      return;
    }
    f->picked = k;
    status = 1;
  }
  if (!f->inspector.empty()) ui_do_operation(f->inspector.c_str(), f->inspector.c_str(), UI_restore_dialog_Op);
  ui_exit_device(kFinder, status);
}

void hide_inspector(void* data, void*) {
  auto* f = static_cast<Finder*>(data);
  char* pressed = nullptr;
  ui_global_inquire(UI_action_component_Attr, &pressed, 0);
  int set = 0;
  if (pressed != nullptr) ui_inquire(kFinder, pressed, UI_set_Attr, &set, 0);
  ui_free(UI_action_component_Attr, &pressed, 0);
  ui_do_operation(f->inspector.c_str(), f->inspector.c_str(), set != 0 ? UI_iconify_dialog_Op : UI_restore_dialog_Op);
}

DBHandle find_component(const char* inspector, DBHandle preset, const int* position, bool text_mode,
                        std::string* item, bool* has_item) {
  Finder f;
  f.text_mode = text_mode;
  f.inspector = inspector != nullptr ? inspector : "";
  f.finder = kFinder;
  if (db_key_is_valid(preset) != 0) {
    const DBHandle device = _ui_krn_get_device(preset);
    const char* d = device != DB_HANDLE_ERROR ? db_key_name(device) : nullptr;
    const char* n = db_key_name(preset);
    f.device = d != nullptr ? d : "";
    f.component = n != nullptr ? n : "";
  }
  f.picked = preset;
  if (position != nullptr) {
    f.x = position[0];
    f.y = position[1];
  }
  if (device_exists(kFinder)) {
    // Already open: only its fields follow the new pick.
    if (g_running != nullptr) {
      g_running->device = f.device;
      g_running->component = f.component;
      g_running->x = f.x;
      g_running->y = f.y;
      update(g_running);
    }
    return DB_HANDLE_ERROR;
  }
  if (preset != DB_HANDLE_ERROR && !text_mode) {
    f.finder.clear();
    update(&f);
  } else if (ui_create_device_from_string(kFinder, "uispy_find_tool", kFinderText) == 0) {
    const char* d = kFinder;
    ui_modify(d, d, UI_parent_name_Attr, f.inspector.c_str(), UI_label_Attr,
              text_mode ? u"Find Text" : u"Find Component", UI_focus_Attr, text_mode ? "text_handle" : "handle",
              UI_mapped_Attr, 0, 0);
    ui_modify(d, "tab", UI_selected_name_Attr, text_mode ? "text_layout" : "layout", 0);
    if (!f.inspector.empty()) {
      ui_add_action(d, "hide", UI_Activate_Action, hide_inspector, &f, nullptr);
      ui_add_action(d, "text_hide", UI_Activate_Action, hide_inspector, &f, nullptr);
    } else {
      ui_modify(d, "hide", UI_visible_Attr, 0, 0);
      ui_modify(d, "text_hide", UI_visible_Attr, 0, 0);
    }
    ui_add_action(d, d, UI_Close_Action, end_finder, &f, nullptr);
    ui_add_action(d, "ok", UI_Activate_Action, end_finder, &f, text_mode ? nullptr : &f);
    ui_add_action(d, "cancel", UI_Activate_Action, end_finder, &f, nullptr);
    ui_manage_device(d);
    update(&f);
    ui_modify(d, d, UI_mapped_Attr, 1, 0);
    Finder* outer = g_running;
    g_running = &f;
    const int answer = ui_activate_device(d);
    g_running = outer;
    if (answer == 0) {
      f.picked = DB_HANDLE_ERROR;
      f.has_item = false;
      f.item.clear();
    }
    ui_destroy_device(d);
  }
  if (item != nullptr) *item = f.item;
  if (has_item != nullptr) *has_item = f.has_item;
  return f.picked;
}

void show_found(void* state, const char* window, DBHandle c, const std::string& item, bool has_item) {
  if (c == DB_HANDLE_ERROR) return;
  goto_key(state, window, "db", c, has_item ? item.c_str() : nullptr, nullptr);
}

}  // namespace

DBHandle find_component_for(const char* caller) {
  return find_component(caller, DB_HANDLE_ERROR, nullptr, false, nullptr, nullptr);
}

int on_find(const char* window, const char*, int, void* state, void*) {
  std::string item;
  bool has_item = false;
  const DBHandle c = find_component(window, DB_HANDLE_ERROR, nullptr, false, &item, &has_item);
  show_found(state, window, c, item, has_item);
  return 0;
}

int on_find_text(const char* window, const char*, int, void*, void* hidden) {
  const std::string name = window;
  find_component(name.c_str(), DB_HANDLE_ERROR, nullptr, true, nullptr, nullptr);
  if (hidden != nullptr) ui_push_action(name.c_str(), name.c_str(), UI_Close_Action);
  return 0;
}

int on_hot_key(const char*, const char*, int, void* state, void* window_name) {
  const std::string window = static_cast<const char*>(window_name);
  const char* device = nullptr;
  const char* name = nullptr;
  int at[2] = {0, 0};
  ui_do_operation(kDesktop, kDesktop, UI_get_target_info_Op, &device, &name, at);
  DBHandle c = DB_HANDLE_ERROR;
  if (device != nullptr && name != nullptr && *device != '\0' && *name != '\0')
    c = _ui_mgr_find_component(device, name);
  char* mode = nullptr;
  ui_inquire(window.c_str(), "hotkey", UI_selected_name_Attr, &mode, 0);
  const bool text_mode = mode != nullptr && std::strcmp(mode, "text") == 0;
  ui_free(UI_selected_name_Attr, &mode, 0);
  std::string item;
  bool has_item = false;
  const DBHandle found =
      find_component(window.c_str(), c, c != DB_HANDLE_ERROR ? at : nullptr, text_mode, &item, &has_item);
  show_found(state, window.c_str(), found, item, has_item);
  return 0;
}

int on_focus_report(const char*, const char*, int, void*, void*) {
  DBHandle* devices = nullptr;
  const int count = _ui_krn_get_devices(&devices);
  std::u16string text;
  for (int i = 0; i < count && devices != nullptr; ++i) {
    const DBHandle focused = ui_platform_upcalls_current()._ui_comp_focus_child(devices[i]);
    char line[600];
    if (focused != DB_HANDLE_ERROR && db_key_is_valid(focused) != 0) {
      std::snprintf(line, sizeof line, "Focus on %s\n", _ui_msg_component_path(focused));
    } else {
      std::snprintf(line, sizeof line, "Focus in %s, but component is DB_HANDLE_ERROR\n",
                    _ui_msg_component_path(devices[i]));
    }
    text += widen(line);
  }
  _ui_krn_free_device_list(&devices);
  const int rows = count < kMaxFocusRows ? count : kMaxFocusRows;
  ui_global_do_operation(UI_create_dialog_component_Op, kFocus, UI_horz_offset_Attr, 5, UI_vert_offset_Attr, 5,
                         UI_label_Attr, u"UI Spy Focus", 0);
  ui_do_operation(kFocus, kFocus, UI_add_component_Op, "text", "TextArea", UI_grid_row_Attr, 0, UI_grid_col_Attr, 0,
                  UI_max_len_Attr, static_cast<int>(text.size()) + 1, UI_value_Attr, text.c_str(), UI_columns_Attr,
                  32, UI_rows_Attr, rows > 0 ? rows : 1, UI_editable_Attr, 0, UI_scroll_bar_position_Attr, 6, 0);
  ui_do_operation(kFocus, kFocus, UI_add_component_Op, "ok", "PushButton", UI_grid_row_Attr, 1, UI_grid_col_Attr, 0,
                  UI_grid_vert_resize_Attr, 0, UI_label_Attr, u"OK", 0);
  const auto end = [](void*, void*) { ui_exit_device(kFocus, 0); };
  ui_add_action(kFocus, kFocus, UI_Close_Action, end, nullptr, nullptr);
  ui_add_action(kFocus, "ok", UI_Activate_Action, end, nullptr, nullptr);
  ui_activate_device(kFocus);
  ui_destroy_device(kFocus);
  return 0;
}

}  // namespace spy
