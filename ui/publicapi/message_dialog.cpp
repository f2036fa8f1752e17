// The message box: one dialog built on first use from single components
// and reused for every message; a box opened from inside a shown one gets a
// numbered dialog of its own for that call.
#include <string>
#include <vector>

#include "publicapi_internal.h"
#include "uikernel/action_ids.h"
#include "uikernel/attr_ids.h"
#include "uikernel/classes.h"
#include "uikernel/global_names.h"
#include "uikernel/op_ids.h"
#include "uikernel/platform_upcalls.h"
#include "uiresources/instances.h"

namespace {

constexpr const char* kDialog = "UI Message Dialog";
constexpr const char* kDesktop = "UI Desktop";

struct Button {
  int bit;
  const char* name;
  int message;
  const char16_t* english;
};
constexpr Button kButtons[] = {
    {0x001, "abort", 18104321, u"&Abort"},   {0x002, "retry", 18104322, u"&Retry"},
    {0x004, "ignore", 18104323, u"&Ignore"}, {0x008, "yes", 18104324, u"&Yes"},
    {0x010, "no", 18104325, u"&No"},         {0x020, "ok", 18104326, u"OK"},
    {0x040, "confirm", 18104327, u"Confirm"}, {0x080, "cancel", 18104328, u"Cancel"},
    {0x100, "close", 18104424, u"Close"},
};
constexpr int kCloseBits = 0x080 | 0x100;
constexpr int kDefaultTextMessage = 18104329;

struct Kind {
  const char* item;
  const char* image;
  const char* trail_word;
};
constexpr Kind kKinds[] = {
    {"error", "UI error image", "Error"},
    {"warning", "UI warning image", "Warning"},
    {"info", "UI info image", "Info"},
    {"question", "UI question image", "Question"},
};

bool g_built = false;
int g_nested = 0;

const char16_t* catalog(int id, const char16_t* english) {
  const char16_t* text = _ui_msg_text(id, 0);
  return text != nullptr && text[0] != 0 ? text : english;
}

// The focus follows the default button while the box is up.
void focus_follows(void*, void*) {
  char* device = nullptr;
  char* component = nullptr;
  // The names are the running callback's own: nothing to free.
  ui_global_inquire(UI_action_device_Attr, &device, UI_action_component_Attr, &component, 0);
  if (device != nullptr && component != nullptr) {
    const char* current = nullptr;
    ui_retrieve(device, device, UI_default_button_Attr, &current, 0);
    if (current == nullptr || std::string(current) != component)
      ui_modify(device, device, UI_default_button_Attr, component, 0);
  }
}

// A button's Activate and the frame's Close end the loop with the bit.
void exit_with(void* device, void* value) {
  ui_exit_device(static_cast<const char*>(device), static_cast<int>(reinterpret_cast<intptr_t>(value)));
}

void* word(int v) { return reinterpret_cast<void*>(static_cast<intptr_t>(v)); }

// Builds the dialog under the desktop; 0 once it exists, whatever its
// parts did.
int build(const char* name) {
  const char* names[] = {"error", "warning", "info", "question"};
  const char16_t* labels[] = {u"", u"", u"", u""};
  const char* images[] = {kKinds[0].image, kKinds[1].image, kKinds[2].image, kKinds[3].image};
  if (ui_do_operation(kDesktop, kDesktop, UI_add_component_Op, name, "Dialog", UI_focus_Attr, "ok",
                      UI_default_button_Attr, "ok", UI_remember_position_Attr, 0, UI_remember_size_Attr, 0,
                      UI_resizeable_Attr, 0, UI_always_on_top_Attr, 1, UI_lower_button_Attr, 0,
                      UI_accelerator_code_Attr, 0x10000, UI_left_offset_Attr, 10, UI_top_offset_Attr, 10,
                      UI_right_offset_Attr, 10, UI_bottom_offset_Attr, 10, 0) == -1)
    return -1;
  ui_do_operation(name, name, UI_add_component_Op, "msg_grid", "SubGrid", UI_grid_row_Attr, 0, UI_grid_col_Attr, 0,
                  0);
  ui_do_operation(name, name, UI_add_component_Op, "icon", "Label", UI_parent_grid_name_Attr, "msg_grid",
                  UI_grid_row_Attr, 0, UI_grid_col_Attr, 0, UI_names_Attr, 4, names, UI_labels_Attr, 4, labels,
                  UI_item_image_Attr, 4, images, UI_grid_horz_resize_Attr, 0, UI_top_offset_Attr, 16,
                  UI_bottom_offset_Attr, 16, 0);
  ui_do_operation(name, name, UI_add_component_Op, "message", "Label", UI_parent_grid_name_Attr, "msg_grid",
                  UI_grid_row_Attr, 0, UI_grid_col_Attr, 1, UI_columns_Attr, 1, UI_max_columns_Attr, 80,
                  UI_attach_left_Attr, 1, UI_attach_right_Attr, 1, UI_attach_top_Attr, 1, UI_attach_bottom_Attr, 1,
                  UI_left_offset_Attr, 0, UI_top_offset_Attr, 16, UI_bottom_offset_Attr, 16, UI_alignment_Attr, 0,
                  UI_font_class_Attr, 3, UI_rich_text_Attr, 2, 0);
  ui_do_operation(name, name, UI_add_component_Op, "separator", "Separator", UI_grid_row_Attr, 1, UI_grid_col_Attr,
                  0, UI_grid_vert_resize_Attr, 0, 0);
  ui_do_operation(name, name, UI_add_component_Op, "buttons", "ToolBar", UI_grid_row_Attr, 2, UI_grid_col_Attr, 0,
                  UI_grid_vert_resize_Attr, 0, UI_attach_left_Attr, 0, UI_attach_top_Attr, 0, UI_attach_bottom_Attr, 0,
                  UI_attach_right_Attr, 1, UI_left_offset_Attr, 2, 0);
  for (const Button& b : kButtons) {
    ui_do_operation(name, "buttons", UI_add_component_Op, b.name, "PushButton", UI_label_Attr,
                    catalog(b.message, b.english), UI_font_class_Attr, 3, UI_visible_Attr, 0, UI_left_offset_Attr, 8,
                    0);
    ui_set_action(name, b.name, UI_FocusIn_Action, focus_follows, nullptr, nullptr);
  }
  return 0;
}

// The trail comment: the kind, then each line of the text.
void trail_comment(int kind, const char16_t* text) {
  ui_trail_printf_comment("Message Dialog: %s\n", kKinds[kind].trail_word);
  if (text == nullptr) return;
  std::u16string copy = text;
  size_t start = 0;
  while (start < copy.size()) {
    size_t end = copy.find(u'\n', start);
    if (end == std::u16string::npos) end = copy.size();
    const std::u16string line = copy.substr(start, end - start);
    ui_trail_printf_comment("              : %ws\n", line.c_str());
    start = end + 1;
  }
}

}  // namespace

