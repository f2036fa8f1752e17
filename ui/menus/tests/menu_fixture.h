// The menus' tests' fixture: the toolkit started once as a program starts
// it (once per process, with windows or with windowless views), on a
// 1920 x 1080 screen, with the containers' ScrollBar for a menu's scroll
// bar; each test gets a Dialog of its own with a MenuPane in it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "plat/metrics.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "plat/wm_timer.h"
#include "coreservices/zelfunc.h"
#include "testkit/capture.h"
#include "testkit/fonts.h"
#include "uikernel/actions.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/device_hash.h"
#include "uikernel/event_loop.h"
#include "uikernel/genclass.h"
#include "uikernel/manage.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uiplatform/active_menus.h"
#include "uiplatform/keys.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/vwin.h"
#include "uiplatform/winobj.h"
#include "uiresources/instances.h"

namespace menu_tests {

// Display type 2 with windows, or with views.
enum class Mode { windows, views };

inline Mode& started_mode() {
  static Mode m = Mode::windows;
  return m;
}
// Options a test sets before the toolkit reads them.
inline std::vector<std::pair<std::string, const char*>>& test_options() {
  static std::vector<std::pair<std::string, const char*>> list;
  return list;
}
inline const char* options(const char* name) {
  const std::string n = name;
  for (const auto& [option, value] : test_options())
    if (option == n) return value;
  if (n == "UI_MSG_AUDIENCE") return "HOOKWORM";
  if (n == "UI_WINDOWLESS") return started_mode() == Mode::views ? "T" : nullptr;
  return nullptr;
}

// The actions the toolkit tells the embedding application of, in order.
inline std::vector<std::pair<DBHandle, int>>& told_actions() {
  static std::vector<std::pair<DBHandle, int>> list;
  return list;
}
inline void on_action_occured(DBHandle c, int action) { told_actions().emplace_back(c, action); }

// The trail's output text, when its writer is record_trail.
inline std::u16string& recorded() {
  static std::u16string text;
  return text;
}
inline int record_trail(const char16_t* text) {
  recorded() += text;
  return 0;
}

// Key ids of the toolkit's key codes.
constexpr int kKeyUp = UI_KEY_ID_UP, kKeyDown = UI_KEY_ID_DOWN;

inline intptr_t wide(const char16_t* s) { return reinterpret_cast<intptr_t>(s); }

// Attribute reads of the tests.
inline int get(DBHandle c, int attribute) { return _ui_attr_retrieve_int(c, attribute); }
inline std::vector<int> ints(DBHandle c, int attribute) {
  const int* data = nullptr;
  const int n = _ui_attr_retrieve(c, attribute, static_cast<void*>(&data));
  return n > 0 && data != nullptr ? std::vector<int>(data, data + n) : std::vector<int>{};
}

class MenuTest : public ::testing::TestWithParam<Mode> {
 protected:
  static void start(Mode mode) {
    static bool started = false;
    if (started) {
      ASSERT_EQ(started_mode(), mode) << "one mode per process";
      return;
    }
    started = true;
    started_mode() = mode;
    zvt::pin_plain_fonts();
    plat::use_virtual_clock(true);
    zel_bind("_ui_action_occured", reinterpret_cast<zel_function>(&on_action_occured));
    plat::set_screen_size(1920, 1080);
    ui_platform_upcalls p{};
    p._ui_getenv_hidden = options;
    ui_platform_upcalls_install(p);
    std::string prog = "prog";
    char* argv[] = {prog.data(), nullptr};
    int argc = 1;
    zvt::CaptureStd capture(2);
    ASSERT_EQ(_ui_initialize(&argc, argv, "Test", "menutest"), 0) << capture.text();
    ASSERT_EQ(_ui_open_application("Test", "menutest"), 0) << capture.text();
    ASSERT_EQ(_ui_sysdep_index(), mode == Mode::views ? 4 : 2);
  }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(start(GetParam()));
    static int n = 0;
    const std::string name = "dlg" + std::to_string(++n);
    dlg_ = add(_ui_krn_get_desktop(), name.c_str(), "Dialog", {});
    ASSERT_NE(dlg_, DB_HANDLE_ERROR);
    menu_ = add(dlg_, "menu", "MenuPane", {});
    ASSERT_NE(menu_, DB_HANDLE_ERROR);
  }
  void TearDown() override {
    zvt::CaptureStd capture(2);
    while (_ui_top_active_menu() != DB_HANDLE_ERROR) {
      if (_ui_krn_do_operation(_ui_top_active_menu(), UI_menu_close_Op) != 0) _ui_pop_active_menu();
    }
    while (_ui_process_queued_action() != 0) {}
    ASSERT_EQ(_ui_krn_destroy_tree(dlg_), 0);
    plat::set_monitors({});
    plat::set_screen_size(1920, 1080);
  }
  static DBHandle add(DBHandle parent, const char* name, const char* klass,
                      std::vector<intptr_t> words) {
    words.push_back(0);
    ui_arg_cursor args(words.data());
    return _ui_krn_vadd_component(parent, name, klass, &args);
  }
  DBHandle item(const char* name, const char* klass, const char16_t* label = nullptr) {
    std::vector<intptr_t> words;
    if (label != nullptr) words = {UI_label_Attr, wide(label)};
    const DBHandle c = add(menu_, name, klass, words);
    EXPECT_NE(c, DB_HANDLE_ERROR) << name;
    return c;
  }
  // Posts the menu at the point (exclusion rectangle given or none); the
  // messages of the posting.
  std::string post(DBHandle menu, int x, int y, const std::vector<int>& exclude = {}) {
    zvt::CaptureStd capture(2);
    const ui_arg_point p{x, y};
    const ui_arg_rect r = exclude.size() == 4
                              ? ui_arg_rect{exclude[0], exclude[1], exclude[2], exclude[3]}
                              : ui_arg_rect{};
    EXPECT_EQ(
        _ui_krn_do_operation(menu, UI_menu_set_location_Op, &p, exclude.empty() ? nullptr : &r), 0);
    const int result = _ui_krn_do_operation(menu, UI_menu_popup_Op);
    const std::string said = capture.text();
    EXPECT_EQ(result, 0) << said;
    return said;
  }
  // The waiting messages as the event loop processes them, then the
  // queued actions.
  static void pump() {
    MSG m{};
    int n = 0;
    while (n++ < 5000 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE) {
      LRESULT result = 0;
      _uint_krn_process_event(&m, nullptr, &result);
    }
    while (_ui_process_queued_action() != 0) {}
  }
  // The menu's dialog shown: a hidden one takes no input, and neither does
  // a modal one that is not on the blocking stack: it is shown modeless.
  void show_dialog() {
    zvt::CaptureStd quiet(2);
    _ui_attr_modify_int(dlg_, UI_dialog_style_Attr, reinterpret_cast<const void*>(intptr_t{1}));
    ASSERT_EQ(_ui_krn_create_instance(dlg_), 1);
    ASSERT_EQ(_ui_krn_manage_sub_tree(dlg_), 0);
    _ui_attr_modify_int(dlg_, UI_managed_Attr, reinterpret_cast<const void*>(intptr_t{1}));
    pump();
  }
  // The button at (20, 20) of its dialog in its natural size, the dialog
  // large enough and in front.
  void place(DBHandle button) {
    zvt::CaptureStd quiet(2);
    ASSERT_EQ(_ui_krn_resize(dlg_, 100, 100, 400, 200), 0);
    SetForegroundWindow(outer(dlg_));
    ASSERT_EQ(_ui_krn_is_managed(button), 1);
    ASSERT_EQ(
        _ui_krn_resize(button, 20, 20, get(button, UI_width_Attr), get(button, UI_height_Attr)), 0);
    pump();
  }
  static bool views() { return started_mode() == Mode::views; }
  // The window that shows the component: its own, or with views the one
  // of the window object hosting its outer view's tree.
  static HWND outer(DBHandle c) {
    const void* parts = _ui_attr_retrieve_ptr(c, UI_class_parts_Attr);
    if (parts == nullptr) return nullptr;
    if (!views()) return static_cast<HWND const*>(parts)[0];
    ui_winobj_t* host = _ui_view_root_host(static_cast<ui_view_t* const*>(parts)[0]);
    return host != nullptr ? host->window : nullptr;
  }
  // The component's view or window takes the keyboard.
  static void focus(DBHandle c) {
    const void* parts = _ui_attr_retrieve_ptr(c, UI_class_parts_Attr);
    ASSERT_NE(parts, nullptr);
    if (views()) {
      ui_view_t* v = static_cast<ui_view_t* const*>(parts)[0];
      if (ui_winobj_t* host = _ui_view_root_host(v); host != nullptr) _ui_winobj_activate(host);
      _ui_view_set_focus(v);
    } else {
      _uint_vwin_set_focus(static_cast<HWND const*>(parts)[0]);
    }
    pump();
  }
  std::string key(int key_id, int* not_consumed) {
    zvt::CaptureStd capture(2);
    EXPECT_EQ(_ui_krn_class_do_operation(menu_, UI_key_press_Op, key_id << 16, not_consumed), 0);
    return capture.text();
  }
  // A key typed on the keyboard (pressed and let go), then the messages.
  static void type(int vk) {
    zvt::CaptureStd quiet(2);
    plat::inject_key(vk, true);
    plat::inject_key(vk, false);
    pump();
  }
  DBHandle dlg_ = DB_HANDLE_ERROR, menu_ = DB_HANDLE_ERROR;
};

}  // namespace menu_tests
