// Context help by pointing: a shadow over the device takes the pointer, and
// the resource layer's pick handler hands the component picked to the
// application's help function.
#include <string>

#include "publicapi_internal.h"
#include "uikernel/action_ids.h"
#include "uikernel/attr_ids.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uiresources/instances.h"
#include "uiresources/tools.h"

namespace {

using pub::arg;

constexpr const char* kShadow = "tb_context_help_shadow";

struct Saved {
  ui_help_fn function = nullptr;
  int a = 0;
  int b = 0;
  std::string device;
  bool kept = false;
};
Saved g_saved;

// The pick handler as an action function: the switches it restores come as
// its two data words.
void pick(void* data, void* data2) {
  _ui_point_help_pick(g_saved.device.c_str(), kShadow, UI_LButtonDisarm_Action, data, data2);
}
void pick_middle(void* data, void* data2) {
  _ui_point_help_pick(g_saved.device.c_str(), kShadow, UI_MButtonDisarm_Action, data, data2);
}
void pick_grab_removed(void* data, void* data2) {
  _ui_point_help_pick(g_saved.device.c_str(), kShadow, UI_GrabRemoved_Action, data, data2);
}

void point_help_body(void* t) {
  const char* device = arg<const char*>(t, 0);
  const auto function = reinterpret_cast<ui_help_fn>(static_cast<const MTtask*>(t)->args[1]);
  const int a = arg<int>(t, 2);
  const int b = arg<int>(t, 3);
  if (pub::wrong_thread("ui_begin_point_help")) {
    pub::set_result(t, -1);
    return;
  }
  pub::set_result(t, 0);
  if (device == nullptr || device[0] == '\0') return;
  if (_ui_mgr_find_component(device, device) == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: error initiating - device '%s' does not exist", "Context help", device);
    pub::set_result(t, -1);
    return;
  }
  if (_ui_mgr_find_component(device, kShadow) != DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: error initiating - help already in progress", "Context help");
    pub::set_result(t, -1);
    return;
  }
  g_saved = {function, a, b, device, true};
  const int r = ui_do_operation(device, device, UI_add_component_Op, kShadow, "Shadow", UI_component_Attr, device,
                                UI_drag_cursor_Attr, "UI help cursor image", UI_help_text_Attr, u"",
                                UI_modal_overide_Attr, 1, UI_tracking_Attr, 0, 0);
  pub::set_result(t, r);
  const int middle = _ui_krn_get_button2_default();
  const int right = _ui_krn_get_button3_popup();
  if (middle != 0) _ui_krn_set_button2_default(0);
  if (right != 0) _ui_krn_set_button3_popup(0);
  auto* m = reinterpret_cast<void*>(static_cast<intptr_t>(middle));
  auto* r3 = reinterpret_cast<void*>(static_cast<intptr_t>(right));
  ui_set_action(device, kShadow, UI_LButtonDisarm_Action, pick, m, r3);
  ui_set_action(device, kShadow, UI_MButtonDisarm_Action, pick_middle, m, r3);
  ui_set_action(device, kShadow, UI_RButtonDisarm_Action, pick, m, r3);
  ui_set_action(device, kShadow, UI_GrabRemoved_Action, pick_grab_removed, m, r3);
  ui_do_operation(device, kShadow, UI_start_move_Op);
}

}  // namespace

int pub::point_help_saved(const char** device, ui_help_fn* function, int* a, int* b) {
  if (!g_saved.kept) return -1;
  if (device != nullptr) *device = g_saved.device.c_str();
  if (function != nullptr) *function = g_saved.function;
  if (a != nullptr) *a = g_saved.a;
  if (b != nullptr) *b = g_saved.b;
  return 0;
}

int ui_begin_point_help(const char* device, ui_help_fn function, int a, int b) {
  return pub::run("ui_begin_point_help", pub::task(point_help_body, device, reinterpret_cast<intptr_t>(function), a, b));
}