int ui_message_dialog(int flags, const char16_t* title, const char16_t* text, void* /*reserved*/, int buttons,
                      int default_button) {
  // Built once the dialog exists: a failed build is tried again next time,
  // and so is one whose dialog an application destroyed.
  int exists = 0;
  if (g_built) ui_global_do_operation(UI_global_component_exist_Op, kDialog, kDialog, &exists);
  if (exists == 0) {
    if (build(kDialog) != 0) return -1;
    g_built = true;
  }
  // Without buttons nothing could end the box.
  if ((buttons & 0x1FF) == 0) return -1;
  const int kind = flags & 3;
  int managed = 0;
  ui_do_operation(kDialog, kDialog, UI_dialog_managed_Op, &managed);
  std::string name = kDialog;
  const bool nested = managed != 0;
  if (nested) {
    name += " " + std::to_string(++g_nested);
    if (build(name.c_str()) != 0) return -1;
    ui_modify(name.c_str(), name.c_str(), UI_trail_output_Attr, 0, 0);
  } else {
    trail_comment(kind, text);
  }
  const char* d = name.c_str();
  const char16_t* fallback = catalog(kDefaultTextMessage, u"Message");
  const char16_t* shown_title = title != nullptr && title[0] != 0 ? title : fallback;
  const char16_t* shown_text = text != nullptr && text[0] != 0 ? text : fallback;

  ui_modify(d, "icon", UI_selected_name_Attr, kKinds[kind].item, 0);
  char* bitmap = nullptr;
  ui_inquire(d, "icon", UI_bitmap_Attr, &bitmap, 0);
  const int style = (flags & 0x08) != 0 ? 2 : (flags & 0x10) != 0 ? 0 : 3;
  ui_modify(d, d, UI_label_Attr, shown_title, UI_bitmap_Attr, bitmap != nullptr ? bitmap : "",
            UI_dialog_style_Attr, style, 0);
  if (bitmap != nullptr) ui_free(UI_bitmap_Attr, &bitmap, 0);
  ui_modify(d, "message", UI_label_Attr, shown_text, UI_alignment_Attr, 0, 0);

  // The bindings name the dialog they end: the primary's name outlives the
  // call, a nested box dies with it.
  const char* bound = nested ? d : kDialog;
  const char* chosen = nullptr;
  for (const Button& b : kButtons) {
    int visible = 0;
    ui_inquire(d, b.name, UI_visible_Attr, &visible, 0);
    if ((buttons & b.bit) != 0) {
      if (visible == 0) {
        ui_set_action(d, b.name, UI_Activate_Action, exit_with, const_cast<char*>(bound), word(b.bit));
        ui_modify(d, b.name, UI_visible_Attr, 1, 0);
      }
      if (b.bit == default_button) chosen = b.name;
    } else if (visible != 0) {
      ui_modify(d, b.name, UI_visible_Attr, 0, 0);
      ui_remove_action(d, b.name, UI_Activate_Action, exit_with);
    }
  }
  const bool closes = (buttons & kCloseBits) != 0;
  if (closes) ui_set_action(d, d, UI_Close_Action, exit_with, const_cast<char*>(bound), word(0x080));
  if (chosen != nullptr) ui_modify(d, d, UI_default_button_Attr, chosen, UI_focus_Attr, chosen, 0);
  ui_do_operation(d, d, UI_reset_dialog_size_Op);
  ui_message_beep(kind);

  void* saved = nullptr;
  ui_global_do_operation(UI_global_backup_actions_Op, &saved);
  const int result = ui_activate_device(d);
  ui_global_do_operation(UI_global_restore_actions_Op, &saved);

  ui_modify(d, d, UI_default_button_Attr, "", 0);
  if (closes) ui_remove_action(d, d, UI_Close_Action, exit_with);
  if (nested) {
    ui_destroy_device(d);
  } else {
    ui_unmanage_device(kDialog);
  }
  return result;
}
